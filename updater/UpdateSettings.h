#pragma once

#include <QByteArray>
#include <QString>

namespace updater {

// What the updater reads from its installation directory: the address of the new console from
// server.ini [update] url, and from installation.ini [update] the publisher's public key and the
// seconds the reachability check waits for an answer.
struct UpdateSettings
{
    QString url;          // as written; empty when server.ini or the key is missing
    QByteArray publicKey; // 32 bytes, or empty when missing or malformed
    int timeoutSeconds = 10;

    static UpdateSettings read(const QString &installationDir);
};

// The address the updater fetches: an address that names its scheme ("https://...") is taken as
// it is, any other gets "http://" in front (an empty one becomes "http://").
QString updateAddress(const QString &url);

// The file the updater replaces and starts: the console beside it.
QString consoleProgramPath(const QString &installationDir);

} // namespace updater
