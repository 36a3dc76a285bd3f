/*
 * Tests the receipt dialog, in which a taxpayer's approval is queried, purchase records are
 * fetched and a range of invoices is received into stock. Each step unlocks the next: an approval
 * enables the purchase request, and a usable purchase reply enables saving. A stub bus answers
 * with the reply of a named scenario and keeps the requests, while a recording prompter keeps the
 * messages and supplies the answers. The later tests follow a receipt into the database and the
 * tree, let two consoles compete for one range, and delete receipts.
 */
#include "invoices/TForm_fplr.h"
#include "busstub/BusStub.h"
#include "invoices/StockReceipt.h"
#include "platform/grid/ResultGrid.h"
#include "platform/grid/ResultGridModel.h"
#include "shell/AppContext.h"
#include "tests/invoices/StockDatabaseTest.h"
#include "tests/support/AnotherConsole.h"
#include "tests/support/RecordingPrompter.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <memory>

namespace {

const QString kCode = QStringLiteral("241010900111");

// The receipt dialog against the stand-in service bus. The taxpayer of the fixture already holds
// the range 100-199 of the invoice code.
class TForm_fplrTest : public testing_support::StockDatabaseTest
{
protected:
    void SetUp() override
    {
        StockDatabaseTest::SetUp();
        // Without a usable database the rest of the setup must not run, and the base method's own
        // return does not stop it.
        if (IsSkipped() || HasFatalFailure())
            return;
        received(QStringLiteral("00000001"), taxpayer(), kCode, QStringLiteral("00000100"),
                 QStringLiteral("00000199"));
        // The stub has to listen before the configuration is written, since the file below records
        // its endpoint address.
        ASSERT_TRUE(stub.listen());
        writeInstallation(QStringLiteral("[servicebus]\nenvelopenamespace=http://servicebus.local/envelope/\n"
                                         "targetnamespace=http://servicebus.local/\ntimeout=5\n"));
        // The file is rewritten from scratch so that the context finds the stub's address in it,
        // not an address from elsewhere.
        QFile server(QDir(installationDir()).filePath(QStringLiteral("server.ini")));
        ASSERT_TRUE(server.open(QIODevice::WriteOnly | QIODevice::Truncate));
        server.write(
            QStringLiteral("[connect]\nip=127.0.0.1\n\n[wsdl]\nwsdl=%1\n").arg(stub.endpointUrl()).toUtf8());
        // Closing writes the buffered text to disk before the context is built on this directory.
        server.close();
        context = std::make_unique<shell::AppContext>(installationDir(), prompter);
        ASSERT_TRUE(context->connectMainDatabase());
        context->login().currentOperatorCode = QStringLiteral("NQ00007");
        context->login().currentOperatorUnit = QStringLiteral("14101010000");
        form = std::make_unique<invoices::TForm_fplr>(*context);
        form->show();
    }
    void TearDown() override
    {
        // The form refers to the context, and the context to the prompter, so the form goes first
        // and the prompter, a plain member, outlives both.
        form.reset();
        context.reset();
        StockDatabaseTest::TearDown();
    }

