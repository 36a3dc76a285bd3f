/*
 * Checks the client text scrambler and the dialogs that store tax unit, short-message,
 * print-layout, server address and reminder contact settings. The fixture writes an installation,
 * connects an AppContext and hands it to each dialog; a test then types and clicks by control
 * name. Results are checked in three places: the message kept by the prompter, the row read back
 * through column, and the login data or client.ini that the save also changes. The last test runs
 * a second console against the same database to show that settings kept in one row stay one row.
 */
#include "shell/SystemSettings.h"
#include "shell/AppContext.h"
#include "shell/ClientConfig.h"
#include "shell/CommonRoutines.h"
#include "shell/TForm_cssz_system.h"
#include "shell/TForm_dwsz.h"
#include "shell/TForm_kptxsz.h"
#include "tests/support/AnotherConsole.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/RefusedWrites.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WindowChecks.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace {

using testing_support::RecordingPrompter;

// Known scrambled forms of one address under the key 1234: the start value leads, and a start
// value of 255 scrambles like 0 since the bytes are added modulo 255.
TEST(ClientTextScrambler, KnownFormsAndTheirReadBack)
{
    // The forms for 255 and 0 differ in their first two digits alone, FF against 00, because both
    // start values leave the same remainder modulo 255. Each form has 18 hex digits: two for the
    // start value and two for each of the eight characters of the address.
    const struct
    {
        int start;
        const char *scrambled;
    } cases[] = {{0x10, "107092F3110E7293F2"}, {0xFF, "FF000203001F63A2E1"}, {0, "00000203001F63A2E1"}};
    for (const auto &c : cases) {
        // The start value comes from a callable, so a fixed one makes the result predictable;
        // decryption needs no such argument because the start value leads the text.
        const QString text =
            shell::EncryptText(QStringLiteral("10.1.2.3"), QStringLiteral("1234"), [&c] { return c.start; });
        EXPECT_EQ(text, QString::fromLatin1(c.scrambled));
        EXPECT_EQ(shell::DecryptText(text, QStringLiteral("1234")), QStringLiteral("10.1.2.3"));
    }
    // Any start value reads back, also for a Chinese host name and a key shorter than the text.
    for (int start = 0; start < 256; ++start) {
        // Running through all 256 values of a byte includes those where the sum passes 255 and
        // wraps. The key of two characters has to be used repeatedly to cover the text. The
        // assertion stops at the first start value that fails and prints it.
        const QString text = shell::EncryptText(QStringLiteral("税务局.example"), QStringLiteral("98"),
                                                [start] { return start; });
        ASSERT_EQ(shell::DecryptText(text, QStringLiteral("98")), QStringLiteral("税务局.example")) << start;
    }
}

TEST(ClientTextScrambler, RefusesWhatIsNoScrambledText)
{
    // The four inputs are an empty text, a single digit, a pair that is not hexadecimal (G0), and
    // a whole pair followed by half of another. Each must throw rather than give back a partial
    // text.
    for (const char *bad : {"", "1", "10G0", "107"})
        EXPECT_THROW(shell::DecryptText(QString::fromLatin1(bad), QStringLiteral("1234")),
                     std::invalid_argument)
            << bad;
    // An empty key is refused with the same exception type, so a caller can handle bad text and a
    // missing key in one place.
    EXPECT_THROW(shell::EncryptText(QStringLiteral("1.2.3.4"), QString(), [] { return 1; }),
                 std::invalid_argument);
}

// The three settings dialogs, each shown offscreen on a fresh database with the client key 1234.
class SystemSettingsTest : public testing_support::DatabaseTest, public testing_support::FormControls
{
protected:
    // The base class may skip or fail in its own SetUp, and googletest does not leave the derived
    // SetUp for that, hence the explicit check before the database is used. The installation file
    // is written before the AppContext is built on that directory. The unit code 1440 set last is
    // the value the tests expect to see replaced or kept.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        writeInstallation(QStringLiteral("[client]\nkey=1234\n"));
        context = std::make_unique<shell::AppContext>(installationDir(), prompter);
        ASSERT_TRUE(context->connectMainDatabase()) << context->db().lastError().toStdString();
        context->login().currentOperatorCode = QStringLiteral("NQ00001");
        context->login().taxUnitCode = QStringLiteral("1440");
    }
    // The context goes first because it holds a connection to the database that the base class
    // then cleans up. googletest calls TearDown after a skipped or failed SetUp as well, when
    // context may still be null; resetting a null pointer does nothing.
    void TearDown() override
    {
        context.reset();
        DatabaseTest::TearDown();
    }

    QString column(const QString &sql)
    {
        const QVariant value = db().scalar(sql);
        return value.isValid() ? value.toString() : QStringLiteral("<none>");
    }

    // Declared before context, which is built with it, so that it is also destroyed after it.
    RecordingPrompter prompter;
    std::unique_ptr<shell::AppContext> context;
};

