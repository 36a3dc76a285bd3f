#pragma once

#include <QString>
#include <QVariant>

namespace platform {

// True for patterns made of "0", "#", "," and "." only: "0.00", "#.00", "#,##0.00", "0".
bool isNumberPattern(const QString &pattern);

// A number in a pattern: decimals as many as the pattern has after ".", a leading "0" only when
// the pattern asks for one ("#.00" prints 0.5 as .50), groups of three with ",".
// Halves round away from zero.
QString formatNumber(double value, const QString &pattern);

// True for values held as numbers (not numeric text).
bool isNumericValue(const QVariant &value);

// How a value prints: numbers through a number pattern, dates and times through a date pattern
// (by default "yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss"), other values as their text.
// Whole numbers without a pattern print without decimals; others with up to 15 significant digits.
QString formatReportValue(const QVariant &value, const QString &pattern = QString());

} // namespace platform