    // Finds a control of the form by object name. A missing one is reported with EXPECT because
    // the fatal ASSERT form cannot be used in a function that returns a value.
    template <typename T> T *control(const char *name)
    {
        T *found = form->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString text(const char *name) { return control<QLineEdit>(name)->text(); }
    bool enabled(const char *name) { return control<QPushButton>(name)->isEnabled(); }

    // Queries the fixture's taxpayer with the approval reply of `scenario`.
    void query(const char *scenario, const QString &id = taxpayer())
    {
        // The reply must be selected before the click, which sends the request.
        stub.setScenario(QString::fromLatin1(scenario));
        control<QLineEdit>("ed_nsrsbh")->setText(id);
        control<QPushButton>("sb_find")->click();
    }
    // Asks for the purchase records of code 000261 and number 00000801, with the reply of the
    // given scenario. It needs a prior query that was approved, because a disabled button ignores
    // click().
    void requestPurchase(const char *scenario)
    {
        stub.setScenario(QString::fromLatin1(scenario));
        control<QLineEdit>("ed_lgfpdm")->setText(QStringLiteral("000261"));
        control<QLineEdit>("ed_lgfphm")->setText(QStringLiteral("00000801"));
        control<QPushButton>("sb_fpsq")->click();
    }

    // The replies are read from a directory below the source tree, whose root comes from the
    // environment.
    busstub::BusStub stub{qEnvironmentVariable("TARNXT_SOURCE_DIR") +
                          QStringLiteral("/tests/fixtures/servicebus")};
    testing_support::RecordingPrompter prompter;
    std::unique_ptr<shell::AppContext> context;
    std::unique_ptr<invoices::TForm_fplr> form;
};

TEST_F(TForm_fplrTest, TheApprovalReplyDecidesWhetherPurchaseRecordsMayBeRequested)
{
    struct Case
    {
        const char *scenario;
        QStringList messages;
        QString status;
        bool requestEnabled;
    };
    // The last two refusals differ only in the message, by the exclamation mark; both lead to the
    // same status text.
    const Case cases[] = {
        {"stock-approval", {}, QStringLiteral("该户可以正常供票"), true},
        {"nodata", {QStringLiteral("查询无数据1")}, QStringLiteral("无该户发票核定信息，无法供票！"), false},
        {"error", {QStringLiteral("查询出现异常")}, QStringLiteral("无该户发票核定信息，无法供票！"), false},
        {"status1",
         {QStringLiteral("查询出现异常！")},
         QStringLiteral("无该户发票核定信息，无法供票！"),
         false},
    };
    for (const Case &c : cases) {
        // Each query follows a receipt made ready for the same taxpayer: a refused approval
        // takes that readiness back.
        query("stock-approval");
        requestPurchase("stock-one");
        // Saving must be possible at this point, or finding it disabled after the query would
        // prove nothing.
        ASSERT_TRUE(enabled("sb_save")) << c.scenario;
        prompter.clear();
        // Drops the two requests made while preparing, so that exactly one is left to count below.
        stub.clearRequests();

        query(c.scenario);
        EXPECT_EQ(prompter.texts, c.messages) << c.scenario;
        EXPECT_EQ(control<QLabel>("lb_ts")->text(), c.status) << c.scenario;
        EXPECT_EQ(enabled("sb_fpsq"), c.requestEnabled) << c.scenario;
        // Even a renewed approval withdraws the readiness to save: the purchase records have to be
        // requested again.
        EXPECT_FALSE(enabled("sb_save")) << c.scenario;
        // The name is shown for refused approvals as well, so it does not depend on the bus reply.
        EXPECT_EQ(control<QLabel>("lb_nsrmc")->text(), QStringLiteral("某某建筑安装有限公司")) << c.scenario;
        EXPECT_TRUE(text("ed_fplrqh").isEmpty()) << c.scenario;
        ASSERT_EQ(stub.requests().size(), 1) << c.scenario;
        // The code L0PMVB marks the approval request; the purchase request carries L0QNDRV.
        EXPECT_TRUE(stub.requests()[0].envelope.contains(QStringLiteral("L0PMVB"))) << c.scenario;
    }
    // The approved kind of the reply's first item is shown.
    query("stock-approval");
    EXPECT_EQ(text("ed_fpzl"), QStringLiteral("000261"));
    EXPECT_EQ(text("ed_fpmc"), QStringLiteral("建筑安装业统一发票"));
    EXPECT_EQ(text("ed_hymx"), QStringLiteral("房屋建筑业"));
    EXPECT_EQ(text("ed_sl"), QStringLiteral("50"));
}

TEST_F(TForm_fplrTest, ATaxpayerIsOnlyUsedAsTheQueryConfirmedIt)
{
    // Not registered: nothing is asked of the bus and nothing changes.
    query("stock-approval", QStringLiteral("410101000077777"));
    // An unregistered id is caught before the bus is contacted, so the stub has recorded nothing.
    EXPECT_TRUE(stub.requests().isEmpty());
    EXPECT_TRUE(control<QLabel>("lb_nsrmc")->text().isEmpty());
    EXPECT_FALSE(enabled("sb_fpsq"));

    query("stock-approval");
    requestPurchase("stock-one");
    ASSERT_TRUE(enabled("sb_save"));
    // Changing the id alone, without a new query, must lock both steps. Otherwise a range fetched
    // for one taxpayer could be saved for another.
    control<QLineEdit>("ed_nsrsbh")->setText(otherTaxpayer());
    EXPECT_FALSE(enabled("sb_fpsq"));
    EXPECT_FALSE(enabled("sb_save"));
}

TEST_F(TForm_fplrTest, PurchaseRecordsFillTheReceiptFields)
{
    struct Case
    {
        const char *scenario;
        QString first, last, count; // the receipt fields afterwards
        QStringList messages;
        QString status;
        bool saveEnabled;
    };
    // The count agrees with the range, as in 00000850 - 00000801 + 1 = 50. With stock-three the
    // fields end on 00000901, although the request names 00000801.
    const Case cases[] = {
        {"stock-one", "00000801", "00000850", "50", {}, QStringLiteral("该户可以正常领票"), true},
        {"stock-three", "00000901", "00000950", "50", {}, QStringLiteral("该户可以正常领票"), true},
        // The range before the one whose count is no whole number stays shown; the reply is
        // not used further, so nothing may be received from it.
        {"stock-badcount",
         "00000901",
         "00000950",
         "50",
         {QStringLiteral("'5x' 不是有效的整数")},
         QStringLiteral("该户可以正常供票"),
         false},
        {"nodata",
         "",
         "",
         "",
         {QStringLiteral("查询无数据1")},
         QStringLiteral("无该户发票信息，无法供票！"),
         false},
        {"error",
         "",
         "",
         "",
         {QStringLiteral("查询出现异常")},
         QStringLiteral("无该户发票信息，无法供票！"),
         false},
    };
    for (const Case &c : cases) {
        // The new query empties the receipt fields of the case before; the refused replies rely on
        // this when they expect blank fields.
        query("stock-approval");
        // Cleared after the query, so only messages from the purchase request are compared.
        prompter.clear();
        stub.clearRequests();
        requestPurchase(c.scenario);
        EXPECT_EQ(prompter.texts, c.messages) << c.scenario;
        EXPECT_EQ(control<QLabel>("lb_ts")->text(), c.status) << c.scenario;
        EXPECT_EQ(text("ed_fplrqh"), c.first) << c.scenario;
        EXPECT_EQ(text("ed_fplrzh"), c.last) << c.scenario;
        EXPECT_EQ(text("ed_fplrfs"), c.count) << c.scenario;
        // Filled fields are no sign of readiness: with stock-badcount a range is on display and
        // saving is still refused.
        EXPECT_EQ(enabled("sb_save"), c.saveEnabled) << c.scenario;
        if (c.saveEnabled) {
            // The single qualified kind and the single active invoicing person are chosen already.
            EXPECT_EQ(control<QComboBox>("cbb_fplx")->currentText(), windowKindName()) << c.scenario;
            EXPECT_EQ(control<QComboBox>("cbb_kpczy")->currentText(), QStringLiteral("王开票")) << c.scenario;
        }
        ASSERT_EQ(stub.requests().size(), 1) << c.scenario;
        EXPECT_TRUE(stub.requests()[0].envelope.contains(QStringLiteral("L0QNDRV"))) << c.scenario;
        // The number typed in must reach the request itself, whatever range the reply then holds.
        EXPECT_TRUE(stub.requests()[0].envelope.contains(QStringLiteral("00000801"))) << c.scenario;
    }
}

TEST_F(TForm_fplrTest, ATaxpayerWithoutAnActiveInvoicingPersonCannotReceive)
{
    // Takes the taxpayer's invoicing persons out of active state before the query, so none is left
    // to choose.
    db().exec(QStringLiteral("update dy_czy set czyzt='02' where qy_id=:id"),
              {{QStringLiteral("id"), taxpayer()}});
    query("stock-approval");
    requestPurchase("stock-one");
    // The reply is still used and its range shown; only saving is withheld.
    EXPECT_EQ(text("ed_fplrqh"), QStringLiteral("00000801"));
    EXPECT_FALSE(enabled("sb_save"));
}

TEST_F(TForm_fplrTest, AConfirmedReceiptIsSavedAndListed)
{
    query("stock-approval");
    requestPurchase("stock-one");
    prompter.clear();
    control<QPushButton>("sb_save")->click();
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("数据保存成功！")});
    // The roll is stored with the first number, the count of 50 and the confirmed taxpayer.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fp_fpkc where fpqh='00000801' and kcfs=50"
                                   " and qy_id='410101000012345'")),
              1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from dy_yphd where smbm='0101' and szbm='02'")), 1);
    // A successful save empties the fields and locks the button, so a second click cannot store
    // the range again.
    EXPECT_TRUE(text("ed_fplrqh").isEmpty());
    EXPECT_FALSE(enabled("sb_save"));

    auto *tree = control<QTreeWidget>("tv_fplr");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *root = tree->topLevelItem(0);
    // The fixture's own receipt and the new one, listed without another query.
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_TRUE(root->child(1)->text(0).startsWith(QStringLiteral("00000017(")));

    auto *grid = control<platform::ResultGrid>("DBGridEh_fplrmx");
    // A receipt node narrows the grid to its own row, while the root further down brings back
    // both.
    emit tree->itemClicked(root->child(1), 0);
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->model()->rawValue(0, 2).toString(), QStringLiteral("00000801"));
    emit tree->itemClicked(root, 0);
    EXPECT_EQ(grid->rowCount(), 2);

    // The same range again, typed in by hand, is refused.
    requestPurchase("stock-one");
    prompter.clear();
    control<QPushButton>("sb_save")->click();
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("您输入的发票已领入或发票号码错误！")});
    // The refusal must leave no trace: the fixture's roll and the first saved one are still the
    // only two.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fp_fpkc")), 2);
}

