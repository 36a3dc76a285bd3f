#pragma once

#include "platform/db/QueryBuilder.h"
#include "platform/grid/GridColumn.h"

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
// The message when the unit is registered already.
QString alreadyRegisteredText();
// Why the unit cannot be registered yet ("请选择小区名称！" for the first of the four lists without
// a text), or empty.
QString missingUnitChoice(const HousingUnit &unit);
// Registers the unit inside the caller's transaction: locks the developer's register row first,
// so that a second console registering the same unit waits for the first one's save and then
// finds it; then checks, takes the next "BA" number of `operatorCode` and inserts. False (nothing
// written) when the unit is registered already. Throws DbError, also when the developer is gone.
bool registerUnit(platform::DbSession &db, const HousingUnit &unit, const QString &operatorCode,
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
