/*
 * Drives the approval dialog with real clicks and keys against a stub service bus and checks its
 * widgets, its messages and the stored rows. A query confirms a taxpayer, an import puts the bus's
 * reply into tax_fphd for that taxpayer, and a save copies the staged values of the chosen paper
 * kind into dy_yphd together with an online kind. SetUp starts the stub first, since its address
 * goes into the server.ini that must exist before the context is built. Tests select a reply by
 * scenario name and add rows with small helpers. One test lets a rival session store the same
 * approval.
 */
#include "invoices/UsageApproval.h"
#include "busstub/BusStub.h"
#include "invoices/TForm_fpby_yphd.h"
#include "shell/AppContext.h"
#include "tests/support/AnotherConsole.h"
#include "tests/support/RealClicks.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

const QString kTaxpayer = QStringLiteral("410101000012345");
// Registered under the same office as kTaxpayer, so the operator may query both. Rows under this
// id show that staging and saving stay within one taxpayer.
const QString kOther = QStringLiteral("410101000099999");
const QString kOffice = QStringLiteral("14101010000");
const QString kOperator = QStringLiteral("NQ00007");
const QString kName = QStringLiteral("某某建筑安装有限公司");
const QString kWindowKind = QStringLiteral("建筑安装业窗口发票");
// This text plays two parts: the name of online kind 400 in cbb_zxfplx, and the paper kind name
// the "ok" reply gives for code 400.
const QString kServiceKind = QStringLiteral("社会服务业发票");

// The approval dialog against the stand-in service bus. Two registered taxpayers of one office
// that the operator may operate on; the first is qualified for the window kind only, the second
// for the window and the service-trade kinds. The replies of the fixtures name the first.
class UsageApprovalTest : public testing_support::DatabaseTest
{
protected:
    // Order matters: rows, stub, the two ini files, context, login, form. Each step uses what the
    // earlier ones left, and the form can be queried as soon as SetUp returns.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A skip or failure in the base SetUp does not stop this function by itself.
        if (IsSkipped() || HasFatalFailure())
            return;
        insertRow(QStringLiteral("dy_swjg"), {{QStringLiteral("swjgbm"), kOffice},
                                              {QStringLiteral("swjgmc"), QStringLiteral("某某税务分局")}});
        registerTaxpayer(kTaxpayer, kName);
        registerTaxpayer(kOther, QStringLiteral("另一公司"));
        qualify(kTaxpayer, QStringLiteral("261"), QStringLiteral("RD1"));
        qualify(kOther, QStringLiteral("261"), QStringLiteral("RD2"));
        qualify(kOther, QStringLiteral("400"), QStringLiteral("RD3"));
        // These code table names differ on purpose from the names in the replies and in the stored
        // approvals, so a test can tell from ed_fpmc which source the dialog used.
        insertRow(QStringLiteral("bm_fp"),
                  {{QStringLiteral("fpbm"), QStringLiteral("261")},
                   {QStringLiteral("fpmc"), QStringLiteral("建安统一发票（千元版）")}});
        insertRow(QStringLiteral("bm_fp"), {{QStringLiteral("fpbm"), QStringLiteral("400")},
                                            {QStringLiteral("fpmc"), QStringLiteral("服务业统一发票")}});