// Another console receives the same range and holds its save open, uncommitted, while this one
// saves: this one waits for that commit and is refused, so the range is received once.
TEST_F(TForm_fplrTest, ARangeAnotherConsoleReceivesMeanwhileIsReceivedOnce)
{
    query("stock-approval");
    requestPurchase("stock-one");
    // The rival receipt takes its values from the dialog's own fields, so both consoles compete
    // for exactly the same range.
    invoices::ReceiptInput other;
    other.taxpayerId = taxpayer();
    other.kindName = windowKindName();
    other.range.paperKindCode = text("ed_fpzldm");
    other.range.invoiceCode = text("ed_fplrdm");
    other.range.firstNumber = text("ed_fplrqh");
    other.range.lastNumber = text("ed_fplrzh");
    other.range.count = text("ed_fplrfs");
    // Had the purchase reply failed, the fields would be blank and the two saves would not
    // collide.
    ASSERT_EQ(other.range.firstNumber, QStringLiteral("00000801"));
    testing_support::AnotherConsole console(params());
    ASSERT_TRUE(console.hold([&](platform::DbSession &s) {
        platform::ScopedTransaction t(s);
        invoices::writeReceipt(s, other, QStringLiteral("NQ00002"));
        t.commit();
    })) << console.error().toStdString();
    // The commit is scheduled before the click because the save blocks this thread while it waits.
    // Nothing would release it if the commit came afterwards.
    console.commitAfter(std::chrono::milliseconds(400));
    prompter.clear();
    control<QPushButton>("sb_save")->click();
    EXPECT_TRUE(console.finish()) << console.error().toStdString();
    // The text has two parts, a failed save and its reason, unlike the plain refusal of a range
    // that was already stored before the click.
    EXPECT_EQ(prompter.texts,
              QStringList{QStringLiteral("数据保存失败！\n您输入的发票已领入或发票号码错误！")});
    // One roll, one receipt and one dy_yphd row: the other console's save is complete and the
    // refused one has left nothing behind.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fp_fpkc where fpqh='00000801'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fp_fplr where fpqh='00000801'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from dy_yphd")), 1);
}

