#pragma once

#include "shell/TypedNumber.h"

#include <QList>
#include <QString>

namespace platform {
class DbSession;
}

namespace realestate {

// The two sets of cost warning values: the main works per cost item and building structure,
// the auxiliary works per kind of works.
enum class WarningWorks
{
    Main,
    Auxiliary,
};

// The message when the year's set exists already.
QString warningYearExistsText(const QString &year);
// The message for a year that is not four digits.
QString notAWarningYearText(const QString &year);

enum class WarningGeneration
{
    Generated,
    YearExists, // any row of the year exists, also one another console saved meanwhile
    NotAYear,   // the year is not four digits; nothing is read or written
};

// Generates the year's set (the year trimmed), value 1 for every enabled combination, whole or
// not at all in one transaction of its own. A year is generated once: a unique key on year and
// combination holds that with several consoles, and a save that lost to another console's set of
// the same year reports YearExists. Throws DbError.
WarningGeneration generateWarningYear(platform::DbSession &db, WarningWorks works, const QString &year);

// One warning value as the lists show it.
struct WarningValue
{
    qint64 key = 0;    // wdh
    QString item;      // cost item name, or the auxiliary-works name
    QString structure; // building structure name; empty for the auxiliary works
    QString year;      // nd
    QString value;     // yjcs in the general form
};

// Every warning value of every year, in the order they were generated. Throws DbError.
QList<WarningValue> warningValues(platform::DbSession &db, WarningWorks works);

// The warning value as its column holds it: numeric(18,2), never negative.
shell::NumberField warningValueField();

// Sets one warning value (as checked against warningValueField), in the caller's transaction;
// false when no such row. Throws DbError.
bool setWarningValue(platform::DbSession &db, WarningWorks works, qint64 key, double value);

} // namespace realestate
