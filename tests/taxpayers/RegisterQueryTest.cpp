/*
 * Checks the taxpayer register search at two levels over the same six units. RegisterQueryTest
 * builds the SQL from a filter and a list of offices and runs it directly, so each condition is
 * tried without a window. TForm_djdccxTest then works the window: which input is visible, what the
 * default dates list, and how the result reaches the grid, the print preview and the exported PDF.
 * Units are recognised by registration number throughout, since one of them has no taxpayer id.
 */
#include "taxpayers/RegisterQuery.h"
#include "platform/grid/ResultGrid.h"
#include "platform/report/ReportPreview.h"
#include "taxpayers/TForm_djdccx.h"
#include "tests/platform/report/ReportTestSupport.h"
#include "tests/support/WindowChecks.h"
#include "tests/taxpayers/GrantTestData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QTableView>

#include <functional>

using platform::DbSession;

namespace {

// Read once, so the inserted rows and the expected dates refer to the same day.
const QDate kToday = QDate::currentDate();

// Units registered around March 2014 and at the end of today, in both offices; each test
// starts from these.
template <typename Test> void addRegister(Test &test)
{
    // The dates increase down the table, which is also the order the expected lists follow. Four
    // units fall in March 2014 and two at the end of today. DJ006 has an empty taxpayer id and
    // DJ002 is the one unit in the other office.
    const struct
    {
        const char *id;
        const char *name;
        const char *legal;
        const char *contact;
        const char *regNo;
        // DJ004 at 23:59:50.999 and DJ005 at 23:59:55 lie on either side of the window's end bound
        // for today: the first is listed, the second is not.
        QDateTime entered;
        // "01" is normal, "02" suspended and "03" deregistered, in the order of the window's
        // status list.
        const char *status;
        bool own;
    } units[] = {
        {"141010100000001", "甲建筑公司", "张伟", "王五", "DJ001", QDateTime(QDate(2014, 3, 1), QTime(0, 0)),
         "01", true},
        {"", "无号单位", "孙七", "王五", "DJ006", QDateTime(QDate(2014, 3, 5), QTime(0, 0)), "01", true},
        {"141010200000002", "乙商贸公司", "李强", "赵六", "DJ002", QDateTime(QDate(2014, 3, 15), QTime(0, 0)),
         "02", false},
        {"141010100000003", "丙服务公司", "张三丰", "王五", "DJ003",
         QDateTime(QDate(2014, 3, 31), QTime(0, 0)), "03", true},
        {"141010100000004", "丁今日公司", "周八", "王五", "DJ004", QDateTime(kToday, QTime(23, 59, 50, 999)),
         "01", true},
        {"141010100000005", "戊晚到公司", "吴九", "王五", "DJ005", QDateTime(kToday, QTime(23, 59, 55)), "01",
         true},
    };
    for (const auto &u : units) {
        // The insert and the office constants come from the test passed in, which lets both
        // fixtures share these rows.
        test.insert(QStringLiteral("dy_kpdw"),
                    {{QStringLiteral("qy_id"), QString::fromLatin1(u.id)},
                     {QStringLiteral("dwmc"), QString::fromUtf8(u.name)},
                     {QStringLiteral("frdb"), QString::fromUtf8(u.legal)},
                     {QStringLiteral("swlxr"), QString::fromUtf8(u.contact)},
                     {QStringLiteral("swdjzh"), QString::fromLatin1(u.regNo)},
                     {QStringLiteral("yyzh"), QStringLiteral("YY") + QString::fromLatin1(u.regNo)},
                     {QStringLiteral("dwdz"), QStringLiteral("东大街1号")},
                     {QStringLiteral("kyrq"), DbSession::dateTimeValue(u.entered)},
                     {QStringLiteral("zt"), QString::fromLatin1(u.status)},
                     {QStringLiteral("swjgbm"), u.own ? Test::kOwnOffice : Test::kOtherOffice}});
    }
}

class RegisterQueryTest : public testing_support::SharedRowsTest<testing_support::TaxpayerTest>
{
protected:
    void SetUp() override
    {
        TaxpayerTest::SetUp();
        // Without a usable database the inserts would only add failures to the first one.
        if (IsSkipped() || HasFatalFailure())
            return;
        addRegister(*this);
    }
    QStringList listed(const taxpayers::RegisterQueryFilter &filter, const shell::OfficeList &offices)
    {
        // Statement, order and bound values are used just as the builder gives them, so the result
        // also tests the sort order and that every placeholder has its value.
        const platform::QueryBuilder query = taxpayers::registerQuery(filter, offices);
        QSqlQuery rows = db().exec(query.statement(taxpayers::registerQueryOrder()), query.binds());
        QStringList regNos;
        // Column 5 of the query is the registration number; the position is fixed by the select
        // list, so a column added before it shifts this.
        while (rows.next())
            regNos.append(rows.value(5).toString());
        return regNos;
    }
};

TEST_F(RegisterQueryTest, ConditionsNarrowTheListedUnits)
{
    // The starting jurisdiction covers both offices, so a unit missing from a result was removed
    // by the condition under test.
    const shell::OfficeList both({kOwnOffice, kOtherOffice});
    // DJ006 stands second because its date, 5 March, lies between those of DJ001 and DJ002; the
    // numbers themselves are not in sequence.
    const QStringList march{"DJ001", "DJ006", "DJ002", "DJ003"};
    struct Case
    {
        const char *what;
        // Changes the starting filter and offices in place; what it leaves alone keeps the March
        // range and both offices.
        std::function<void(taxpayers::RegisterQueryFilter &, shell::OfficeList &)> change;
        QStringList expected;
    };
    // A condition takes effect when its item is chosen: text without an item is ignored. The
    // reverse is not ignored for the taxpayer id, where an empty text is compared as it is and
    // finds DJ006. The end day counts as well: DJ003, entered on 31 March at 0:00, is in the full
    // month and drops out when the range ends on the 30th.
    const Case cases[] = {
        {"March by register date", [](auto &, auto &) {}, march},
        {"end day bound", [](auto &f, auto &) { f.to = QDate(2014, 3, 30); }, {"DJ001", "DJ006", "DJ002"}},
        {"unit name contains",
         [](auto &f, auto &) {
             f.fuzzyIndex = 0;
             f.fuzzyText = QStringLiteral("建筑");
         },
         {"DJ001"}},
        {"legal representative contains",
         [](auto &f, auto &) {
             // The match is on part of the name: 张 finds 张伟 of DJ001 and 张三丰 of DJ003.
             f.fuzzyIndex = 1;
             f.fuzzyText = QStringLiteral("张");
         },
         {"DJ001", "DJ003"}},
        {"tax contact contains",
         [](auto &f, auto &) {
             f.fuzzyIndex = 2;
             f.fuzzyText = QStringLiteral("赵");
         },
         {"DJ002"}},
        {"fuzzy text without an item", [](auto &f, auto &) { f.fuzzyText = QStringLiteral("建筑"); }, march},
        {"exact text without an item", [](auto &f, auto &) { f.exactText = QStringLiteral("DJ001"); }, march},
        {"taxpayer id",
         [](auto &f, auto &) {
             f.exactIndex = 0;
             f.exactText = QStringLiteral("141010200000002");
         },
         {"DJ002"}},
        {"empty taxpayer id finds the unit without one",
         [](auto &f, auto &) { f.exactIndex = 0; },
         {"DJ006"}},
        {"registration number with a trailing blank",
         [](auto &f, auto &) {
             // The stored number has no blank, so the match shows that the typed one is dropped.
             f.exactIndex = 1;
             f.exactText = QStringLiteral("DJ003 ");
         },
         {"DJ003"}},
        {"status item without a status adds nothing",
         [](auto &f, auto &) { f.exactIndex = taxpayers::kRegisterExactStatus; }, march},
        {"status suspended",
         [](auto &f, auto &) {
             f.exactIndex = taxpayers::kRegisterExactStatus;
             // The index counts from 0, so 1 stands for status "02", which DJ002 alone has.
             f.statusIndex = 1;
         },
         {"DJ002"}},
        {"status deregistered; the exact text is not used",
         [](auto &f, auto &) {
             f.exactIndex = taxpayers::kRegisterExactStatus;
             // DJ001 has status "01". If this text counted too, no unit could meet both conditions
             // and the list would be empty.
             f.exactText = QStringLiteral("DJ001");
             f.statusIndex = 2;
         },
         {"DJ003"}},
        {"one office by name",
         [](auto &f, auto &) {
             // The office name is given together with allOffices switched off, the way the
             // window's check box and list work as a pair.
             f.allOffices = false;
             f.officeName = QStringLiteral("二分局");
         },
         {"DJ002"}},
        {"query jurisdiction",
         [](auto &, auto &o) { o = shell::OfficeList({kOwnOffice}); },
         {"DJ001", "DJ006", "DJ003"}},
        {"empty jurisdiction is every office", [](auto &, auto &o) { o = shell::OfficeList(); }, march},
    };
    for (const Case &c : cases) {
        // A new filter and a fresh copy of the offices for each case keep one case's changes out
        // of the next.
        taxpayers::RegisterQueryFilter filter;
        filter.from = QDate(2014, 3, 1);
        filter.to = QDate(2014, 3, 31);
        shell::OfficeList offices = both;
        c.change(filter, offices);
        EXPECT_EQ(listed(filter, offices), c.expected) << c.what;
    }
}

// The register query window, offscreen.
class TForm_djdccxTest
    : public testing_support::SharedRowsTest<testing_support::TaxpayerDialogTest<taxpayers::TForm_djdccx>>
{
protected:
    void prepare() override
    {
        addRegister(*this);
        // With the own office alone, DJ002 would be missing from the window's lists.
        context->login().queryOffices = shell::OfficeList({kOwnOffice, kOtherOffice});
    }
    QStringList listedIds()
    {
        // Reads the view's model rather than the database, so the result is what the operator
        // sees, in the displayed order. Column 5 holds the registration number here too.
        auto *grid = control<platform::ResultGrid>("DBGridEh_djdc");
        QStringList ids;
        for (int r = 0; r < grid->view()->model()->rowCount(); ++r)
            ids.append(grid->view()->model()->index(r, 5).data().toString());
        return ids;
    }
};

TEST_F(TForm_djdccxTest, TheStatusListTakesThePlaceOfTheExactText)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("登记底册查询"));
    auto *text = edit("ed_jqcx");
    auto *statuses = control<QComboBox>("cbb_tj");
    EXPECT_FALSE(text->isHidden());
    EXPECT_TRUE(statuses->isHidden());
    // The wide default range, from 2000 to today, is what lets the first search in the next test
    // reach the 2014 units.
    EXPECT_EQ(control<QDateEdit>("dtp_rq1")->date(), QDate(2000, 1, 1));
    EXPECT_EQ(control<QDateEdit>("dtp_rq2")->date(), kToday);
    EXPECT_FALSE(control<QComboBox>("cbb_swjg")->isEnabled());
    // The box starts checked, meaning every office; clearing it enables the choice of one.
    control<QCheckBox>("cb_all")->click();
    EXPECT_TRUE(control<QComboBox>("cbb_swjg")->isEnabled());

    // Item 2 is the status, which is picked from a list and not typed, so the two inputs change
    // places.
    control<QComboBox>("cbb_jqcx")->setCurrentIndex(2);
    EXPECT_TRUE(text->isHidden());
    EXPECT_FALSE(statuses->isHidden());
    EXPECT_EQ(statuses->count(), 3);
    EXPECT_EQ(statuses->itemText(2), QStringLiteral("注销"));
    // No status is preselected. Until one is chosen the item narrows nothing, as in the query
    // test's case without a status.
    EXPECT_EQ(statuses->currentIndex(), -1);
    control<QComboBox>("cbb_jqcx")->setCurrentIndex(1);
    EXPECT_FALSE(text->isHidden());
    EXPECT_TRUE(statuses->isHidden());
}

