#pragma once

#include "platform/db/QueryBuilder.h"
#include "platform/grid/GridColumn.h"
#include "shell/OfficeList.h"

#include <QDate>
#include <QList>
#include <QString>

namespace realestate {

// The developers' monthly deposit ledger, of one office or the query jurisdiction; the entry dates
// do not narrow it.
struct DepositFilter
{
    int conditionIndex = -1; // 微机编码, 单位名称
    QString conditionText;
    bool byMonth = false;
    int year = 2010;
    int month = 1;
    bool allOffices = true;
    QString officeName;
};
inline constexpr int kDepositConditionCount = 2;
extern const platform::QueryCondition kDepositConditions[kDepositConditionCount];
platform::QueryBuilder depositQuery(const DepositFilter &filter, const shell::OfficeList &queryOffices);
QString depositOrder();
QList<platform::GridColumn> depositColumns();

// Second-hand housing transactions by entry date (end day to 23:59:50.999), of every office: the
// list is deliberately not narrowed to a jurisdiction.
struct ResaleFilter
{
    QDate from;
    QDate to;
    int conditionIndex = -1; // 购房人名称, 售房人名称, 小区名称
    QString conditionText;
    int agencyIndex = -1; // 微机编码, 单位名称
    QString agencyText;
};
inline constexpr int kResaleConditionCount = 3;
inline constexpr int kAgencyConditionCount = 2;
extern const platform::QueryCondition kResaleConditions[kResaleConditionCount];
extern const platform::QueryCondition kAgencyConditions[kAgencyConditionCount];
platform::QueryBuilder resaleQuery(const ResaleFilter &filter);
QString resaleOrder();
QList<platform::GridColumn> resaleColumns();

} // namespace realestate
