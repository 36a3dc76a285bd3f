#pragma once

#include "platform/db/QueryBuilder.h"
#include "platform/grid/GridColumn.h"
#include "shell/OfficeList.h"

#include <QDate>
#include <QList>
#include <QStringList>

namespace taxpayers {

// The conditions of the register query as its controls hold them; an index of -1 means nothing
// chosen in that combo.
struct RegisterQueryFilter
{
    QDate from;
    QDate to;
    bool allOffices = true;
    QString officeName;
    int fuzzyIndex = -1; // "单位名称", "法人代表", "税务联系人"
    QString fuzzyText;
    int exactIndex = -1; // "纳税人识别号", "税务登记证号", "开业状态"
    QString exactText;
    int statusIndex = -1; // "开业", "停歇", "注销" while "开业状态" is chosen
};

inline constexpr int kRegisterFuzzyCount = 3;
inline constexpr int kRegisterExactCount = 2;
extern const platform::QueryCondition kRegisterFuzzy[kRegisterFuzzyCount];
extern const platform::QueryCondition kRegisterExact[kRegisterExactCount];
// The exact items as the combo lists them: the two texts and the status.
QStringList registerExactItems();
inline constexpr int kRegisterExactStatus = 2;
QStringList registerStatusNames();

// The units of the filter, narrowed to `queryOffices` when all offices are chosen. The status
// adds its condition only when one of the three statuses is chosen.
platform::QueryBuilder registerQuery(const RegisterQueryFilter &filter,
                                     const shell::OfficeList &queryOffices);
QString registerQueryOrder();
// Thirteen shown columns and the status, kept hidden.
QList<platform::GridColumn> registerQueryColumns();

} // namespace taxpayers
