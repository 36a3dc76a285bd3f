/*
 * Runs the received, stock, voided and surrendered tabs of the invoice data query through tables
 * of search cases. One shared runner reopens the tab for each case, sets March 2014, applies the
 * case's conditions, clicks find and compares the key column and footer with the expected values.
 * The tests add what is particular to a tab, such as its default dates, its end-of-day limit, its
 * office filter and its printout. A printout is made from the rows of the last case, so the order
 * of the cases matters there.
 */
#include "tests/invoices/InvoiceDataQueryFixture.h"

#include <QRadioButton>

#include <functional>

namespace {

using namespace invoice_data;

// The received, stock, voided and surrendered tabs of the invoice data query.
class DataQueryTabsTest : public InvoiceDataQueryTest
{
protected:
    // One search: the steps that set its conditions and what the grid must then show. The name
    // appears in the trace of a failure.
    struct Case
    {
        const char *name;
        std::function<void()> conditions;
        QStringList shown; // the key column, in the grid's order
        const char *sum;   // the summed column's footer; empty when the tab sums nothing
    };
    // Runs each case from a freshly shown tab over March 2014 and checks the rows and the footer.
    void runCases(int tab, const char *from, const char *to, const char *find, const char *gridName,
                  int keyColumn, int sumColumn, const QList<Case> &cases)
    {
        auto *tabs = control<QTabWidget>("pc_kpsj");
        auto *grid = control<platform::ResultGrid>(gridName);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            // Selecting the tab already shown would emit no signal, so another one is selected
            // first: tab 1 when tab 0 is tested, otherwise tab 0.
            tabs->setCurrentIndex(tab == 0 ? 1 : 0);
            tabs->setCurrentIndex(tab);
            // The range comes after the tab change, which resets the conditions, and before the
            // case's own steps.
            setDates(from, to, QDate(2014, 3, 1), QDate(2014, 3, 31));
            c.conditions();
            click(find);
            EXPECT_EQ(shownColumn(grid, keyColumn), c.shown);
            EXPECT_EQ(grid->isFooterShown(), !c.shown.isEmpty());
            // With no rows the footer is hidden, so its texts are compared only for a filled grid.
            if (!c.shown.isEmpty()) {
                EXPECT_EQ(grid->footerText(0), u("合计"));
                EXPECT_EQ(grid->footerText(1), QString::number(c.shown.size()));
                // A negative column marks a tab without a sum; the row count in footer column 1 is
                // still checked.
                if (sumColumn >= 0) {
                    EXPECT_EQ(grid->footerText(sumColumn), u(c.sum));
                }
            }
        }
        EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.texts.join('\n').toStdString();
    }
    void type(const char *edit, const QString &text) { control<QLineEdit>(edit)->setText(text); }
    // The box for all offices starts checked and keeps the office combo disabled, so it is clicked
    // off before an office is chosen.
    void officeByName(const char *all, const char *office)
    {
        control<QCheckBox>(all)->click();
        choose(office, u(kOfficeName));
    }
};

