/*
 * Drives the invoice query windows as a user would: a test opens a form over seeded rows, sets its
 * filters by control name, clicks the search button and compares grid columns, sums, labels and
 * printed text with worked totals. Tests that need more rows add them before opening the window. A
 * filter index of -1 means the condition is not used. Controls keep their input between searches,
 * so the case tables set their filters again in each round. Modal displays are read by a callback
 * queued before the double click.
 */
#include "invoices/TForm_dpxs.h"
#include "platform/db/DbSession.h"
#include "realestate/TForm_fpcx_fccfp.h"
#include "realestate/TForm_fpcx_fcxx.h"
#include "realestate/TForm_fpcx_fdcxy.h"
#include "realestate/TForm_fpcx_xxbdc.h"
#include "realestate/TForm_xxbdc_zfcx.h"
#include "tests/realestate/RealEstateWindowTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

namespace {

using namespace realestate_windows;

class EstateInvoiceQueryWindowsTest : public RealEstateWindowTest
{
protected:
    // The voided invoice of the refunded agreement, with a second line.
    void addVoid()
    {
        // Ties the void to invoice KP0004: 10000 on 2 March 2014, inside the March range the void
        // test searches. Its cases match against the number, issuer and amount given here, so
        // changing one of them changes the expected rows.
        insertRow(QStringLiteral("fp_fptkzf"),
                  {{QStringLiteral("zfwdh"), QStringLiteral("ZF0001")},
                   {QStringLiteral("qy_id"), QString::fromLatin1(kDeveloper)},
                   {QStringLiteral("kpwdh"), QStringLiteral("KP0004")},
                   {QStringLiteral("kpdwmc"), QString::fromUtf8(kDeveloperName)},
                   {QStringLiteral("fplxbm"), QStringLiteral("361")},
                   {QStringLiteral("fpdm"), QString::fromLatin1(kSaleInvoiceCode)},
                   {QStringLiteral("fphm"), QString::fromLatin1(kSaleInvoiceVoided)},
                   {QStringLiteral("zfrq"),
                    platform::DbSession::dateTimeValue(QDateTime(QDate(2014, 3, 2), QTime(10, 0)))},
                   {QStringLiteral("kpje"), 10000.0},
                   {QStringLiteral("zfbz"), u("退房")}});
        addLine(QStringLiteral("KP0004"), 2, u("代收费用"), 0.0);
    }
    // Call this before the action that opens the window. The zero-delay timer fires once an event
    // loop runs, here that of the modal window, so read finds it open; the close lets the opening
    // call return. Name Display at the call, since it cannot be deduced from a lambda.
    template <typename Display> void expectNextModal(std::function<void(Display *)> read)
    {
        // Captured by value, because the callback runs after this function has returned.
        QTimer::singleShot(0, [read] {
            auto *display = qobject_cast<Display *>(QApplication::activeModalWidget());
            // Null means no modal window or one of another type. The assertion leaves the lambda
            // alone, not the test, so callers check a value the callback sets.
            ASSERT_NE(display, nullptr);
            read(display);
            display->close();
        });
    }
};

// The range goes by the agreement's entry, not the invoice's date: up to 31 January, i2 of May
// still lists while the paid invoice drops out. The sums are 200000 for i1 and i2 plus 337400 for
// the paid one, 537400 together.
TEST_F(EstateInvoiceQueryWindowsTest, InvoiceQueryNarrowsByAgreementEntryAndConditions)
{
    // A second line of the first invoice: it still lists once.
    addLine(QStringLiteral("KP0001"), 2, u("房款"), 0.0);
    const QString i1 = QString::fromLatin1(kSaleInvoice1), i2 = QString::fromLatin1(kSaleInvoice2),
                  paid = QString::fromLatin1(kSaleInvoicePaid);
    // price is the sum of column 12, which repeats the agreement's price for each of its invoices:
    // i1 and i2 share a price of 300000, so they give 600000.
    struct Case
    {
        const char *what;
        QDate to;
        int fuzzy;
        QString fuzzyText;
        int exact;
        QString exactText;
        int kind;
        QStringList numbers;
        double amount, price;
    };
    // An exact condition with an empty input is applied and finds nothing, instead of being
    // skipped. The payer case types one character and finds the paid invoice, so that input
    // matches part of a name.
    const Case cases[] = {
        {"the quarter's agreements", QDate(2014, 3, 31), -1, {}, -1, {}, -1, {i1, paid, i2}, 537400, 937400},
        {"an invoice of May for an agreement of January",
         QDate(2014, 1, 31),
         -1,
         {},
         -1,
         {},
         -1,
         {i1, i2},
         200000,
         600000},
        {"by item, each invoice once",
         QDate(2014, 3, 31),
         2,
         u("房款"),
         -1,
         {},
         -1,
         {i1, paid, i2},
         537400,
         937400},
        {"by payer", QDate(2014, 3, 31), 1, u("王"), -1, {}, -1, {paid}, 337400, 337400},
        {"by invoice number", QDate(2014, 3, 31), -1, {}, 1, paid, -1, {paid}, 337400, 337400},
        {"by agreement number",
         QDate(2014, 3, 31),
         -1,
         {},
         2,
         QStringLiteral("HT-2014-001"),
         -1,
         {i1, i2},
         200000,
         600000},
        {"an empty taxpayer id", QDate(2014, 3, 31), -1, {}, 0, {}, -1, {}, 0, 0},
        {"by house kind", QDate(2014, 3, 31), -1, {}, -1, {}, 0, {i1, paid, i2}, 537400, 937400},
        {"a kind without valid invoices", QDate(2014, 3, 31), -1, {}, -1, {}, 2, {}, 0, 0},
    };
    open<realestate::TForm_fpcx_xxbdc>();
    EXPECT_EQ(control<QComboBox>("cbb_fclx")->count(), 5);
    auto *grid = control<platform::ResultGrid>("DBGridEh_kpcx");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setRange(QDate(2014, 1, 1), c.to, "dtp_kp_rq1", "dtp_kp_rq2");
        control<QComboBox>("cbb_kp_mhcx")->setCurrentIndex(c.fuzzy);
        control<QLineEdit>("ed_kp_mhcx")->setText(c.fuzzyText);
        control<QComboBox>("cbb_kp_jqcx")->setCurrentIndex(c.exact);
        control<QLineEdit>("ed_kp_jqcx")->setText(c.exactText);
        control<QComboBox>("cbb_fclx")->setCurrentIndex(c.kind);
        click("sb_kp_find");
        EXPECT_EQ(shownColumn(grid, 5), c.numbers);
        EXPECT_EQ(control<QPushButton>("sb_kp_print")->isEnabled(), !c.numbers.isEmpty());
        if (c.numbers.isEmpty())
            continue;
        // The footer counts invoices, not lines: the extra line of KP0001 must not make it 4.
        EXPECT_EQ(grid->footerText(1), QString::number(c.numbers.size()));
        EXPECT_DOUBLE_EQ(grid->columnSum(6), c.amount);
        EXPECT_DOUBLE_EQ(grid->columnSum(12), c.price);
    }

