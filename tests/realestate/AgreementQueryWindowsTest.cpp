/*
 * Drives the agreement query windows through their own controls and compares what the grids,
 * footers, printout and agreement display show with the records expected in the test data. A test
 * typically opens a window, sets the date range, optionally picks a status or condition, presses
 * search and then reads the grid through the shared fixture. The agreement display is modal, so
 * its reader has to be queued before the double-click that opens it. Settings on the login context
 * stand for the operator's rights and jurisdiction, and some are changed while a window is already
 * open.
 */
#include "realestate/TForm_fpcx_fdcxy.h"
#include "realestate/TForm_fpcx_xxbdcht.h"
#include "realestate/TForm_fpcx_xxbdczc.h"
#include "tests/realestate/RealEstateWindowTest.h"
#include "tests/support/GridTotals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

using namespace realestate_windows;

// Columns of the agreement list by its statement's order.
constexpr int kTaxpayerColumn = 0;
constexpr int kAgreementColumn = 2;
constexpr int kBuyerColumn = 4;
constexpr int kIdNumberColumn = 5;
constexpr int kPhoneColumn = 6;
constexpr int kAreaColumn = 13;
constexpr int kReceivedColumn = 16;
constexpr int kPriceColumn = 17;
constexpr int kChangedColumn = 19;

class AgreementQueryWindowsTest : public RealEstateWindowTest
{
protected:
    // Both windows tested here name their agreement list alike, so this one lookup serves the
    // plain query and the master-detail window.
    platform::ResultGrid *agreements() { return control<platform::ResultGrid>("DBGridEh_xxbdc"); }
    // An index of -1 leaves the condition box without a choice. The text is set in either case, so
    // a value left by an earlier call cannot remain.
    void chooseCondition(int index, const QString &text)
    {
        control<QComboBox>("cbb_tj")->setCurrentIndex(index);
        control<QLineEdit>("ed_tj")->setText(text);
    }
    // The agreement display the next double-click opens, read and closed.
    struct Shown
    {
        // The order of these strings is the order of the initializer in readDisplay. Swapping two
        // of them here without swapping them there still compiles and silently exchanges their
        // values.
        QString taxpayer, developer, agreement, buyer, idNumber, address, phone, area, price, entered;
        QStringList invoiceNumbers;
        // Starts at -1 so that a display that was never read differs from one that was read and
        // had no invoices, which gives 0.
        qint64 invoiceRows = -1;
        double invoiceSum = -1;
    };
    // Call this before the double-click. The click does not return while the modal display is
    // open, and the zero timer fires inside the display's own event loop. The lambda keeps a
    // reference, so the caller's Shown must live until the display has closed.
    void readNextDisplay(Shown &shown)
    {
        QTimer::singleShot(0, [&shown] {
            auto *display = qobject_cast<realestate::TForm_fpcx_fdcxy *>(QApplication::activeModalWidget());
            // A failed assertion leaves only the lambda, not the test. The caller's Shown then
            // keeps its earlier content, and the comparisons that follow fail on that.
            ASSERT_NE(display, nullptr);
            shown = readDisplay(display);
            // Closing the display ends its modal loop and lets the double-click return. Without
            // this the test would hang there.
            display->close();
        });
    }
    static Shown readDisplay(QWidget *display)
    {
        auto text = [display](const char *name) {
            return display->findChild<QLineEdit *>(QString::fromLatin1(name))->text();
        };
        // Filled by position: company id, company name, agreement number, buyer, id card, address,
        // phone, area, unit price and entry date, matching the order of the members.
        Shown s{text("ed_qyid"),  text("ed_dwmc"), text("ed_hth"),  text("ed_gfrmc"), text("ed_sfzh"),
                text("ed_gfrdz"), text("ed_lxdh"), text("ed_jzmj"), text("ed_dj"),    text("ed_lrrq")};
        auto *grid = display->findChild<platform::ResultGrid *>(QStringLiteral("DBGridEh_kpxx"));
        s.invoiceNumbers = shownColumn(grid, 2);
        s.invoiceRows = grid->rowCount();
        // The column sum is read only after this wait, because totals can be ready later than the
        // rows they add up.
        testing_support::waitForTotals(*grid);
        s.invoiceSum = grid->columnSum(4);
        return s;
    }
};

