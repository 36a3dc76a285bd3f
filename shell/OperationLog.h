#pragma once

#include "platform/db/QueryBuilder.h"
#include "platform/grid/GridColumn.h"
#include "shell/OfficeList.h"

#include <QDate>
#include <QList>

namespace shell {

// The conditions of the operation-log viewer as its controls hold them. An index of -1 means
// no condition chosen in that combo.
struct OperationLogFilter
{
    QDate from;
    QDate to;
    bool allOffices = true;
    QString officeName;
    int fuzzyIndex = -1;
    QString fuzzyText;
    int exactIndex = -1;
    QString exactText;
};

// The viewer's fuzzy conditions ("单位名称", "项目名称", "操作员", "菜单名") and exact conditions
// ("微机编码", "项目编号"), in the order of their combos.
inline constexpr int kOperationLogFuzzyCount = 4;
inline constexpr int kOperationLogExactCount = 2;
extern const platform::QueryCondition kOperationLogFuzzy[kOperationLogFuzzyCount];
extern const platform::QueryCondition kOperationLogExact[kOperationLogExactCount];
// Index of "微机编码" among the exact conditions.
inline constexpr int kOperationLogExactTaxpayerId = 0;

// The log rows of the filter, narrowed to `queryOffices` when all offices are chosen. Rows
// whose unit or operator is not registered are never listed (the statement joins both).
platform::QueryBuilder operationLogQuery(const OperationLogFilter &filter, const OfficeList &queryOffices);
// The rows' order: by time of the change, then by document number.
QString operationLogOrder();
// The grid's columns, in the order of the statement's select list.
QList<platform::GridColumn> operationLogColumns();

} // namespace shell
