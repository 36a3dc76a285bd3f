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

// One entry of the extra dialog's kind list: a grant's kind (a kind is listed once per grant).
struct GrantKind
{
    QString name; // fplxmc
    QString code; // fplxbm
};

// Leaving the id: nothing for an empty id; the operate right on the trimmed id (refused with its
// message); then the unit's name and the kinds of its grants. Throws DbError.
Outcome findExtraTaxpayer(platform::DbSession &db, const shell::OfficeList &operateOffices,
                          const QString &taxpayerId, QString *unitName, QList<GrantKind> *kinds);

// The code of the kind named `kindName`; empty when there is none. Throws DbError.
QString kindCodeOf(platform::DbSession &db, const QString &kindName);

// LoadGrantLimits: the taxpayer's grant of the kind that started last, with its monthly amounts;
// none when the taxpayer holds no grant of the kind. Throws DbError.
struct GrantLimits
{
    QString grantNo; // rdwdh
    QString monthlyAmount;
    QString monthlyVoidAmount;
};
std::optional<GrantLimits> loadGrantLimits(platform::DbSession &db, const QString &taxpayerId,
                                           const QString &kindCode);

// ShowMonthTotals: what the taxpayer invoiced in the kind from the first of `today`'s month up to
// `today` at 00:00:00.000 ("0" when nothing), and what it voided up to the end of `today`
// (empty when nothing). Throws DbError.
struct MonthTotals
{
    QString issued;
    QString voided;
};
MonthTotals monthTotals(platform::DbSession &db, const QString &taxpayerId, const QString &kindCode,
                        const QDate &today = QDate::currentDate());

// LastDayOfMonth: the last day of `day`'s month (Gregorian leap years).
QDate lastDayOfMonth(const QDate &day);

// What the extra dialog holds when "保存" is pressed.
struct ExtraInput
{
    QString confirmedId; // the id that passed the operate-right check
    QString kindName;    // text of cbb_fplx
    QString grantNo;     // LoadedGrantNo, empty unless loaded for this id and kind
    QString extraAmount;
    QString extraVoidAmount;
    QString opinion;
};

// Extra save: one extra of the current month for the confirmed taxpayer and kind, linked to the
// loaded grant. Refused with "数据保存失败！" and the reason when no grant of that same taxpayer
// and kind was loaded, or an amount is not whole yuan; with "该月数据已存在！" when the month
// already has its extra. Inside one transaction the right, the grant and the month are checked
// again; the document number comes from the operator's counter.
Outcome saveMonthlyExtra(platform::DbSession &db, const shell::OfficeList &operateOffices,
                         const QString &operatorCode, const ExtraInput &input,
                         const QDate &today = QDate::currentDate(), QString *documentNumber = nullptr);

// The conditions of the extras query as its controls hold them; -1 means nothing chosen.
struct ExtraQueryFilter
{
    QDate from;
    QDate to;
    bool allOffices = true;
    QString officeName;
    int conditionIndex = -1; // "纳税人识别号", "单位名称"
    QString conditionText;
    QString kindName;
};

platform::QueryBuilder extraQuery(const ExtraQueryFilter &filter, const shell::OfficeList &queryOffices);
QString extraQueryOrder();
QList<platform::GridColumn> extraQueryColumns();

} // namespace taxpayers
