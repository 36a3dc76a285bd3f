#pragma once

#include <QString>

namespace platform {
class DbSession;
}

namespace shell {

// Saves whose rule no row of their own can hold: the next operator code follows the largest one
// stored, and a code table copy is replaced whole (an empty copy has no row to lock). Each such
// save locks its row of dy_bcsd as its transaction's first statement, so that a second console
// waits until the first has committed and then sees what it stored.
enum class SaveLock
{
    OperatorCodes,
    CodeTableCopies,
};

// Locks the row of `lock` inside the caller's transaction. Throws DbError, also when the
// database lacks the row.
void lockSave(platform::DbSession &db, SaveLock lock);

// Locks the taxpayer's register row (dy_kpdw) inside the caller's transaction: every save whose
// check guards what a taxpayer holds (grants, items, extras, suspensions, verification batches,
// approvals, verified ranges, registrations) takes it as its first statement, so a second console
// saving the same thing waits for the first one's commit and its check then sees what was saved.
// False when the taxpayer has no register row. Throws DbError.
bool lockTaxpayer(platform::DbSession &db, const QString &taxpayerId);

} // namespace shell
