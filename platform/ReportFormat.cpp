/*
 * Turns a report value into its printed text, choosing the route by the pattern first and by the
 * value's type second. formatReportValue is the entry: a number pattern sends the value to
 * formatNumber, while dates, numbers and the rest otherwise take their own branches. Nothing is
 * kept between calls.
 */
#include "platform/ReportFormat.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace platform {

bool isNumberPattern(const QString &pattern)
{
    // Refusing the empty pattern lets formatReportValue fall through to its default for the
    // value's type.
    if (pattern.isEmpty())
        return false;
    for (const QChar c : pattern) {
        if (c != QLatin1Char('0') && c != QLatin1Char('#') && c != QLatin1Char(',') && c != QLatin1Char('.'))
            return false;
    }
    return true;
}

QString formatNumber(double value, const QString &pattern)
{
    const int point = pattern.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : int(pattern.size() - point - 1);
    const QString integerPart = point < 0 ? pattern : pattern.left(point);
    const bool leadingZero = integerPart.endsWith(QLatin1Char('0'));
    const bool grouping = integerPart.contains(QLatin1Char(','));

    // Rounded on the scaled integer, nudged so that amounts stored just under a half cent
    // (2.675 is 2.67499999... in binary) still round up as on the paper form.
    const double scale = std::pow(10.0, decimals);
    const double scaled = std::fabs(value) * scale;
    const long long units = std::llround(scaled + scaled * 1e-12);
    // Tested on the rounded units: -0.004 in "0.00" gives 0 units and prints 0.00, not -0.00.
    const bool negative = value < 0 && units != 0;
    QString digits = QString::number(units);
    // Keeps at least one digit before the point: 0.05 with two decimals is 5 units, padded to
    // "005", then split into "0" and "05".
    if (digits.size() <= decimals)
        digits = QString(decimals - digits.size() + 1, QLatin1Char('0')) + digits;
    QString whole = digits.left(digits.size() - decimals);
    const QString fraction = digits.right(decimals);
    if (whole == QLatin1String("0") && !leadingZero && decimals > 0)
        whole.clear();
    if (grouping) {
        // Goes from the right, so an inserted comma does not shift the places still to come:
        // 1234567 becomes 1234,567, then 1,234,567.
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
    if (isNumberPattern(pattern)) {
        // Numeric text is formatted too: "12.5" in "0.00" prints 12.50. What does not convert
        // keeps its own text.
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
        // Below 1e15 the cast to long long cannot overflow and a double holds the whole number
        // exactly.
        if (d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(static_cast<long long>(d));
        return QString::number(d, 'g', 15);
    }
    return value.toString();
}

} // namespace platform
