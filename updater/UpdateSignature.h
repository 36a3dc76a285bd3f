#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace updater {

// Ed25519 signatures of update builds (libsodium). The update server publishes, beside a build,
// its number as decimal text at the build's address + ".build" and the raw 64-byte signature at
// the address + ".sig". The signature is Ed25519ph (the pre-hashed form, so that a build of
// hundreds of megabytes is read once, in pieces) of the text "tarnxt_server build N\n" followed by
// the build's bytes: a number cannot be moved to other bytes, nor bytes to another number. The
// installation holds the publisher's public key as base64 text in installation.ini
// [update] publickey.
namespace signature {

constexpr int kSignatureBytes = 64;
constexpr int kPublicKeyBytes = 32;
constexpr int kSecretKeyBytes = 64;
// The longest build-number text accepted: 19 digits and a line end.
constexpr int kBuildNumberTextBytes = 20;

struct KeyPair
{
    QByteArray publicKey; // 32 bytes
    QByteArray secretKey; // 64 bytes; stays with the publisher
};

// False only when libsodium cannot start (no usable random source).
bool initialise();

KeyPair generateKeyPair();

// A build's number as the ".build" file and `tarnxt_server --version` write it: decimal digits,
// optionally followed by one line end; 0 is a build configured without a number. Nothing when the
// text is anything else.
std::optional<quint64> buildNumberFromText(const QByteArray &text);

// The signed message of one numbered build, fed with the build's bytes piece by piece.
class BuildDigest
{
public:
    explicit BuildDigest(quint64 buildNumber);
    ~BuildDigest();
    BuildDigest(const BuildDigest &) = delete;
    BuildDigest &operator=(const BuildDigest &) = delete;

    void add(const char *data, qint64 size);
    // The signature with a 64-byte secret key; empty when the key is not one.
    QByteArray sign(const QByteArray &secretKey);
    // True when `sig` is the signature of this number and these bytes by the holder of the
    // 32-byte `publicKey`.
    bool verify(const QByteArray &sig, const QByteArray &publicKey);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// A key as it is written into a settings or key file, and read back (empty when the text is not
// base64 of exactly `bytes` bytes).
QString keyText(const QByteArray &key);
QByteArray keyFromText(const QString &text, int bytes);

} // namespace signature
} // namespace updater
