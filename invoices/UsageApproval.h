#pragma once

#include "shell/ServiceBusReply.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {
class DbSession;
}

namespace invoices {

// One usage approval as the approval fields show it: the paper kind, its name, the tax item,
// the invoicing item and limit, and the online kind's name where the approval has one.
struct ApprovalFields
{
    QString paperKindCode; // zgfpbm
    QString paperKindName; // zgfpmc, or bm_fp.fpmc where the approval is listed by paper kind
    QString taxItemCode;   // smbm
    QString invoicingItem; // kpxm
    QString limit;         // kpxe
    QString kindName;      // bm_fplx.fplxmc; empty where not read
};

// The taxpayer's registered name when it is registered under a known tax office. Throws DbError.
std::optional<QString> registeredNameWithOffice(platform::DbSession &db, const QString &taxpayerId);

// How many approvals the taxpayer has stored: 0, 1, or 2 meaning two or more. Throws DbError.
int storedApprovalCount(platform::DbSession &db, const QString &taxpayerId);

// The taxpayer's approvals joined with their online kind (approvals without a known online kind
// are not among them); only that of `paperKindCode` when it is given. Throws DbError.
QList<ApprovalFields> approvalsWithKind(platform::DbSession &db, const QString &taxpayerId,
                                        const QString &paperKindCode = QString());

// The taxpayer's approvals with the paper kind's name from bm_fp (approvals of a paper kind
// missing there are not among them), by paper kind; only that of `paperKindCode` when it is
// given. Throws DbError.
QList<ApprovalFields> approvalsWithPaperName(platform::DbSession &db, const QString &taxpayerId,
                                             const QString &paperKindCode = QString());

// Whether the taxpayer's approval of the paper kind names an online kind. Throws DbError.
bool approvalHasKind(platform::DbSession &db, const QString &taxpayerId, const QString &paperKindCode);

// Whether the taxpayer already holds an approval of the paper kind. Throws DbError.
bool approvalExists(platform::DbSession &db, const QString &taxpayerId, const QString &paperKindCode);

// One approved paper kind of the reply, as the staging table holds it.
struct StagedApproval
{
    QString paperKindCode; // fpzl_dm
    QString paperKindName; // fpzl_mc
    QString taxItemCode;   // kpxm_dm
    QString industryName;  // hymx_mc, the invoicing item
    QString monthlyCount;  // ygpsl
    QString officeCode;    // swjg_dm
    QString limit;         // dffpkpxe
};

// Replaces the taxpayer's staged approvals by nothing: the first step of every import, whatever
// the reply holds. Throws DbError.
void clearStagedApprovals(platform::DbSession &db, const QString &taxpayerId);

// Stages every record of a successful approval reply under the taxpayer the reply's first
// record names, each row by itself, and returns the records as staged, in reply order. Throws
// DbError.
QList<StagedApproval> stageApprovalReply(platform::DbSession &db,
                                         const QList<shell::ServiceBusRecord> &records);

// Replaces the taxpayer's staged approvals by the records of a reply already received (none
// when the reply held no data), in one short transaction of its own. Returns the records as
// staged. Throws DbError; nothing is replaced then.
QList<StagedApproval> replaceStagedApprovals(platform::DbSession &db, const QString &taxpayerId,
                                             const QList<shell::ServiceBusRecord> &records);

// The staged approval of the taxpayer and paper kind, if any. Throws DbError.
std::optional<StagedApproval> stagedApproval(platform::DbSession &db, const QString &taxpayerId,
                                             const QString &paperKindCode);

// A new approval as the operator confirms it.
struct ApprovalInput
{
    QString taxpayerId;    // the taxpayer the look-up confirmed
    QString paperKindCode; // the chosen paper kind, trimmed
    QString kindName;      // the chosen online kind's name as shown
};

// Stores the staged approval of the input's taxpayer and paper kind as an approval row with an
// "HD" document number, inside the caller's transaction, after locking the taxpayer (a second
// console storing the same approval waits, then finds it stored). Throws DbError when nothing is staged
// for them, when the taxpayer already holds an approval of the paper kind, when the staged limit
// is no whole number, or on a database error. Returns the document number.
QString storeApproval(platform::DbSession &db, const ApprovalInput &input, const QString &operatorCode);

} // namespace invoices
