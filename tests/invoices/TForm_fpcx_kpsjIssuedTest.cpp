/*
 * Exercises the issued-invoices tab of the invoice data query: its search conditions, footer
 * totals, hand-over to the single-invoice dialog, and printout. Each test opens the tab through
 * one helper that also widens the date range, sets conditions on named controls, clicks find, and
 * reads the grid. The login's query right decides whether the payer appears, and the grid's
 * current rows decide whether printing is possible. Messages go to a recording prompter, so a test
 * can also prove that none was shown.
 */
#include "invoices/TForm_dpxs.h"
#include "tests/invoices/InvoiceDataQueryFixture.h"

#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>

#include <functional>

namespace {

using namespace invoice_data;

// The issued-invoices tab: valid invoices of the query jurisdiction by invoice date.
class IssuedTabTest : public InvoiceDataQueryTest
{
protected:
    // Index 2 is this tab. The two-year range takes in the five invoices the tests expect, so a
    // shorter result comes from a condition and not from the dates.
    platform::ResultGrid *openIssued()
    {
        open(2);
        setDates("dtp_kp_rq1", "dtp_kp_rq2", QDate(2013, 1, 1), QDate(2014, 12, 31));
        return control<platform::ResultGrid>("DBGridEh_kpcx");
    }
    // The invoice numbers shown, in the grid's order.
    QStringList numbers(const platform::ResultGrid *grid) { return shownColumn(grid, 6); }
};

TEST_F(IssuedTabTest, ConditionsNarrowTheRowsAndTheFooterCountsAndSumsThemAll)
{
    auto *grid = openIssued();
    EXPECT_EQ(window->windowTitle(), u("发票数据查询"));
    EXPECT_FALSE(control<QComboBox>("cbb_kp_tj")->isVisible());
    EXPECT_TRUE(control<QLabel>("lb_kp_tj")->isVisible());
    EXPECT_TRUE(control<QRadioButton>("rb_kp1")->isChecked());
    // Nothing has been queried yet, so there is nothing to print.
    EXPECT_FALSE(control<QPushButton>("sb_kp_print")->isEnabled());

    // Each case sets its conditions on a fresh tab and names the invoice numbers in grid order
    // with the footer sum. The five amounts are 1200.50, 150000, 337400, 80000 and 50000 in the
    // order of the first case, which add up to 618600.50.
    const struct
    {
        const char *name;
        std::function<void()> conditions;
        QStringList shown;
        const char *sum;
    } cases[] = {
        // The voided sale invoice and the other office's invoice are never listed.
        {"all", [] {}, {"00000010", "00000001", "00000003", "00000123", "00000002"}, "618600.50"},
        {"payee",
         [&] {
             // The search text is only part of the payee's name, so the match is on a fragment.
             choose("cbb_kp_mhcx", u("收款单位"));
             control<QLineEdit>("ed_kp_mhcx")->setText(u("宏达"));
         },
         {"00000123"},
         "80000.00"},
        {"payer",
         [&] {
             choose("cbb_kp_mhcx", u("付款单位"));
             control<QLineEdit>("ed_kp_mhcx")->setText(u("李"));
         },
         {"00000001", "00000002"},
         "200000.00"},
        {"taxpayer id",
         [&] {
             // The id is looked up on the payee's side: the result is the same invoice as in the
             // payee case.
             choose("cbb_kp_jqcx", u("纳税人识别号"));
             control<QLineEdit>("ed_kp_jqcx")->setText(u(kWindowUnit));
         },
         {"00000123"},
         "80000.00"},
        {"an empty id matches nothing", [&] { choose("cbb_kp_jqcx", u("纳税人识别号")); }, {}, ""},
        {"number",
         [&] {
             choose("cbb_kp_jqcx", u("发票号码"));
             control<QLineEdit>("ed_kp_jqcx")->setText(u(kSaleInvoicePaid));
         },
         {"00000003"},
         "337400.00"},
        {"amount at least",
         [&] {
             // The comparison is left at its default, >=. The bound is inclusive: 150000 + 337400
             // + 80000 = 567400, with the invoice of exactly 80000 counted.
             choose("cbb_kp_jqcx", u("开票金额"));
             control<QLineEdit>("ed_kp_jqcx")->setText(u("80000"));
         },
         {"00000001", "00000003", "00000123"},
         "567400.00"},
        {"amount equal",
         [&] {
             choose("cbb_kp_jqcx", u("开票金额"));
             choose("cbb_kp_tj", u("="));
             // The typed 1200.5 finds the amount shown as 1200.50, so the comparison is numeric
             // and not textual.
             control<QLineEdit>("ed_kp_jqcx")->setText(u("1200.5"));
         },
         {"00000010"},
         "1200.50"},
        {"amount at most",
         [&] {
             choose("cbb_kp_jqcx", u("开票金额"));
             choose("cbb_kp_tj", u("<="));
             // The bound is inclusive here too: 1200.50 + 50000 = 51200.50.
             control<QLineEdit>("ed_kp_jqcx")->setText(u("50000"));
         },
         {"00000010", "00000002"},
         "51200.50"},
        {"kind",
         [&] { choose("cbb_kp_fplx", u("销售不动产发票")); },
         {"00000001", "00000003", "00000002"},
         "537400.00"},
        {"agreement with the sale kind",
         [&] {
             // The kind is chosen before the agreement number because that condition takes effect
             // with the sale kind only.
             choose("cbb_kp_fplx", u("销售不动产发票"));
             choose("cbb_kp_jqcx", u("协议号码"));
             control<QLineEdit>("ed_kp_jqcx")->setText(u(kSharedAgreementNumber));
         },
         {"00000001", "00000002"},
         "200000.00"},
        {"agreement with another kind adds nothing",
         [&] {
             // With this kind the agreement number is ignored instead of emptying the result, so
             // the kind's one invoice of 1200.50 stays listed.
             choose("cbb_kp_fplx", u("社会服务业发票"));
             choose("cbb_kp_jqcx", u("协议号码"));
             control<QLineEdit>("ed_kp_jqcx")->setText(u(kSharedAgreementNumber));
         },
         {"00000010"},
         "1200.50"},
        {"one office by name",
         [&] {
             // The click clears the box for all offices, after which a single one can be chosen.
             // The result equals the unrestricted one because the five invoices belong to this
             // office.
             control<QCheckBox>("cb_kpall")->click();
             choose("scb_kpswjg", u(kOfficeName));
         },
         {"00000010", "00000001", "00000003", "00000123", "00000002"},
         "618600.50"},
        {"dates",
         [&] { setDates("dtp_kp_rq1", "dtp_kp_rq2", QDate(2014, 2, 1), QDate(2014, 3, 10)); },
         {"00000003", "00000123"},
         "417400.00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Leaving the tab and coming back starts its conditions afresh.
        control<QTabWidget>("pc_kpsj")->setCurrentIndex(0);
        control<QTabWidget>("pc_kpsj")->setCurrentIndex(2);
        EXPECT_EQ(control<QComboBox>("cbb_kp_jqcx")->currentIndex(), -1);
        EXPECT_TRUE(control<QLineEdit>("ed_kp_mhcx")->text().isEmpty());
        // The wide range is set before the case's own conditions, so the case about dates can
        // still override it.
        setDates("dtp_kp_rq1", "dtp_kp_rq2", QDate(2013, 1, 1), QDate(2014, 12, 31));
        c.conditions();
        click("sb_kp_find");
        EXPECT_EQ(numbers(grid), c.shown);
        // An empty result has no footer at all, which is why the sum of such a case is an empty
        // text that is not compared.
        EXPECT_EQ(grid->isFooterShown(), !c.shown.isEmpty());
        EXPECT_EQ(control<QPushButton>("sb_kp_print")->isEnabled(), !c.shown.isEmpty());
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(grid->footerText(0), u("合计"));
            EXPECT_EQ(grid->footerText(1), QString::number(c.shown.size()));
            EXPECT_EQ(grid->footerText(8), u(c.sum));
        }
        // The agreement column exists only for the sale kind.
        EXPECT_EQ(grid->columns().size(),
                  control<QComboBox>("cbb_kp_fplx")->currentText() == u("销售不动产发票") ? 13 : 12);
    }
    // This covers the whole table: no case, the empty result included, may raise a message.
    EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.texts.join('\n').toStdString();
}

TEST_F(IssuedTabTest, AmountTheComparisonComboFollowsTheChoiceAndATextThatIsNoNumberStopsTheQuery)
{
    auto *grid = openIssued();
    choose("cbb_kp_jqcx", u("开票金额"));
    EXPECT_TRUE(control<QComboBox>("cbb_kp_tj")->isVisible());
    EXPECT_FALSE(control<QLabel>("lb_kp_tj")->isVisible());
    // Showing the combo also preselects a comparison, so an amount can be searched without
    // touching it.
    EXPECT_EQ(control<QComboBox>("cbb_kp_tj")->currentText(), u(">="));
    click("sb_kp_find"); // empty is 0: every invoice
    EXPECT_EQ(grid->rowCount(), 5);

    // "NaN" and "inf" are no amount either: no query, rather than a filter that matches nothing.
    for (const char *typed : {"12a", "NaN", "inf", "-inf"}) {
        SCOPED_TRACE(typed);
        // Cleared in each round so that the comparison below proves exactly one message for this
        // text.
        prompter.clear();
        // Common floating-point parsers accept NaN and inf, so a check for a successful conversion
        // alone would let these texts through.
        control<QLineEdit>("ed_kp_jqcx")->setText(u(typed));
        click("sb_kp_find");
        EXPECT_EQ(prompter.texts, QStringList{u("“%1”不是有效的数值").arg(u(typed))});
        EXPECT_EQ(grid->rowCount(), 5); // the last result stays
    }

    choose("cbb_kp_jqcx", u("发票号码"));
    EXPECT_FALSE(control<QComboBox>("cbb_kp_tj")->isVisible());
    EXPECT_TRUE(control<QLabel>("lb_kp_tj")->isVisible());
}

TEST_F(IssuedTabTest, FooterCoversEveryMatchingRowBeyondTheFirstPage)
{
    double sum = 0;
    for (int i = 0; i < 600; ++i) {
        // The amounts run from 100.00 to 105.99 and add up to 60000 + 1797 = 61797.00. The
        // differing cents make a footer that sums only some rows stand out.
        const double amount = 100 + i * 0.01;
        sum += amount;
        // The index is padded to eight digits, so 599 becomes 00000599, and i % 28 keeps the day
        // within 1 to 28. The shared payer text is what separates these 600 rows from the
        // fixture's own invoices.
        addInvoice(QStringLiteral("BULK%1").arg(i), u(kOtherDeveloper), u("400"), u("344011400002"),
                   QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')), u("01"),
                   {{u("skdwmc"), u("宏图置业有限公司")},
                    {u("fkdw"), u("批量")},
                    {u("kprq"), at(2014, 6, 1 + i % 28, 8, 0)},
                    {u("kpje"), amount}});
    }
    auto *grid = openIssued();
    choose("cbb_kp_mhcx", u("付款单位"));
    control<QLineEdit>("ed_kp_mhcx")->setText(u("批量"));
    click("sb_kp_find");
    EXPECT_EQ(grid->rowCount(), 600);
    EXPECT_EQ(grid->footerText(1), QStringLiteral("600"));
    // Both sums are rounded to two decimals, which hides the tiny differences that adding doubles
    // in another order can leave.
    EXPECT_EQ(grid->footerText(8), QString::number(sum, 'f', 2));
}

TEST_F(IssuedTabTest, DoubleClickHandsTheRowsInvoiceToTheSingleInvoiceDisplayWhereverItsColumnsStand)
{
    installTemplates({u("dpcx_jzaz.rmf"), u("dpcx_xxbdc.rmf"), u("dpcx_fwy.rmf")});
    auto *grid = openIssued();
    // Nothing listed: a double-click opens nothing.
    doubleClickRow(grid, 0, 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // The right is withdrawn after the tab was opened; the hidden payer column below shows that
    // the query still respects it.
    context->login().canQuery = false;
    choose("cbb_kp_fplx", u("销售不动产发票"));
    click("sb_kp_find");
    ASSERT_EQ(grid->rowCount(), 3);
    // The operator moves the invoice number to the front.
    grid->view()->horizontalHeader()->moveSection(6, 0);
    // Moving a header section changes only its visual position. Logical column 3 is still the
    // payer, and column 6 still the invoice number.
    EXPECT_TRUE(grid->isColumnHidden(3));

    QString handedOver;
    // The timer has to be started before the double-click: the modal dialog runs its own event
    // loop, and this callback fires inside it. The captured locals stay valid because the
    // double-click returns only once the dialog is closed.
    QTimer::singleShot(0, [&] {
        auto *display = qobject_cast<invoices::TForm_dpxs *>(QApplication::activeModalWidget());
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(display->parentWidget(), window.get());
        // The selection travels through the login data, so it is read while the dialog is open.
        handedOver = context->login().selectedTaxpayerId + QLatin1Char('/') +
                     context->login().selectedInvoiceCode + QLatin1Char('/') +
                     context->login().selectedInvoiceNumber;
        // Closing ends the modal loop; without it the double-click below would not return.
        display->close();
    });
    // Row 1 is the second sale invoice, 00000003. Column 10 is not the number column, so the
    // invoice must be found from the row and not from the clicked cell.
    doubleClickRow(grid, 1, 10);
    EXPECT_EQ(handedOver, u(kDeveloper) + QLatin1Char('/') + u(kSaleInvoiceCode) + QLatin1Char('/') +
                              u(kSaleInvoicePaid));
}

TEST_F(IssuedTabTest, WithoutTheQueryRightThePayerIsNeitherSearchedShownNorPrinted)
{
    installTemplates({u("report_fptk.rmf")});
    // Withdrawn before the tab opens, because the search combo must already come up without the
    // payer entry.
    context->login().canQuery = false;
    auto *grid = openIssued();
    auto *fuzzy = control<QComboBox>("cbb_kp_mhcx");
    EXPECT_EQ(fuzzy->count(), 1);
    EXPECT_EQ(fuzzy->findText(u("付款单位")), -1);
    click("sb_kp_find");
    // The missing right hides a column but removes no row.
    ASSERT_EQ(grid->rowCount(), 5);
    EXPECT_TRUE(grid->isColumnHidden(3));
    EXPECT_FALSE(grid->visibleColumns().contains(3));

    click("sb_kp_print");
    const QString printed = printedText();
    for (const char *shown : {"开票数据查询", "00000123", "宏达建筑工程有限公司", "618600.50", "合计"})
        EXPECT_TRUE(printed.contains(u(shown))) << shown << "\n" << printed.toStdString();
    // Besides the heading, the payers' names are looked for, since a name printed under another
    // heading would disclose just as much.
    for (const char *hidden : {"付款单位", "李四", "周八"})
        EXPECT_FALSE(printed.contains(u(hidden))) << hidden << "\n" << printed.toStdString();
}

TEST_F(IssuedTabTest, WithTheQueryRightThePrintoutShowsThePayerAndAMissingTemplatePrintsNothing)
{
    auto *grid = openIssued();
    click("sb_kp_find");
    ASSERT_TRUE(grid->hasRows());
    EXPECT_FALSE(grid->isColumnHidden(3));
    click("sb_kp_print");
    // Without its template the print click ends quietly, with neither preview nor message.
    EXPECT_EQ(window->findChild<platform::ReportPreview *>(), nullptr);
    EXPECT_TRUE(prompter.texts.isEmpty());
    installTemplates({u("report_fptk.rmf")});
    // The rows of the earlier query are still in the grid, so printing works now without another
    // search.
    click("sb_kp_print");
    const QString printed = printedText();
    for (const char *shown : {"付款单位", "李四", "周八"})
        EXPECT_TRUE(printed.contains(u(shown))) << shown << "\n" << printed.toStdString();
}

} // namespace