        // The stub has to be listening before its endpoint address can be written into server.ini
        // below.
        ASSERT_TRUE(stub.listen());
        writeInstallation(QStringLiteral("[servicebus]\nenvelopenamespace=http://servicebus.local/envelope/\n"
                                         "targetnamespace=http://servicebus.local/\ntimeout=5\n"));
        QFile server(QDir(installationDir()).filePath(QStringLiteral("server.ini")));
        ASSERT_TRUE(server.open(QIODevice::WriteOnly | QIODevice::Truncate));
        server.write(
            QStringLiteral("[connect]\nip=127.0.0.1\n\n[wsdl]\nwsdl=%1\n").arg(stub.endpointUrl()).toUtf8());
        server.close();
        context = std::make_unique<shell::AppContext>(installationDir(), prompter);
        ASSERT_TRUE(context->connectMainDatabase());
        context->login().currentOperatorCode = kOperator;
        // The right to operate on a taxpayer follows from its office: both taxpayers carry kOffice
        // in swjgbm. Tests replace this list to take the right away.
        context->login().operateOffices = shell::OfficeList({kOffice});
        form = std::make_unique<invoices::TForm_fpby_yphd>(*context);
        // The helpers send mouse and key events to the widgets, so a form that could not get the
        // focus ends the test here, before later checks fail for that reason.
        ASSERT_TRUE(testing_support::focusForRealClicks(form.get(), control<QLineEdit>("ed_qyid")));
    }
    void TearDown() override
    {
        // The form goes before the context it was built on. Both may still be empty when SetUp
        // stopped early, and then the resets do nothing.
        form.reset();
        context.reset();
        DatabaseTest::TearDown();
    }

    void registerTaxpayer(const QString &id, const QString &name)
    {
        insertRow(QStringLiteral("dy_kpdw"), {{QStringLiteral("qy_id"), id},
                                              {QStringLiteral("dwmc"), name},
                                              {QStringLiteral("swjgbm"), kOffice}});
    }
    // Ties a taxpayer to an online kind by its code: 261 is listed as kWindowKind and 400 as
    // kServiceKind. The document differs in each call, RD1 to RD4.
    void qualify(const QString &id, const QString &kind, const QString &document)
    {
        insertRow(QStringLiteral("dy_kpzg"), {{QStringLiteral("rdwdh"), document},
                                              {QStringLiteral("qy_id"), id},
                                              {QStringLiteral("fplxbm"), kind}});
    }
    // Puts a row into the staging table directly, without an import, to show what an import or a
    // save does with rows already there. The limit is passed as text.
    void stage(const QString &id, const QString &code, const QString &item, const QString &limit)
    {
        insertRow(QStringLiteral("tax_fphd"), {{QStringLiteral("nsrsbh"), id},
                                               {QStringLiteral("fpzl_dm"), code},
                                               {QStringLiteral("fpzl_mc"), QStringLiteral("暂存票种")},
                                               {QStringLiteral("kpxm_dm"), item},
                                               {QStringLiteral("hymx_mc"), QStringLiteral("暂存项目")},
                                               {QStringLiteral("dffpkpxe"), limit}});
    }
    // Stores an approval of kTaxpayer without going through the dialog. Its item is 0 plus the
    // code, so 261 gives 0261, and its limit is 1000; neither occurs in the imported data, where
    // 261 has 01 and 100000. A null kind leaves the approval without an online kind.
    void approval(const QString &document, const QString &code, const QString &name, const QString &kind)
    {
        insertRow(QStringLiteral("dy_yphd"), {{QStringLiteral("wdh_yphd"), document},
                                              {QStringLiteral("qy_id"), kTaxpayer},
                                              {QStringLiteral("zgfpbm"), code},
                                              {QStringLiteral("zgfpmc"), name},
                                              {QStringLiteral("fplxbm"), kind},
                                              {QStringLiteral("szbm"), QStringLiteral("02")},
                                              {QStringLiteral("smbm"), QStringLiteral("0") + code},
                                              {QStringLiteral("kpxm"), QStringLiteral("项目") + code},
                                              {QStringLiteral("kpxe"), 1000}});
    }

    template <typename T> T *control(const char *name)
    {
        T *found = form->findChild<T *>(QString::fromLatin1(name));
        // Only void functions can use a fatal assertion, so a missing control is recorded by name
        // and null is returned.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString text(const char *name) { return control<QLineEdit>(name)->text(); }
    QComboBox *combo(const char *name) { return control<QComboBox>(name); }
    bool enabled(const char *name) { return control<QPushButton>(name)->isEnabled(); }
    // Goes through the mouse rather than QPushButton::click(). A disabled button ignores it, which
    // one test uses to show that a closed save stores nothing.
    void click(const char *name) { QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton); }

    // Types the id as the operator does and presses "查询" with the mouse.
    void query(const QString &id)
    {
        QLineEdit *edit = control<QLineEdit>("ed_qyid");
        edit->setFocus();
        // With the old id selected, the first key replaces it. Without this the new digits would
        // be added to the id of an earlier query.
        edit->selectAll();
        QTest::keyClicks(edit, id);
        click("sb_find");
    }
    void import(const char *scenario)
    {
        // Set before the click, since the import asks the stub for its reply while the click is
        // being handled.
        stub.setScenario(QString::fromLatin1(scenario));
        click("sb_input");
    }
    // Picks an item of a combo's list, as the operator does.
    void choose(const char *name, const QString &item)
    {
        QComboBox *c = combo(name);
        const int index = c->findText(item);
        // A fatal assertion ends only this helper; the calling test goes on with the combo
        // unchanged and the failure recorded.
        ASSERT_GE(index, 0) << name << " " << item.toStdString();
        c->setCurrentIndex(index);
        // Qt sends textActivated only for a choice made by the user, not for setCurrentIndex, so
        // the signal is sent by hand for slots that wait for it.
        emit c->textActivated(item);
    }
    // Types a paper kind code by hand.
    void typeCode(const QString &code)
    {
        // Writes into the editable part of the combo, which allows codes that are not in its list,
        // such as 777. No textActivated is sent by hand here, unlike in choose().
        QLineEdit *edit = combo("cbb_fpzl")->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, code);
    }
    QStringList items(const char *name)
    {
        // Keeps the order and the duplicates of the list, so that codes added twice by two imports
        // show up twice.
        QStringList list;
        for (int i = 0; i < combo(name)->count(); ++i)
            list.append(combo(name)->itemText(i));
        return list;
    }
    QStringList treeChildren()
    {
        auto *tree = control<QTreeWidget>("tv_yphd");
        // The tree has the taxpayer as its root and one child for a listed approval, labelled with
        // the paper kind code. A tree without a root gives an empty list.
        QStringList children;
        if (tree->topLevelItemCount() == 0)
            return children;
        for (int i = 0; i < tree->topLevelItem(0)->childCount(); ++i)
            children.append(tree->topLevelItem(0)->child(i)->text(0));
        return children;
    }
    void clickTreeChild(int i)
    {
        auto *tree = control<QTreeWidget>("tv_yphd");
        QTreeWidgetItem *child = tree->topLevelItem(0)->child(i);
        // Making the item current does not send itemClicked, so the signal follows by hand. The
        // tree must already have a root with a child at this index.
        tree->setCurrentItem(child);
        emit tree->itemClicked(child, 0);
    }
    qint64 count(const QString &sql) { return db().scalar(sql).toLongLong(); }
    QStringList staged(const QString &id)
    {
        // Sorted by code so the result can be compared with a fixed list; a row of 261 with limit
        // 100000 reads "261=100000".
        QSqlQuery rows = db().exec(
            QStringLiteral("select fpzl_dm,dffpkpxe from tax_fphd where nsrsbh=:id order by fpzl_dm"),
            {{QStringLiteral("id"), id}});
        QStringList list;
        while (rows.next())
            list.append(rows.value(0).toString() + QLatin1Char('=') + rows.value(1).toString());
        return list;
    }

    // The fixture path hangs on TARNXT_SOURCE_DIR, which has to name the source tree when the
    // tests run. As the first member declared here the stub is destroyed last, after the form and
    // context that talk to it.
    busstub::BusStub stub{qEnvironmentVariable("TARNXT_SOURCE_DIR") +
                          QStringLiteral("/tests/fixtures/servicebus")};
    testing_support::RecordingPrompter prompter;
    std::unique_ptr<shell::AppContext> context;
    std::unique_ptr<invoices::TForm_fpby_yphd> form;
};

