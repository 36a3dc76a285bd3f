#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace platform {
class DbSession;
}

namespace invoices {

// What the operator typed for one construction project registered at the tax office, as the
// texts of the registration dialog.
struct ProjectRegistration
{
    QString taxpayerId;   // the confirmed taxpayer (dy_kpdw.qy_id)
    QString projectCode;  // gcxmbm
    QString name;         // gcxmmc
    QString address;      // gcdz
    QString category;     // gclb
    QString floorArea;    // jzmj, text
    QString budget;       // gcys, text
    QString manager;      // xmjl
    QString phone;        // lxdh
    QString mobile;       // lxsj
    QDate contractDate;   // qdrq
    QDate completionDate; // jgrq
    QString period;       // jsgq
    QString paid;         // kpje, text: the amount already paid counts as invoiced
    QString contractor;   // cjdw
    QString owner;        // jsdw, the building owner who pays the invoices
};

// The message of the first required field left empty, in the dialog's order; empty when every
// required field holds a text.
QString missingProjectField(const ProjectRegistration &project);

// Floor area and budget both pass the number test (isNumericText). "1.2.3" passes, although it
// is no number; the save's conversion refuses it.
bool projectFiguresAreNumeric(const ProjectRegistration &project);
// Why floor area, budget or paid amount cannot be stored (no number, a sign, more than their
// numeric(18,2) columns hold), naming the first such figure; empty when all three can.
QString projectFigureRefusal(const ProjectRegistration &project);

// The registered unit a project is entered for (any office: registration is not narrowed to a
// jurisdiction).
struct ProjectTaxpayer
{
    QString id;
    QString name;                // dwmc
    QString registrationNo;      // swdjzh
    QString legalRepresentative; // frdb
    QDateTime openedOn;          // kyrq; invalid when not recorded
};

// The unit `taxpayerId` (compared right-trimmed), or nothing when it is not registered.
// Throws DbError.
std::optional<ProjectTaxpayer> findProjectTaxpayer(platform::DbSession &db, const QString &taxpayerId);

// Whether any taxpayer has a project with this code already. Throws DbError.
bool projectCodeExists(platform::DbSession &db, const QString &projectCode);

// Registers the project inside the caller's transaction: takes the operator's next "JA"
// number (the counter starts again at 1 from 99999 up) and writes the project row, origin
// "02", entered at `now`, final accounts open. Returns the project's document number. Throws
// DbError, and std::invalid_argument when the paid amount, the budget or the floor area is no
// number; the caller's transaction then rolls everything back.
QString registerConstructionProject(platform::DbSession &db, const ProjectRegistration &project,
                                    const QString &operatorCode,
                                    const QDateTime &now = QDateTime::currentDateTime());

} // namespace invoices
