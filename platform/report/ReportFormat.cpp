/*
 * Turns stored values into report text and rounds amounts to whole units. formatReportValue picks
 * the route: a number pattern leads to formatNumber, otherwise the value's type decides.
 * formatNumber takes its digits from roundedUnits as one whole number and works on text from
 * there, so a printed amount agrees with the rounded one. Nothing is kept between calls.
 */
#include "platform/report/ReportFormat.h"

#include <QDate>
#include <QDateTime>
#include <cmath>
#include <cstdlib>

namespace platform {

bool isNumberPattern(const QString &pattern)
{
    if (pattern.isEmpty())
        return false;
    for (const QChar c : pattern) {
        if (c != QLatin1Char('0') && c != QLatin1Char('#') && c != QLatin1Char(',') && c != QLatin1Char('.'))
            return false;
    }
    return true;
}

long long roundedUnits(double value, int decimals)
{
    // NaN and infinity count as zero units, so under the pattern 0.00 they print as 0.00.
    if (!std::isfinite(value))
        return 0;
    const double magnitude = std::fabs(value);
    const int integerDigits = magnitude < 1 ? 1 : int(std::floor(std::log10(magnitude))) + 1;
    const int shownDecimals = 15 - integerDigits;
    long long units = 0;
    // 0.285 with two decimals becomes the text 0.28500000000000: 28 is kept and the next digit, 5,
    // raises it to 29. The strict comparison guarantees that a digit follows the kept ones.
    if (shownDecimals > decimals) {
        const QString text = QString::number(magnitude, 'f', shownDecimals);
        const qsizetype point = text.indexOf(QLatin1Char('.'));
        units = (text.left(point) + text.mid(point + 1, decimals)).toLongLong();
        if (text.at(point + 1 + decimals) >= QLatin1Char('5'))
            ++units;
    } else {
        units = std::llround(magnitude * std::pow(10.0, decimals));
    }
    return value < 0 ? -units : units;
}

QString formatNumber(double value, const QString &pattern)
{
    const int point = pattern.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : int(pattern.size() - point - 1);
    const QString integerPart = point < 0 ? pattern : pattern.left(point);
    const bool leadingZero = integerPart.endsWith(QLatin1Char('0'));
    const bool grouping = integerPart.contains(QLatin1Char(','));

    const long long units = std::llabs(roundedUnits(value, decimals));
    // The sign follows the rounded units: -0.001 under 0.00 has none left and prints as 0.00, not
    // -0.00.
    const bool negative = value < 0 && units != 0;
    QString digits = QString::number(units);
    // Leaves at least one digit before the point: 5 units with two decimals become 005, which
    // splits into 0 and 05.
    if (digits.size() <= decimals)
        digits = QString(decimals - digits.size() + 1, QLatin1Char('0')) + digits;
    QString whole = digits.left(digits.size() - decimals);
    const QString fraction = digits.right(decimals);
    if (whole == QLatin1String("0") && !leadingZero && decimals > 0)
        whole.clear();
    if (grouping) {
        // Going from right to left keeps the remaining positions valid: 1234567 becomes 1234,567
        // and then 1,234,567.
        for (int i = int(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(i, QLatin1Char(','));
    }
    QString text = whole;
    if (decimals > 0)
        text += QLatin1Char('.') + fraction;
    if (text.isEmpty())
        text = QStringLiteral("0");
    return negative ? QLatin1Char('-') + text : text;
}

QString decimalsPattern(int decimals)
{
    return decimals > 0 ? QStringLiteral("0.") + QString(decimals, QLatin1Char('0')) : QStringLiteral("0");
}

bool isNumericValue(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

QString formatReportValue(const QVariant &value, const QString &pattern)
{
    if (!value.isValid() || value.isNull())
        return QString();
    // Numeric text is converted as well; a value that does not convert prints as its own text.
    if (isNumberPattern(pattern)) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        return ok ? formatNumber(d, pattern) : value.toString();
    }
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(pattern.isEmpty() ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                                             : pattern);
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(pattern.isEmpty() ? QStringLiteral("yyyy-MM-dd") : pattern);
    if (isNumericValue(value)) {
        const double d = value.toDouble();
        // Below 1e15 a whole double fits a long long exactly, and printing it as an integer avoids
        // exponent notation.
        if (d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(static_cast<long long>(d));
        return QString::number(d, 'g', 15);
    }
    return value.toString();
}

} // namespace platform
