#pragma once

#include <QString>

namespace platform {
class DbSession;
}

namespace shell {

// NextOperatorCode under a lock: locks the operator codes' row of dy_bcsd before reading the
// largest code, so that two consoles creating operators at once take distinct codes (the second
// waits until the first has committed, then reads its code). Runs inside the caller's transaction, as the
// first statement of it, so the embedded database takes its write lock here. Throws DbError.
QString takeOperatorCode(platform::DbSession &db);

} // namespace shell
