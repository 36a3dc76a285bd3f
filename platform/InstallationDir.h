#pragma once

#include <QString>

namespace platform {

// The directory that holds server.ini, installation.ini, report/ and the embedded database:
// TARNXT_HOME when set, otherwise the directory of the running executable.
QString installationDir();

// A path inside the installation directory.
QString installationPath(const QString &relative);

} // namespace platform