TEST_F(UsageApprovalTest, AnImportStagesEveryApprovedKindOfTheReply)
{
    struct Case
    {
        const char *scenario;
        // An outer row with code 999 is staged before the import and appears in none of these
        // lists, so an import has to replace the taxpayer's staging and not add to it.
        QStringList staged;   // code=limit of the taxpayer's staged rows
        QStringList codes;    // the paper kind list afterwards
        QString code, status; // the paper kind shown and the status label
        QString name, item, limit, industry;
    };
    const Case cases[] = {
        // One kind fills the fields at once.
        {"one", {"261=100000"}, {"261"}, "261", "", "建筑安装业统一发票", "01", "100000", "房屋建筑业"},
        // Several wait for a choice; an empty or blank limit is staged as 0.
        {"ok", {"261=100000", "400=0"}, {"261", "400"}, "", "请选择票种", "", "", "", ""},
        {"three",
         {"261=100000", "400=5000", "500=0"},
         {"261", "400", "500"},
         "",
         "请选择票种",
         "",
         "",
         "",
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scenario);
        // A new form for each case, because fields and lists filled by the previous import would
        // otherwise still be there.
        form = std::make_unique<invoices::TForm_fpby_yphd>(*context);
        ASSERT_TRUE(testing_support::focusForRealClicks(form.get(), control<QLineEdit>("ed_qyid")));
        stage(kTaxpayer, QStringLiteral("999"), QStringLiteral("09"), QStringLiteral("1"));
        query(kTaxpayer);
        EXPECT_EQ(text("ed_dwmc"), kName);
        // Leaves only this case's request in the stub, so the count of one below shows that an
        // import makes a single call.
        stub.clearRequests();
        import(c.scenario);
        EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.texts.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(staged(kTaxpayer), c.staged);
        EXPECT_EQ(items("cbb_fpzl"), c.codes);
        EXPECT_EQ(combo("cbb_fpzl")->currentText(), c.code);
        EXPECT_EQ(control<QLabel>("lb_ts")->text(), c.status);
        EXPECT_EQ(text("ed_fpmc"), c.name);
        EXPECT_EQ(text("ed_smbm"), c.item);
        EXPECT_EQ(text("ed_kpxe"), c.limit);
        EXPECT_EQ(text("ed_kpxm"), c.industry);
        // The taxpayer has one online kind: it is listed but not chosen, and the save is open.
        EXPECT_EQ(items("cbb_zxfplx"), QStringList{kWindowKind});
        EXPECT_TRUE(combo("cbb_zxfplx")->currentText().isEmpty());
        EXPECT_TRUE(enabled("sb_save"));
        ASSERT_EQ(stub.requests().size(), 1);
        EXPECT_TRUE(stub.requests()[0].envelope.contains(QStringLiteral("<channel_id>L0QNDRV</channel_id>")));
        // Compared to the last character, blanks and empty elements included: of the fields in
        // this tail only NSRSBH carries a value, the id that was queried.
        EXPECT_TRUE(stub.requests()[0].envelope.endsWith(
            QStringLiteral(" <NSRSBH>410101000012345</NSRSBH> <NSRDZDAH/> <QX_SWJG_DM/>  <WTDZ_BZ/>"
                           "</TaxSession>]]> </body> </service>")));
        // The form is rebuilt for the next case but the database is not, so the staged rows are
        // removed here.
        db().exec(QStringLiteral("delete from tax_fphd"));
    }

    // A second import adds the codes to the list again.
    form = std::make_unique<invoices::TForm_fpby_yphd>(*context);
    // Starts from an empty list again, since the last case left three codes in the previous form.
    ASSERT_TRUE(testing_support::focusForRealClicks(form.get(), control<QLineEdit>("ed_qyid")));
    query(kTaxpayer);
    import("ok");
    import("ok");
    EXPECT_EQ(items("cbb_fpzl"), (QStringList{"261", "400", "261", "400"}));
}

