#include "shell/QueryWindowKit.h"
#include "platform/grid/ResultGrid.h"
#include "platform/report/ReportExport.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/TestDatabase.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QTableView>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

QStringList itemsOf(const QComboBox &combo)
{
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items.append(combo.itemText(i));
    return items;
}

// A query window's office choice on a database with two offices in the query jurisdiction.
class QueryWindowKitTest : public testing_support::DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const auto &[code, name] :
             {std::pair{"24010000001", "一分局"}, std::pair{"24010000002", "二分局"}})
            insertRow(QStringLiteral("dy_swjg"), {{QStringLiteral("swjgbm"), QString::fromUtf8(code)},
                                                  {QStringLiteral("swjgmc"), QString::fromUtf8(name)},
                                                  {QStringLiteral("qybj"), QStringLiteral("01")}});
        context = std::make_unique<shell::AppContext>(installationDir(), prompter);
        ASSERT_TRUE(context->connectMainDatabase()) << context->db().lastError().toStdString();
        context->login().queryOffices =
            shell::OfficeList({QStringLiteral("24010000001"), QStringLiteral("24010000002")});
    }
    void TearDown() override
    {
        context.reset();
        DatabaseTest::TearDown();
    }

    testing_support::RecordingPrompter prompter;
    std::unique_ptr<shell::AppContext> context;
};

// A window that starts a tab again resets its office choice: the offices are listed once, nothing
// is chosen, and the box "全部" governs the combo as when the window opened.
TEST_F(QueryWindowKitTest, OfficeChoiceStartsWithAllOfficesAndStartsOverWithoutListingTwice)
{
    QWidget window;
    QComboBox *office = shell::officeCombo(QStringLiteral("cbb_swjg"));
    QCheckBox *all = shell::allOfficesBox(QStringLiteral("cb_all"));
    office->setParent(&window);
    all->setParent(&window);
    QComboBox jurisdiction;
    shell::FillOfficeCombo(&jurisdiction, *context, shell::OfficeScope::QueryJurisdiction);
    ASSERT_EQ(jurisdiction.count(), 2);

    // As the window opens and as it starts over: every office once, none chosen, "全部" ticked and
    // the combo disabled until the box is unticked.
    const auto expectStart = [&](const char *when) {
        EXPECT_EQ(itemsOf(*office), itemsOf(jurisdiction)) << when;
        EXPECT_EQ(office->currentIndex(), -1) << when;
        EXPECT_TRUE(all->isChecked()) << when;
        EXPECT_FALSE(office->isEnabled()) << when;
        all->setChecked(false);
        EXPECT_TRUE(office->isEnabled()) << when;
        office->setCurrentIndex(1);
    };
    EXPECT_TRUE(shell::setUpOfficeChoice(office, all, *context, &window));
    expectStart("opened");
    EXPECT_TRUE(shell::resetOfficeChoice(office, all, *context, &window));
    expectStart("started over");
    EXPECT_TRUE(prompter.texts.isEmpty());
}

// A grid opened through the kit exports from its own menu, and a failure reaches the operator
// through the window's prompter with its reason beneath.
TEST_F(QueryWindowKitTest, GridExportFailureIsToldThroughTheWindowsPrompter)
{
    QWidget window;
    QList<platform::GridColumn> columns(2);
    columns[0].title = QStringLiteral("税务机关代码");
    columns[1].title = QStringLiteral("税务机关名称");
    platform::ResultGrid *grid = shell::resultGrid(QStringLiteral("DBGridEh_find"), columns);
    grid->setParent(&window);
    grid->setExportPathChooser([this](platform::ReportExportFormat) {
        return installationDir() + QStringLiteral("/no-such-folder/out.xlsx");
    });
    ASSERT_TRUE(shell::openGrid(
        grid, *context, &window,
        platform::QueryBuilder(QStringLiteral("swjgbm,swjgmc"), QStringLiteral("from dy_swjg")),
        QStringLiteral("swjgbm")));
    auto *exportXlsx = grid->view()->findChild<QAction *>(QStringLiteral("act_exportXlsx"));
    ASSERT_NE(exportXlsx, nullptr);
    prompter.clear();
    exportXlsx->trigger();
    // The file is written on a worker thread; its failure is told when it ends.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !prompter.last().isEmpty(); }, 60000));
    EXPECT_TRUE(prompter.last().startsWith(QStringLiteral("导出或打印失败！\n")))
        << prompter.last().toStdString();
    EXPECT_GT(prompter.last().size(), QStringLiteral("导出或打印失败！\n").size());
}

} // namespace