    // The house kind and one office narrow together.
    control<QCheckBox>("cb_kpall")->setChecked(false);
    control<QComboBox>("scb_kpswjg")->setCurrentIndex(0);
    control<QComboBox>("cbb_kp_jqcx")->setCurrentIndex(-1);
    control<QComboBox>("cbb_kp_mhcx")->setCurrentIndex(-1);
    // The last case left the kind on 2, which finds nothing, so it goes back to 0.
    control<QComboBox>("cbb_fclx")->setCurrentIndex(0);
    click("sb_kp_find");
    EXPECT_EQ(grid->rowCount(), 3);
    // With the box unchecked, no chosen office finds nothing rather than everything.
    control<QComboBox>("scb_kpswjg")->setCurrentIndex(-1);
    click("sb_kp_find");
    EXPECT_EQ(grid->rowCount(), 0);
}

// A double click opens the agreement, or the single invoice once sb_dpcx is checked. Row 1 is the
// paid invoice, as the search lists i1, paid, i2.
TEST_F(EstateInvoiceQueryWindowsTest, InvoiceQueryOpensTheInvoiceOrTheAgreementAndPrints)
{
    installTemplates({QStringLiteral("report_fptk_xxbdc.rmf"), QStringLiteral("dpcx_xxbdc.rmf")});
    context->login().canQuery = false;
    open<realestate::TForm_fpcx_xxbdc>();
    setRange(QDate(2014, 1, 1), QDate(2014, 3, 31), "dtp_kp_rq1", "dtp_kp_rq2");
    click("sb_kp_find");
    auto *grid = control<platform::ResultGrid>("DBGridEh_kpcx");
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_TRUE(grid->isColumnHidden(3)); // the payer, without the query right

    QString agreement;
    expectNextModal<realestate::TForm_fpcx_fdcxy>(
        [&](QWidget *d) { agreement = d->findChild<QLineEdit *>(QStringLiteral("ed_hth"))->text(); });
    doubleClickRow(grid, 1, 0);
    EXPECT_EQ(agreement, QStringLiteral("HT-2014-002"));

    control<QCheckBox>("sb_dpcx")->setChecked(true);
    // Starts as None, so the check below fails if the display never opened or has no layout.
    invoices::SingleInvoiceLayout layout = invoices::SingleInvoiceLayout::None;
    expectNextModal<invoices::TForm_dpxs>([&](invoices::TForm_dpxs *d) { layout = d->layout(); });
    doubleClickRow(grid, 1, 0);
    EXPECT_NE(layout, invoices::SingleInvoiceLayout::None);
    // The double click leaves the row's code, number and taxpayer id in the shared login, readable
    // after the display has closed.
    EXPECT_EQ(context->login().selectedInvoiceCode, QString::fromLatin1(kSaleInvoiceCode));
    EXPECT_EQ(context->login().selectedInvoiceNumber, QString::fromLatin1(kSaleInvoicePaid));
    EXPECT_EQ(context->login().selectedTaxpayerId, QString::fromLatin1(kDeveloper));

    click("sb_kp_print");
    const QString printed = printedText();
    EXPECT_TRUE(printed.contains(u("销售不动产开票数据查询"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("537400.00"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(u("王五"))); // the hidden payer stays hidden
}

// The query gives a row per invoice line, so KP0004 takes two. Its amount must count once: adding
// it per line would give 20000 instead of 10000.
TEST_F(EstateInvoiceQueryWindowsTest, VoidQueryListsLinesAndSumsEachInvoiceOnce)
{
    addVoid();
    installTemplates({QStringLiteral("report_xxbdc_fpzf.rmf")});
    open<realestate::TForm_xxbdc_zfcx>();
    auto *grid = control<platform::ResultGrid>("DBGridEh_zfcx");
    // condition and amount are indexes of two separate combo boxes. The lower bound includes the
    // amount itself: at least 10000 finds the void, at least 10000.01 does not.
    const struct
    {
        const char *what;
        int condition;
        QString text;
        int amount;
        QString amountText;
        int rows;
    } cases[] = {
        {"every line of the void", -1, {}, -1, {}, 2},
        {"by invoice number", 2, QString::fromLatin1(kSaleInvoiceVoided), -1, {}, 2},
        {"another number", 2, QString::fromLatin1(kSaleInvoice1), -1, {}, 0},
        {"by issuer name", 1, u("安居"), -1, {}, 2},
        {"at least the amount", -1, {}, 0, QStringLiteral("10000"), 2},
        {"above the amount", -1, {}, 0, QStringLiteral("10000.01"), 0},
        {"at most", -1, {}, 2, QStringLiteral("9999"), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        setRange(QDate(2014, 3, 1), QDate(2014, 3, 31), "dtp_zf_rq1", "dtp_zf_rq2");
        control<QComboBox>("cbb_zf_cxtj")->setCurrentIndex(c.condition);
        control<QLineEdit>("ed_zf_cxtj")->setText(c.text);
        control<QComboBox>("cbb_zf_tj")->setCurrentIndex(c.amount);
        control<QLineEdit>("ed_zf_je")->setText(c.amountText);
        click("sb_zf_find");
        EXPECT_EQ(grid->rowCount(), c.rows);
        if (c.rows > 0) {
            // Here the footer counts lines, unlike in the invoice query.
            EXPECT_EQ(grid->footerText(1), QString::number(c.rows));
            EXPECT_DOUBLE_EQ(grid->columnSum(7), 10000.0);
        }
    }
    // An amount that is not a number: the error, and the list stays.
    control<QComboBox>("cbb_zf_tj")->setCurrentIndex(-1);
    click("sb_zf_find");
    ASSERT_EQ(grid->rowCount(), 2);
    // The search above ignored the 9999 still in the amount input because no comparison was
    // chosen; choosing one makes the input count.
    control<QComboBox>("cbb_zf_tj")->setCurrentIndex(1);
    // NaN and inf are tried because common text-to-double conversions accept them as values.
    for (const QString &typed : {QStringLiteral("abc"), QStringLiteral("NaN"), QStringLiteral("inf")}) {
        SCOPED_TRACE(typed.toStdString());
        prompter.clear();
        control<QLineEdit>("ed_zf_je")->setText(typed);
        click("sb_zf_find");
        EXPECT_EQ(prompter.texts, QStringList{u("作废金额“%1”不是有效的数字！").arg(typed)});
        EXPECT_EQ(grid->rowCount(), 2);
    }

    click("sb_zf_print");
    const QString printed = printedText();
    EXPECT_TRUE(printed.contains(u("销售不动产作废发票查询"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(u("代收费用")));

    // The agreement display lists only valid invoices.
    QString agreement;
    // -1 cannot be a row count, so the 0 expected below also proves that the callback ran.
    qint64 invoiceRows = -1;
    expectNextModal<realestate::TForm_fpcx_fdcxy>([&](QWidget *d) {
        agreement = d->findChild<QLineEdit *>(QStringLiteral("ed_hth"))->text();
        invoiceRows = d->findChild<platform::ResultGrid *>(QStringLiteral("DBGridEh_kpxx"))->rowCount();
    });
    doubleClickRow(grid, 0, 0);
    EXPECT_EQ(agreement, QStringLiteral("HT-2014-003"));
    EXPECT_EQ(invoiceRows, 0);
}

// Two developers used the same invoice number, so the code decides which house is shown, while the
// second tab lists both invoices.
TEST_F(EstateInvoiceQueryWindowsTest, LookUpByInvoiceNumberFindsTheHouseAndEveryInvoiceOfTheNumber)
{
    // The other developer's invoice with the same number under another code.
    addInvoice(QStringLiteral("KP0101"), QString::fromLatin1(kOtherDeveloper), QStringLiteral("361"),
               QStringLiteral("244011400009"), QString::fromLatin1(kSaleInvoice1), QStringLiteral("02"),
               {{QStringLiteral("kpje"), 1000.0},
                {QStringLiteral("fkdw"), u("赵六")},
                {QStringLiteral("jdph"), 9},
                {QStringLiteral("fwdh"), QStringLiteral("XS0101")}});
    context->login().canQuery = false;
    open<realestate::TForm_fpcx_fcxx>();
    auto label = [this](const char *name) {
        return control<QLabel>(name)->text();
    };
    // The code is typed with a trailing blank, which must not stop the match.
    control<QLineEdit>("ed_fpdm")->setText(QStringLiteral("244011400009 "));
    control<QLineEdit>("ed_fphm")->setText(QString::fromLatin1(kSaleInvoice1));
    click("sb_find");
    EXPECT_EQ(label("lb_dwmc"), u("宏图置业有限公司"));
    EXPECT_EQ(label("lb_hth"), QStringLiteral("HT-2014-001"));

    // A code that does not match leaves what was shown.
    control<QLineEdit>("ed_fpdm")->setText(QStringLiteral("999"));
    click("sb_find");
    EXPECT_EQ(label("lb_dwmc"), u("宏图置业有限公司"));
    control<QLineEdit>("ed_fpdm")->setText(QString::fromLatin1(kSaleInvoiceCode));
    click("sb_find");
    EXPECT_EQ(label("lb_qyid"), QString::fromLatin1(kDeveloper));
    EXPECT_EQ(label("lb_xqmc"), u("阳光花园"));
    EXPECT_EQ(label("lb_lh"), QStringLiteral("1"));
    EXPECT_EQ(label("lb_sh"), QStringLiteral("101"));
    EXPECT_EQ(label("lb_fcje"), QStringLiteral("300000"));
    EXPECT_EQ(label("lb_fczt"), u("已售"));

    control<QTabWidget>("pc_fpcx")->setCurrentIndex(1);
    auto *list = control<QTableWidget>("tw_fpxx");
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->item(0, 0)->text(), QString::fromLatin1(kSaleInvoiceCode));
    EXPECT_EQ(list->item(1, 0)->text(), QStringLiteral("244011400009"));
    EXPECT_EQ(label("lb_kpje"), QStringLiteral("150000"));
    EXPECT_EQ(label("lb_fpzt"), u("填用"));
    // Moving the current row refills the labels; the status 02 of the added invoice shows as 作废.
    list->setCurrentCell(1, 0);
    EXPECT_EQ(label("lb_fpdm"), QStringLiteral("244011400009"));
    EXPECT_EQ(label("lb_fpzt"), u("作废"));
    // isHidden tells whether the label itself was hidden, whichever tab is in front.
    EXPECT_TRUE(control<QLabel>("lb_fkdw")->isHidden());
}

// Both developers have an agreement of this number, so one search collects the invoices of both,
// with the added void last.
TEST_F(EstateInvoiceQueryWindowsTest, LookUpByAgreementNumberListsBothDevelopersWithVoidsInRed)
{
    addInvoice(QStringLiteral("KP0101"), QString::fromLatin1(kOtherDeveloper), QStringLiteral("361"),
               QStringLiteral("244011400009"), QStringLiteral("00000020"), QStringLiteral("02"),
               {{QStringLiteral("kpje"), 1000.0},
                {QStringLiteral("jdph"), 9},
                {QStringLiteral("kprq"), platform::DbSession::dateValue(QDate(2014, 6, 1))},
                {QStringLiteral("fwdh"), QStringLiteral("XS0101")}});
    open<realestate::TForm_fpcx_fccfp>();
    auto *grid = control<platform::ResultGrid>("DBGridEh_find");
    click("sb_find"); // nothing typed: nothing happens
    EXPECT_EQ(grid->rowCount(), 0);
    control<QLineEdit>("ed_hth")->setText(QStringLiteral("HT-2014-001 "));
    click("sb_find");
    EXPECT_EQ(shownColumn(grid, 2),
              (QStringList{QString::fromLatin1(kSaleInvoice1), QString::fromLatin1(kSaleInvoice2),
                           QStringLiteral("00000020")}));
    const QAbstractItemModel *rows = grid->view()->model();
    auto colour = [rows](int row, int column) {
        return rows->index(row, column).data(Qt::ForegroundRole).value<QBrush>().color();
    };
    EXPECT_EQ(colour(0, 4), QColor(Qt::blue));
    EXPECT_EQ(colour(2, 4), QColor(Qt::red));
    // A void turns red in column 4, while its number in column 2 keeps the blue.
    EXPECT_EQ(colour(2, 2), QColor(Qt::blue));
}

} // namespace
