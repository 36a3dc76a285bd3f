/*
 * Checks the small routines that the dialogs share: completing a taxpayer number, rounding and
 * printing amounts, working out day and month bounds, and steering keys in input fields. No
 * database is involved. Most tests walk a table of inputs with their expected results and add the
 * input to the failure text, so a new rule is covered by adding a row. The key tests send real key
 * events to widgets, and those about focus need the fixture's shown window.
 */
#include "shell/CommonRoutines.h"
#include "shell/DialogRoutines.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using shell::IdCompletion;

namespace {

// The rows sit on both sides of the lengths where a variant changes its answer, such as 7 against
// 8 characters and 14 against 15.
TEST(CompleteTaxpayerId, EveryVariantOnTheLengthsThatDecide)
{
    // Tax unit code "2401" and an installation prefix "99990000" that differs from it.
    struct Case
    {
        IdCompletion variant;
        const char *typed;
        const char *expected;
    };
    // A completed number is an eight-character prefix followed by the typed text, filled with
    // zeros on the left to seven. "2401" becomes "24010000" and "123" becomes "0000123", which
    // gives the 15 characters "240100000000123". Longer text is not cut: eight typed digits give
    // 16 characters. An empty input stays empty under PrefixBelow15 instead of turning into a bare
    // prefix.
    const Case cases[] = {
        {IdCompletion::PrefixBelow15, "123", "240100000000123"},
        {IdCompletion::PrefixBelow15, "12345678", "2401000012345678"},
        {IdCompletion::PrefixBelow15, "240100001234567", "240100001234567"},
        {IdCompletion::PrefixBelow15, "", ""},
        {IdCompletion::Below15Keep8, "123", "240100000000123"},
        {IdCompletion::Below15Keep8, "12345678", "12345678"},
        {IdCompletion::Below15Keep8, "123456789", "24010000123456789"},
        {IdCompletion::Below15Keep8, "240100001234567", "240100001234567"},
        {IdCompletion::Always, "123", "240100000000123"},
        {IdCompletion::Always, "240100001234567", "24010000240100001234567"},
        {IdCompletion::UpTo7, "1234567", "240100001234567"},
        {IdCompletion::UpTo7, "12345678", "12345678"},
        {IdCompletion::UpTo7, "240100001234567", "240100001234567"},
        {IdCompletion::FixedBelow7, "123", "999900000000123"},
        {IdCompletion::FixedBelow7, "1234567", "1234567"},
        {IdCompletion::FixedAlways, "1234567", "999900001234567"},
        {IdCompletion::FixedAlways, "240100001234567", "99990000240100001234567"},
        {IdCompletion::FixedKeep8, "123", "999900000000123"},
        {IdCompletion::FixedKeep8, "12345678", "12345678"},
        {IdCompletion::FixedKeep8, "123456789", "99990000123456789"},
        {IdCompletion::FixedKeep8, "240100001234567", "240100001234567"},
        {IdCompletion::FixedBelow15, "123", "999900000000123"},
        {IdCompletion::FixedBelow15, "12345678901234", "9999000012345678901234"},
        {IdCompletion::FixedBelow15, "240100001234567", "240100001234567"},
    };
    for (const Case &c : cases) {
        // The variant number goes into the message because the same typed text occurs under
        // several variants.
        EXPECT_EQ(shell::completeTaxpayerId(QString::fromLatin1(c.typed), c.variant, QStringLiteral("2401"),
                                            QStringLiteral("99990000"))
                      .toStdString(),
                  c.expected)
            << "variant " << static_cast<int>(c.variant) << " typed " << c.typed;
    }
}

// One rounding rule for every amount: halves away from zero on the figure as typed, whatever
// binary fraction holds it (0.285, 1.005 and 2.675 are all stored just below the half).
TEST(Money, RoundsToCentsAndFormatsTheSameEverywhere)
{
    // Plain multiplying and rounding fails on such rows: 1.005 * 100 comes to just under 100.5 and
    // would give 100 cents, not 101. A negative amount that rounds to nothing, like -0.001, must
    // lose its minus sign in both forms. The largest row, 1234567890123456 cents, is still below
    // 2^53, so a double can count it exactly.
    const struct
    {
        double value;
        qint64 cents;
        const char *hashForm; // "#.00"
        const char *zeroForm; // "0.00"
    } cases[] = {
        {0.285, 29, ".29", "0.29"},
        {0.005, 1, ".01", "0.01"},
        {0.0049, 0, ".00", "0.00"},
        {1.005, 101, "1.01", "1.01"},
        {2.675, 268, "2.68", "2.68"},
        {0.5, 50, ".50", "0.50"},
        {0, 0, ".00", "0.00"},
        {1234567.125, 123456713, "1234567.13", "1234567.13"},
        {-0.285, -29, "-.29", "-0.29"},
        {-2.675, -268, "-2.68", "-2.68"},
        {-0.001, 0, ".00", "0.00"},
        {99999999.995, 10000000000, "100000000.00", "100000000.00"},
        {100000000000.01, 10000000000001, "100000000000.01", "100000000000.01"},
        {12345678901234.56, 1234567890123456, "12345678901234.56", "12345678901234.56"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(shell::toCents(c.value), c.cents) << c.value;
        // This comparison allows a few units in the last place, so the division by 100 may round
        // differently without failing.
        EXPECT_DOUBLE_EQ(shell::roundToCents(c.value), double(c.cents) / 100.0) << c.value;
        EXPECT_EQ(shell::formatAmount(c.value).toStdString(), c.hashForm) << c.value;
        EXPECT_EQ(shell::formatAmountWithZero(c.value).toStdString(), c.zeroForm) << c.value;
    }
}

TEST(Money, GeneralFormAndLimits)
{
    EXPECT_EQ(shell::generalNumber(QVariant(120.0)), QStringLiteral("120"));
    EXPECT_EQ(shell::generalNumber(QVariant(1250.5)), QStringLiteral("1250.5"));
    // The sum is stored as 0.30000000000000004; the general form must not show that tail.
    EXPECT_EQ(shell::generalNumber(QVariant(0.1 + 0.2)), QStringLiteral("0.3"));
    EXPECT_EQ(shell::generalNumber(QVariant(QStringLiteral("7999.5"))), QStringLiteral("7999.5"));
    // A null value gives empty text, not "0".
    EXPECT_TRUE(shell::generalNumber(QVariant()).isEmpty());
    // A limit of whole yuan holds the total equal to it, not a cent more.
    EXPECT_TRUE(shell::withinLimit(500000, 5000));
    EXPECT_FALSE(shell::withinLimit(500001, 5000));
    // The total is in cents and the limit in yuan, so 5000 stands against 500000. Rounding comes
    // first: 4999.995 becomes 500000 and fits, while 5000.005 becomes 500001 and does not.
    EXPECT_TRUE(shell::withinLimit(shell::toCents(4999.995), 5000));
    EXPECT_FALSE(shell::withinLimit(shell::toCents(5000.005), 5000));
}

TEST(DayBounds, StartEndAndEndFiftyOfADay)
{
    const QDate day(2014, 2, 28);
    EXPECT_EQ(shell::StartOfDay(day), QDateTime(day, QTime(0, 0, 0, 0)));
    // The milliseconds belong to the bound; without them a time within the last second would fall
    // outside the day.
    EXPECT_EQ(shell::EndOfDay(day), QDateTime(day, QTime(23, 59, 59, 999)));
    // The fifty-second bound leaves out the last nine seconds of the day.
    EXPECT_EQ(shell::EndOfDay50(day), QDateTime(day, QTime(23, 59, 50, 999)));
}

TEST(MonthRange, FirstDayToEndFiftyOfTheLastDay)
{
    struct Case
    {
        int year;
        int month;
        int lastDay;
    };
    // The February rows cover the leap year rules: 2016 and 2000 have 29 days, while 1900,
    // divisible by 100 but not by 400, has 28. December checks that the last day is found without
    // slipping into the next year.
    const Case cases[] = {{2014, 1, 31}, {2014, 4, 30}, {2014, 2, 28}, {2016, 2, 29},
                          {2000, 2, 29}, {1900, 2, 28}, {2014, 12, 31}};
    for (const Case &c : cases) {
        const shell::DateTimeRange range = shell::monthRange(c.year, c.month);
        EXPECT_EQ(range.from, QDateTime(QDate(c.year, c.month, 1), QTime(0, 0)));
        EXPECT_EQ(range.to, QDateTime(QDate(c.year, c.month, c.lastDay), QTime(23, 59, 50, 999)))
            << c.year << "-" << c.month;
    }
}

TEST(DefaultPreviousMonth, SetsTheMonthBeforeTodayAcrossTheYearEnd)
{
    QSpinBox year;
    // A spin box runs from 0 to 99 by default and would clamp 2013 to 99, so the range must be set
    // before the routine writes the year.
    year.setRange(2000, 2100);
    QComboBox month;
    for (int m = 1; m <= 12; ++m)
        month.addItem(QString::number(m));
    shell::DefaultPreviousMonth(&year, &month, QDate(2014, 1, 15));
    EXPECT_EQ(year.value(), 2013);
    EXPECT_EQ(month.currentText(), QStringLiteral("12"));
    // July 31 has no counterpart in June, so the month must step back without the day spilling
    // over into another month.
    shell::DefaultPreviousMonth(&year, &month, QDate(2014, 7, 31));
    EXPECT_EQ(year.value(), 2014);
    EXPECT_EQ(month.currentText(), QStringLiteral("6"));
}

// Holds a shown window with an edit and a button to move to. The layout makes both children of the
// window, which deletes them, so the plain pointers are not freed here.
class KeyFilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        edit = new QLineEdit;
        next = new QPushButton;
        layout->addWidget(edit);
        layout->addWidget(next);
        window.show();
        // A widget reports focus only inside the active window, so the focus checks depend on this
        // call.
        QApplication::setActiveWindow(&window);
        edit->setFocus();
    }

