#pragma once

#include <QByteArray>
#include <QString>

namespace updater {

// Ed25519 detached signatures of update builds (libsodium). The update server publishes the raw
// 64-byte signature of a build at the build's address + ".sig"; the installation holds the
// publisher's public key as base64 text in installation.ini [update] publickey.
namespace signature {

constexpr int kSignatureBytes = 64;
constexpr int kPublicKeyBytes = 32;
constexpr int kSecretKeyBytes = 64;

struct KeyPair
{
    QByteArray publicKey; // 32 bytes
    QByteArray secretKey; // 64 bytes; stays with the publisher
};

// False only when libsodium cannot start (no usable random source).
bool initialise();

KeyPair generateKeyPair();

// The detached signature of `data` with a 64-byte secret key; empty when the key is not one.
QByteArray sign(const QByteArray &data, const QByteArray &secretKey);

// True when `sig` is a valid signature of `data` by the holder of the 32-byte `publicKey`.
bool verify(const QByteArray &data, const QByteArray &sig, const QByteArray &publicKey);

// A key as it is written into a settings or key file, and read back (empty when the text is not
// base64 of exactly `bytes` bytes).
QString keyText(const QByteArray &key);
QByteArray keyFromText(const QString &text, int bytes);

} // namespace signature
} // namespace updater
