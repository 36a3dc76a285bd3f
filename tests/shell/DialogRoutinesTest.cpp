/*
 * Runs the shell's dialog helpers against a real test database and checks what they return, what
 * they leave in the tables and which texts the operator would see. A shared fixture seeds offices
 * and taxpayers, builds a context with a hand-filled login, and passes it a recording prompter, so
 * messages can be compared instead of shown. The save tests write log rows through the context's
 * session and count them afterwards to tell commit from rollback. The later tests leave the
 * context aside and drive edits and buttons directly, with simulated mouse, keyboard and text
 * input, looking at focus, width limits and dropped characters.
 */
#include "shell/DialogRoutines.h"
#include "platform/db/DbSession.h"
#include "shell/AppContext.h"
#include "shell/NamedWidgets.h"
#include "shell/ReportDisplay.h"
#include "shell/SaveTransaction.h"
#include "tests/support/RealClicks.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// A console context on the test database with two offices, one taxpayer in each, and an
// operator who may operate in the first office only.
class DialogRoutinesTest : public testing_support::DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp ends that function alone, so it has to be
        // checked here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Written before the context is built on this directory. The prefix is what the
        // FixedAlways completion is expected to put in front of an id.
        writeInstallation(QStringLiteral("[taxpayers]\nDefaultIdPrefix=99990000\n"));
        office(QStringLiteral("24010000001"), QStringLiteral("一分局"), QStringLiteral("01"));
        office(QStringLiteral("24010000002"), QStringLiteral("二分局"), QStringLiteral("01"));
        // State 02 together with a place in queryOffices below lets the combo test tell the state
        // filter from the jurisdiction filter.
        office(QStringLiteral("24010000003"), QStringLiteral("撤销分局"), QStringLiteral("02"));
        taxpayer(QStringLiteral("240100000000001"), QStringLiteral("24010000001"));
        taxpayer(QStringLiteral("240100000000002"), QStringLiteral("24010000002"));
        context = std::make_unique<shell::AppContext>(installationDir(), prompter);
        // A fatal failure here keeps the test body from running, while TearDown still runs.
        ASSERT_TRUE(context->connectMainDatabase()) << context->db().lastError().toStdString();
        context->login().currentOperatorCode = QStringLiteral("NQ00001");
        context->login().taxUnitCode = QStringLiteral("2401");
        // The code ends in a blank although the stored one does not. The rights check and the
        // combo must match them all the same.
        context->login().operateOffices = shell::OfficeList({QStringLiteral("24010000001 ")});
        context->login().queryOffices =
            shell::OfficeList({QStringLiteral("24010000001"), QStringLiteral("24010000003")});
    }
    void TearDown() override
    {
        // The context goes before the base fixture cleans up, so its database session is not left
        // open behind it. After a skipped SetUp the pointer is null and the reset does nothing.
        context.reset();
        DatabaseTest::TearDown();
    }
    void office(const QString &code, const QString &name, const QString &state)
    {
        insertRow(QStringLiteral("dy_swjg"), {{QStringLiteral("swjgbm"), code},
                                              {QStringLiteral("swjgmc"), name},
                                              {QStringLiteral("qybj"), state}});
    }
    // The name takes the last digit of the id, so the two seeded taxpayers get different names.
    void taxpayer(const QString &id, const QString &office)
    {
        insertRow(QStringLiteral("dy_kpdw"), {{QStringLiteral("qy_id"), id},
                                              {QStringLiteral("dwmc"), QStringLiteral("单位") + id.right(1)},
                                              {QStringLiteral("swjgbm"), office}});
    }
    // Counts the whole table, so the tests' expected numbers rely on it being empty when a test
    // begins.
    int logRows() { return db().scalar(QStringLiteral("select count(*) from dy_czrz")).toInt(); }
    // The session is a parameter because the insert must run on the one whose transaction is under
    // test; otherwise a rollback would not touch the row.
    void insertLogRow(platform::DbSession &session, const QString &wdh)
    {
        session.exec(
            QStringLiteral("insert into dy_czrz (wdh, qy_id) values (:wdh, :qy)"),
            {{QStringLiteral("wdh"), wdh}, {QStringLiteral("qy"), QStringLiteral("240100000000001")}});
    }

    // Declared before the context that is given it: members are destroyed in reverse order, so the
    // prompter outlives the context.
    testing_support::RecordingPrompter prompter;
    std::unique_ptr<shell::AppContext> context;
};

