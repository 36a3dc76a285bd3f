#pragma once

#include "platform/db/QueryBuilder.h"
#include "platform/grid/GridColumn.h"
#include "shell/OfficeList.h"

#include <QDate>
#include <QList>
#include <QString>

namespace realestate {

// The three cost ledgers the ledger queries list.
enum class CostLedger
{
    Land,         // hs_tdcb
    Construction, // hs_jagcmx
    Auxiliary,    // hs_fsgcmx
};

// What a ledger query's controls hold.
struct CostLedgerFilter
{
    QDate from;
    QDate to;
    int fuzzyIndex = -1; // 0 单位名称, 1 项目名称
    QString fuzzyText;
    int exactIndex = -1; // 0 微机编码; the empty second item adds nothing
    QString exactText;
    bool allOffices = true;
    QString officeName;
};

inline constexpr int kCostLedgerFuzzyCount = 2;
extern const platform::QueryCondition kCostLedgerFuzzy[kCostLedgerFuzzyCount];
inline constexpr int kCostLedgerExactCount = 1;
extern const platform::QueryCondition kCostLedgerExact[kCostLedgerExactCount];

// The ledger's rows entered from the start day to 23:59:50.999 of the end day, narrowed by the
// filter and, with "全部", by the operator's query jurisdiction.
platform::QueryBuilder costLedgerQuery(CostLedger ledger, const CostLedgerFilter &filter,
                                       const shell::OfficeList &queryOffices);
// The order the rows are listed in.
QString costLedgerOrder(CostLedger ledger);
// The grid's columns with their footer (合计, row count, sums).
QList<platform::GridColumn> costLedgerColumns(CostLedger ledger);

} // namespace realestate
