#pragma once

#include <QString>

#include <functional>

namespace updater {

// The file-system side of the update. Whoever may write the installation directory could swap a
// name between two steps, so every step after the download works on the open descriptor, and
// the file in place is checked to be the one that was verified.

// A new, private (rw-------) file for the download in `dir`: a name that did not exist and is no
// link. `fd` is -1 on failure, with the reason in `error`.
struct DownloadFile
{
    int fd = -1;
    QString path;
    QString error;
};
DownloadFile createDownloadFile(const QString &dir);

// Removes the download and the kept old console that a killed run left in `dir`.
void removeLeftovers(const QString &dir);

// Puts the verified download (open as `fd`, named `newFile` beside `target`) in place of the
// program at `target` in one rename, so the program is always a whole file. The new file takes
// the old program's permission bits (rwxr-xr-x when there was none). A program the installation
// marked read-only (no write permission for its owner) is left alone. When the file in place
// afterwards is not the verified one, or the directory cannot be written to disk, the old program
// is put back. `beforeInstall`, when set, is called with `newFile` just before the rename.
// Returns the reason on failure, empty on success.
QString installVerified(int fd, const QString &newFile, const QString &target,
                        const std::function<void(const QString &)> &beforeInstall);

// A system error number as the operator reads it.
QString systemErrorText(int error);

} // namespace updater
