#pragma once

#include <QString>

namespace updater {

// Puts the verified download `newFile` in place of the program at `target` in one rename, so the
// program is always either the old file or the whole new one. The new file takes the old
// program's permission bits (rwxr-xr-x when there was none). A program the installation marked
// read-only (no write permission for its owner) is left alone. Returns the reason on failure,
// empty on success; on failure `newFile` is left where it was.
QString replaceProgram(const QString &newFile, const QString &target);

} // namespace updater
