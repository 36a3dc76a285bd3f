/*
 * Checks the lists of construction invoices with tax data, of real-estate window invoices and of
 * invoice look-ups, the first two both as bare queries and through their windows, the last through
 * its window. SetUp places rows just inside and just outside the conditions: in the last seconds
 * of March, voided, or with an unregistered operator or issuer. The invoice helpers write a header
 * row and a detail row under one key. A window test calls open(), sets the dates, calls find(),
 * which waits for the totals, and then reads the grid, its footers or the report.
 */
#include "invoices/OtherWindowInvoiceQueries.h"
#include "invoices/TForm_fpcx_jadk.h"
#include "invoices/TForm_fpcx_xxbdcdk.h"
#include "invoices/TForm_htjk_fpcx.h"
#include "tests/invoices/ProjectQueryFixture.h"
#include "tests/support/GridTotals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

#include <functional>

namespace {

using namespace project_queries;
using invoices::OtherWindowInvoiceFilter;

// Beside the construction data: window invoices with tax data (kind "262"), real-estate window
// invoices (kind "362") and look-ups of invoices, each around the end of March 2014. Invoice
// numbers name the rows.
class OtherWindowInvoiceTest : public QueryWindowTest
{
protected:
    void SetUp() override
    {
        QueryWindowTest::SetUp();
        // Without this check the inserts would still run after a skipped or failed base SetUp.
        if (IsSkipped() || HasFatalFailure())
            return;
        // DK1 and DK2 are the rows an unnarrowed March list keeps: 1000 + 2000.5 and the taxes 30
        // + 60.02 give the footers 3000.50 and 90.02. DK2 at 23:59:50 is within the upper limit,
        // DK3 five seconds later is beyond it.
        taxData("DK1", kTaxpayer1, "10000001", 1000, at(2014, 3, 2, 9, 0, 0), "NQ00001", "01", u("丙置业"),
                u("幸福小区"), 30);
        taxData("DK2", kTaxpayer2, "10000002", 2000.5, at(2014, 3, 31, 23, 59, 50), "NQ00003", "01",
                u("丁地产"), u("滨江花园"), 60.02);
        taxData("DK3", kTaxpayer1, "10000003", 400, at(2014, 3, 31, 23, 59, 55), "NQ00001", "01", u("丙置业"),
                u("幸福小区"), 12); // after 23:59:50.999
        taxData("DK4", kTaxpayer1, "10000004", 500, at(2014, 3, 5, 9, 0, 0), "NQ00001", "02", u("丙置业"),
                u("幸福小区"), 15); // voided
        taxData("DK5", kTaxpayer1, "10000005", 600, at(2014, 3, 5, 9, 0, 0), "NQ09999", "01", u("丙置业"),
                u("幸福小区"), 18); // operator not registered
        // BD1 and BD2 have issuers in different offices, so an office condition separates 300000
        // from 500000.5; together they foot to 800000.50. BD3 and BD4 carry the amounts 1 and 2,
        // so either of them slipping in would show in the total.
        sale("BD1", kTaxpayer1, "20000001", at(2014, 3, 3, 9, 0, 0), "01", u("张三"), "XY001", u("阳光花园"),
             300000);
        sale("BD2", kTaxpayer2, "20000002", at(2014, 3, 20, 9, 0, 0), "01", u("李四"), "XY002", u("滨江花园"),
             500000.5);
        sale("BD3", QStringLiteral("240100009999999"), "20000003", at(2014, 3, 20, 9, 0, 0), "01", u("周五"),
             "XY003", u("无名楼"), 1); // issuer not registered
        sale("BD4", kTaxpayer1, "20000004", at(2014, 3, 21, 9, 0, 0), "02", u("张三"), "XY004", u("阳光花园"),
             2); // voided
        // C1 and C2 lie exactly on the limits of the March range, midnight on the 1st and
        // 23:59:50.999 on the 31st, and both count as inside. C3 falls after the limit though
        // still in March.
        lookUp("C1", at(2014, 3, 1, 0, 0, 0));
        lookUp("C2", at(2014, 3, 31, 23, 59, 50, 999));
        lookUp("C3", at(2014, 3, 31, 23, 59, 55));
    }
    void header(const char *wdh, const QString &issuer, const char *kind, const char *number, double amount,
                const QDateTime &when, const char *operatorCode, const char *state)
    {
        // The invoice code follows from the kind: 262 gives 262000001 and anything else gives
        // 362000001, so a third kind added here would silently share the real-estate code.
        add("fp_fptkzb", {{"kpwdh", wdh},
                          {"qy_id", issuer},
                          {"skdwmc", u("开票单位") + QString::fromLatin1(number)},
                          {"fplxbm", kind},
                          {"fpdm", qstrcmp(kind, "262") == 0 ? "262000001" : "362000001"},
                          {"fphm", number},
                          {"kpje", amount},
                          {"kprq", platform::DbSession::dateTimeValue(when)},
                          {"czybm", operatorCode},
                          {"fpztbj", state}});
    }
    void taxData(const char *wdh, const QString &issuer, const char *number, double amount,
                 const QDateTime &when, const char *operatorCode, const char *state, const QString &payer,
                 const QString &project, double tax)
    {
        header(wdh, issuer, "262", number, amount, when, operatorCode, state);
        // The rate is fixed at 0.03 and the tax is passed in already rounded: 2000.5 at that rate
        // is 60.015, given as 60.02. The project code is X before the invoice number, as in
        // X10000001.
        add("fp_jafpdk", {{"wdh", wdh},
                          {"fkdwdm", "FK01"},
                          {"fkdw", payer},
                          {"skdwdm", "SK01"},
                          {"skdw", u("建工集团")},
                          {"xmbm", QStringLiteral("X") + QString::fromLatin1(number)},
                          {"xmmc", project},
                          {"djwszh", "DJ001"},
                          {"sl", 0.03},
                          {"se", tax},
                          {"wszh", "WS001"}});
    }
    void sale(const char *wdh, const QString &issuer, const char *number, const QDateTime &when,
              const char *state, const QString &payer, const char *agreement, const QString &project,
              double amount)
    {
        // Sales are all written under operator NQ00001, so what can keep a valid estate invoice of
        // the range off the list here is its issuer and not its operator.
        header(wdh, issuer, "362", number, amount, when, "NQ00001", state);
        // The amount goes into the header and into je, and the tax is 5 percent of it, 15000 for
        // BD1. Area and unit price are constants that do not multiply out to the amount.
        add("dy_xxbdc_dk", {{"wdh", wdh},
                            {"qy_id", issuer},
                            {"fkdwdm", "FK02"},
                            {"fkdwmc", payer},
                            {"skdwdm", "SK02"},
                            {"skdwmc", u("置业公司")},
                            {"xmbh", agreement},
                            {"xmmc", project},
                            {"lph", u("1幢101室")},
                            {"jzmj", 100.5},
                            {"tlmj", 90},
                            {"dj", 3000},
                            {"je", amount},
                            {"kxxz", u("首付")},
                            {"sl", 0.05},
                            {"se", amount * 0.05},
                            {"wszh", "WS002"},
                            {"bz", u("备注") + QString::fromLatin1(number)}});
    }
    void lookUp(const char *id, const QDateTime &when)
    {
        // The look-ups differ just in id and time; the rest repeats DK1's invoice 10000001, so
        // tests tell them apart by id.
        add("cx_fpcxb", {{"fpjbb_id", id},
                         {"fpdm", "262000001"},
                         {"fphm", "10000001"},
                         {"cxrq", platform::DbSession::dateTimeValue(when)},
                         {"skdw", u("建工集团")},
                         {"fkdw", u("丙置业")},
                         {"kpje", 1000},
                         {"kprq", platform::DbSession::dateTimeValue(at(2014, 3, 2, 9, 0, 0))},
                         {"cxip", "10.0.0.8"},
                         {"fplx", u("建安代开")},
                         {"sfjb", u("否")}});
    }
    QStringList listed(const platform::QueryBuilder &query, const QString &order, int column)
    {
        // column is a zero-based position in the query's select list: 5 and 18 hold the invoice
        // numbers of the two lists and 14 the operator's name. Reordering a select list means
        // changing these numbers and those the window tests pass to shownColumn.
        QSqlQuery rows = db().exec(query.statement(order), query.binds());
        QStringList values;
        while (rows.next())
            values.append(rows.value(column).toString());
        return values;
    }
    void setMarch()
    {
        control<QDateEdit>("dtp_rq1")->setDate(QDate(2014, 3, 1));
        control<QDateEdit>("dtp_rq2")->setDate(QDate(2014, 3, 31));
    }
    void find()
    {
        QTest::mouseClick(control<QPushButton>("sb_find"), Qt::LeftButton);
        // The totals arrive separately from the rows, so a footer read straight after the click
        // could come too early.
        testing_support::waitForWindowTotals(control<QPushButton>("sb_find")->window());
    }
    void print() { QTest::mouseClick(control<QPushButton>("sb_print"), Qt::LeftButton); }
};

TEST_F(OtherWindowInvoiceTest, EachListNarrowsByItsConditions)
{
    struct Case
    {
        const char *what;
        // Alters the defaults set in the loop, which are March, both offices and no condition. The
        // tax data query takes no office list, and its expected rows stay the same in both office
        // cases.
        std::function<void(OtherWindowInvoiceFilter &, shell::OfficeList &)> change;
        QStringList taxData;
        QStringList estate;
    };
    const Case cases[] = {
        {"valid invoices of March up to 23:59:50.999, registered operators and issuers",
         [](auto &, auto &) {},
         {"10000001", "10000002"},
         {"20000001", "20000002"}},
        {"payer contains",
         [](auto &f, auto &) {
             // Two pairs of item index and input: the first matches part of a name, the second a
             // number or code. An index of -1 means that no item is chosen.
             f.conditions = {0, u("丁"), -1, {}};
         },
         {"10000002"},
         {}},
        {"the estate payer's name",
         [](auto &f, auto &) {
             // One index serves both lists, each with its own payer: 李 is found in the estate
             // payer 李四 and in no payer of the tax data.
             f.conditions = {0, u("李"), -1, {}};
         },
         {},
         {"20000002"}},
        {"project or house name contains",
         [](auto &f, auto &) {
             f.conditions = {2, u("滨江"), -1, {}};
         },
         {"10000002"},
         {"20000002"}},
        {"invoice number",
         [](auto &f, auto &) {
             f.conditions = {-1, {}, 0, QStringLiteral("10000001")};
         },
         {"10000001"},
         {}},
        {"project code or agreement number",
         [](auto &f, auto &) {
             // XY002 is BD2's agreement number. In the tax data the same item looks at project
             // codes such as X10000002, so nothing matches there.
             f.conditions = {-1, {}, 1, QStringLiteral("XY002")};
         },
         {},
         {"20000002"}},
        {"a chosen item without input adds nothing",
         [](auto &f, auto &) {
             f.conditions = {1, {}, 0, {}};
         },
         {"10000001", "10000002"},
         {"20000001", "20000002"}},
        {"one office by name",
         [](auto &f, auto &) {
             // The office name goes together with allOffices switched off, just as the window
             // enables its office list once cb_all is cleared.
             f.allOffices = false;
             f.officeName = u("一分局");
         },
         {"10000001", "10000002"},
         {"20000001"}},
        {"query jurisdiction",
         [](auto &, auto &o) { o = shell::OfficeList({kOffice2}); },
         {"10000001", "10000002"},
         {"20000002"}},
    };
    for (const Case &c : cases) {
        // Built anew for each case, as is the office list, so that one case's change does not
        // reach the next.
        OtherWindowInvoiceFilter filter;
        filter.from = QDate(2014, 3, 1);
        filter.to = QDate(2014, 3, 31);
        shell::OfficeList offices({kOffice1, kOffice2});
        c.change(filter, offices);
        EXPECT_EQ(listed(invoices::taxDataInvoiceQuery(filter), invoices::taxDataInvoiceOrder(), 5),
                  c.taxData)
            << c.what;
        EXPECT_EQ(listed(invoices::estateWindowInvoiceQuery(filter, offices),
                         invoices::estateWindowInvoiceOrder(), 18),
                  c.estate)
            << c.what;
    }
    // The operator's name is a fuzzy condition of the construction list.
    OtherWindowInvoiceFilter byOperator{
        QDate(2014, 3, 1), QDate(2014, 3, 31), {3, u("王"), -1, {}}, true, {}};
    EXPECT_EQ(listed(invoices::taxDataInvoiceQuery(byOperator), invoices::taxDataInvoiceOrder(), 14),
              QStringList{u("王五")});
}

TEST_F(OtherWindowInvoiceTest, ConstructionTaxDataQueryFindsFootsAndPrints)
{
    open<invoices::TForm_fpcx_jadk>();
    EXPECT_EQ(window->windowTitle(), u("建筑安装代开发票数据查询"));
    EXPECT_FALSE(control<QPushButton>("sb_print")->isEnabled());
    EXPECT_EQ(control<QComboBox>("cbb_mhcxtj")->count(), 4);
    // Nothing is chosen at the start, so the first find() runs on the dates alone.
    EXPECT_EQ(control<QComboBox>("cbb_mhcxtj")->currentIndex(), -1);
    setMarch();
    find();
    auto *grid = control<platform::ResultGrid>("DBGridEh_fpcx");
    EXPECT_EQ(shownColumn(grid, 5), (QStringList{"10000001", "10000002"}));
    EXPECT_EQ(grid->footerText(0), u("合计"));
    EXPECT_EQ(grid->footerText(1), QStringLiteral("2"));
    EXPECT_EQ(grid->footerText(6), QStringLiteral("3000.50"));
    EXPECT_EQ(grid->footerText(12), QStringLiteral("90.02"));
    EXPECT_TRUE(control<QPushButton>("sb_print")->isEnabled());

    print();
    // No template is installed yet, so printing answers with the missing format. The second print
    // succeeds in the same window, which shows that the template is looked for when printing and
    // not when the window opens.
    EXPECT_EQ(prompter.texts, QStringList{u("报表格式不存在！")});
    installTemplates({QStringLiteral("rpeort_fpcx_jadk.rmf")});
    print();
    const QString printed = printedText();
    for (const QString &expected : {u("建筑安装代开发票数据查询"), u("滨江花园"), u("王五"),
                                    QStringLiteral("10000002"), QStringLiteral("3000.50")})
        EXPECT_TRUE(printed.contains(expected)) << expected.toStdString() << "\n" << printed.toStdString();

    // A condition that finds nothing unbinds the grid and leaves nothing to print.
    control<QComboBox>("cbb_jqcxtj")->setCurrentIndex(0);
    // This invoice exists in March but is voided (DK4), so even its exact number finds nothing.
    control<QLineEdit>("ed_jqcxtj")->setText(QStringLiteral("10000004"));
    find();
    EXPECT_FALSE(grid->hasRows());
    EXPECT_FALSE(grid->isFooterShown());
    EXPECT_FALSE(control<QPushButton>("sb_print")->isEnabled());
}

TEST_F(OtherWindowInvoiceTest, RealEstateQueryFindsByOfficeFootsAndPrints)
{
    open<invoices::TForm_fpcx_xxbdcdk>();
    EXPECT_EQ(window->windowTitle(), u("销售不动产代开发票填用查询"));
    EXPECT_TRUE(control<QCheckBox>("cb_all")->isChecked());
    EXPECT_FALSE(control<QComboBox>("cbb_swjg")->isEnabled());
    setMarch();
    find();
    auto *grid = control<platform::ResultGrid>("DBGridEh_fpcx");
    EXPECT_EQ(shownColumn(grid, 18), (QStringList{"20000001", "20000002"}));
    EXPECT_EQ(grid->footerText(2), u("合计"));
    EXPECT_EQ(grid->footerText(3), QStringLiteral("2"));
    EXPECT_EQ(grid->footerText(12), QStringLiteral("800000.50"));

    // click() toggles the box and emits clicked as the operator's mouse would; setChecked would
    // emit toggled alone.
    control<QCheckBox>("cb_all")->click();
    auto *office = control<QComboBox>("cbb_swjg");
    EXPECT_TRUE(office->isEnabled());
    office->setCurrentIndex(office->findText(u("二分局")));
    find();
    EXPECT_EQ(shownColumn(grid, 18), QStringList{"20000002"});
    EXPECT_EQ(grid->footerText(12), QStringLiteral("500000.50"));

    installTemplates({QStringLiteral("report_fpcx_xxbdcdk.rmf")});
    print();
    const QString printed = printedText();
    for (const QString &expected :
         {u("销售不动产代开发票填用查询"), u("李四"), QStringLiteral("XY002"), QStringLiteral("500000.50")})
        EXPECT_TRUE(printed.contains(expected)) << expected.toStdString() << "\n" << printed.toStdString();
    // XY001 belongs to invoice 20000001 of the other office, so its absence shows that the report
    // follows the narrowed result and not the first search.
    EXPECT_FALSE(printed.contains(QStringLiteral("XY001")));
    EXPECT_TRUE(prompter.texts.isEmpty());
}

TEST_F(OtherWindowInvoiceTest, LookUpMonitorListsTheLookUpsOfTheRange)
{
    open<invoices::TForm_htjk_fpcx>();
    EXPECT_EQ(window->windowTitle(), u("发票在线查询监控管理"));
    setMarch();
    find();
    auto *grid = control<platform::ResultGrid>("DBGridEh_fpcx");
    EXPECT_EQ(shownColumn(grid, 0), (QStringList{"C1", "C2"}));
    // Row 1 is C2: its 999 milliseconds count when the range is applied but are not displayed.
    EXPECT_EQ(grid->view()->model()->index(1, 3).data().toString(), QStringLiteral("2014-03-31 23:59:50"));
    // A range of a single day without look-ups empties the grid. Printing then neither opens a
    // preview nor prompts the operator.
    control<QDateEdit>("dtp_rq1")->setDate(QDate(2014, 4, 1));
    control<QDateEdit>("dtp_rq2")->setDate(QDate(2014, 4, 1));
    find();
    EXPECT_FALSE(grid->hasRows());
    QTest::mouseClick(control<QPushButton>("sb_print"), Qt::LeftButton);
    EXPECT_EQ(window->findChild<platform::ReportPreview *>(), nullptr);
    EXPECT_TRUE(prompter.texts.isEmpty());
}

} // namespace