TEST_F(UsageApprovalTest, ARepliedRefusalEmptiesTheStagingAndAFailedCallKeepsIt)
{
    struct Case
    {
        const char *scenario;
        QStringList messages;
        // True where the import ends before it touches the staging, false where a reply was read
        // and the taxpayer's old rows are dropped although nothing replaces them.
        bool stagingKept;
    };
    const Case cases[] = {
        {"empty", {QStringLiteral("无该户发票核定数据！")}, false},
        {"nodata", {QStringLiteral("无该户发票核定信息")}, false},
        {"error", {QStringLiteral("查询出现异常")}, false},
        {"status1", {QStringLiteral("查询出现异常！")}, false},
        {"status2", {}, false},
        // The transport's fault and an unreadable reply end the import before the staging.
        {"fault", {QStringLiteral("交换平台内部错误")}, true},
        {"malformed", {QStringLiteral("服务总线的回复不是正确的XML")}, true},
    };
    // One query serves all the cases: a refused or failed import leaves the taxpayer confirmed, so
    // the next import can follow at once.
    query(kTaxpayer);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scenario);
        stage(kTaxpayer, QStringLiteral("261"), QStringLiteral("01"), QStringLiteral("1"));
        // The same kind staged for the other taxpayer has to survive in each case, even where the
        // first taxpayer's rows are deleted.
        stage(kOther, QStringLiteral("261"), QStringLiteral("01"), QStringLiteral("1"));
        prompter.clear();
        import(c.scenario);
        // Fatal, because the loop below indexes prompter.texts by the expected count. For status2
        // the expected count is zero: the staging is emptied without a word.
        ASSERT_EQ(prompter.texts.size(), c.messages.size())
            << prompter.texts.join(QLatin1Char('|')).toStdString();
        for (int i = 0; i < c.messages.size(); ++i)
            EXPECT_TRUE(prompter.texts[i].contains(c.messages[i])) << prompter.texts[i].toStdString();
        EXPECT_EQ(staged(kTaxpayer).size(), c.stagingKept ? 1 : 0);
        EXPECT_EQ(staged(kOther).size(), 1);
        EXPECT_TRUE(items("cbb_fpzl").isEmpty());
        db().exec(QStringLiteral("delete from tax_fphd"));
    }
}

