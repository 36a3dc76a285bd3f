#pragma once

#include "platform/db/QueryBuilder.h"
#include "platform/grid/GridColumn.h"
#include "shell/OfficeList.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace platform {
class DbSession;
}

namespace realestate {

// The project sales overview: developers (taxpayers qualified for invoice kind "361") with their
// projects entered in a range, the buildings of a project and each building's figures.
struct OverviewFilter
{
    QDate from;
    QDate to;                // end day to 23:59:59.999
    int conditionIndex = -1; // 纳税人识别号, 单位名称, 小区名称
    QString conditionText;
    bool allOffices = true;
    QString officeName;
};
inline constexpr int kOverviewConditionCount = 3;
extern const platform::QueryCondition kOverviewConditions[kOverviewConditionCount];

struct OverviewProject
{
    QString key; // dy_xxbdc_tdsy.wdh
    QString community;
    QString phase;
};
struct OverviewDeveloper
{
    QString taxpayerId;
    QString name;
    QList<OverviewProject> projects;
};
// Each developer once, with its projects; developers without a project in the range (or matching
// the community filter) are left out. Throws DbError.
QList<OverviewDeveloper> overviewTree(platform::DbSession &db, const OverviewFilter &filter,
                                      const shell::OfficeList &queryOffices);
// The building numbers of a project. Throws DbError.
QStringList projectBuildings(platform::DbSession &db, const QString &projectKey);

// One building's units per house kind 1 to 5 and its sales figures.
struct BuildingFigures
{
    QString count[5]; // by kind 1..5; empty for a kind the code table lacks
    QString area[5];  // empty when the building has no unit of the kind
    bool kindPresent[5] = {false, false, false, false, false};
    QString forSale;
    QString sold;
    QString invoiced;  // "#.00"
    QString total;     // "#.00"
    QString remainder; // "#.00"
};
BuildingFigures buildingFigures(platform::DbSession &db, const QString &projectKey, const QString &building);

// The building detail: its rooms, its units (all, sold or for sale) and the invoices of its
// agreements, of one room when `room` is not empty.
QStringList buildingRooms(platform::DbSession &db, const QString &projectKey, const QString &building);
platform::QueryBuilder buildingUnitQuery(const QString &projectKey, const QString &building,
                                         const QString &room, int sold);
QString buildingUnitOrder();
QList<platform::GridColumn> buildingUnitColumns();
platform::QueryBuilder buildingInvoiceQuery(const QString &projectKey, const QString &building,
                                            const QString &room);
QString buildingInvoiceOrder();
QList<platform::GridColumn> buildingInvoiceColumns();

} // namespace realestate