TEST_F(AgreementQueryWindowsTest, ConditionsNarrowAndFootersSumTheListedAgreements)
{
    const QString other = QString::fromLatin1(kOtherDeveloper);
    struct Case
    {
        const char *what;
        const char *status; // rb_1, rb_2 or rb_3
        // Index in the condition box: 0 is the taxpayer id, 1 the buyer's name, 2 the community's
        // name, and -1 no condition.
        int condition;
        QString text;
        QDate from, to;
        // Expected numbers in list order. An empty list also means that printing is disabled and
        // the footer hidden.
        QStringList numbers;
        double area, received, price;
    };
    const QDate jan1(2014, 1, 1), mar31(2014, 3, 31);
    // The totals follow from four agreements. Their areas are 100, 90, 120.5 and 20, together
    // 330.5; their prices are 300000, 450000, 337400 and 80000, together 1167400. Leaving out the
    // refunded HT-2014-003 takes off 20 and 80000, giving 310.5 and 1087400, while the received
    // 637400 stays because nothing was received for it.
    const Case cases[] = {
        {"every agreement entered in the quarter",
         "rb_1",
         -1,
         {},
         jan1,
         mar31,
         {"HT-2014-001", "HT-2014-001", "HT-2014-002", "HT-2014-003"},
         330.5,
         637400,
         1167400},
        {"the valid ones leave out the refunded",
         "rb_2",
         -1,
         {},
         jan1,
         mar31,
         {"HT-2014-001", "HT-2014-001", "HT-2014-002"},
         310.5,
         637400,
         1087400},
        {"refunds go by the change date",
         "rb_3",
         -1,
         {},
         QDate(2014, 4, 1),
         QDate(2014, 4, 30),
         {"HT-2014-003"},
         20,
         0,
         80000},
        {"refunds changed outside the range", "rb_3", -1, {}, jan1, mar31, {}, 0, 0, 0},
        {"an empty taxpayer id matches nothing", "rb_1", 0, {}, jan1, mar31, {}, 0, 0, 0},
        {"one developer by its id", "rb_1", 0, other, jan1, mar31, {"HT-2014-001"}, 90, 100000, 450000},
        {"an empty buyer name matches every named buyer",
         "rb_1",
         1,
         {},
         jan1,
         mar31,
         {"HT-2014-001", "HT-2014-001", "HT-2014-002", "HT-2014-003"},
         330.5,
         637400,
         1167400},
        {"part of a buyer's name", "rb_1", 1, u("王"), jan1, mar31, {"HT-2014-002"}, 120.5, 337400, 337400},
        {"part of a community's name",
         "rb_1",
         2,
         u("宏图"),
         jan1,
         mar31,
         {"HT-2014-001"},
         90,
         100000,
         450000},
        {"one day's agreements",
         "rb_1",
         -1,
         {},
         jan1,
         QDate(2014, 1, 8),
         {"HT-2014-001"},
         100,
         200000,
         300000},
    };
    // One window serves all the cases, so each round sets the range, status, condition and text
    // again before searching.
    open<realestate::TForm_fpcx_xxbdcht>();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setRange(c.from, c.to);
        control<QRadioButton>(c.status)->setChecked(true);
        chooseCondition(c.condition, c.text);
        click("sb_find");
        // HT-2014-001 is expected twice because two developers each have an agreement of that
        // number; the number alone does not identify a row.
        EXPECT_EQ(shownColumn(agreements(), kAgreementColumn), c.numbers);
        EXPECT_EQ(control<QPushButton>("sb_print")->isEnabled(), !c.numbers.isEmpty());
        EXPECT_EQ(agreements()->isFooterShown(), !c.numbers.isEmpty());
        // With no rows the footer is hidden, so there is nothing more to compare.
        if (c.numbers.isEmpty())
            continue;
        // Footer cell 1 holds the number of rows, for example "4" for the whole quarter.
        EXPECT_EQ(agreements()->footerText(1), QString::number(c.numbers.size()));
        EXPECT_DOUBLE_EQ(agreements()->columnSum(kAreaColumn), c.area);
        EXPECT_DOUBLE_EQ(agreements()->columnSum(kReceivedColumn), c.received);
        EXPECT_DOUBLE_EQ(agreements()->columnSum(kPriceColumn), c.price);
    }
    // An empty result is shown without any message, including the search with an empty taxpayer
    // id.
    EXPECT_TRUE(prompter.texts.isEmpty());
}

TEST_F(AgreementQueryWindowsTest, OfficeChoiceAndJurisdictionBothNarrow)
{
    open<realestate::TForm_fpcx_xxbdcht>();
    setRange(QDate(2014, 1, 1), QDate(2014, 3, 31));
    auto *office = control<QComboBox>("scb_swjg");
    auto *all = control<QCheckBox>("cb_all");
    EXPECT_TRUE(all->isChecked());
    EXPECT_FALSE(office->isEnabled());
    all->setChecked(false);
    EXPECT_TRUE(office->isEnabled());
    office->setCurrentText(QString::fromUtf8(kOfficeName));
    // Four agreements fall in this range; office and community together leave three.
    chooseCondition(2, u("阳光"));
    click("sb_find");
    EXPECT_EQ(agreements()->rowCount(), 3);
    office->setCurrentIndex(-1); // no office chosen: none matches
    click("sb_find");
    EXPECT_EQ(agreements()->rowCount(), 0);

    // Ticked, the list keeps to the query jurisdiction.
    all->setChecked(true);
    // The jurisdiction is replaced while the window is open, and the next search must already
    // follow it. It therefore has to be read at search time, not kept from the opening.
    context->login().queryOffices = shell::OfficeList({QStringLiteral("14409999999")});
    click("sb_find");
    EXPECT_EQ(agreements()->rowCount(), 0);
}

