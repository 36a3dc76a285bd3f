/*
 * Drives the register entry window through its own widgets and checks the prompts, the requests
 * the stub received and the rows in dy_kpdw. The usual path is an id typed into ed_qyid, a look-up
 * with sb_find that fills the other edits and enables sb_save, and a save that writes the register
 * row. The stub, prompter and database belong to the fixture, so a test clears the prompter just
 * before the step whose messages it compares. Two further tests cover the menu registrations and
 * the deregistration window.
 */
#include "taxpayers/TForm_zllr.h"
#include "taxpayers/TForm_tarnserver_zxkpdw.h"

#include "shell/DialogRegistry.h"
#include "taxpayers/TaxpayerDialogs.h"
#include "taxpayers/TaxpayerRegistration.h"
#include "tests/support/AnotherConsole.h"
#include "tests/support/RealClicks.h"
#include "tests/support/RefusedWrites.h"
#include "tests/taxpayers/TaxpayerTestSupport.h"

#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

namespace {

using TForm_zllrTest = testing_support::TaxpayerDialogTest<taxpayers::TForm_zllr>;

} // namespace

TEST_F(TForm_zllrTest, MenuItemsOpenTheirDialogs)
{
    shell::DialogRegistry registry;
    taxpayers::registerTaxpayerDialogs(registry);
    const struct
    {
        const char *menu;
        const char *form;
        const char *caption;
    } cases[] = {{"N_1001", "Form_zllr", "开票人资料录入"},
                 {"N_1002", "Form_djgl_chswdj", "变更税务登记信息"},
                 {"N_1010", "Form_zgrd", "开票人资格认定"},
                 {"N_1030", "Form_tarnserver_zxkpdw", "注销开票单位"}};
    for (const auto &c : cases) {
        // An assertion that stops the test, because the next line calls whatever find returns for
        // this menu.
        ASSERT_TRUE(registry.contains(QString::fromLatin1(c.menu))) << c.menu;
        // The factory gets a null parent, so no other widget owns the window and the unique_ptr
        // has to delete it at the end of each pass.
        std::unique_ptr<QWidget> window(registry.find(QString::fromLatin1(c.menu))(*context, nullptr));
        EXPECT_EQ(window->objectName(), QString::fromLatin1(c.form));
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(c.caption));
    }
}

TEST_F(TForm_zllrTest, LookUpThenSaveRegistersTheUnit)
{
    EXPECT_FALSE(button("sb_save")->isEnabled());
    // The blanks around the id must be gone from the request below, and the saved row is later
    // found under the bare 15 characters.
    edit("ed_qyid")->setText(QStringLiteral(" 410101000012345 "));
    button("sb_find")->click();
    // Stops here on an empty list, since first() needs at least one request.
    ASSERT_EQ(stub.requests().size(), 1);
    EXPECT_TRUE(stub.requests().first().envelope.contains(QStringLiteral("L0QNDRV")));
    EXPECT_TRUE(
        stub.requests().first().envelope.contains(QStringLiteral("<NSRSBH>410101000012345</NSRSBH>")));
    EXPECT_EQ(edit("ed_qymc")->text(), QStringLiteral("某某建筑安装有限公司"));
    EXPECT_EQ(edit("ed_zclx")->text(), QStringLiteral("私营有限责任公司"));
    EXPECT_EQ(edit("ed_swjg")->text(), QStringLiteral("一分局"));
    EXPECT_EQ(edit("ed_fy")->text(), QStringLiteral("4700"));
    ASSERT_TRUE(button("sb_save")->isEnabled());

    // Hand edits of the code fields change nothing stored; the held codes are stored.
    edit("ed_swlxr")->setText(QStringLiteral("手改"));
    // Unlike ed_swlxr, this edit is stored as typed; the look-up brings no value for it.
    edit("ed_zy")->setText(QStringLiteral("土建"));
    prompter.clear();
    button("sb_save")->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("数据录入成功！"));
    // The column holds the code kept from the reply although the edit reads 手改 at the moment of
    // saving.
    EXPECT_EQ(column(QStringLiteral("select swlxr from dy_kpdw where qy_id=:id"),
                     {{QStringLiteral("id"), QStringLiteral("410101000012345")}}),
              QStringLiteral("14101010001"));
    EXPECT_EQ(column(QStringLiteral("select zy from dy_kpdw")), QStringLiteral("土建"));
    // 173 is the code behind the name 私营有限责任公司 shown in ed_zclx: the window displays the name and
    // stores the code.
    EXPECT_EQ(column(QStringLiteral("select jjlxbm from dy_kpdw")), QStringLiteral("173"));
    // A successful save empties the window and disables sb_save, so the next unit needs its own
    // look-up first.
    EXPECT_TRUE(edit("ed_qyid")->text().isEmpty());
    EXPECT_TRUE(edit("ed_qymc")->text().isEmpty());
    EXPECT_FALSE(button("sb_save")->isEnabled());
}

