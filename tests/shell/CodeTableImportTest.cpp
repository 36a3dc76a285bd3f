/*
 * Checks the copying of four translation tables from the tax-collection database into the
 * console's own tax_dm tables. The fixture fills the source tables, writes connection settings
 * that lead back to the test database and builds the context from them, so a button click in the
 * dialog runs the real import. The tests then judge the outcome by the rows left in the copy and
 * by the texts the prompter recorded. A test that needs other settings has to write them and build
 * a new context before it makes the dialog.
 */
#include "shell/CodeTableImport.h"
#include "shell/AppContext.h"
#include "shell/TForm_database.h"
#include "tests/support/AnotherConsole.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

using testing_support::RecordingPrompter;

// The stand-in tax-collection database is the test database itself, reached through the
// second connection that [taxcollection] of installation.ini names; it holds the four
// translation tables with two rows each.
class CodeTableImportTest : public testing_support::DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp ends that function alone, so it is asked for
        // here; otherwise the steps below would run without a usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        const platform::ConnectionParams &p = params();
        writeInstallation(
            QStringLiteral("[taxcollection]\ndriver=%1\nhost=%2\nport=%3\ndatabase=%4\nuser=%5\n"
                           "password=%6\n")
                .arg(p.driver, p.host, QString::number(p.port), p.database, p.user, p.password));
        const struct
        {
            const char *table;
            const char *columns;
            int count;
        } sources[] = {
            {"TRANS_DM_HYMX", "hymx_dm_old,hymx_mc_old,hymx_dm_new,hymx_mc_new", 4},
            {"TRANS_DM_DJZCLX", "djzclx_dm_old,djzclx_mc_old,djzclx_dm_new,djzclx_mc_new", 4},
            {"TRANS_DM_ZSPM",
             "zsxm_dm_old,zsxm_mc_old,zspm_dm_old,zspm_mc_old,zsxm_dm_new,zspm_dm_new,zspm_mc_new", 7},
            {"TRANS_DM_ZSXM", "zsxm_dm_old,zsxm_mc_old,zsxm_dm_new,zsxm_mc_new", 4},
        };
        for (const auto &s : sources) {
            const QStringList columns = QString::fromLatin1(s.columns).split(QLatin1Char(','));
            QStringList definitions;
            for (const QString &c : columns)
                definitions.append(c + QStringLiteral(" varchar(50)"));
            db().exec(QStringLiteral("create table %1 (%2)")
                          .arg(QString::fromLatin1(s.table), definitions.join(',')));
            for (int row = 1; row <= 2; ++row) {
                QVariantMap values;
                // Each value is its column name with the row number behind it, so row 2 of
                // hymx_mc_new holds "hymx_mc_new2". The first test rebuilds that string to tell
                // whether a column really arrived.
                for (const QString &c : columns)
                    values.insert(c, c + QString::number(row));
                insertRow(QString::fromLatin1(s.table), values);
            }
        }
        context = std::make_unique<shell::AppContext>(installationDir(), prompter);
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on an
        // open main database.
        ASSERT_TRUE(context->connectMainDatabase()) << context->db().lastError().toStdString();
    }
    void TearDown() override
    {
        // The context goes before the base class takes its part down, the reverse of the order in
        // SetUp.
        context.reset();
        DatabaseTest::TearDown();
    }
    // Finds the button by object name and sends it a real mouse click. The assertion leaves this
    // helper alone: after a missing button the calling test is marked failed but runs on.
    void click(QWidget *form, const char *name)
    {
        QPushButton *button = form->findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The table name is joined into the statement as text, so it has to be a plain literal as in
    // the calls below.
    int count(const char *table)
    {
        return db().scalar(QStringLiteral("select count(*) from ") + QString::fromLatin1(table)).toInt();
    }

    RecordingPrompter prompter;
    std::unique_ptr<shell::AppContext> context;
};

