#pragma once

#include "platform/GridColumn.h"
#include "platform/QueryBuilder.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace platform {
class DbSession;
}

namespace realestate {

// The affordable-housing register: a developer's house unit, chosen from its own units, registered
// once.
struct HousingUnit
{
    QString taxpayerId; // the developer a find confirmed
    QString community;
    QString phase;
    QString building;
    QString room;
    QString area;
};

// The distinct values of the developer's own units, each level narrowed by the levels above it
// (`above` holds community, phase and building as far as chosen). Throws DbError.
QStringList unitLevel(platform::DbSession &db, const QString &taxpayerId, const QStringList &above);
// The floor area of the room as text, the first found; empty when there is none. Throws DbError.
QString unitArea(platform::DbSession &db, const HousingUnit &unit);

bool isRegistered(platform::DbSession &db, const HousingUnit &unit);
// Takes the next "BA" number of `operatorCode` and inserts the unit; both inside the caller's
// transaction. Throws DbError.
void registerUnit(platform::DbSession &db, const HousingUnit &unit, const QString &operatorCode,
                  const QDate &today = QDate::currentDate());

// The registrations of one developer.
platform::QueryBuilder developerRegistrationQuery(const QString &taxpayerId);
QString developerRegistrationOrder();
QList<platform::GridColumn> developerRegistrationColumns();
// Registrations of every office and developer by entry date (end day to 23:59:59.999).
platform::QueryBuilder registrationQuery(const QDate &from, const QDate &to);
QString registrationOrder();
QList<platform::GridColumn> registrationColumns();

} // namespace realestate