TEST_F(DataQueryTabsTest, ReceivedTabKeepsToTheJurisdictionAndTakesTheEndDayToItsLastMillisecond)
{
    open(0);
    EXPECT_TRUE(control<QCheckBox>("cb_lrall")->isChecked());
    EXPECT_FALSE(control<QComboBox>("scb_lrswjg")->isEnabled());
    // The combo offers a single office, the one within the jurisdiction.
    EXPECT_EQ(control<QComboBox>("scb_lrswjg")->count(), 1);
    const QDate today = QDate::currentDate();
    // The range starts on the first day of the current month by default, so the runner has to set
    // its own dates to reach the fixture's receipts.
    EXPECT_EQ(control<QDateEdit>("dtp_rq1")->date(), QDate(today.year(), today.month(), 1));
    runCases(
        0, "dtp_rq1", "dtp_rq2", "sb_find", "DBGridEh_fplr", 0, 7,
        {
            {"all, the receipt at 23:59:55 of the end day included", [] {}, {"00000001", "00000002"}, "150"},
            {"taxpayer id",
             [&] {
                 // The id is compared with the holder of the receipt: this taxpayer's 50 invoices
                 // are what remains of 150.
                 choose("cbb_lrtj", u("纳税人识别号"));
                 type("ed_lrtj", u(kOtherDeveloper));
             },
             {"00000002"},
             "50"},
            {"name",
             [&] {
                 choose("cbb_lrtj", u("单位名称"));
                 type("ed_lrtj", u("安居"));
             },
             {"00000001"},
             "100"},
            {"number within the range",
             [&] {
                 // One number typed in finds the receipt of 100 invoices whose range covers it.
                 choose("cbb_lrtj", u("发票号码"));
                 type("ed_lrtj", u("00000075"));
             },
             {"00000001"},
             "100"},
            {"kind", [&] { choose("cbb_lr_fplx", u("销售不动产发票")); }, {"00000002"}, "50"},
            {"office", [&] { officeByName("cb_lrall", "scb_lrswjg"); }, {"00000001", "00000002"}, "150"},
        });
    // Showing the tab again empties the grid.
    control<QTabWidget>("pc_kpsj")->setCurrentIndex(1);
    // The grid still held two rows from the office case, so an empty one proves that showing the
    // tab cleared it.
    control<QTabWidget>("pc_kpsj")->setCurrentIndex(0);
    EXPECT_FALSE(control<platform::ResultGrid>("DBGridEh_fplr")->hasRows());
}

TEST_F(DataQueryTabsTest, StockTabListsRollsInStockByStateAndStopsAtTheFiftiethSecond)
{
    open(1);
    // Stock is searched from 2005 by default, not from the start of the month as on the received
    // tab.
    EXPECT_EQ(control<QDateEdit>("dtp_kc_rq1")->date(), QDate(2005, 1, 1));
    // With no state chosen the search takes rolls of any state, which the first case relies on.
    for (const char *radio : {"rb_1", "rb_2", "rb_3"})
        EXPECT_FALSE(control<QRadioButton>(radio)->isChecked()) << radio;
    // The sum in column 7 is 100 for K1 and 20 for K2. K4 is missing from each case although it
    // arrived on the end day: the limit here lies before 23:59:55, unlike on the received tab.
    runCases(
        1, "dtp_kc_rq1", "dtp_kc_rq2", "sb_kc_find", "DBGridEh_kccx", 0, 7,
        {
            // K3 holds nothing in stock; K4 came in at 23:59:55; K5 is outside the jurisdiction.
            {"all", [] {}, {"K1", "K2"}, "120"},
            {"unused", [&] { control<QRadioButton>("rb_1")->click(); }, {"K1"}, "100"},
            {"in use", [&] { control<QRadioButton>("rb_2")->click(); }, {"K2"}, "20"},
            {"used up, never with nothing in stock", [&] { control<QRadioButton>("rb_3")->click(); }, {}, ""},
            {"name",
             [&] {
                 // State and name apply together; K2 has to satisfy both.
                 control<QRadioButton>("rb_2")->click();
                 choose("cbb_kc_cxtj", u("单位名称"));
                 type("ed_kc_cxtj", u("宏图"));
             },
             {"K2"},
             "20"},
            {"kind",
             [&] {
                 control<QRadioButton>("rb_1")->click();
                 choose("cbb_kc_fplx", u("社会服务业发票"));
             },
             {"K1"},
             "100"},
            {"office",
             [&] {
                 control<QRadioButton>("rb_1")->click();
                 officeByName("cb_kcall", "scb_kcswjg");
             },
             {"K1"},
             "100"},
        });

    installTemplates({u("report_kccx.rmf")});
    // The office case ran last and left K1 in the grid, so K1 and its holder are what the printout
    // must contain.
    ASSERT_TRUE(control<QPushButton>("sb_kc_print")->isEnabled());
    click("sb_kc_print");
    const QString printed = printedText();
    for (const char *shown : {"库存发票查询", "K1", "安居房地产开发有限公司", "合计"})
        EXPECT_TRUE(printed.contains(u(shown))) << shown << "\n" << printed.toStdString();
}