// Follows the one settings row through insert and update. The code must have at least four
// characters: 144 is refused on Return and leaves the table empty, while 14401 and 1450 are
// accepted. A save also replaces the code in the login data, which later id completion uses, so
// the running console works with the new code at once.
TEST_F(SystemSettingsTest, TaxUnitCodeIsInsertedThenUpdatedAndLengthensCompletedIds)
{
    {
        // The inner scope destroys this dialog before the second one opens, so what the second
        // shows must come from the database and not from leftover controls.
        shell::TForm_dwsz form(*context);
        form.show();
        QApplication::setActiveWindow(&form);
        EXPECT_FALSE(child<QPushButton>(&form, "sb_save")->isEnabled());
        typeInto(&form, "ed_qyid", QStringLiteral("144"));
        QTest::keyClick(child<QLineEdit>(&form, "ed_qyid"), Qt::Key_Return);
        EXPECT_EQ(prompter.last(), QStringLiteral("请输入4位税务代码"));
        EXPECT_EQ(column(QStringLiteral("select count(*) from dy_dwsz")), QStringLiteral("0"));

        typeInto(&form, "ed_qyid", QStringLiteral("14401"));
        QTest::keyClick(child<QLineEdit>(&form, "ed_qyid"), Qt::Key_Return);
        // The trailing blank is deliberate: the stored name is expected without it.
        typeInto(&form, "ed_dwmc", QStringLiteral("城东税务分局 "));
        ASSERT_TRUE(child<QPushButton>(&form, "sb_save")->isEnabled());
        click(&form, "sb_save");
        EXPECT_EQ(prompter.last(), QStringLiteral("数据保存成功！"));
    }
    // The dialog stores its row under the fixed id 7, and its later update looks for that same id.
    EXPECT_EQ(column(QStringLiteral("select id from dy_dwsz")), QStringLiteral("7"));
    EXPECT_EQ(column(QStringLiteral("select dwmc from dy_dwsz where id=7")), QStringLiteral("城东税务分局"));
    EXPECT_EQ(context->login().taxUnitCode, QStringLiteral("14401"));
    // The typed number is padded to 11 digits behind the unit code: 14401 plus 00000000123 gives
    // 16 digits. With a code of four digits the same number would give 15.
    EXPECT_EQ(shell::completeTaxpayerId(QStringLiteral("123"), shell::IdCompletion::Always,
                                        context->login().taxUnitCode, QString()),
              QStringLiteral("1440100000000123"));

    // A second dialog shows the row and updates it.
    shell::TForm_dwsz form(*context);
    form.show();
    QApplication::setActiveWindow(&form);
    EXPECT_EQ(child<QLineEdit>(&form, "ed_qyid")->text(), QStringLiteral("14401"));
    typeInto(&form, "ed_qyid", QStringLiteral("1450"));
    QTest::keyClick(child<QLineEdit>(&form, "ed_qyid"), Qt::Key_Return);
    click(&form, "sb_save");
    EXPECT_EQ(prompter.last(), QStringLiteral("数据保存成功！"));
    // A count of one together with the new code under id 7 shows that the second save changed the
    // existing row instead of adding another.
    EXPECT_EQ(column(QStringLiteral("select count(*) from dy_dwsz")), QStringLiteral("1"));
    EXPECT_EQ(column(QStringLiteral("select dwdm from dy_dwsz where id=7")), QStringLiteral("1450"));
    EXPECT_EQ(context->login().taxUnitCode, QStringLiteral("1450"));
}

