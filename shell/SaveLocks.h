#pragma once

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

} // namespace shell
