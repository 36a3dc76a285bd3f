#pragma once

#include "shell/TypedNumber.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace platform {
class DbSession;
}

namespace shell {
class OfficeList;
}

namespace invoices {

// The two corrections of a registered construction project's figures: the budget (and floor
// area) while its final accounts are open, the final amount (and final floor area) once they
// are made.
enum class ProjectCorrection
{
    Budget,
    FinalAccounts,
};

// The project a correction found by "查询": its key and the texts the dialog shows.
struct CorrectedProject
{
    QString key;         // dy_jzazgc.wdh, the key every save uses
    QString taxpayerId;  // qy_id as confirmed
    QString projectCode; // gcxmbm as confirmed
    QString name;        // gcxmmc
    QString floorArea;   // jzmj "#.00"
    QString owner;       // jsdw
    QString period;      // jsgq
    QString payer;       // fkdw
    QString startDate;   // kgrq
    QString payee;       // skdw
    QString invoiced;    // kpje "#.00"
    QString budget;      // gcys "#.00"
    QString completion;  // jgrq
    QString state;       // sfjs as stored
    // The figures the correction changes, as read (general number form): the old values of the
    // log and the first texts of the two edits. Budget: jzmj and gcys; final accounts: jsmj and
    // jsje of the final-accounts record.
    QString oldArea;
    QString oldAmount;
    QString accountsDate; // final accounts only: czrq of the record
};

// The settlement state a correction works on: open ("01") for the budget, made ("02") for the
// final accounts.
QString requiredSettlement(ProjectCorrection kind);
// The message when the project is not in that state (also when it does not exist).
QString wrongSettlementText(ProjectCorrection kind);
// The message when the new amount is below the amount invoiced on the project.
QString belowInvoicedText(ProjectCorrection kind);
// The operation log's menu text of the correction.
QString correctionMenuText(ProjectCorrection kind);

// The registered name of the taxpayer, if it is registered. Throws DbError.
std::optional<QString> taxpayerName(platform::DbSession &db, const QString &taxpayerId);

// Whether project `projectCode` of taxpayer `taxpayerId` (both trimmed) is in the state the
// correction needs; false for a project that does not exist. Throws DbError.
bool hasRequiredSettlement(platform::DbSession &db, ProjectCorrection kind, const QString &taxpayerId,
                           const QString &projectCode);

// The project as the correction shows it; none when there is no such project or, for the
// final accounts, no final-accounts record of it. Throws DbError.
std::optional<CorrectedProject> findCorrectedProject(platform::DbSession &db, ProjectCorrection kind,
                                                     const QString &taxpayerId, const QString &projectCode);

// The invoiced amount of the project in whole cents; none when it is gone. Throws DbError.
std::optional<qint64> invoicedCents(platform::DbSession &db, const QString &key, const QString &taxpayerId);

// The new floor area and the new amount as their columns hold them (numeric(18,2)), named as
// the dialog captions them; neither may be negative.
shell::NumberField areaField(ProjectCorrection kind);
shell::NumberField amountField(ProjectCorrection kind);

// What a correction writes: the project found by "查询", the two edits as typed, who and when.
struct CorrectionInput
{
    CorrectedProject project;
    QString unitName;  // ed_dwmc, as shown
    QString newArea;   // ed_jsmj, as typed
    QString newAmount; // ed_jsje, as typed
    QString operatorCode;
};

enum class CorrectionOutcome
{
    Saved,
    NoOperateRight,  // the taxpayer left the operator's operate jurisdiction
    WrongSettlement, // the project's final accounts changed since "查询"
    BelowInvoiced,   // more has been invoiced meanwhile than the new amount
    Failed,          // the project is gone, or a figure its column cannot hold
};

// The log text: the old values as read and the new ones as typed, without reformatting.
QString correctionLogText(ProjectCorrection kind, const CorrectedProject &project, const QString &newArea,
                          const QString &newAmount);

// The save, inside the caller's transaction: checks the operate right on the taxpayer, changes
// the project (and for the final accounts its final-accounts record) only while it is still in
// the required state and the new amount is not below what has been invoiced, and logs the change
// in dy_czrz under the operator's next "RZ" number. Returns Saved, or why nothing may be written
// (the caller then rolls back). Throws DbError on database failures.
CorrectionOutcome saveProjectCorrection(platform::DbSession &db, ProjectCorrection kind,
                                        const CorrectionInput &input, const shell::OfficeList &operateOffices,
                                        const QDateTime &now);

} // namespace invoices