// Two clicks per button tell replacing from appending: a second import that added rows would leave
// 4 instead of 2.
TEST_F(CodeTableImportTest, EachButtonCopiesItsTableAndCopyingAgainGivesTheSameRows)
{
    const struct
    {
        const char *button;
        const char *copy;
        const char *lastColumn;
    } copies[] = {{"bt_hymx", "tax_dm_hymx", "hymx_mc_new"},
                  {"bt_zclx", "tax_dm_djzclx", "djzclx_mc_new"},
                  {"bt_zspm", "tax_dm_zspm", "zspm_mc_new"},
                  {"bt_zsxm", "tax_dm_zsxm", "zsxm_mc_new"}};
    shell::TForm_database form(*context);
    form.show();
    QApplication::setActiveWindow(&form);
    for (const auto &c : copies) {
        for (int round = 0; round < 2; ++round) {
            click(&form, c.button);
            EXPECT_EQ(count(c.copy), 2) << c.copy;
        }
        // The row count alone would not notice a column left out. The text maximum of the last
        // column must come from row 2, for example "zspm_mc_new2", which sorts after
        // "zspm_mc_new1".
        EXPECT_EQ(db().scalar(QStringLiteral("select max(%1) from %2")
                                  .arg(QString::fromLatin1(c.lastColumn), QString::fromLatin1(c.copy)))
                      .toString(),
                  QString::fromLatin1(c.lastColumn) + QStringLiteral("2"));
    }
    EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.last().toStdString();
}

// The first click fills the copy, so the zero after the second shows that the old rows are removed
// even though the source can no longer be read. The single recorded text also proves that the
// successful first click said nothing.
TEST_F(CodeTableImportTest, MissingSourceTableLeavesTheCopyEmptyAndNamesIt)
{
    shell::TForm_database form(*context);
    form.show();
    QApplication::setActiveWindow(&form);
    click(&form, "bt_zspm");
    ASSERT_EQ(count("tax_dm_zspm"), 2);
    db().exec(QStringLiteral("drop table TRANS_DM_ZSPM"));
    click(&form, "bt_zspm");
    EXPECT_EQ(count("tax_dm_zspm"), 0);
    ASSERT_EQ(prompter.texts.size(), 1);
    EXPECT_TRUE(prompter.last().startsWith(QStringLiteral("取征收品目（tax_dm_zspm）失败！")))
        << prompter.last().toStdString();
}

TEST_F(CodeTableImportTest, UnreachableTaxCollectionDatabaseIsReported)
{
    // The delivered driver with no connection string cannot connect.
    writeInstallation(QStringLiteral("[taxcollection]\ndriver=QODBC\ndatabase=\n"));
    // The fixture's context was built from the working settings, so a new one is made after the
    // file is rewritten. The new context is constructed before the assignment destroys the old
    // one.
    context = std::make_unique<shell::AppContext>(installationDir(), prompter);
    ASSERT_TRUE(context->connectMainDatabase());
    // One old row is put in first; without it the zero below would also hold for a table that was
    // never touched.
    insertRow(QStringLiteral("tax_dm_hymx"), {{QStringLiteral("hymx_dm_old"), QStringLiteral("old")}});
    shell::TForm_database form(*context);
    form.show();
    QApplication::setActiveWindow(&form);
    click(&form, "bt_hymx");
    EXPECT_EQ(count("tax_dm_hymx"), 0);
    ASSERT_EQ(prompter.texts.size(), 1);
    EXPECT_TRUE(prompter.last().contains(QStringLiteral("tax_dm_hymx")));
    EXPECT_TRUE(prompter.last().contains(QStringLiteral("征管数据库无法连接")))
        << prompter.last().toStdString();
}

// Another console copies the same table at the same moment, holding its copy open: this one
// waits for it and then replaces it, so the copy holds the source's rows once.
TEST_F(CodeTableImportTest, TwoConsolesCopyingAtOnceLeaveOneCopy)
{
    testing_support::AnotherConsole other(params());
    // The settings are captured by value, so the callback has its own copy whenever it runs. It
    // imports Industries, the same table that bt_hymx copies below; another table would cause no
    // contention.
    ASSERT_TRUE(other.hold([source = params()](platform::DbSession &session) {
        platform::DbSession taxCollection(QStringLiteral("other_console_tax_collection"));
        taxCollection.configure(source);
        shell::importCodeTable(session, taxCollection, shell::CodeTable::Industries);
    })) << other.error().toStdString();
    // The commit is put off by 400 ms so that the click below meets a copy still held open.
    other.commitAfter(std::chrono::milliseconds(400));
    shell::TForm_database form(*context);
    form.show();
    QApplication::setActiveWindow(&form);
    click(&form, "bt_hymx");
    EXPECT_TRUE(other.finish()) << other.error().toStdString();
    EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.last().toStdString();
    // Counted after the other console has finished. Four rows would mean that both copies had
    // stayed.
    EXPECT_EQ(count("tax_dm_hymx"), 2);
}

} // namespace