TEST_F(DialogRoutinesTest, OperateRightOnlyForTaxpayersOfTheOperateOffices)
{
    const QString denied = QStringLiteral("您没有该户的操作权限！");
    // The blanks around the id must not matter. This taxpayer belongs to 24010000001, the one
    // office in operateOffices.
    EXPECT_TRUE(shell::check_czqx(*context, nullptr, QStringLiteral(" 240100000000001 ")));
    EXPECT_TRUE(prompter.texts.isEmpty());
    EXPECT_FALSE(shell::check_czqx(*context, nullptr, QStringLiteral("240100000000002")));
    EXPECT_EQ(prompter.last(), denied);
    // Cleared so that the comparison below proves a single new message, not the one left from the
    // call before.
    prompter.clear();
    EXPECT_FALSE(shell::check_czqx(*context, nullptr, QStringLiteral("240100009999999"))); // not registered
    EXPECT_EQ(prompter.texts, QStringList{denied});
}

TEST_F(DialogRoutinesTest, CompleteTaxpayerIdUsesTheLoginAndTheInstallationPrefix)
{
    QLineEdit edit;
    edit.setText(QStringLiteral("123"));
    // The login's unit code 2401 goes in front and zeros fill the gap up to 15 digits: 2401 +
    // 00000000 + 123.
    shell::CompleteTaxpayerId(&edit, shell::IdCompletion::PrefixBelow15, *context);
    EXPECT_EQ(edit.text(), QStringLiteral("240100000000123"));
    // The first completion replaced the text with 15 digits, so the short id is entered again.
    edit.setText(QStringLiteral("123"));
    // Here the installation's prefix wins over the login's code: 99990000 + 0000 + 123, again 15
    // digits.
    shell::CompleteTaxpayerId(&edit, shell::IdCompletion::FixedAlways, *context);
    EXPECT_EQ(edit.text(), QStringLiteral("999900000000123"));
}

TEST_F(DialogRoutinesTest, OfficeComboListsActiveOfficesOfTheScope)
{
    struct Case
    {
        shell::OfficeScope scope;
        QStringList names;
    };
    // The office in state 02 is expected in none of the lists, not even for the query scope, whose
    // jurisdiction names it.
    const Case cases[] = {
        {shell::OfficeScope::QueryJurisdiction, {QStringLiteral("一分局")}},
        // A trailing blank of a stored code is ignored, as the shared server always did.
        {shell::OfficeScope::OperateJurisdiction, {QStringLiteral("一分局")}},
        {shell::OfficeScope::Unrestricted, {QStringLiteral("一分局"), QStringLiteral("二分局")}},
    };
    for (const Case &c : cases) {
        QComboBox combo;
        shell::FillOfficeCombo(&combo, *context, c.scope);
        QStringList shown;
        for (int i = 0; i < combo.count(); ++i)
            shown.append(combo.itemText(i));
        // Comparing lists checks the order of the entries as well as their names.
        EXPECT_EQ(shown, c.names) << static_cast<int>(c.scope);
    }
    context->login().queryOffices = shell::OfficeList();
    QComboBox all;
    shell::FillOfficeCombo(&all, *context, shell::OfficeScope::QueryJurisdiction);
    EXPECT_EQ(all.count(), 2); // an empty jurisdiction does not restrict
}

TEST_F(DialogRoutinesTest, FailingSaveRollsBackEveryStatementAndShowsTheFailureText)
{
    const shell::SaveTexts texts{prompter, nullptr, QStringLiteral("保存成功！"),
                                 QStringLiteral("保存失败！")};
    // The first insert succeeds and the second statement throws inside the callback. The helper
    // turns the exception into a false result and a message, so it does not reach the caller.
    EXPECT_FALSE(shell::SaveInTransaction(context->db(), texts, [this] {
        insertLogRow(context->db(), QStringLiteral("RZ1"));
        context->db().exec(QStringLiteral("insert into no_such_table values (1)"));
    }));
    // The dialog's text, beneath it the database's reason, and the driver's words in the details.
    ASSERT_EQ(prompter.texts.size(), 1);
    EXPECT_EQ(prompter.texts[0],
              QStringLiteral("保存失败！\n") + platform::DbError::reason(platform::DbError::Kind::Statement));
    EXPECT_TRUE(prompter.lastDetails().contains(QStringLiteral("no_such_table")))
        << prompter.lastDetails().toStdString();
    // Zero rows shows that the insert which had succeeded was undone with the failing one.
    EXPECT_EQ(logRows(), 0);
    // The session must be out of its transaction, as the next save starts on the same one.
    EXPECT_FALSE(context->db().inTransaction());

    EXPECT_TRUE(shell::SaveInTransaction(context->db(), texts,
                                         [this] { insertLogRow(context->db(), QStringLiteral("RZ2")); }));
    EXPECT_EQ(prompter.last(), QStringLiteral("保存成功！"));
    // The one row is RZ2; RZ1 did not come back with the later commit.
    EXPECT_EQ(logRows(), 1);
}