TEST_F(UsageApprovalTest, AChosenApprovalIsStoredWithTheStagedValues)
{
    // Another taxpayer's staged row of the same kind supplies nothing.
    stage(kOther, QStringLiteral("400"), QStringLiteral("77"), QStringLiteral("777"));
    query(kTaxpayer);
    import("ok");
    choose("cbb_fpzl", QStringLiteral("400"));
    EXPECT_EQ(text("ed_fpmc"), kServiceKind);
    // The item and limit are those of the taxpayer's own reply, 02 and 0, not the 77 and 777
    // staged for the other one.
    EXPECT_EQ(text("ed_smbm"), QStringLiteral("02"));
    EXPECT_EQ(text("ed_kpxe"), QStringLiteral("0"));
    EXPECT_EQ(text("ed_kpxm"), QStringLiteral("房屋建筑业"));

    // Without an online kind the save is refused.
    prompter.clear();
    click("sb_save");
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("请选择Orvane类型！")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from dy_yphd")), 0);

    // The online kind is independent of the paper kind: paper kind 400 is saved here under online
    // kind 261, and the row read below keeps the two codes apart.
    choose("cbb_zxfplx", kWindowKind);
    prompter.clear();
    click("sb_save");
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("保存成功！")});
    QSqlQuery row = db().exec(QStringLiteral("select wdh_yphd,qy_id,zgfpbm,zgfpmc,fplxbm,szbm,smbm,kpxm,kpxe"
                                             " from dy_yphd"));
    ASSERT_TRUE(row.next());
    // HD, the operator's code, today's date and a five-digit number. It is the first document
    // taken in this database, so the number is 00001.
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("HD") + kOperator +
                                           QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                                           QStringLiteral("00001"));
    EXPECT_EQ(row.value(1).toString(), kTaxpayer);
    EXPECT_EQ(row.value(2).toString(), QStringLiteral("400"));
    EXPECT_EQ(row.value(3).toString(), kServiceKind);
    EXPECT_EQ(row.value(4).toString(), QStringLiteral("261"));
    EXPECT_EQ(row.value(5).toString(), QStringLiteral("02"));
    EXPECT_EQ(row.value(6).toString(), QStringLiteral("02"));
    EXPECT_EQ(row.value(7).toString(), QStringLiteral("房屋建筑业"));
    EXPECT_EQ(row.value(8).toLongLong(), 0);
    EXPECT_FALSE(row.next());

    // The one approval is shown at once; its online kind is the taxpayer's and is not offered.
    EXPECT_EQ(treeChildren(), QStringList{QStringLiteral("400")});
    EXPECT_EQ(control<QTreeWidget>("tv_yphd")->topLevelItem(0)->text(0), kName);
    EXPECT_EQ(combo("cbb_fpzl")->currentText(), QStringLiteral("400"));
    EXPECT_EQ(combo("cbb_zxfplx")->currentText(), kWindowKind);
    // isHidden() reports whether the widget itself was hidden, which does not depend on the state
    // of the windows around it.
    EXPECT_TRUE(combo("cbb_zxfplx")->isHidden());

    // A second paper kind never carries the online kind shown for the first: it is offered
    // again, and the save is refused until it is chosen for this paper kind.
    choose("cbb_fpzl", QStringLiteral("261"));
    EXPECT_TRUE(combo("cbb_zxfplx")->currentText().isEmpty());
    EXPECT_FALSE(combo("cbb_zxfplx")->isHidden());
    prompter.clear();
    click("sb_save");
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("请选择Orvane类型！")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from dy_yphd")), 1);
    choose("cbb_zxfplx", kWindowKind);
    prompter.clear();
    click("sb_save");
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("保存成功！")});
    // The second row takes its own staged values, limit 100000 and item 01, and nothing from the
    // approval stored before it.
    EXPECT_EQ(count(QStringLiteral("select count(*) from dy_yphd where zgfpbm='261' and kpxe=100000"
                                   " and fplxbm='261' and smbm='01'")),
              1);
    // With two approvals stored none is preselected: the paper kind is blank and the online kind
    // list is visible, whereas a single approval was shown at once.
    EXPECT_EQ(treeChildren(), (QStringList{"261", "400"}));
    EXPECT_FALSE(combo("cbb_zxfplx")->isHidden());
    EXPECT_TRUE(combo("cbb_fpzl")->currentText().isEmpty());
}