// With a row already in the table the dialog updates instead of inserting, and an update that
// reaches no row has to count as a failure. The login code must then stay 1440; otherwise the
// console would complete ids with a code the database does not hold.
TEST_F(SystemSettingsTest, TaxUnitSaveThatChangesNoRowFailsAndKeepsTheCode)
{
    // A settings row under another id: the update of row 7 changes nothing.
    insertRow(QStringLiteral("dy_dwsz"), {{QStringLiteral("id"), 1},
                                          {QStringLiteral("dwdm"), QStringLiteral("1440")},
                                          {QStringLiteral("dwmc"), QStringLiteral("旧名称")}});
    shell::TForm_dwsz form(*context);
    form.show();
    QApplication::setActiveWindow(&form);
    typeInto(&form, "ed_qyid", QStringLiteral("1999"));
    QTest::keyClick(child<QLineEdit>(&form, "ed_qyid"), Qt::Key_Return);
    click(&form, "sb_save");
    EXPECT_TRUE(prompter.last().startsWith(QStringLiteral("数据保存失败！")))
        << prompter.last().toStdString();
    EXPECT_EQ(context->login().taxUnitCode, QStringLiteral("1440"));
    EXPECT_EQ(column(QStringLiteral("select dwdm from dy_dwsz")), QStringLiteral("1440"));
}

// Covers the short-message page from reading to a failed save. No row is inserted here, so the
// save relies on the one with sms_id 1 that the fresh database already has; it updates that row
// and does not create it.
TEST_F(SystemSettingsTest, ShortMessageSystemIsReadEnabledAndSaved)
{
    auto *form = new shell::TForm_cssz_system(*context);
    // Takes ownership of the raw pointer, so the dialog is deleted even when an assertion leaves
    // the test early.
    const std::unique_ptr<QWidget> owner(form);
    form->show();
    QApplication::setActiveWindow(form);
    QCheckBox *enabled = child<QCheckBox>(form, "cb_sms");
    EXPECT_FALSE(enabled->isChecked());
    EXPECT_FALSE(child<QLineEdit>(form, "ed_je")->isEnabled());
    // QTest clicks the centre of a widget by default, but a check box reacts just over its box and
    // label. A point five pixels from the left edge hits it however wide the control is.
    QTest::mouseClick(enabled, Qt::LeftButton, {}, QPoint(5, enabled->height() / 2));
    ASSERT_TRUE(child<QLineEdit>(form, "ed_je")->isEnabled());
    typeInto(form, "ed_je", QStringLiteral("10000"));
    typeInto(form, "ed_smshm", QStringLiteral("106575"));
    typeInto(form, "ed_smsdw", QStringLiteral("城东分局"));
    click(form, "sb_sms");
    EXPECT_EQ(prompter.last(), QStringLiteral("保存成功！"));
    EXPECT_EQ(column(QStringLiteral("select qy_sms from dy_cssz_sms where sms_id=1")), QStringLiteral("1"));

    // Showing the page again reads the row back.
    auto *pages = child<QTabWidget>(form, "pc_cssz");
    // Clearing the edit first means the 10000 seen afterwards can come from nowhere but the
    // database. The page is left and entered again because a tab widget signals a change only when
    // the index really changes.
    child<QLineEdit>(form, "ed_je")->clear();
    pages->setCurrentIndex(1);
    pages->setCurrentIndex(0);
    EXPECT_EQ(child<QLineEdit>(form, "ed_je")->text(), QStringLiteral("10000"));
    EXPECT_EQ(child<QLineEdit>(form, "ed_smsdw")->text(), QStringLiteral("城东分局"));
    EXPECT_FALSE(pages->isTabVisible(4));

    // Nonsense is refused before anything is written, naming the field.
    const struct
    {
        const char *edit;
        const char *typed;
        const char *message;
    } refused[] = {
        {"ed_je", "abc", "需发送金额必须是数字！"},
        {"ed_je", "-5", "需发送金额必须是数字！"},
        {"ed_smshm", "10657a", "短信系统号码只能输入数字！"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.typed);
        typeInto(form, c.edit, QString::fromLatin1(c.typed));
        click(form, "sb_sms");
        EXPECT_EQ(prompter.last(), QString::fromUtf8(c.message));
        // Both columns are compared after each refusal, since a save that wrote the amount before
        // checking the number would pass a check of the refused field alone.
        EXPECT_EQ(column(QStringLiteral("select je_sms from dy_cssz_sms where sms_id=1")),
                  QStringLiteral("10000"));
        EXPECT_EQ(column(QStringLiteral("select hm_sms from dy_cssz_sms where sms_id=1")),
                  QStringLiteral("106575"));
        // Reloading the page drops the refused text. Without it the -5 would still be in ed_je in
        // the third case, and the amount message would appear in place of the one about the
        // number.
        pages->setCurrentIndex(1);
        pages->setCurrentIndex(0);
    }

    // Without the settings row nothing is changed, which the dialog reports.
    db().exec(QStringLiteral("delete from dy_cssz_sms"));
    click(form, "sb_sms");
    EXPECT_EQ(prompter.last(), QStringLiteral("保存失败！"));
}

