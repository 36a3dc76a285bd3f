/*
 * Checks the land, construction and auxiliary cost ledger windows against the shared developer's
 * records. A table of cases runs the three windows through the same path: open, set the dates,
 * search, compare rows and footer, print. A second test narrows the land ledger step by step with
 * the text conditions, the completed company id and the choice of office. Its steps share one
 * window, so what one step leaves in the controls still applies to the next.
 */
#include "platform/db/DbSession.h"
#include "platform/grid/ResultGrid.h"
#include "platform/grid/ResultGridModel.h"
#include "realestate/CostLedgerWindow.h"
#include "tests/realestate/RealEstateConsole.h"
#include "tests/support/GridTotals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

// The three ledger queries on the shared developer's cost ledgers, by an operator whose query
// jurisdiction is the developer's office.
class CostLedgerQueriesTest : public testing_support::RealEstateConsoleTest
{
protected:
    void SetUp() override
    {
        RealEstateConsoleTest::SetUp();
        // A skip or fatal failure in the base SetUp does not stop this override by itself, and the
        // lines below need the context it prepares.
        if (IsSkipped() || HasFatalFailure())
            return;
        context->login().taxUnitCode = QStringLiteral("1440");
        context->login().queryOffices = shell::OfficeList({QString::fromLatin1(kOffice)});
        for (const char *name :
             {"report_xxbdc_tdcbcx.rmf", "report_xxbdc_jacbcx.rmf", "report_xxbdc_fscbcx.rmf"})
            ASSERT_TRUE(installTemplate(name)) << name;
    }
    // Takes a function instead of a finished window because a window needs the context, which
    // exists only after SetUp. The case table can therefore hold constructors.
    void open(const std::function<QDialog *(shell::AppContext &)> &make) { show(make(*context)); }
    void range(QDate from, QDate to)
    {
        control<QDateEdit>("dtp_rq1")->setDate(from);
        control<QDateEdit>("dtp_rq2")->setDate(to);
    }
    // Waits for the totals of the whole window after the click, so callers can read the footer
    // straight away.
    void click(const char *name)
    {
        QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton);
        testing_support::waitForWindowTotals(control<QPushButton>(name)->window());
    }
    // Reads the model's raw values, not the formatted text of the cells.
    static QStringList shownColumn(const platform::ResultGrid *grid, int column)
    {
        QStringList values;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            values.append(grid->model()->rawValue(r, column).toString());
        return values;
    }
};

// Each window lists its ledger's rows of the date range with the footer, and prints them.
TEST_F(CostLedgerQueriesTest, EachLedgerListsItsRowsAndPrintsThem)
{
    struct Case
    {
        // Wrapped in a function so that each window is created in its own round.
        std::function<QDialog *(shell::AppContext &)> make;
        const char *title;
        const char *grid;
        // Position of the footer cell with the total; it differs between the three ledgers.
        int sumColumn;
        const char *sum;
        // One entry for each row, so a project with two construction rows appears twice.
        QStringList projects;
        const char *printedTitle;
    };
    const Case cases[] = {
        {[](shell::AppContext &c) { return new realestate::TForm_xxbdc_tdcbcx(c); },
         "房地产开发企业-----土地成本台帐",
         "DBGridEh_tdcb",
         8,
         "40000000.00",
         {u("阳光花园一期"), u("阳光花园二期")},
         "房地产开发企业土地成本台帐"},
        {[](shell::AppContext &c) { return new realestate::TForm_xxbdc_jacbcx(c); },
         "房地产开发企业---建筑安装工程成本统计",
         "DBGridEh_jacb",
         10,
         "41000000.00",
         {u("阳光花园一期"), u("阳光花园一期"), u("阳光花园二期")},
         "房地产开发企业建筑安装工程成本统计"},
        {[](shell::AppContext &c) { return new realestate::TForm_xxbdc_fscbcx(c); },
         "房地产开发企业----附属工程成本查询",
         "DBGridEh_fscb",
         7,
         "900000.00",
         {u("阳光花园一期"), u("阳光花园二期")},
         "房地产开发企业附属工程成本查询"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.grid);
        open(c.make);
        EXPECT_EQ(window->windowTitle(), u(c.title));
        EXPECT_TRUE(control<QCheckBox>("cb_all")->isChecked());
        EXPECT_FALSE(control<QComboBox>("cbb_swjg")->isEnabled());
        // The window opens with the range starting on 1 January of the current year. The records
        // are older, which is why the range is set explicitly before searching.
        EXPECT_EQ(control<QDateEdit>("dtp_rq1")->date(), QDate(QDate::currentDate().year(), 1, 1));
        range(QDate(2013, 1, 1), QDate(2015, 12, 31));
        click("sb_find");
        auto *grid = control<platform::ResultGrid>(c.grid);
        EXPECT_EQ(shownColumn(grid, 2), c.projects);
        EXPECT_EQ(grid->footerText(0), u("合计"));
        // Cell 1 counts rows and not projects: the construction ledger gives "3" for two projects.
        EXPECT_EQ(grid->footerText(1), QString::number(c.projects.size()));
        EXPECT_EQ(grid->footerText(c.sumColumn), QString::fromLatin1(c.sum));
        ASSERT_TRUE(control<QPushButton>("sb_print")->isEnabled());
        click("sb_print");
        const QString printed = printedText();
        EXPECT_TRUE(printed.contains(u(c.printedTitle))) << printed.toStdString();
        EXPECT_TRUE(printed.contains(u("阳光花园二期"))) << printed.toStdString();
        EXPECT_TRUE(printed.contains(QString::fromLatin1(kDeveloper))) << printed.toStdString(); // whole
        EXPECT_TRUE(printed.contains(QString::fromLatin1(c.sum))) << printed.toStdString();
    }
}