TEST_F(UsageApprovalTest, ASecondApprovalOfAPaperKindIsPassedOverSilently)
{
    // The approval for 261 exists before the import stages 261 again, so the save below meets a
    // paper kind the taxpayer already holds.
    approval(QStringLiteral("HD0001"), QStringLiteral("261"), QStringLiteral("建筑安装业统一发票"),
             QStringLiteral("261"));
    query(kTaxpayer);
    import("ok");
    choose("cbb_zxfplx", kWindowKind);
    choose("cbb_fpzl", QStringLiteral("261"));
    prompter.clear();
    click("sb_save");
    EXPECT_TRUE(prompter.texts.isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from dy_yphd")), 1);
    // Not even a document number was taken, so the existing approval has to be noticed before the
    // save asks for one.
    EXPECT_EQ(count(QStringLiteral("select count(*) from dy_wdh")), 0);
}

TEST_F(UsageApprovalTest, NothingStagedForTheChosenCodeRefusesTheSave)
{
    query(kTaxpayer);
    import("ok");
    // 777 is neither in the list nor staged. Typing it by hand is the way to get a save started
    // for a code without a staged row.
    typeCode(QStringLiteral("777"));
    choose("cbb_zxfplx", kWindowKind);
    prompter.clear();
    click("sb_save");
    ASSERT_EQ(prompter.texts.size(), 1);
    // Only the heading is compared; the reason behind it is left open here.
    EXPECT_TRUE(prompter.texts[0].startsWith(QStringLiteral("保存失败！\n")))
        << prompter.texts[0].toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from dy_yphd")), 0);
    // The document number taken for it went back with the rollback.
    EXPECT_EQ(count(QStringLiteral("select count(*) from dy_wdh where wdh>0")), 0);
}

// The query confirmed the operate right; a right withdrawn while the window stays open stops the
// save inside its transaction.
TEST_F(UsageApprovalTest, AWithdrawnOperateRightStopsTheSave)
{
    query(kTaxpayer);
    import("ok");
    choose("cbb_fpzl", QStringLiteral("400"));
    choose("cbb_zxfplx", kWindowKind);
    // The form works on this same context, so the change reaches it while it is open. The enabled
    // save button still reflects the earlier query, which is why the save has to ask again.
    context->login().operateOffices = shell::OfficeList({QStringLiteral("14402000000")});
    prompter.clear();
    click("sb_save");
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("保存失败！\n您没有该户的操作权限！")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from dy_yphd")), 0);
}

TEST_F(UsageApprovalTest, OnlyTheTaxpayerTheQueryConfirmedGetsTheApproval)
{
    // The "one" reply fills the fields at once, so the save is open for the first taxpayer before
    // the id is changed.
    query(kTaxpayer);
    import("one");
    choose("cbb_zxfplx", kWindowKind);
    ASSERT_TRUE(enabled("sb_save"));

    // Another id typed after the look-up: nothing may be imported or stored until it is queried.
    QLineEdit *id = control<QLineEdit>("ed_qyid");
    id->setFocus();
    id->selectAll();
    QTest::keyClicks(id, kOther);
    EXPECT_FALSE(enabled("sb_save"));
    EXPECT_FALSE(enabled("sb_input"));
    // Choosing an online kind can open the save, as it does for a taxpayer with several kinds.
    // Here it must not, since the id on screen is not the one that was confirmed.
    choose("cbb_zxfplx", kWindowKind);
    EXPECT_FALSE(enabled("sb_save"));
    click("sb_save");
    EXPECT_EQ(count(QStringLiteral("select count(*) from dy_yphd")), 0);

    // Queried, the other taxpayer has nothing staged: the first one's staged kind is not its.
    query(kOther);
    EXPECT_EQ(text("ed_dwmc"), QStringLiteral("另一公司"));
    EXPECT_EQ(items("cbb_zxfplx"), (QStringList{kWindowKind, kServiceKind}));
    // 261 is still staged, but for the first taxpayer. A save that looked for the code without the
    // taxpayer would find that row and store it under the wrong id.
    typeCode(QStringLiteral("261"));
    choose("cbb_zxfplx", kWindowKind);
    prompter.clear();
    click("sb_save");
    ASSERT_EQ(prompter.texts.size(), 1);
    EXPECT_TRUE(prompter.texts[0].startsWith(QStringLiteral("保存失败！")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from dy_yphd")), 0);
}

TEST_F(UsageApprovalTest, ATaxpayerWithSeveralOnlineKindsChoosesOneBeforeSaving)
{
    // Added before the query so that it is among the kinds offered. With one kind an import opens
    // the save; with two it stays closed until one is chosen.
    qualify(kTaxpayer, QStringLiteral("400"), QStringLiteral("RD4"));
    query(kTaxpayer);
    import("one");
    EXPECT_EQ(items("cbb_zxfplx"), (QStringList{kWindowKind, kServiceKind}));
    EXPECT_FALSE(enabled("sb_save"));
    choose("cbb_zxfplx", kServiceKind);
    EXPECT_TRUE(enabled("sb_save"));
    click("sb_save");
    EXPECT_EQ(count(QStringLiteral("select count(*) from dy_yphd where fplxbm='400' and zgfpbm='261'")), 1);
}

TEST_F(UsageApprovalTest, TheTreeShowsTheStoredApprovals)
{
    approval(QStringLiteral("HD0001"), QStringLiteral("261"), QStringLiteral("建筑安装业统一发票"),
             QStringLiteral("261"));
    // Made elsewhere, without an online kind.
    approval(QStringLiteral("HD0002"), QStringLiteral("400"), QStringLiteral("服务业发票"), QString());
    // A paper kind unknown to the console is not listed.
    approval(QStringLiteral("HD0003"), QStringLiteral("888"), QStringLiteral("未知票种"),
             QStringLiteral("261"));
    // Three approvals are stored but only 261 and 400 are in bm_fp, so the tree has two children
    // and, as there is more than one, none is shown in the fields.
    query(kTaxpayer);
    EXPECT_EQ(control<QTreeWidget>("tv_yphd")->topLevelItem(0)->text(0), kName);
    EXPECT_EQ(treeChildren(), (QStringList{"261", "400"}));
    EXPECT_TRUE(combo("cbb_fpzl")->currentText().isEmpty());
    EXPECT_FALSE(combo("cbb_zxfplx")->isHidden());

    struct Case
    {
        int child;
        // The name, item and online kind expected after a click on the child. The name separates
        // the two sources: for 400 the approval says 服务业发票 and the code table 服务业统一发票.
        QString name, item, kind;
        bool kindHidden;
    };
    const Case cases[] = {
        // With an online kind: the approval's own paper kind name and its online kind.
        {0, QStringLiteral("建筑安装业统一发票"), QStringLiteral("0261"), kWindowKind, true},
        // Without: the paper kind's name from the code table, and the online kind to choose.
        {1, QStringLiteral("服务业统一发票"), QStringLiteral("0400"), kWindowKind, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.child);
        clickTreeChild(c.child);
        // The code is read from the tree itself, so the check holds for whichever approval stands
        // at that position.
        EXPECT_EQ(combo("cbb_fpzl")->currentText(), treeChildren()[c.child]);
        EXPECT_EQ(text("ed_fpmc"), c.name);
        EXPECT_EQ(text("ed_smbm"), c.item);
        EXPECT_EQ(text("ed_kpxe"), QStringLiteral("1000"));
        EXPECT_EQ(combo("cbb_zxfplx")->currentText(), c.kind);
        EXPECT_EQ(combo("cbb_zxfplx")->isHidden(), c.kindHidden);
    }
}

// A taxpayer with one stored approval shows its online kind hidden; an import that fills the
// list offers it again, so the next paper kind can be stored.
TEST_F(UsageApprovalTest, TheOnlineKindListIsOfferedWheneverItHasKinds)
{
    approval(QStringLiteral("HD0001"), QStringLiteral("400"), QStringLiteral("服务业发票"),
             QStringLiteral("261"));
    query(kTaxpayer);
    // The single stored approval is displayed at once with its online kind, so there is nothing to
    // choose and the list is hidden.
    EXPECT_TRUE(combo("cbb_zxfplx")->isHidden());
    import("ok");
    EXPECT_EQ(items("cbb_zxfplx"), QStringList{kWindowKind});
    EXPECT_FALSE(combo("cbb_zxfplx")->isHidden());
    // The caption is hidden and shown together with its list, so both are checked.
    EXPECT_FALSE(control<QLabel>("lb_zxfplx")->isHidden());
    // The stored approval is for 400, so 261 is free and its save can succeed.
    choose("cbb_fpzl", QStringLiteral("261"));
    choose("cbb_zxfplx", kWindowKind);
    prompter.clear();
    click("sb_save");
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from dy_yphd where zgfpbm='261' and fplxbm='261'")), 1);
}

// Another console stores the same approval and holds its save open, uncommitted, while this one
// saves: this one waits for that commit and is refused with the approval's text, so the taxpayer
// holds one approval of the paper kind.
TEST_F(UsageApprovalTest, AnApprovalAnotherConsoleStoresMeanwhileIsStoredOnce)
{
    query(kTaxpayer);
    import("ok");
    choose("cbb_fpzl", QStringLiteral("400"));
    choose("cbb_zxfplx", kWindowKind);
    // Opened after the import, because the rival save takes its values from the rows that import
    // staged for this taxpayer and code.
    testing_support::AnotherConsole other(params());
    ASSERT_TRUE(other.hold([](platform::DbSession &s) {
        platform::ScopedTransaction t(s);
        // The rival uses the service kind while this dialog has the window kind chosen, so the
        // stored fplxbm shows at the end whose approval stayed.
        invoices::storeApproval(s, {kTaxpayer, QStringLiteral("400"), kServiceKind},
                                QStringLiteral("NQ00002"));
        t.commit();
    })) << other.error().toStdString();
    // The commit is scheduled before the click, because the click blocks this thread in the save
    // until the rival has committed.
    other.commitAfter(std::chrono::milliseconds(400));
    prompter.clear();
    click("sb_save");
    EXPECT_TRUE(other.finish()) << other.error().toStdString();
    // Unlike a duplicate that is already stored when the save begins, which is passed over
    // silently, one that appears during the save is reported with its paper kind.
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("保存失败！\n该户票种 400 已有核定")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from dy_yphd")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from dy_yphd where fplxbm='400'")), 1);

    // The database itself refuses a second approval of the taxpayer and paper kind.
    EXPECT_THROW(
        db().exec(QStringLiteral("insert into dy_yphd(wdh_yphd,qy_id,zgfpbm) values('HD0009',:q,'400')"),
                  {{QStringLiteral("q"), kTaxpayer}}),
        platform::DbError);
}

