#pragma once

#include <QString>
#include <QVariant>

namespace platform {

// `value` in units of 10^-decimals, halves rounded away from zero on the decimal figure the
// value shows in 15 significant digits: 0.285 is stored as 0.28499999... and still gives 29
// cents, as the operator typed it. Values too large for 15 digits to reach the unit round on
// their binary value. The one rounding rule of every amount the console stores, shows or compares.
long long roundedUnits(double value, int decimals);

// True for patterns made of "0", "#", "," and "." only: "0.00", "#.00", "#,##0.00", "0".
bool isNumberPattern(const QString &pattern);

// A number in a pattern: decimals as many as the pattern has after ".", a leading "0" only when
// the pattern asks for one ("#.00" prints 0.5 as .50), groups of three with ",".
// Rounds as roundedUnits.
QString formatNumber(double value, const QString &pattern);

// The pattern "0.00..." of `decimals` decimals ("0" for none).
QString decimalsPattern(int decimals);

// True for values held as numbers (not numeric text).
bool isNumericValue(const QVariant &value);

// How a value prints: numbers through a number pattern, dates and times through a date pattern
// (by default "yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss"), other values as their text.
// Whole numbers without a pattern print without decimals; others with up to 15 significant digits.
QString formatReportValue(const QVariant &value, const QString &pattern = QString());

} // namespace platform
