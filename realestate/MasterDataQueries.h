#pragma once

#include "platform/db/QueryBuilder.h"
#include "platform/grid/GridColumn.h"
#include "shell/OfficeList.h"

#include <QDate>
#include <QList>
#include <QString>

namespace realestate {

// The developers' master data, one level per listing: acquired land, development projects and house
// units, by entry date (end day to 23:59:59.999).
enum class MasterData
{
    Land,
    Project,
    Unit,
};

struct MasterDataFilter
{
    QDate from;
    QDate to;
    int conditionIndex = -1; // 纳税人识别号, 单位名称, then 批准文号 (land) or 小区名称
    QString conditionText;   // empty: no condition
    // House units only.
    int unitIndex = -1; // 期数, 楼幢号, 层室号
    QString unitText;   // empty: no condition
    int sold = -1;      // 1 sold, 0 for sale, -1 either
    bool allOffices = true;
    QString officeName;
};

inline constexpr int kMasterDataConditionCount = 3;
inline constexpr int kUnitConditionCount = 3;
// The fuzzy filter's items of one listing.
const platform::QueryCondition *masterDataConditions(MasterData kind);
extern const platform::QueryCondition kUnitConditions[kUnitConditionCount];

platform::QueryBuilder masterDataQuery(MasterData kind, const MasterDataFilter &filter,
                                       const shell::OfficeList &queryOffices);
QString masterDataOrder(MasterData kind);
QList<platform::GridColumn> masterDataColumns(MasterData kind);
// The position of the house unit's sale status in its listing.
inline constexpr int kUnitStatusColumn = 11;

} // namespace realestate