    QWidget window;
    QLineEdit *edit = nullptr;
    QPushButton *next = nullptr;
};

TEST_F(KeyFilterTest, NumericVariantsKeepOnlyTheirCharactersButNotPastedText)
{
    struct Case
    {
        shell::NumericKeys keys;
        const char *typed;
        const char *kept;
    };
    const Case cases[] = {
        {shell::NumericKeys::Digits, "1a2.3-", "123"},
        {shell::NumericKeys::Decimal, "1a2.3.-", "12.3."}, // a second "." is the dialog's to convert
        {shell::NumericKeys::DecimalLf, "x9.5", "9.5"},
    };
    for (const Case &c : cases) {
        // A fresh field for each row keeps the filter of one case from acting on the next.
        QLineEdit target;
        shell::NumericKeyFilter(&target, c.keys);
        QTest::keyClicks(&target, QString::fromLatin1(c.typed));
        // Backspace must pass the filter although it is not a kept character. It removes the last
        // one, so "12.3." is expected as "12.3".
        QTest::keyClick(&target, Qt::Key_Backspace);
        EXPECT_EQ(target.text().toStdString(), std::string(c.kept).substr(0, strlen(c.kept) - 1)) << c.typed;
        // insert() changes the text without key events, as pasting does, so a filter on keys does
        // not see it.
        target.insert(QStringLiteral("abc"));
        EXPECT_TRUE(target.text().endsWith(QStringLiteral("abc")));
    }
}

TEST_F(KeyFilterTest, EnterMovesToTheNextControl)
{
    shell::NumericKeyFilter(edit, shell::NumericKeys::Digits, next);
    QTest::keyClicks(edit, QStringLiteral("12"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(edit->text(), QStringLiteral("12"));

    // A local widget with a parent is fine here: it is destroyed at the end of the test, before
    // the window, and takes itself off the window's list of children.
    QLineEdit plain;
    plain.setParent(&window);
    // setParent() hides a widget, so it has to be shown again before it can take the focus.
    plain.show();
    plain.setFocus();
    shell::EnterToNext(&plain, edit);
    // Key_Enter is the key on the number pad and Key_Return the main one; between them the two
    // halves of this test cover both.
    QTest::keyClick(&plain, Qt::Key_Enter);
    EXPECT_TRUE(edit->hasFocus());
}

} // namespace
