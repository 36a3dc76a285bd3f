#pragma once

#include "platform/db/QueryBuilder.h"
#include "platform/grid/GridColumn.h"
#include "taxpayers/TaxpayerRegistration.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace shell {
class OfficeList;
}

namespace taxpayers {

// One grant in the change dialog's list: its grant date as shown and its document number.
struct GrantListItem
{
    QString grantDate; // rdrq as yyyy-MM-dd
    QString grantNo;   // rdwdh
};

// Change dialog look-up: nothing for an empty id; the operate right on the trimmed id (refused
// with its message); then the unit's name and its grants by grant date. Throws DbError.
Outcome findTaxpayerGrants(platform::DbSession &db, const shell::OfficeList &operateOffices,
                           const QString &taxpayerId, QString *unitName, QList<GrantListItem> *grants);

// What the edit dialog shows of one grant.
struct GrantDetails
{
    QString taxpayerId;
    QString unitName;
    QString kindName;
    QString limitAmount; // xkje as text
    QDate grantDate;
    QString deviceNo;
    QString antiForgeryNo;
    QDate validFrom;
    QDate validTo;
    QString invoiceCount;
    QString monthlyAmount;
    QString monthlyVoidAmount;
    QString status; // syzt
    bool itemsBarred = false;
    QString printerNo; // trimmed
};

// The grant `grantNo` joined to its unit, kind and limit; none when one of them is missing.
// Throws DbError.
std::optional<GrantDetails> loadGrant(platform::DbSession &db, const QString &grantNo);

// A count or amount of whole yuan as typed ("100" or "100.00", compared in whole cents); none for
// a fraction, a negative amount, a text that is no finite number or one beyond the column.
std::optional<qint64> wholeYuanAmount(const QString &text);
// Why a typed count or amount of `field` cannot be stored as whole yuan, naming the field: beyond
// what its column holds, or no non-negative whole number. Empty when it can.
QString wholeYuanRefusal(const QString &text, const QString &field);

// The printer number's length check on leaving its field: empty or 12 characters pass.
bool printerNumberAcceptable(const QString &text);
QString printerNumberMessage();

// What the edit dialog holds when "保存" is pressed.
struct GrantChange
{
    QString limitText;    // cbb_kpxe: an amount of a single-invoice limit
    QString status;       // "01", "02", "03"
    QString invoiceCount; // a whole number
    QDate validTo;
    QString monthlyAmount;     // whole yuan; 0 means no limit
    QString monthlyVoidAmount; // whole yuan; 0 means no limit
    bool itemsBarred = false;  // cb_fwy shown and checked
    QString printerNo;
};

// Edit save on `confirmedGrantNo` (the grant the load found). Refused with "保存失败！" when the
// limit matches no single-invoice limit (compared in whole cents), a count or amount is not a
// whole number of yuan, or no status is chosen. Inside one transaction the operate right on the
// grant's taxpayer is checked again and exactly one row must change. Success: "修改成功！".
Outcome saveGrantChange(platform::DbSession &db, const shell::OfficeList &operateOffices,
                        const QString &confirmedGrantNo, const GrantChange &change,
                        const QDate &today = QDate::currentDate());

// The conditions of the qualification register query as its controls hold them; an index of
// -1 means nothing chosen.
struct GrantRegisterFilter
{
    QDate from;
    QDate to;
    bool allOffices = true;
    QString officeName;
    int conditionIndex = -1; // "纳税人识别号", "单位名称"
    QString conditionText;
    QString kindName;     // empty: every kind
    int statusIndex = -1; // "正常开票", "暂停开票", "注销开票"
    bool printerOnly = false;
};

inline constexpr int kGrantConditionCount = 2;
extern const platform::QueryCondition kGrantConditions[kGrantConditionCount];
// The status items of the query and their codes.
QStringList grantStatusNames();
QString grantStatusCode(int index);

// The grants of the filter, narrowed to `queryOffices` when all offices are chosen. Grants whose
// limit code matches no limit are never listed (the statement joins the limit table).
platform::QueryBuilder grantRegisterQuery(const GrantRegisterFilter &filter,
                                          const shell::OfficeList &queryOffices);
QString grantRegisterOrder();
QList<platform::GridColumn> grantRegisterColumns();
// The column of the status in the grid, and the row colour of a status: white, teal, red.
inline constexpr int kGrantStatusColumn = 11;
QColor grantStatusColour(const QString &status);

} // namespace taxpayers