TEST_F(DataQueryTabsTest, VoidedTabNarrowsByNumberAmountKindAndOffice)
{
    open(3);
    // Column 1, the unit name, identifies the rows, and -1 says that this tab sums nothing.
    runCases(3, "dtp_zf_rq1", "dtp_zf_rq2", "sb_zf_find", "DBGridEh_zfcx", 1, -1,
             {
                 {"all", [] {}, {u(kDeveloperName), u("宏图置业有限公司")}, ""},
                 {"number",
                  [&] {
                      // The number is that of the developer's voided sale invoice, so the other
                      // unit's row drops out.
                      choose("cbb_zf_cxtj", u("发票号码"));
                      type("ed_zf_cxtj", u(kSaleInvoiceVoided));
                  },
                  {u(kDeveloperName)},
                  ""},
                 {"unit name",
                  [&] {
                      choose("cbb_zf_cxtj", u("开票单位"));
                      type("ed_zf_cxtj", u("宏图"));
                  },
                  {u("宏图置业有限公司")},
                  ""},
                 {"amount at most",
                  [&] {
                      // The limit of 500 removes the developer's invoice, whose 10000.00 shows up
                      // in the printout below.
                      choose("cbb_zf_tj", u("<="));
                      type("ed_zf_je", u("500"));
                  },
                  {u("宏图置业有限公司")},
                  ""},
                 {"a comparison without an amount adds nothing",
                  [&] { choose("cbb_zf_tj", u("=")); },
                  {u(kDeveloperName), u("宏图置业有限公司")},
                  ""},
                 {"kind and office",
                  [&] {
                      // Being the last case, this one leaves only the developer's row for the
                      // printout, which is why its reason and amount are expected there.
                      choose("cbb_zf_fplx", u("销售不动产发票"));
                      officeByName("cb_zfall", "scb_zfswjg");
                  },
                  {u(kDeveloperName)},
                  ""},
             });

    installTemplates({u("report_fpzf.rmf")});
    click("sb_zf_print");
    const QString printed = printedText();
    for (const char *shown : {"作废发票查询", "退房", "10000.00", "合计"})
        EXPECT_TRUE(printed.contains(u(shown))) << shown << "\n" << printed.toStdString();
}

TEST_F(DataQueryTabsTest, SurrenderedTabListsEveryOfficeAndItsInvoiceConditionNeedsCodeAndNumber)
{
    open(4);
    EXPECT_EQ(control<QDateEdit>("dtp_jx_rq1")->date(), QDate(2005, 1, 1));
    // There is no office filter to switch off on this tab, in line with the first case, which
    // lists another office's row too.
    EXPECT_EQ(window->findChild<QCheckBox *>(QStringLiteral("cb_jxall")), nullptr);
    // Column 3 holds the surrender numbers used as keys. No column is summed.
    runCases(4, "dtp_jx_rq1", "dtp_jx_rq2", "sb_jx_find", "DBGridEh_jxcx", 3, -1,
             {
                 {"all, also outside the jurisdiction", [] {}, {"TK001", "TK002"}, ""},
                 {"code alone adds nothing",
                  [&] { type("ed_jx_fpdm", u("244011400009")); },
                  {"TK001", "TK002"},
                  ""},
                 {"code and a number within the range",
                  [&] {
                      // Code and number together select the surrendered range that contains the
                      // number, here that of TK002.
                      type("ed_jx_fpdm", u("244011400009"));
                      type("ed_jx_fphm", u("00000005"));
                  },
                  {"TK002"},
                  ""},
                 {"taxpayer id",
                  [&] {
                      choose("cbb_jx_cxtj", u("纳税人识别号"));
                      type("ed_jx_cxtj", u(kDeveloper));
                  },
                  {"TK001"},
                  ""},
                 {"unit name",
                  [&] {
                      choose("cbb_jx_cxtj", u("开票单位名称"));
                      type("ed_jx_cxtj", u("城西"));
                  },
                  {"TK002"},
                  ""},
                 {"kind", [&] { choose("cbb_jx_fplx", u("社会服务业发票")); }, {"TK001"}, ""},
             });
    // Printing stays disabled on this tab even though the last case left TK001 in the grid.
    EXPECT_FALSE(control<QPushButton>("sb_jx_print")->isEnabled());
}

} // namespace