TEST_F(CostLedgerQueriesTest, ConditionsNarrowTheLandLedger)
{
    // Entered after the last moment of the range (23:59:50.999) and so not listed.
    insertRow(QStringLiteral("hs_tdcb"),
              {{QStringLiteral("wdh"), QStringLiteral("CB0003")},
               {QStringLiteral("qy_id"), QString::fromLatin1(kDeveloper)},
               {QStringLiteral("xmmc"), u("阳光花园三期")},
               {QStringLiteral("tdje"), 1.0},
               {QStringLiteral("lrrq"),
                platform::DbSession::dateTimeValue(QDateTime(QDate(2013, 12, 31), QTime(23, 59, 55)))}});
    open([](shell::AppContext &c) { return new realestate::TForm_xxbdc_tdcbcx(c); });
    auto *grid = control<platform::ResultGrid>("DBGridEh_tdcb");
    range(QDate(2013, 1, 1), QDate(2013, 12, 31));
    // Each call searches again with whatever the controls hold at that moment, so the order of the
    // changes below matters.
    const auto found = [&] {
        click("sb_find");
        return shownColumn(grid, 2);
    };
    EXPECT_EQ(found(), QStringList({u("阳光花园一期"), u("阳光花园二期")}));

    // The text is looked for anywhere in the project name: 二期 finds 阳光花园二期 and leaves out 一期.
    control<QComboBox>("cbb_mhcx")->setCurrentIndex(1);
    control<QLineEdit>("ed_mhcx")->setText(u("二期"));
    EXPECT_EQ(found(), QStringList({u("阳光花园二期")}));
    control<QComboBox>("cbb_mhcx")->setCurrentIndex(0);
    control<QLineEdit>("ed_mhcx")->setText(u("宏图"));
    EXPECT_TRUE(found().isEmpty());
    // An empty result also turns printing off.
    EXPECT_FALSE(control<QPushButton>("sb_print")->isEnabled());
    // Emptied so that the steps below depend on the exact condition alone.
    control<QLineEdit>("ed_mhcx")->clear();

    // "微机编码" with nothing typed lists nothing; a short number is completed when left.
    control<QComboBox>("cbb_jqcx")->setCurrentIndex(0);
    EXPECT_TRUE(found().isEmpty());
    QLineEdit *id = control<QLineEdit>("ed_jqcx");
    // The number is completed when the field loses focus, so the test types real keys and then
    // moves the focus. Searching straight after typing would not test that step.
    id->setFocus();
    QTest::keyClicks(id, QStringLiteral("101"));
    control<QLineEdit>("ed_mhcx")->setFocus();
    EXPECT_EQ(id->text(), QString::fromLatin1(kDeveloper));
    EXPECT_EQ(found().size(), 2);
    // A full id is searched as typed.
    id->setFocus();
    // Selecting the old text lets the typed id replace it; otherwise the keys would be added to
    // the completed number.
    id->selectAll();
    QTest::keyClicks(id, QString::fromLatin1(kDeveloper));
    control<QLineEdit>("ed_mhcx")->setFocus();
    EXPECT_EQ(id->text(), QString::fromLatin1(kDeveloper));
    EXPECT_EQ(found().size(), 2);
    control<QComboBox>("cbb_jqcx")->setCurrentIndex(1);

    // One office chosen by name; "全部" with a jurisdiction that lacks the developer's office.
    control<QCheckBox>("cb_all")->setChecked(false);
    ASSERT_TRUE(control<QComboBox>("cbb_swjg")->isEnabled());
    control<QComboBox>("cbb_swjg")->setCurrentText(u(kOfficeName));
    EXPECT_EQ(found().size(), 2);
    // Ticking this again drops the single office, and the list falls back to the jurisdiction.
    // That is replaced while the window is open, so the next search must read it afresh.
    control<QCheckBox>("cb_all")->setChecked(true);
    context->login().queryOffices = shell::OfficeList({QStringLiteral("14402000000")});
    EXPECT_TRUE(found().isEmpty());
}

} // namespace