// Another console registers the same unit and holds its save open: this one waits for it and
// is refused as a unit already entered. One register row, never two.
TEST_F(TForm_zllrTest, AnotherConsoleRegisteringTheSameUnitIsWaitedForAndWins)
{
    const QString id = QStringLiteral("410101000012345");
    edit("ed_qyid")->setText(id);
    button("sb_find")->click();
    ASSERT_TRUE(button("sb_save")->isEnabled());
    testing_support::AnotherConsole other(params());
    ASSERT_TRUE(other.hold([&](platform::DbSession &session) {
        taxpayers::TaxpayerInfo fields;
        fields.qymc = QStringLiteral("另一控制台录入");
        const taxpayers::Outcome saved = taxpayers::saveRegisterEntry(session, id, fields);
        // saveRegisterEntry reports a refusal in its Outcome. Without the throw, hold would get no
        // sign that the competing row was never written.
        if (!saved.ok)
            throw platform::DbError(saved.message);
    })) << other.error().toStdString();
    // The commit is scheduled before the click because the click blocks while the other save is
    // open; nothing placed after it on this thread could release the wait.
    other.commitAfter(std::chrono::milliseconds(400));
    prompter.clear();
    button("sb_save")->click();
    EXPECT_TRUE(other.finish()) << other.error().toStdString();
    EXPECT_EQ(prompter.last(), QStringLiteral("该开票人数据已录入!"));
    EXPECT_EQ(count(QStringLiteral("dy_kpdw")), 1);
    // The name differs from the one the look-up filled in here, so it shows whose row was kept.
    EXPECT_EQ(column(QStringLiteral("select dwmc from dy_kpdw")), QStringLiteral("另一控制台录入"));
}

TEST_F(TForm_zllrTest, EditingTheIdAfterTheLookUpDisablesTheSave)
{
    edit("ed_qyid")->setText(QStringLiteral("410101000012345"));
    button("sb_find")->click();
    ASSERT_TRUE(button("sb_save")->isEnabled());
    // A key event counts as the operator's edit, which setText would not. The looked-up data
    // belongs to the old id, so one more character is enough to withdraw the save.
    QTest::keyClick(edit("ed_qyid"), Qt::Key_9);
    EXPECT_FALSE(button("sb_save")->isEnabled());
    EXPECT_EQ(count(QStringLiteral("dy_kpdw")), 0);
}

TEST_F(TForm_zllrTest, NoDataReplyKeepsTheEarlierLookUp)
{
    edit("ed_qyid")->setText(QStringLiteral("410101000012345"));
    button("sb_find")->click();
    // The scenario changes only after a successful look-up, so there are filled fields and an
    // enabled save for the second reply to leave alone.
    stub.setScenario(QStringLiteral("nodata"));
    prompter.clear();
    button("sb_find")->click();
    EXPECT_EQ(prompter.texts, QStringList(QStringLiteral("查询无数据1")));
    EXPECT_EQ(edit("ed_qymc")->text(), QStringLiteral("某某建筑安装有限公司"));
    EXPECT_TRUE(button("sb_save")->isEnabled());
}