// Saves twice to go through both ways of storing: the first save creates the row and the second
// replaces its value. The stored text is the trimmed one, so " abc " ends up as "abc".
TEST_F(SystemSettingsTest, PrintLayoutPasswordKeepsOneTrimmedRow)
{
    shell::TForm_cssz_system form(*context);
    form.show();
    QApplication::setActiveWindow(&form);
    child<QTabWidget>(&form, "pc_cssz")->setCurrentIndex(2);
    // The password is not shown in clear.
    EXPECT_EQ(child<QLineEdit>(&form, "ed_reportpwd")->echoMode(), QLineEdit::Password);
    for (const QString &password : {QStringLiteral(" abc "), QStringLiteral("xyz9")}) {
        typeInto(&form, "ed_reportpwd", password);
        click(&form, "sb_reportsave");
        EXPECT_EQ(prompter.last(), QStringLiteral("数据保存成功！"));
        EXPECT_EQ(column(QStringLiteral("select count(*) from dy_report")), QStringLiteral("1"));
        EXPECT_EQ(column(QStringLiteral("select bbmm from dy_report")), password.trimmed());
    }
}

// Follows the server address from the edit through client.ini and back. The order matters: the
// missing-file message and the refusals are checked while no file exists yet, so that any write by
// a refused save would show.
TEST_F(SystemSettingsTest, ClientIniIsWrittenDifferentlyEachTimeAndReadsBack)
{
    shell::TForm_cssz_system form(*context);
    int start = 0x21;
    // Replaces the source of start values before the first save. The lambda refers to the local
    // variable, so assigning start later changes what the next save uses.
    form.setStartValueSource([&start] { return start; });
    form.show();
    QApplication::setActiveWindow(&form);
    child<QTabWidget>(&form, "pc_cssz")->setCurrentIndex(3);
    const QString iniPath = installationDir() + QStringLiteral("/client.ini");

    click(&form, "sb_read");
    EXPECT_EQ(prompter.last(), QStringLiteral("client.ini文件不存在！"));
    click(&form, "sb_ipsave");
    EXPECT_EQ(prompter.last(), QStringLiteral("请输入服务器外网IP！"));
    EXPECT_FALSE(QFile::exists(iniPath));
    // An address that is no IP address is refused, and nothing is written.
    for (const char *bad : {"not-an-ip", "61.1.2", "61.1.2.256", "61.1.2.3.4"}) {
        typeInto(&form, "ed_ip", QString::fromLatin1(bad));
        click(&form, "sb_ipsave");
        EXPECT_EQ(prompter.last(), QStringLiteral("服务器外网IP不是有效的IP地址！")) << bad;
        EXPECT_FALSE(QFile::exists(iniPath)) << bad;
    }

    QStringList written;
    // The same address is saved under two start values, so the two written texts must differ while
    // both read back as 61.1.2.3. The blanks around the typed address are trimmed before it is
    // scrambled.
    for (int s : {0x21, 0x9C}) {
        start = s;
        typeInto(&form, "ed_ip", QStringLiteral(" 61.1.2.3 "));
        click(&form, "sb_ipsave");
        EXPECT_EQ(prompter.last(), QStringLiteral("写入成功！"));
        const platform::IniFile ini(iniPath);
        written.append(ini.value(QStringLiteral("connect"), QStringLiteral("ip")));
        EXPECT_EQ(written.last().size(), 18);
        // Emptied so that the address checked below must have been put there by reading the file.
        child<QLineEdit>(&form, "ed_ip")->clear();
        click(&form, "sb_read");
        EXPECT_EQ(child<QLineEdit>(&form, "ed_ip")->text(), QStringLiteral("61.1.2.3"));
    }
    EXPECT_NE(written.at(0), written.at(1));

    // A value that is no scrambled text is reported, not shown.
    QFile file(iniPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[connect]\nip=XYZ\n");
    file.close();
    // Forgets the earlier messages, so a size of one means exactly one report for this read.
    prompter.clear();
    click(&form, "sb_read");
    EXPECT_EQ(prompter.texts.size(), 1);
}

// Adds, edits and deletes contacts in the grid. The current cell is moved to the row in question
// before each click, because the buttons work on the row the grid is at.
TEST_F(SystemSettingsTest, ReminderContactsAreAddedEditedAndDeletedRowByRow)
{
    insertRow(QStringLiteral("dy_kptx"), {{QStringLiteral("lxrbm"), QStringLiteral("01")},
                                          {QStringLiteral("lxrmc"), QStringLiteral("王五")},
                                          {QStringLiteral("lxdh"), QStringLiteral("13900000001")}});
    shell::TForm_kptxsz form(*context);
    form.show();
    QApplication::setActiveWindow(&form);
    auto *grid = child<QTableWidget>(&form, "DBGridEh_kptx");
    ASSERT_EQ(grid->rowCount(), 1);

    click(&form, "sb_add");
    ASSERT_EQ(grid->rowCount(), 2);
    // The grid takes ownership of the items, so they are not deleted here.
    grid->setItem(1, 0, new QTableWidgetItem(QStringLiteral("02")));
    grid->setItem(1, 1, new QTableWidgetItem(QStringLiteral("赵六")));
    grid->setItem(1, 2, new QTableWidgetItem(QStringLiteral("13900000002")));
    grid->setCurrentCell(1, 1);
    click(&form, "sb_save");
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(column(QStringLiteral("select lxrmc from dy_kptx where lxrbm='02'")), QStringLiteral("赵六"));

    grid->item(0, 2)->setText(QStringLiteral("13900000009"));
    grid->setCurrentCell(0, 2);
    click(&form, "sb_save");
    EXPECT_EQ(column(QStringLiteral("select lxdh from dy_kptx where lxrbm='01'")),
              QStringLiteral("13900000009"));
    // Still two rows: saving the edited contact updated 01 and added no copy of it.
    EXPECT_EQ(column(QStringLiteral("select count(*) from dy_kptx")), QStringLiteral("2"));

    grid->setCurrentCell(0, 0);
    click(&form, "sb_del");
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(column(QStringLiteral("select lxrbm from dy_kptx")), QStringLiteral("02"));
    // The two entries belong to the two saves; the deletion went through without a message of its
    // own.
    EXPECT_EQ(prompter.texts, (QStringList{QStringLiteral("保存成功！"), QStringLiteral("保存成功！")}));
}

// A contact's save answers, refuses a phone number that is not digits, and says why a failed
// save failed; a cell takes no more than its column holds.
TEST_F(SystemSettingsTest, ReminderContactSavesAnswerAndRefuseNonsense)
{
    shell::TForm_kptxsz form(*context);
    form.show();
    QApplication::setActiveWindow(&form);
    auto *grid = child<QTableWidget>(&form, "DBGridEh_kptx");
    click(&form, "sb_add");
    ASSERT_EQ(grid->rowCount(), 1);

    // Typed into the cells' editors: the code and the name are cut at their columns' widths.
    for (int column = 0; column < 3; ++column)
        grid->setItem(0, column, new QTableWidgetItem);
    // Types through the editor the grid opens, found by its object name, so that the editor's
    // length limit applies; setting an item's text directly would bypass it. A failed assertion in
    // the lambda leaves just the lambda, and the comparisons below then show the missing text.
    const auto typeCell = [grid](int column, const QString &text) {
        static const char *const editors[] = {"ed_lxrbm", "ed_lxrmc", "ed_lxdh"};
        grid->setCurrentCell(0, column);
        grid->editItem(grid->item(0, column));
        auto *editor = grid->findChild<QLineEdit *>(QString::fromLatin1(editors[column]));
        ASSERT_NE(editor, nullptr);
        editor->insert(text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the grid takes the cell's text after the key
    };
    typeCell(0, QString(30, QLatin1Char('7')));
    typeCell(1, QString(60, QChar(0x7532)));
    typeCell(2, QStringLiteral("abc"));
    // Thirty sevens are cut to 20 characters and the sixty-character name to 50, counted in
    // characters and not in bytes.
    EXPECT_EQ(grid->item(0, 0)->text(), QString(20, QLatin1Char('7')));
    EXPECT_EQ(grid->item(0, 1)->text(), QString(50, QChar(0x7532)));
    EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("abc")); // pasted past the key filter

    click(&form, "sb_save");
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("手机号码只能输入数字！")});
    EXPECT_EQ(column(QStringLiteral("select count(*) from dy_kptx")), QStringLiteral("0"));

    grid->item(0, 2)->setText(QStringLiteral("13900000003"));
    prompter.clear();
    {
        // Writes to dy_kptx are refused while this object lives. The scope ends right after the
        // click, so the retry below meets a table that accepts writes again.
        const testing_support::RefusedWrites refused(db(), QStringLiteral("dy_kptx"));
        click(&form, "sb_save");
    }
    ASSERT_EQ(prompter.texts.size(), 1);
    EXPECT_TRUE(prompter.last().startsWith(QStringLiteral("保存失败！\n")));
    EXPECT_TRUE(prompter.last().contains(testing_support::RefusedWrites::shownReason()));
    EXPECT_EQ(column(QStringLiteral("select count(*) from dy_kptx")), QStringLiteral("0"));

    // No cell is retyped: after a failed save the contact is still in the grid, and clicking again
    // is enough to store it.
    click(&form, "sb_save");
    EXPECT_EQ(prompter.last(), QStringLiteral("保存成功！"));
    EXPECT_EQ(column(QStringLiteral("select lxdh from dy_kptx")), QStringLiteral("13900000003"));
}