TEST_F(DialogRoutinesTest, RejectedReplyRollsBackTheStatements)
{
    const shell::SaveTexts texts{prompter, nullptr, QStringLiteral("审批成功！"),
                                 QStringLiteral("审批失败！")};
    // A callback returning false rolls back just as an exception does, but there is no database
    // error, so the failure text stands alone without a reason beneath it.
    EXPECT_FALSE(shell::SaveInTransactionOnReply(context->db(), texts, [this] {
        insertLogRow(context->db(), QStringLiteral("HD1"));
        return false;
    }));
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("审批失败！")});
    EXPECT_EQ(logRows(), 0);
}

TEST_F(DialogRoutinesTest, BatchRollsBackAFailedItemSilentlyAndGoesOn)
{
    // Items are numbered from 0. Item 1 throws after its insert, so BY1 is undone while BY0 and
    // BY2 stay: a result of 2 and two rows. One transaction around the whole batch would lose BY0
    // too.
    const int saved = shell::SaveEachInTransaction(context->db(), 3, [this](int i) {
        insertLogRow(context->db(), QStringLiteral("BY%1").arg(i));
        if (i == 1)
            throw platform::DbError(QStringLiteral("reply refused"));
    });
    EXPECT_EQ(saved, 2);
    EXPECT_EQ(logRows(), 2);
    EXPECT_TRUE(prompter.texts.isEmpty());
}

TEST_F(DialogRoutinesTest, SaveWithoutTransactionKeepsWhatRanBeforeTheFailure)
{
    const shell::SaveTexts texts{prompter, nullptr, QString(), QStringLiteral("发送失败！")};
    // The same failure as in the transactional test, but SM1 stays because nothing encloses the
    // two statements.
    EXPECT_FALSE(shell::SaveWithoutTransaction(texts, [this] {
        insertLogRow(context->db(), QStringLiteral("SM1"));
        context->db().exec(QStringLiteral("insert into no_such_table values (1)"));
    }));
    EXPECT_EQ(logRows(), 1);
    ASSERT_EQ(prompter.texts.size(), 1);
    // Just the start is compared: the dialog's text and the line break after it. The reason that
    // follows is left open.
    EXPECT_TRUE(prompter.texts[0].startsWith(QStringLiteral("发送失败！\n")))
        << prompter.texts[0].toStdString();
}