// The hidden delete action on a receipt of the tree: a used roll is refused at once; an unused
// one is deleted with its record after the question, and the tree is listed again.
TEST_F(TForm_fplrTest, TheDeleteActionRemovesOnlyAnUnusedReceipt)
{
    // A second receipt whose roll is in state 01, the used one; the fixture's roll 00000001 is the
    // unused one.
    received(QStringLiteral("00000002"), taxpayer(), kCode, QStringLiteral("00000200"),
             QStringLiteral("00000299"), QDate(2024, 5, 7), QStringLiteral("01"));
    query("stock-approval");
    auto *del = control<QPushButton>("sb_del");
    // A hidden button still reacts to click() as long as it is enabled, which lets the test
    // trigger the action.
    EXPECT_FALSE(del->isVisible());
    EXPECT_FALSE(control<QPushButton>("sb_add")->isVisible());
    auto *tree = control<QTreeWidget>("tv_fplr");
    QTreeWidgetItem *root = tree->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 2);
    // Adds the receipt rows and the roll rows of one number: 2 means both are there, 0 that both
    // are gone. A single arg() fills both places marked %1.
    const QString both = QStringLiteral("select (select count(*) from fp_fplr where pzhm='%1')"
                                        "+(select count(*) from fp_fpkc where pzhm='%1')");

    // With the root selected nothing happens.
    tree->setCurrentItem(root);
    prompter.clear();
    del->click();
    EXPECT_TRUE(prompter.texts.isEmpty());

    // The refusal comes without the question, so the single message is the whole exchange.
    tree->setCurrentItem(root->child(1));
    del->click();
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("该发票已被使用，您不能删除！")});
    EXPECT_EQ(count(both.arg(QStringLiteral("00000002"))), 2);

    tree->setCurrentItem(root->child(0));
    prompter.clear();
    // Answering No must keep both rows, which the count of 2 confirms.
    prompter.answers = {platform::Prompter::Answer::No};
    del->click();
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("您真的要删除该发票号码？")});
    EXPECT_EQ(prompter.icons, QList<platform::Prompter::Icon>{platform::Prompter::Icon::Warning});
    EXPECT_EQ(count(both.arg(QStringLiteral("00000001"))), 2);

    prompter.clear();
    // No answer is queued this time, and the prompter's default lets the deletion go ahead.
    del->click();
    EXPECT_EQ(prompter.texts,
              (QStringList{QStringLiteral("您真的要删除该发票号码？"), QStringLiteral("删除成功！")}));
    EXPECT_EQ(count(both.arg(QStringLiteral("00000001"))), 0);
    // The root is fetched again from the tree because relisting replaces the items, which makes
    // the older pointer unusable.
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
    EXPECT_TRUE(tree->topLevelItem(0)->child(0)->text(0).startsWith(QStringLiteral("00000002(")));

    // A receipt without a roll counts as used.
    insertRow(QStringLiteral("fp_fplr"), {{QStringLiteral("fplrwdh"), QStringLiteral("LR00000005")},
                                          {QStringLiteral("pzhm"), QStringLiteral("00000005")},
                                          {QStringLiteral("qy_id"), taxpayer()}});
    // The row was inserted behind the dialog's back, so the taxpayer is queried again to list it.
    control<QPushButton>("sb_find")->click();
    root = tree->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 2);
    // The receipt is listed even though it has no roll, and as 00000005 it follows 00000002.
    tree->setCurrentItem(root->child(1));
    prompter.clear();
    del->click();
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("该发票已被使用，您不能删除！")});
}

} // namespace
