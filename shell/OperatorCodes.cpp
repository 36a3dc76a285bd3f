#include "shell/OperatorCodes.h"

#include "platform/db/DbSession.h"
#include "shell/DocumentNumbers.h"
#include "shell/SaveLocks.h"

namespace shell {

QString takeOperatorCode(platform::DbSession &db)
{
    // Every numbering locks the same row, one that is never deleted: a second console waits here
    // until the first has committed, and then reads the code the first one stored.
    lockSave(db, SaveLock::OperatorCodes);
    return nextOperatorCode(db);
}

} // namespace shell
