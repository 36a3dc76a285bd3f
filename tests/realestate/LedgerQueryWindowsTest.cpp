/*
 * Tests the deposit ledger and the resale query through their controls: a test opens the window,
 * runs a table of filter cases, clicks the search button for each and compares row counts, shown
 * values and column sums. Rows a test adds go in before the window opens. Controls keep their
 * state between searches, so checks after a table first reset the filters they do not want. An
 * empty result disables the print button, so a list with rows is searched for again before
 * printing.
 */
#include "realestate/TForm_xxbdc_djtz.h"
#include "realestate/TForm_xxbdc_esfjy.h"
#include "tests/realestate/RealEstateWindowTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

using namespace realestate_windows;

class LedgerQueryWindowsTest : public RealEstateWindowTest
{};

// The first developer's two months hold 100000 received and 95000 taxable, and the row added here
// brings 7000 to both: 107000 and 102000.
TEST_F(LedgerQueryWindowsTest, DepositLedgerNarrowsByUnitMonthAndOffice)
{
    // A third month of another year, entered for the other developer.
    insertRow(QStringLiteral("dj_srmxb"), {{QStringLiteral("qy_id"), QString::fromLatin1(kOtherDeveloper)},
                                           {QStringLiteral("rqyy"), QStringLiteral("2013")},
                                           {QStringLiteral("rqmm"), QStringLiteral("11")},
                                           {QStringLiteral("srdj"), 7000.0},
                                           {QStringLiteral("thdj"), 0.0},
                                           {QStringLiteral("zrdj"), 0.0},
                                           {QStringLiteral("hjdj"), 7000.0}});
    installTemplates({QStringLiteral("report_xxbdc_djtz.rmf")});
    open<realestate::TForm_xxbdc_djtz>();
    auto *grid = control<platform::ResultGrid>("DBGridEh_djtz");
    auto *year = control<QSpinBox>("ed_yy");
    EXPECT_FALSE(year->isEnabled());
    // y and m reach the controls only when byMonth is set. An empty text works in opposite ways:
    // any name contains it, but no unit code equals it.
    const struct
    {
        const char *what;
        int condition;
        QString text;
        bool byMonth;
        int y, m;
        int rows;
        double received, taxable;
    } cases[] = {
        {"every month of every unit", -1, {}, false, 0, 0, 3, 107000, 102000},
        {"one month", -1, {}, true, 2014, 2, 1, 40000, 35000},
        {"a two-digit month", -1, {}, true, 2013, 11, 1, 7000, 7000},
        {"by unit name", 1, u("安居"), false, 0, 0, 2, 100000, 95000},
        {"an empty unit name matches every named unit", 1, {}, false, 0, 0, 3, 107000, 102000},
        {"by unit code", 0, QString::fromLatin1(kOtherDeveloper), false, 0, 0, 1, 7000, 7000},
        {"an empty unit code matches nothing", 0, {}, false, 0, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        control<QComboBox>("cbb_tj")->setCurrentIndex(c.condition);
        control<QLineEdit>("ed_tj")->setText(c.text);
        // The box unlocks the year, so it is set first.
        control<QCheckBox>("rb_sj")->setChecked(c.byMonth);
        if (c.byMonth) {
            year->setValue(c.y);
            control<QSpinBox>("ed_mm")->setValue(c.m);
        }
        click("sb_find");
        EXPECT_EQ(grid->rowCount(), c.rows);
        EXPECT_EQ(control<QPushButton>("sb_print")->isEnabled(), c.rows > 0);
        if (c.rows == 0)
            continue;
        EXPECT_DOUBLE_EQ(grid->columnSum(4), c.received);
        EXPECT_DOUBLE_EQ(grid->columnSum(7), c.taxable);
    }

    // The unit name and one office together, each with its own value.
    control<QCheckBox>("rb_sj")->setChecked(false);
    control<QComboBox>("cbb_tj")->setCurrentIndex(1);
    control<QLineEdit>("ed_tj")->setText(u("安居"));
    control<QCheckBox>("cb_all")->setChecked(false);
    control<QComboBox>("scb_swjg")->setCurrentIndex(0);
    click("sb_find");
    EXPECT_EQ(grid->rowCount(), 2);
    // With cb_all unchecked, no chosen office means no rows.
    control<QComboBox>("scb_swjg")->setCurrentIndex(-1);
    click("sb_find");
    EXPECT_EQ(grid->rowCount(), 0);

    control<QComboBox>("scb_swjg")->setCurrentIndex(0);
    click("sb_find");
    click("sb_print");
    const QString printed = printedText();
    EXPECT_TRUE(printed.contains(u("销售不动产定金台帐"))) << printed.toStdString();
    // 95000.00 is 60000 + 35000, the first developer's two months; the 7000 of the other developer
    // is filtered out by name.
    EXPECT_TRUE(printed.contains(QStringLiteral("95000.00"))) << printed.toStdString();
}

// A typed year is taken from 2000 to next year, and refused outside; a full unit code is searched
// as typed.
TEST_F(LedgerQueryWindowsTest, DepositLedgerTakesTheYearAndTheIdAsTyped)
{
    // The upper limit moves with the calendar, so the added row, the cases around that limit and
    // the message are built from today's date.
    const int nextYear = QDate::currentDate().year() + 1;
    insertRow(QStringLiteral("dj_srmxb"), {{QStringLiteral("qy_id"), QString::fromLatin1(kOtherDeveloper)},
                                           {QStringLiteral("rqyy"), QString::number(nextYear)},
                                           {QStringLiteral("rqmm"), QStringLiteral("03")},
                                           {QStringLiteral("srdj"), 7000.0},
                                           {QStringLiteral("thdj"), 0.0},
                                           {QStringLiteral("zrdj"), 0.0},
                                           {QStringLiteral("hjdj"), 7000.0}});
    open<realestate::TForm_xxbdc_djtz>();
    auto *grid = control<platform::ResultGrid>("DBGridEh_djtz");
    QLineEdit *id = control<QLineEdit>("ed_tj");
    control<QComboBox>("cbb_tj")->setCurrentIndex(0);
    id->setFocus();
    // Real key presses pass the input's own limits, so a code cut short would show when id->text()
    // is compared below.
    QTest::keyClicks(id, QString::fromLatin1(kOtherDeveloper));
    // Checked before typing the year, because a disabled spin box takes neither focus nor keys.
    control<QCheckBox>("rb_sj")->setChecked(true);
    // The month is stored as the text 03, so the search must pad this 3 to find the row.
    control<QSpinBox>("ed_mm")->setValue(3);
    auto *year = control<QSpinBox>("ed_yy");
    // rows of -1 marks a refused year, whose list is not checked. An empty message means no
    // prompt; otherwise %1 takes next year.
    const struct
    {
        QString typed;
        int rows;
        const char *message;
    } cases[] = {
        {QString::number(nextYear), 1, ""},
        {QStringLiteral("2000"), 0, ""},
        {QStringLiteral("1999"), -1, "所属年度应为2000年到%1年之间的四位数字！"},
        {QString::number(nextYear + 1), -1, "所属年度应为2000年到%1年之间的四位数字！"},
        {QStringLiteral("201"), -1, "所属年度应为2000年到%1年之间的四位数字！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        prompter.clear();
        // Emptied so that the count below comes from this round's search.
        grid->clear();
        year->setFocus();
        // The selected digits are replaced by the typed ones. setValue would not do, as it moves a
        // value outside the range to the nearest limit.
        year->selectAll();
        QTest::keyClicks(year, c.typed);
        click("sb_find");
        EXPECT_EQ(id->text().toStdString(), kOtherDeveloper);
        EXPECT_EQ(prompter.texts.join(QLatin1Char('|')).toStdString(),
                  QString::fromUtf8(c.message).arg(nextYear).toStdString());
        if (c.rows >= 0)
            EXPECT_EQ(grid->rowCount(), c.rows);
    }
}

// The seeded transactions are 450000 with tax 13500 and 75000 with tax 750, together 525000 and
// 14250. Two buyers share one row, their names joined without a separator, so the price is counted
// once.
TEST_F(LedgerQueryWindowsTest, ResaleQueryJoinsThePartiesAndNarrows)
{
    installTemplates({QStringLiteral("report_xxbdc_esfjy.rmf")});
    open<realestate::TForm_xxbdc_esfjy>();
    auto *grid = control<platform::ResultGrid>("DBGridEh_xxbdc");
    setRange(QDate(2014, 4, 1), QDate(2014, 5, 31));
    // condition 0, 1 and 2 picks the buyer, seller or community; agency 0 and 1 the agency's code
    // or name. A second buyer is shown but not searched. The blanks around the agency code must
    // not stop the match.
    const struct
    {
        const char *what;
        int condition;
        QString text;
        int agency;
        QString agencyText;
        QStringList buyers;
        double price, tax;
    } cases[] = {
        {"every transaction", -1, {}, -1, {}, {u("吴九郑十"), u("冯二")}, 525000, 14250},
        {"by the first seller", 1, u("褚"), -1, {}, {u("冯二")}, 75000, 750},
        {"the second buyer is not searched", 0, u("郑十"), -1, {}, {}, 0, 0},
        {"by community", 2, u("老城"), -1, {}, {u("吴九郑十")}, 450000, 13500},
        {"by agency code", -1, {}, 0, QStringLiteral(" ZJ002 "), {u("冯二")}, 75000, 750},
        {"by agency name", -1, {}, 1, u("安家"), {u("吴九郑十")}, 450000, 13500},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        control<QComboBox>("cbb_tj")->setCurrentIndex(c.condition);
        control<QLineEdit>("ed_tj")->setText(c.text);
        control<QComboBox>("cbb_zjjg")->setCurrentIndex(c.agency);
        control<QLineEdit>("ed_zjjg")->setText(c.agencyText);
        click("sb_find");
        EXPECT_EQ(shownColumn(grid, 0), c.buyers);
        if (c.buyers.isEmpty())
            continue;
        EXPECT_DOUBLE_EQ(grid->columnSum(10), c.price);
        EXPECT_DOUBLE_EQ(grid->columnSum(15), c.tax);
    }
    // The buyers' numbers are joined too; the office choice takes no part.
    control<QComboBox>("cbb_zjjg")->setCurrentIndex(-1);
    control<QComboBox>("cbb_tj")->setCurrentIndex(-1);
    control<QCheckBox>("cb_all")->setChecked(false);
    // In the deposit ledger this choice empties the list; here both rows stay.
    control<QComboBox>("scb_swjg")->setCurrentIndex(-1);
    click("sb_find");
    // The count is asserted before first(), which needs a non-empty list. The joined value is two
    // numbers of 18 characters run together into 36.
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(shownColumn(grid, 1).first(), QStringLiteral("440102198101015678440102198202026789"));
    setRange(QDate(2014, 4, 2), QDate(2014, 4, 30));
    click("sb_find");
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_FALSE(control<QPushButton>("sb_print")->isEnabled());

    setRange(QDate(2014, 4, 1), QDate(2014, 5, 31));
    click("sb_find");
    click("sb_print");
    const QString printed = printedText();
    EXPECT_TRUE(printed.contains(u("二手房交易信息查询"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("525000.00"))) << printed.toStdString();
}

} // namespace
