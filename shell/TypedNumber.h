#pragma once

#include <QString>

#include <optional>

namespace shell {

// A numeric field as its column holds it: numeric(precision, scale), and whether the value may
// be negative. `name` is the field as the dialog calls it; a refusal names it.
struct NumberField
{
    QString name;
    int precision = 18;
    int scale = 2;
    bool nonNegative = false;
};

// A typed number as the save stores it, or why it is refused.
struct CheckedNumber
{
    std::optional<double> value; // rounded to the column's scale by the one rounding rule
    qint64 units = 0;            // the same value in units of the scale (whole cents for scale 2)
    QString reason;              // empty when accepted; otherwise Chinese, naming the field

    explicit operator bool() const { return value.has_value(); }
};

// Checks a typed number before anything is written: a number at all, finite ("NaN" and "inf"
// are refused), no minus sign where the field cannot be negative, and within the column once
// rounded to its scale. Rounding never leaves 64-bit integers: a value too large for the column
// is refused before it is rounded.
CheckedNumber checkTypedNumber(const QString &text, const NumberField &field);
// The same checks for a figure the console computed (a derived unit price) before it is stored.
CheckedNumber checkNumber(double value, const NumberField &field);

} // namespace shell
