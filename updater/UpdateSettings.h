#pragma once

#include <QByteArray>
#include <QString>

namespace updater {

// What the updater reads from its installation directory: the address of the new console from
// server.ini [update] url, and from installation.ini [update] the publisher's public key, the
// seconds the reachability check waits for an answer (and a transfer for its next bytes) and the
// largest build it takes, in bytes (the download lands on the disk that may also hold the
// embedded database).
struct UpdateSettings
{
    static constexpr qint64 kDefaultMaxBytes = qint64(512) * 1024 * 1024;

    QString url;          // as written; empty when server.ini or the key is missing
    QByteArray publicKey; // 32 bytes, or empty when missing or malformed
    int timeoutSeconds = 10;
    qint64 maxBytes = kDefaultMaxBytes;

    static UpdateSettings read(const QString &installationDir);
};

// The address the updater fetches: an address that names its scheme ("https://...") is taken as
// it is, any other gets "http://" in front (an empty one becomes "http://").
QString updateAddress(const QString &url);

// The file the updater replaces and starts: the console beside it.
QString consoleProgramPath(const QString &installationDir);

} // namespace updater
