#pragma once

#include "shell/OfficeList.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace platform {
class DbSession;
}

namespace shell {

struct ConsoleSettings;
struct LoginState;

// The ways the dialogs complete a typed taxpayer number to a 15-character id. "Fixed" variants
// prefix with the installation's DefaultIdPrefix instead of TaxUnitCode + "0000".
enum class IdCompletion
{
    PrefixBelow15, // pad; prefix if shorter than 15
    Below15Keep8,  // only below 15: pad; prefix unless exactly 8 characters
    Always,        // pad and prefix whatever the length
    UpTo7,         // only up to 7 characters: pad and prefix
    FixedBelow7,   // only below 7 characters: pad and prefix
    FixedAlways,   // pad and prefix
    FixedKeep8,    // pad; prefix unless exactly 8 characters or 15 and more
    FixedBelow15,  // only below 15: pad and prefix
};

// The completed id for `text`; an empty text stays empty. `taxUnitCode` is the login's
// TaxUnitCode, `defaultIdPrefix` the installation's 8-character prefix.
QString completeTaxpayerId(const QString &text, IdCompletion variant, const QString &taxUnitCode,
                           const QString &defaultIdPrefix);

// DefaultIdPrefix of the installation ([taxpayers] DefaultIdPrefix of installation.ini).
QString defaultIdPrefix(const ConsoleSettings &settings);

// The registered name (dy_kpdw.dwmc, trimmed) of the taxpayer `taxpayerId` (trimmed), or none
// when it is not registered. Throws DbError.
std::optional<QString> registeredTaxpayerName(platform::DbSession &db, const QString &taxpayerId);

// The operate right on one taxpayer: its office (dy_kpdw.swjgbm) is one of `operateOffices`,
// compared trimmed and exactly. False for a taxpayer that is not registered. Throws DbError.
bool hasOperateRight(platform::DbSession &db, const OfficeList &operateOffices, const QString &taxpayerId);
// Inside a save: the operate right checked again, so that a right withdrawn while the dialog was
// open stops the write. Throws DbError "您没有该户的操作权限！" without it.
void requireOperateRight(platform::DbSession &db, const OfficeList &operateOffices,
                         const QString &taxpayerId);

// Which jurisdiction narrows the office combo.
enum class OfficeScope
{
    QueryJurisdiction,
    OperateJurisdiction,
    Unrestricted,
};

// Names of the active offices (qybj "01") within `scope`, ordered by office code. Throws DbError.
QStringList officeNames(platform::DbSession &db, const LoginState &login, OfficeScope scope);

// Day bounds of date ranges: 00:00:00.000, 23:59:59.999 and 23:59:50.999 of `date`.
QDateTime StartOfDay(const QDate &date);
QDateTime EndOfDay(const QDate &date);
QDateTime EndOfDay50(const QDate &date);

struct DateTimeRange
{
    QDateTime from;
    QDateTime to;
};

// A month as a query range: its first day at 00:00:00.000 to EndOfDay50 of its last day.
DateTimeRange monthRange(int year, int month);

// The month before the one of `today`, as {year, month}.
struct YearMonth
{
    int year = 0;
    int month = 0;
};
YearMonth previousMonth(const QDate &today);

// Money. Every amount is rounded to whole cents by one rule (platform::roundedUnits: halves
// away from zero on the figure as typed, so 0.285 is 0.29 wherever it is stored or shown), and
// limits and budgets are compared in whole cents.
qint64 toCents(double value);
double centsToValue(qint64 cents);
// The value of `value` rounded to whole cents, as it is stored.
double roundToCents(double value);
// "#.00": no thousands separator, two decimals, no "0" before the point (0.5 shows ".50").
QString formatAmount(double value);
// "0.00": as "#.00" with the "0" before the point (0.5 shows "0.50").
QString formatAmountWithZero(double value);
// The general form: whole numbers without decimals, others in up to 15 significant digits;
// empty for a null value.
QString generalNumber(const QVariant &value);
// An amount of `cents` within a limit of whole yuan (equal passes).
bool withinLimit(qint64 cents, qint64 limitYuan);

} // namespace shell
