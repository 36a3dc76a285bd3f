#pragma once

#include <QString>

namespace platform {
class DbSession;
}

namespace invoices {

// Locks the taxpayer's register row for the rest of the caller's write transaction. Every save
// whose check guards the taxpayer's verification batches, approvals or verified ranges takes
// it as its first statement, so a second console saving the same thing waits for the first
// one's commit and its check then sees what was saved. A taxpayer without a register row locks
// nothing; the unique indexes still hold what they hold. Throws DbError.
void lockTaxpayer(platform::DbSession &db, const QString &taxpayerId);

} // namespace invoices