TEST_F(TForm_zllrTest, LeavingTheIdFieldChecksItsLength)
{
    const struct
    {
        const char *text;
        // The lengths are 16, 11, 15, 18 and 0: the first two warn, the two valid ones do not, and
        // an empty field is left without a word.
        bool warned;
    } cases[] = {{"4101010000123456", true},
                 {"14101010000", true},
                 {"410101000012345", false},
                 {"410101000012345678", false},
                 {"", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        prompter.clear();
        // The previous pass ended in ed_qymc, so the focus must return here first or there would
        // be no leaving to check.
        edit("ed_qyid")->setFocus();
        edit("ed_qyid")->setText(QString::fromLatin1(c.text));
        edit("ed_qymc")->setFocus();
        EXPECT_EQ(prompter.texts,
                  c.warned ? QStringList(QStringLiteral("请输入15位或18位纳税人识别号")) : QStringList());
        // The warning is advice only: the text stays as typed.
        EXPECT_EQ(edit("ed_qyid")->text(), QString::fromLatin1(c.text));
    }

    // Another window taking the focus (a message box, the operator switching programs) is not
    // leaving the field.
    edit("ed_qyid")->setText(QStringLiteral("4101010000123456"));
    for (const Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
        prompter.clear();
        // Sending the event directly fixes the focus reason without a second window. sendEvent
        // delivers it before returning, so the prompter can be read at once.
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(edit("ed_qyid"), &out);
        // The text has 16 characters, which warned in the loop above, so silence here comes from
        // the focus reason.
        EXPECT_TRUE(prompter.texts.isEmpty()) << reason;
    }
}

// A real click on "查找" while the id field has the focus looks the id up once, with the
// look-up's answer only: the length is worth a word when the field is left for anything else.
TEST_F(TForm_zllrTest, ARealClickOnFindLooksUpOnce)
{
    // The first id has 16 characters and would warn on an ordinary leave; the second has 15 and
    // would not.
    for (const char *id : {"4101010000123456", "410101000012345"}) {
        SCOPED_TRACE(id);
        stub.clearRequests();
        prompter.clear();
        ASSERT_TRUE(testing_support::focusForRealClicks(form.get(), edit("ed_qyid")));
        edit("ed_qyid")->setText(QString::fromLatin1(id));
        // A simulated mouse press moves the focus as the operator's would, while click() would
        // leave it in the id field and skip the case under test.
        QTest::mouseClick(button("sb_find"), Qt::LeftButton);
        EXPECT_FALSE(edit("ed_qyid")->hasFocus());
        EXPECT_EQ(stub.requests().size(), 1);
        EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.texts.join(QLatin1Char('|')).toStdString();
        // The odd length does not block the look-up or the save, not even for the 16-character id.
        EXPECT_TRUE(button("sb_save")->isEnabled());
    }
}

// The window unit is filed under its office code of 11 characters: a warning on leaving the
// field, then it registers like any unit.
TEST_F(TForm_zllrTest, TheWindowUnitRegistersUnderItsOfficeCode)
{
    ASSERT_TRUE(testing_support::focusForRealClicks(form.get(), edit("ed_qyid")));
    edit("ed_qyid")->setText(kOwnOffice);
    QTest::mouseClick(edit("ed_qymc"), Qt::LeftButton);
    EXPECT_EQ(prompter.texts, QStringList(QStringLiteral("请输入15位或18位纳税人识别号")));
    QTest::mouseClick(button("sb_find"), Qt::LeftButton);
    // Drops the length warning checked above, so that the list compared next holds the save's
    // answer alone.
    prompter.clear();
    QTest::mouseClick(button("sb_save"), Qt::LeftButton);
    EXPECT_EQ(prompter.texts, QStringList(QStringLiteral("数据录入成功！")));
    EXPECT_EQ(column(QStringLiteral("select zt from dy_kpdw where qy_id=:id"),
                     {{QStringLiteral("id"), kOwnOffice}}),
              QStringLiteral("01"));
}

// A unit name longer than its column is cut at the column's width as it is typed, so the
// register entry saves on either database and stores what the operator saw.
TEST_F(TForm_zllrTest, AnOverlongNameIsCutAtTheColumnWidthAndSaves)
{
    edit("ed_qyid")->setText(QStringLiteral("410101000012345"));
    button("sb_find")->click();
    // The look-up has already filled the name; left in place, it would take up part of the 200
    // characters and change the stored value.
    edit("ed_qymc")->clear();
    // 250 copies of one Chinese character go in and 200 stay. The limit counts characters, not
    // bytes: in UTF-8 the 200 kept here take 600.
    edit("ed_qymc")->insert(QString(250, QChar(0x7532)));
    EXPECT_EQ(edit("ed_qymc")->text().size(), 200);
    prompter.clear();
    button("sb_save")->click();
    EXPECT_EQ(prompter.texts, QStringList(QStringLiteral("数据录入成功！")));
    EXPECT_EQ(column(QStringLiteral("select dwmc from dy_kpdw")), QString(200, QChar(0x7532)));
}

TEST_F(TForm_zllrTest, AnEntryTheDatabaseRefusesShowsTheFailureWithItsReason)
{
    edit("ed_qyid")->setText(QStringLiteral("410101000012345"));
    button("sb_find")->click();
    ASSERT_TRUE(button("sb_save")->isEnabled());
    prompter.clear();
    {
        // Scoped to the one click, so the guard is gone before the rows are counted below.
        const testing_support::RefusedWrites refused(db(), QStringLiteral("dy_kpdw"));
        button("sb_save")->click();
    }
    ASSERT_EQ(prompter.texts.size(), 1);
    // The prompt is a fixed first line, then a line break and the reason; the reason is checked
    // separately.
    EXPECT_TRUE(prompter.last().startsWith(QStringLiteral("数据录入失败！\n")));
    EXPECT_TRUE(prompter.last().contains(testing_support::RefusedWrites::shownReason()));
    EXPECT_EQ(count(QStringLiteral("dy_kpdw")), 0);
}

// The deregistration window shows its fields and groups and only closes, reading and writing
// nothing.
TEST_F(TForm_zllrTest, TheDeregistrationWindowOnlyShowsAndCloses)
{
    taxpayers::TForm_tarnserver_zxkpdw window(*context);
    window.show();
    QStringList captions;
    for (const QLabel *label : window.findChildren<QLabel *>())
        captions << label->text();
    // Only these three captions are required, so further labels may be added without breaking the
    // test.
    for (const char *caption : {"微机编码：", "企业名称：", "注销原因："})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(caption))) << caption;
    EXPECT_EQ(window.findChildren<QLineEdit *>().size(), 2);
    QStringList groups;
    for (const QGroupBox *group : window.findChildren<QGroupBox *>())
        groups << group->title();
    // The lists are compared in order, and findChildren follows the object tree, so the order of
    // the group boxes counts too.
    EXPECT_EQ(groups, (QStringList{QStringLiteral("发票领购情况"), QStringLiteral("发票开具情况")}));
    window.findChild<QPushButton *>(QStringLiteral("sb_close"))->click();
    // The window is a local variable, so closing may only hide it; deleting itself on close would
    // destroy it twice.
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(prompter.texts.isEmpty());
}