TEST_F(UsageApprovalTest, AQueryWithoutTheOperateRightStopsThere)
{
    // Differs from kOffice only in the office part, 14101020000 against 14101010000, and is set
    // after the form was built: the query reads the list as it stands at that moment.
    context->login().operateOffices = shell::OfficeList({QStringLiteral("14101020000")});
    query(kTaxpayer);
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("您没有该户的操作权限！")});
    EXPECT_TRUE(text("ed_dwmc").isEmpty());
    EXPECT_FALSE(enabled("sb_save"));
    EXPECT_FALSE(enabled("sb_input"));
}

TEST_F(UsageApprovalTest, TheTaxpayerIdTravelsEscapedInTheEnvelope)
{
    // Both characters have a meaning in XML. The request carries the taxpayer document inside a
    // CDATA section, so the escaping belongs to that inner document, which could not be parsed
    // with a bare & or <.
    const QString id = QStringLiteral("41010100001&<45");
    registerTaxpayer(id, QStringLiteral("符号公司"));
    query(id);
    EXPECT_EQ(text("ed_dwmc"), QStringLiteral("符号公司"));
    import("nodata");
    // One request only, and fatal, because the next check reads the first entry of the list.
    ASSERT_EQ(stub.requests().size(), 1);
    EXPECT_TRUE(
        stub.requests()[0].envelope.contains(QStringLiteral("<NSRSBH>41010100001&amp;&lt;45</NSRSBH>")));
}

} // namespace