TEST_F(AgreementQueryWindowsTest, RefundsAreRedAndRenameTheDateColumns)
{
    open<realestate::TForm_fpcx_xxbdcht>();
    // The range runs to the end of April because refunds are selected by change date, and
    // HT-2014-003 was changed in April. A range ending in March would leave the refund list empty.
    setRange(QDate(2014, 1, 1), QDate(2014, 4, 30));
    click("sb_find");
    const QAbstractItemModel *rows = agreements()->view()->model();
    ASSERT_EQ(rows->rowCount(), 4);
    // Row 3 is the refunded agreement, which comes last in the list. Row 0 must supply no
    // background at all, not just another colour.
    EXPECT_EQ(rows->index(3, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_FALSE(rows->index(0, 0).data(Qt::BackgroundRole).isValid());

    control<QRadioButton>("rb_3")->setChecked(true);
    // The label follows the status button at once, whereas the column title is checked only after
    // the next search.
    EXPECT_EQ(control<QLabel>("Lb_rq")->text(), u("退房日期"));
    click("sb_find");
    EXPECT_EQ(agreements()->columns().at(kChangedColumn).title, u("退房日期"));
    control<QRadioButton>("rb_2")->setChecked(true);
    EXPECT_EQ(control<QLabel>("Lb_rq")->text(), u("录入日期"));
    click("sb_find");
    EXPECT_EQ(agreements()->columns().at(kChangedColumn).title, u("修改日期"));
}

TEST_F(AgreementQueryWindowsTest, PrintoutRendersTheListedAgreements)
{
    installTemplates({QStringLiteral("fpcx_xxbdcht.rls")});
    open<realestate::TForm_fpcx_xxbdcht>();
    setRange(QDate(2014, 1, 1), QDate(2014, 3, 31));
    click("sb_find");
    click("sb_print");
    const QString printed = printedText();
    EXPECT_TRUE(printed.contains(u("销售不动产客户协议查询"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("HT-2014-003")));
    // The price total of the four listed agreements, printed with two decimals.
    EXPECT_TRUE(printed.contains(QStringLiteral("1167400.00"))) << printed.toStdString();
    // Ids print whole, never cut or wrapped: the developer's taxpayer id and the buyers' id cards.
    for (const char *id : {"144000000000101", "440102198001011234", "440102197003033456"})
        EXPECT_TRUE(printed.contains(QString::fromLatin1(id))) << id << "\n" << printed.toStdString();
}

TEST_F(AgreementQueryWindowsTest, DoubleClickShowsTheAgreementWithEachInvoiceSummedOnce)
{
    // A second line of the first invoice: the display lists both lines, the sum counts it once.
    addLine(QStringLiteral("KP0001"), 2, u("契税代收"), 0.0);
    open<realestate::TForm_fpcx_xxbdcht>();
    setRange(QDate(2014, 1, 1), QDate(2014, 3, 31));
    click("sb_find");
    Shown shown;
    readNextDisplay(shown);
    // Row 0 is the first developer's HT-2014-001, and row 1 is the other developer's agreement of
    // the same number.
    doubleClickRow(agreements(), 0, 3);
    EXPECT_EQ(shown.taxpayer, QString::fromLatin1(kDeveloper));
    EXPECT_EQ(shown.developer, QString::fromUtf8(kDeveloperName));
    EXPECT_EQ(shown.agreement, QStringLiteral("HT-2014-001"));
    EXPECT_EQ(shown.buyer, u("李四"));
    EXPECT_EQ(shown.area, QStringLiteral("100.00"));
    // The display shows the unit price: 300000 for 100 square metres gives 3000.00.
    EXPECT_EQ(shown.price, QStringLiteral("3000.00"));
    EXPECT_EQ(shown.entered, QStringLiteral("2014.01.08"));
    EXPECT_EQ(shown.invoiceNumbers,
              (QStringList{QString::fromLatin1(kSaleInvoice1), QString::fromLatin1(kSaleInvoice1),
                           QString::fromLatin1(kSaleInvoice2)}));
    // The invoice grid has three lines, but the repeated number counts once. The sum equals the
    // 200000 received for this agreement in the condition cases.
    EXPECT_DOUBLE_EQ(shown.invoiceSum, 200000.0);

    // The other developer's agreement of the same number is its own.
    readNextDisplay(shown);
    doubleClickRow(agreements(), 1, 3);
    EXPECT_EQ(shown.taxpayer, QString::fromLatin1(kOtherDeveloper));
    EXPECT_EQ(shown.buyer, u("赵六"));
    // Zero and not -1, so the display was read and really had no invoices.
    EXPECT_EQ(shown.invoiceRows, 0);
}

TEST_F(AgreementQueryWindowsTest, WithoutTheQueryRightBuyersAreHidden)
{
    // Set before the window opens, so that it and the display it opens both work under the reduced
    // right.
    context->login().canQuery = false;
    open<realestate::TForm_fpcx_xxbdcht>();
    setRange(QDate(2014, 1, 1), QDate(2014, 3, 31));
    click("sb_find");
    EXPECT_TRUE(agreements()->isColumnHidden(kBuyerColumn));
    EXPECT_TRUE(agreements()->isColumnHidden(kIdNumberColumn));
    // The list hides the buyer's name and id number but keeps the phone column; the display masks
    // the phone too.
    EXPECT_FALSE(agreements()->isColumnHidden(kPhoneColumn));
    Shown shown;
    readNextDisplay(shown);
    doubleClickRow(agreements(), 2, 3);
    EXPECT_EQ(shown.agreement, QStringLiteral("HT-2014-002"));
    for (const QString &value : {shown.buyer, shown.idNumber, shown.address, shown.phone})
        EXPECT_EQ(value, QStringLiteral("####"));
    EXPECT_EQ(shown.invoiceNumbers, QStringList{QString::fromLatin1(kSaleInvoicePaid)});
}

TEST_F(AgreementQueryWindowsTest, AgreementNotFoundLeavesTheDisplayEmpty)
{
    // HT-2014-002 exists, but not under this developer. Both parts of the key must match, and a
    // miss leaves the fields blank and the invoice grid empty.
    context->login().selectedTaxpayerId = QString::fromLatin1(kOtherDeveloper);
    context->login().selectedDocumentKey = QStringLiteral("HT-2014-002");
    realestate::TForm_fpcx_fdcxy display(*context);
    const Shown shown = readDisplay(&display);
    EXPECT_TRUE(shown.taxpayer.isEmpty());
    EXPECT_TRUE(shown.buyer.isEmpty());
    EXPECT_EQ(shown.invoiceRows, 0);
}

TEST_F(AgreementQueryWindowsTest, MasterDetailFollowsTheCurrentAgreement)
{
    addLine(QStringLiteral("KP0001"), 2, u("契税代收"), 0.0);
    open<realestate::TForm_fpcx_xxbdczc>();
    EXPECT_FALSE(control<QPushButton>("sb_print")->isVisible());
    setRange(QDate(2014, 1, 1), QDate(2014, 3, 31));
    click("sb_find");
    auto *invoiceGrid = control<platform::ResultGrid>("DBGridEh_kpcx");
    ASSERT_EQ(agreements()->rowCount(), 4);
    // Passes when the footer is hidden, or when it is shown but its count cell is empty.
    EXPECT_FALSE(agreements()->isFooterShown() && !agreements()->footerText(1).isEmpty());
    // The first agreement's invoices, each once however many lines it has.
    EXPECT_EQ(shownColumn(invoiceGrid, 3),
              (QStringList{QString::fromLatin1(kSaleInvoice1), QString::fromLatin1(kSaleInvoice2)}));
    // One item name for each invoice. The 契税代收 of the line added above must neither show up nor
    // produce an extra row.
    EXPECT_EQ(shownColumn(invoiceGrid, 5), (QStringList{u("住房"), u("住房")}));
    // The order matters: row 1 has no invoices and comes after a row that has one, so it also
    // proves that the earlier rows are cleared.
    const struct
    {
        int row;
        QStringList numbers;
    } moves[] = {{3, {QString::fromLatin1(kSaleInvoiceVoided)}}, // voided ones too
                 {1, {}},
                 {2, {QString::fromLatin1(kSaleInvoicePaid)}}};
    for (const auto &move : moves) {
        SCOPED_TRACE(move.row);
        // The current row is moved in code, without a click or a new search; the invoice grid has
        // to follow that change alone.
        agreements()->view()->setCurrentIndex(agreements()->view()->model()->index(move.row, 0));
        EXPECT_EQ(shownColumn(invoiceGrid, 3), move.numbers);
    }
    // No agreement matches this id. The invoice grid still holds the last row's invoice at this
    // point and must be emptied along with the list.
    chooseCondition(0, QStringLiteral("000"));
    click("sb_find");
    EXPECT_EQ(agreements()->rowCount(), 0);
    EXPECT_EQ(invoiceGrid->rowCount(), 0);
}

} // namespace