TEST_F(TForm_djdccxTest, DefaultDatesListUpToTodaysEndBoundAndPrintTheShownColumns)
{
    // The search is run without touching any input. DJ005 is the one unit left out, being later
    // than the end bound.
    button("sb_find")->click();
    EXPECT_EQ(listedIds(), (QStringList{"DJ001", "DJ006", "DJ002", "DJ003", "DJ004"}));
    auto *grid = control<platform::ResultGrid>("DBGridEh_djdc");
    EXPECT_EQ(grid->footerText(0), QStringLiteral("合计"));
    // The footer counts the listed units: five of the six inserted.
    EXPECT_EQ(grid->footerText(1), QStringLiteral("5"));
    // The print below has to have this same number of columns.
    EXPECT_EQ(grid->visibleColumns().size(), 13);
    // The time of day is stored but the column shows the date alone.
    EXPECT_EQ(grid->view()->model()->index(0, 4).data().toString(), QStringLiteral("2014-03-01"));
    // Row 2 is DJ002, and the column shows its office by name although the table stores a code.
    EXPECT_EQ(grid->view()->model()->index(2, 11).data().toString(), QStringLiteral("二分局"));
    ASSERT_TRUE(button("sb_print")->isEnabled());

    button("sb_print")->click(); // no template: nothing
    EXPECT_EQ(form->findChild<platform::ReportPreview *>(), nullptr);
    // The template is looked for at each click, so installing it now is enough for the open
    // window.
    testing_support::installTemplate(installationDir(), QStringLiteral("report_djdc.rls"));
    button("sb_print")->click();
    auto *preview = testing_support::openedPreview(form);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->document().rowCount(), 5);
    EXPECT_EQ(preview->document().columnTitles().size(), 13);
    const QString pdf = QDir(installationDir()).filePath(QStringLiteral("djdc.pdf"));
    QString error;
    ASSERT_TRUE(preview->exportPdf(pdf, &error)) << error.toStdString();
    // The text is taken back out of the exported file, which tests the printed page itself and not
    // just the preview's data.
    const QString printed = report_test::pdfText(pdf);
    // Taxpayer ids print whole, never cut or wrapped.
    for (const char *expected :
         {"开票人登记底册", "甲建筑公司", "丁今日公司", "主管税务机关", "141010100000001", "141010100000004"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(expected))) << expected;
    // The print follows the grid, so the unit past the end bound is absent here as well.
    EXPECT_FALSE(printed.contains(QStringLiteral("戊晚到公司")));
    preview->close();

    // The status chosen in the list narrows; the other office by name narrows further.
    control<QComboBox>("cbb_jqcx")->setCurrentIndex(2);
    // Index 0 is status "01". DJ002 and DJ003 have other states, and DJ005 has this one but is
    // still outside the dates.
    control<QComboBox>("cbb_tj")->setCurrentIndex(0);
    button("sb_find")->click();
    EXPECT_EQ(listedIds(), (QStringList{"DJ001", "DJ006", "DJ004"}));
    control<QCheckBox>("cb_all")->click();
    // The other office's one unit, DJ002, is suspended, so together with the normal status nothing
    // is left.
    control<QComboBox>("cbb_swjg")->setCurrentIndex(1);
    button("sb_find")->click();
    EXPECT_TRUE(listedIds().isEmpty());
    // An empty result leaves nothing to print, and the button that was enabled before goes off
    // again.
    EXPECT_FALSE(button("sb_print")->isEnabled());
}

} // namespace