// Another console saves the tax unit or the print-layout password for the first time, holding
// its save open, while this console's dialog saves it too: the dialog waits for it and then
// changes that one row, never adding a second.
TEST_F(SystemSettingsTest, OneRowSettingsSavedFromTwoConsolesStayOneRow)
{
    const struct
    {
        const char *what;
        std::function<void(platform::DbSession &)> otherSave;
        // Tells whether otherSave opens a transaction itself. If not, the loop wraps it in one, so
        // that both cases run inside a transaction.
        bool savesInItsOwnTransaction;
        std::function<void()> dialogSave;
        QString stored; // a query of the row's values
        QString dialogsValues;
    } cases[] = {
        {"tax unit",
         [](platform::DbSession &session) {
             shell::saveTaxUnitSettings(session, {QStringLiteral("1450"), QStringLiteral("别处")});
         },
         false,
         [this] {
             shell::TForm_dwsz form(*context);
             form.show();
             QApplication::setActiveWindow(&form);
             typeInto(&form, "ed_qyid", QStringLiteral("14401"));
             QTest::keyClick(child<QLineEdit>(&form, "ed_qyid"), Qt::Key_Return);
             click(&form, "sb_save");
         },
         QStringLiteral("select dwdm from dy_dwsz"), QStringLiteral("14401")},
        {"print-layout password",
         [](platform::DbSession &session) { shell::savePrintLayoutPassword(session, QStringLiteral("abc")); },
         true,
         [this] {
             shell::TForm_cssz_system form(*context);
             form.show();
             QApplication::setActiveWindow(&form);
             child<QTabWidget>(&form, "pc_cssz")->setCurrentIndex(2);
             typeInto(&form, "ed_reportpwd", QStringLiteral("xyz"));
             click(&form, "sb_reportsave");
         },
         QStringLiteral("select bbmm from dy_report"), QStringLiteral("xyz")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::AnotherConsole other(params());
        ASSERT_TRUE(other.hold([&c](platform::DbSession &session) {
            if (c.savesInItsOwnTransaction) {
                c.otherSave(session);
                return;
            }
            platform::ScopedTransaction transaction(session);
            c.otherSave(session);
            transaction.commit();
        })) << other.error().toStdString();
        // Has to be set up before the dialog saves. The dialog's save blocks this thread until the
        // other console commits, so the commit must come from elsewhere, here after 400
        // milliseconds.
        other.commitAfter(std::chrono::milliseconds(400));
        prompter.clear();
        c.dialogSave();
        // Waits for the other console to end and checks that its own save succeeded too; otherwise
        // the dialog would have had nothing to compete with.
        EXPECT_TRUE(other.finish()) << other.error().toStdString();
        EXPECT_EQ(prompter.last(), QStringLiteral("数据保存成功！"));
        // The dialog saves last, so its value replaces the other console's: 14401 over 1450, and
        // xyz over abc.
        EXPECT_EQ(column(c.stored), c.dialogsValues);
    }
    EXPECT_EQ(column(QStringLiteral("select count(*) from dy_dwsz")), QStringLiteral("1"));
    EXPECT_EQ(column(QStringLiteral("select count(*) from dy_report")), QStringLiteral("1"));
}

} // namespace
