#include "shell/TypedNumber.h"

#include "platform/report/ReportFormat.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace shell {

namespace {

CheckedNumber refused(const QString &reason)
{
    CheckedNumber checked;
    checked.reason = reason;
    return checked;
}

} // namespace

CheckedNumber checkTypedNumber(const QString &text, const NumberField &field)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return refused(QStringLiteral("%1不能为空！").arg(field.name));
    bool ok = false;
    const double value = QLocale::c().toDouble(typed, &ok);
    if (!ok || !std::isfinite(value))
        return refused(QStringLiteral("%1：'%2' 不是有效的数字！").arg(field.name, typed));
    if (field.nonNegative && typed.startsWith(QLatin1Char('-')))
        return refused(QStringLiteral("%1不能为负数！").arg(field.name));
    return checkNumber(value, field);
}

CheckedNumber checkNumber(double value, const NumberField &field)
{
    if (!std::isfinite(value))
        return refused(QStringLiteral("%1不是有效的数字！").arg(field.name));
    if (field.nonNegative && value < 0)
        return refused(QStringLiteral("%1不能为负数！").arg(field.name));
    // The column holds fewer than 10^(precision - scale) whole units; 18 digits of units stay
    // well inside a 64-bit integer, so no column is taken to hold more.
    const int scale = std::clamp(field.scale, 0, 18);
    const int digits = std::clamp(field.precision, scale, 18);
    const double scaleFactor = std::pow(10.0, scale);
    const double unitLimit = std::pow(10.0, digits);
    const QString tooLarge =
        QStringLiteral("%1超出了允许的范围：整数部分最多%2位！").arg(field.name).arg(digits - scale);
    if (std::fabs(value) * scaleFactor >= unitLimit)
        return refused(tooLarge);
    const qint64 units = platform::roundedUnits(value, scale);
    // Rounding may carry a value just below the limit up to it (99.995 in numeric(4,2)).
    if (double(units < 0 ? -units : units) >= unitLimit)
        return refused(tooLarge);
    CheckedNumber checked;
    checked.units = units;
    checked.value = double(units) / scaleFactor;
    return checked;
}

} // namespace shell
