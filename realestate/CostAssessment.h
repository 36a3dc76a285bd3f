#pragma once

#include "shell/OfficeList.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

namespace platform {
class DbSession;
}

namespace realestate {

// A developer that may be assessed: a registered, active real-estate seller.
struct AssessedDeveloper
{
    QString qyId;
    QString name;
};

// A project of a developer's land-cost ledger.
struct CostProject
{
    QString key; // hs_tdcb.wdh
    QString name;
    bool assessed = false;
};

// The developers of kind "361" with status "01" within the book jurisdiction (every one when it
// is empty), each once, by id. Throws DbError.
QList<AssessedDeveloper> assessableDevelopers(platform::DbSession &db, const shell::OfficeList &bookOffices);
// The projects of one developer, by key. Throws DbError.
QList<CostProject> developerProjects(platform::DbSession &db, const QString &qyId);

// Why an assessment could not be stored; the transaction is rolled back.
class AssessmentError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The message for a project that is assessed already.
QString alreadyAssessedText();

// Whether the project is still to be assessed (pgbz "0"). Throws DbError.
bool isAwaitingAssessment(platform::DbSession &db, const QString &projectKey);

// Assesses one project inside the caller's transaction: claims it (pgbz "0" to "1" in one
// statement, so two consoles cannot both assess it), stores the header and one row per cost row
// (main works first) with the differences against budget and warning value of the row's year,
// and marks the cost rows used. Returns the assessment number. Throws AssessmentError for a
// project assessed meanwhile, a zero budget or a missing or zero warning value, DbError else.
QString assessProject(platform::DbSession &db, const QString &projectKey, const QString &operatorCode,
                      const QDate &today = QDate::currentDate());

// A stored assessment's header as the dialog shows it.
struct AssessmentHeader
{
    QString number; // wdh_cbjk
    QString qyId, dwmc, xmmc, xmdz;
    QString jzmj, zdmj, tdjk; // general number form
};

// The stored assessment of the developer's project of that name. Throws DbError.
std::optional<AssessmentHeader> storedAssessment(platform::DbSession &db, const QString &qyId,
                                                 const QString &projectName);

} // namespace realestate