TEST_F(DialogRoutinesTest, MissingOrBrokenTemplateByVariant)
{
    struct Case
    {
        shell::MissingTemplate variant;
        QString missing;
        QString broken; // empty: the engine's own error text
    };
    const Case cases[] = {
        {shell::MissingTemplate::Silent, QString(), QString()},
        {shell::MissingTemplate::FormatMissing, QStringLiteral("报表格式不存在！"), QString()},
        {shell::MissingTemplate::PrintFormatMissing, QStringLiteral("打印格式文件不存在！"), QString()},
        {shell::MissingTemplate::LoadChecked, QStringLiteral("没有找到打印文件!"),
         QStringLiteral("打印文件加载失败!")},
    };
    QDir(installationDir()).mkpath(QStringLiteral("report"));
    // Callers pass the bare file name; the template is placed in the report directory under the
    // installation.
    QFile broken(QDir(installationDir()).filePath(QStringLiteral("report/broken.rmf")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a template");
    // Closing flushes the bytes to disk before the template is loaded.
    broken.close();
    for (const Case &c : cases) {
        prompter.clear();
        EXPECT_FALSE(shell::ShowReportTemplate(*context, nullptr, QStringLiteral("none.rmf"), {}, c.variant));
        // For a missing file the Silent variant returns false without a message; the others show
        // exactly one.
        EXPECT_EQ(prompter.texts, c.missing.isEmpty() ? QStringList() : QStringList{c.missing});
        prompter.clear();
        EXPECT_FALSE(
            shell::ShowReportTemplate(*context, nullptr, QStringLiteral("broken.rmf"), {}, c.variant));
        // A broken file yields one message for all four variants, Silent included. Its wording is
        // compared just for LoadChecked, the variant with a text of its own.
        ASSERT_EQ(prompter.texts.size(), 1);
        if (!c.broken.isEmpty()) {
            EXPECT_EQ(prompter.last(), c.broken);
        }
    }
}

// An edit with a leave handler and its look-up button, and a second edit, clicked with the
// mouse as the operator does: the focus moves on the press, before the button's click.
TEST_F(DialogRoutinesTest, LeaveHandlerRunsOnceWhenTheLookUpButtonIsClicked)
{
    // The edits and the button are created without a parent and pass to the widget when the layout
    // takes them, so they are destroyed with it.
    struct Window
    {
        QWidget widget;
        QLineEdit *edit = shell::namedEdit(QStringLiteral("ed_qyid"));
        QPushButton *lookUp = shell::namedButton(QStringLiteral("查找"), QStringLiteral("sb_find"));
        QLineEdit *other = shell::namedEdit(QStringLiteral("ed_other"));
        int left = 0;
        int lookedUp = 0;
    };
    // Sends press and release at the middle of the widget, so the focus change and the click both
    // happen.
    const auto click = [](QWidget *w) {
        QTest::mouseClick(w, Qt::LeftButton);
    };
    const struct
    {
        const char *what;
        std::function<void(Window &)> act;
        int left;
        int lookedUp;
        // Whether the edit must hold the focus at the end; false unless a case says otherwise.
        bool backInEdit = false;
    } cases[] = {
        {"click on the look-up button", [&](Window &w) { click(w.lookUp); }, 0, 1},
        {"the look-up button twice", [&](Window &w) { click(w.lookUp), click(w.lookUp); }, 0, 2},
        {"click on another control", [&](Window &w) { click(w.other); }, 1, 0},
        {"look-up, then another control", [&](Window &w) { click(w.lookUp), click(w.other); }, 0, 1},
        {"press on the button released beside it, then another control",
         [&](Window &w) {
             // The press takes the focus from the edit, but a release outside the button gives no
             // click. The leave therefore stays undecided: it counts once the focus goes on to
             // another control, and is dropped if it returns to the edit, as in the next case.
             QTest::mousePress(w.lookUp, Qt::LeftButton);
             QTest::mouseRelease(w.lookUp, Qt::LeftButton, {}, QPoint(-5, -5));
             click(w.other);
         },
         1, 0},
        {"press on the button released beside it, back into the edit",
         [&](Window &w) {
             QTest::mousePress(w.lookUp, Qt::LeftButton);
             QTest::mouseRelease(w.lookUp, Qt::LeftButton, {}, QPoint(-5, -5));
             click(w.edit);
         },
         0, 0, true},
        {"Tab past the button to another control",
         [&](Window &w) {
             // The first Tab lands on the button and the second moves on. Since the button was not
             // clicked, the handler is due once.
             QTest::keyClick(w.edit, Qt::Key_Tab);
             QTest::keyClick(w.lookUp, Qt::Key_Tab);
         },
         1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new window for each case starts the counters at zero and leaves no pending leave from
        // the case before.
        Window w;
        auto *layout = new QVBoxLayout(&w.widget);
        layout->addWidget(w.edit);
        layout->addWidget(w.lookUp);
        layout->addWidget(w.other);
        // The list names the buttons whose click must not count as leaving the edit.
        shell::WhenLeft(w.edit, [&w] { ++w.left; }, {w.lookUp});
        QObject::connect(w.lookUp, &QPushButton::clicked, [&w] { ++w.lookedUp; });
        // The edit must really have the focus first, or there would be nothing to leave and the
        // zero counts would prove nothing.
        ASSERT_TRUE(testing_support::focusForRealClicks(&w.widget, w.edit));
        c.act(w);
        EXPECT_EQ(w.edit->hasFocus(), c.backInEdit);
        EXPECT_EQ(w.left, c.left);
        EXPECT_EQ(w.lookedUp, c.lookedUp);
    }
}

// Edits written to a column hold no more than its width as the schema declares it.
TEST_F(DialogRoutinesTest, EditsOfAColumnHoldItsWidth)
{
    const struct
    {
        const char *table;
        const char *column;
        int width;
    } cases[] = {{"dy_kpdw", "qy_id", 20},
                 {"dy_kpdw", "dwmc", 200},
                 {"fp_jzazfp", "fkdw", 200},
                 {"dy_kpzg", "skzzh", 50},
                 {"DY_KPDW", "SWJGBM", 11}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        std::unique_ptr<QLineEdit> edit(shell::namedEdit(QStringLiteral("ed_x"), c.table, c.column));
        // Inserts 50 characters too many, for example 70 into qy_id, of which 20 must remain. The
        // character takes several bytes in UTF-8, so the width is shown to count characters, not
        // bytes.
        edit->insert(QString(c.width + 50, QChar(0x7532)));
        EXPECT_EQ(edit->text().size(), c.width);
    }
    // The cut text is stored alike on both databases.
    std::unique_ptr<QLineEdit> name(shell::namedEdit(QStringLiteral("ed_qymc"), "dy_kpdw", "dwmc"));
    name->insert(QString(250, QChar(0x7532)));
    // Without a where clause both seeded taxpayers get the name; reading one of them back is
    // enough.
    db().exec(QStringLiteral("update dy_kpdw set dwmc=:dwmc"), {{QStringLiteral("dwmc"), name->text()}});
    EXPECT_EQ(db().scalar(QStringLiteral("select dwmc from dy_kpdw where qy_id=:id"),
                          {{QStringLiteral("id"), QStringLiteral("240100000000001")}}),
              QString(200, QChar(0x7532)));
    // An unknown column or table raises an exception instead of giving an unlimited edit, so a
    // misspelt name shows up at once.
    for (const auto &[table, column] :
         {std::pair{"dy_kpdw", "nosuch"}, {"nosuch", "dwmc"}, {"dy_kpdw", "kyrq"}})
        EXPECT_THROW(shell::columnWidth(table, column), std::invalid_argument) << table << "." << column;
}

// Edits refuse control characters however they come in, so what the server would refuse and the
// embedded database would keep never reaches either.
TEST_F(DialogRoutinesTest, EditsRefuseControlCharacters)
{
    // NUL, tab, escape and delete, placed between and after the letters. NUL is added as a QChar
    // so that it counts as a character within the text.
    const QString dirty =
        QStringLiteral("甲") + QChar(0) + QStringLiteral("乙\t丙") + QChar(0x1b) + QChar(0x7f);
    const QString clean = QStringLiteral("甲乙丙");
    // One edit without a column and one bound to a column: the refusal must not depend on a width
    // limit.
    std::unique_ptr<QLineEdit> edits[] = {
        std::unique_ptr<QLineEdit>(shell::namedEdit(QStringLiteral("ed_x"))),
        std::unique_ptr<QLineEdit>(shell::namedEdit(QStringLiteral("ed_dwmc"), "dy_kpdw", "dwmc")),
    };
    for (const auto &edit : edits) {
        SCOPED_TRACE(edit->objectName().toStdString());
        edit->insert(dirty); // typed or pasted
        EXPECT_EQ(edit->text(), clean);
        // The cursor must stand after the three characters kept, not at 7, where the unfiltered
        // text would have ended.
        EXPECT_EQ(edit->cursorPosition(), clean.size());
        // setText does not emit textEdited, so a filter hooked to the operator's edits alone would
        // let this text through.
        edit->setText(dirty); // set by a dialog
        EXPECT_EQ(edit->text(), clean);
    }
    // A text box keeps its line breaks and nothing else of the kind.
    QPlainTextEdit box;
    shell::limitToColumn(&box, "fp_fptkzb", "bz1");
    // The tab is dropped in the text box too; of the control characters inserted, the line break
    // alone survives.
    box.insertPlainText(dirty + QStringLiteral("\n丁"));
    EXPECT_EQ(box.toPlainText(), clean + QStringLiteral("\n丁"));

    // What the edit holds is stored alike on both databases.
    db().exec(QStringLiteral("update dy_kpdw set dwmc=:dwmc"), {{QStringLiteral("dwmc"), edits[1]->text()}});
    EXPECT_EQ(db().scalar(QStringLiteral("select dwmc from dy_kpdw where qy_id=:id"),
                          {{QStringLiteral("id"), QStringLiteral("240100000000001")}}),
              clean);
}

} // namespace
