/*
 * Runs formatReportValue over a table of values, patterns and expected texts, and compares each
 * result exactly. The table mixes numbers, numeric text, dates and a null value.
 */
#include "platform/report/ReportFormat.h"

#include <QDateTime>
#include <gtest/gtest.h>

using platform::formatReportValue;

namespace {

struct FormatCase
{
    QVariant value;
    // Empty means no pattern: the value then prints in its plain form, so a long digit string
    // keeps every digit.
    QString pattern;
    QString expected;
};

// How amounts and dates reach paper: the patterns the templates use on money and dates.
TEST(ReportFormat, ValuesPrintAsTheirPatternSays)
{
    // Halves round away from zero: -12.5 under "0" gives "-13", where rounding to even would give
    // "-12". A null value prints as nothing even under a number pattern.
    const QList<FormatCase> cases = {
        {0.5, QStringLiteral("#.00"), QStringLiteral(".50")}, // no digit forced before the point
        {0.0, QStringLiteral("#.00"), QStringLiteral(".00")},
        {0.5, QStringLiteral("0.00"), QStringLiteral("0.50")},
        {2.675, QStringLiteral("0.00"), QStringLiteral("2.68")}, // binary 2.67499.. still rounds up
        {-12.5, QStringLiteral("0"), QStringLiteral("-13")},
        {-0.001, QStringLiteral("0.00"), QStringLiteral("0.00")}, // no "-0.00"
        {1234567.891, QStringLiteral("#,##0.00"), QStringLiteral("1,234,567.89")},
        {QStringLiteral("12.3"), QStringLiteral("0.00"), QStringLiteral("12.30")}, // SQLite hands text
        {QStringLiteral("370100000000123"), QString(), QStringLiteral("370100000000123")},
        {42, QString(), QStringLiteral("42")},
        {1.25, QString(), QStringLiteral("1.25")},
        {QDate(2014, 1, 15), QString(), QStringLiteral("2014-01-15")},
        {QDate(2014, 1, 15), QStringLiteral("yyyy年MM月dd日"), QStringLiteral("2014年01月15日")},
        {QDateTime(QDate(2014, 1, 15), QTime(23, 59, 50)), QString(), QStringLiteral("2014-01-15 23:59:50")},
        {QVariant(), QStringLiteral("0.00"), QString()},
    };
    // EXPECT_EQ lets the remaining cases run after a mismatch.
    for (const FormatCase &c : cases)
        EXPECT_EQ(formatReportValue(c.value, c.pattern), c.expected)
            << c.value.toString().toStdString() << " / " << c.pattern.toStdString();
}

} // namespace
