/*
 * Holds shared rules for taxpayer numbers, operate rights, date ranges and money as free functions
 * that keep no state of their own. Lookups run on the session the caller passes in and let its
 * errors through. The operate right is decided in one place: requireOperateRight() only turns a
 * false answer of hasOperateRight() into an exception. Stored amounts and limits rest on the whole
 * cents of toCents(), while the format functions hand the double to the platform formatter as it
 * is.
 */
#include "shell/CommonRoutines.h"

#include "platform/db/DbSession.h"
#include "platform/report/ReportFormat.h"
#include "shell/ConsoleSettings.h"
#include "shell/LoginState.h"

namespace shell {

namespace {

constexpr int kShortNumberLength = 7;
constexpr int kIdLength = 15;
constexpr int kPrefixedShortLength = 8;

// Left-pads with zeros to 7 characters, "123" becoming "0000123"; longer text comes back uncut.
QString padded(const QString &text)
{
    return text.size() < kShortNumberLength ? text.rightJustified(kShortNumberLength, QLatin1Char('0'))
                                            : text;
}

} // namespace

// Lengths count the text as given, blanks included, since nothing is trimmed here. With an
// 8-character prefix, a number padded to 7 gives the 15 of a full id.
QString completeTaxpayerId(const QString &text, IdCompletion variant, const QString &taxUnitCode,
                           const QString &defaultIdPrefix)
{
    if (text.isEmpty())
        return text;
    const QString unitPrefix = taxUnitCode + QStringLiteral("0000");
    const qsizetype length = text.size();
    switch (variant) {
    case IdCompletion::PrefixBelow15: {
        const QString t = padded(text);
        return t.size() < kIdLength ? unitPrefix + t : t;
    }
    case IdCompletion::Below15Keep8: {
        if (length >= kIdLength)
            return text;
        // Padding yields 7 characters at most, so a size of 8 below means the text itself had 8,
        // and it is kept as it stands.
        const QString t = padded(text);
        return t.size() == kPrefixedShortLength ? t : unitPrefix + t;
    }
    case IdCompletion::Always:
        return unitPrefix + padded(text);
    case IdCompletion::UpTo7:
        // A 7-character text is prefixed here but left alone by FixedBelow7, whose test is strict.
        return length <= kShortNumberLength ? unitPrefix + padded(text) : text;
    case IdCompletion::FixedBelow7:
        return length < kShortNumberLength ? defaultIdPrefix + padded(text) : text;
    case IdCompletion::FixedAlways:
        return defaultIdPrefix + padded(text);
    case IdCompletion::FixedKeep8: {
        const QString t = padded(text);
        return t.size() == kPrefixedShortLength || t.size() >= kIdLength ? t : defaultIdPrefix + t;
    }
    case IdCompletion::FixedBelow15:
        return length < kIdLength ? defaultIdPrefix + padded(text) : text;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn about a new variant without a case.
    return text;
}

QString defaultIdPrefix(const ConsoleSettings &settings)
{
    return settings.installation.value(QStringLiteral("taxpayers"), QStringLiteral("DefaultIdPrefix"));
}

std::optional<QString> registeredTaxpayerName(platform::DbSession &db, const QString &taxpayerId)
{
    QSqlQuery rows = db.exec(QStringLiteral("select dwmc from dy_kpdw where qy_id=:qyid"),
                             {{QStringLiteral("qyid"), platform::DbSession::keyText(taxpayerId.trimmed())}});
    if (!rows.next())
        return std::nullopt;
    return rows.value(0).toString().trimmed();
}

bool hasOperateRight(platform::DbSession &db, const OfficeList &operateOffices, const QString &taxpayerId)
{
    const QVariant office = db.scalar(QStringLiteral("select swjgbm from dy_kpdw where qy_id=:qyid"),
                                      {{QStringLiteral("qyid"), taxpayerId.trimmed()}});
    if (!office.isValid())
        return false;
    const QString code = office.toString().trimmed();
    for (const QString &item : operateOffices.codes()) {
        if (item.trimmed() == code)
            return true;
    }
    return false;
}

void requireOperateRight(platform::DbSession &db, const OfficeList &operateOffices, const QString &taxpayerId)
{
    if (!hasOperateRight(db, operateOffices, taxpayerId))
        throw platform::DbError(QStringLiteral("您没有该户的操作权限！"));
}

QStringList officeNames(platform::DbSession &db, const LoginState &login, OfficeScope scope)
{
    QString sql = QStringLiteral("select swjgmc from dy_swjg where qybj=:bj");
    QVariantMap binds{{QStringLiteral("bj"), QStringLiteral("01")}};
    // Stays null for Unrestricted, which then adds no office condition.
    const OfficeList *offices = nullptr;
    if (scope == OfficeScope::QueryJurisdiction)
        offices = &login.queryOffices;
    else if (scope == OfficeScope::OperateJurisdiction)
        offices = &login.operateOffices;
    if (offices && !offices->isEmpty()) {
        sql += QStringLiteral(" and swjgbm ") + offices->fragment();
        offices->bind(binds);
    }
    sql += QStringLiteral(" order by swjgbm");
    QSqlQuery query = db.exec(sql, binds);
    QStringList names;
    while (query.next())
        names.append(query.value(0).toString());
    return names;
}

QDateTime StartOfDay(const QDate &date)
{
    return QDateTime(date, QTime(0, 0, 0, 0));
}

QDateTime EndOfDay(const QDate &date)
{
    return QDateTime(date, QTime(23, 59, 59, 999));
}

QDateTime EndOfDay50(const QDate &date)
{
    return QDateTime(date, QTime(23, 59, 50, 999));
}

DateTimeRange monthRange(int year, int month)
{
    const QDate first(year, month, 1);
    // daysInMonth() settles leap years: 2024 and 2 end on 29 February at 23:59:50.999. The month
    // must be 1 to 12, or both dates are invalid.
    return {StartOfDay(first), EndOfDay50(QDate(year, month, first.daysInMonth()))};
}

YearMonth previousMonth(const QDate &today)
{
    // January rolls back into the year before: any day of January 2024 gives {2023, 12}.
    if (today.month() == 1)
        return {today.year() - 1, 12};
    return {today.year(), today.month() - 1};
}

qint64 toCents(double value)
{
    return platform::roundedUnits(value, 2);
}

double centsToValue(qint64 cents)
{
    return double(cents) / 100.0;
}

double roundToCents(double value)
{
    return centsToValue(toCents(value));
}

QString formatAmount(double value)
{
    return platform::formatNumber(value, QStringLiteral("#.00"));
}

QString formatAmountWithZero(double value)
{
    return platform::formatNumber(value, QStringLiteral("0.00"));
}

QString generalNumber(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    return platform::formatReportValue(QVariant(value.toDouble()));
}

bool withinLimit(qint64 cents, qint64 limitYuan)
{
    // The limit is scaled up rather than the cents down, so no fraction is lost: for 5 yuan, 500
    // cents pass and 501 do not.
    return cents <= limitYuan * 100;
}

} // namespace shell
