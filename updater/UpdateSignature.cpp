/*
 * Wraps libsodium's multi-part signing so that a build's number and its bytes are signed or
 * checked as one message. A digest starts with the number's text line, takes the build's bytes in
 * order through add(), and is finished once, by sign() or verify(). initialise() has to succeed
 * before keys are made or digests used. The text helpers turn numbers and keys into values and
 * give nothing, or an empty array, for malformed input.
 */
#include "updater/UpdateSignature.h"

#include <sodium.h>

namespace updater::signature {

// The header spells these sizes out as numbers; a libsodium with other sizes stops the build here.
static_assert(kSignatureBytes == crypto_sign_BYTES);
static_assert(kPublicKeyBytes == crypto_sign_PUBLICKEYBYTES);
static_assert(kSecretKeyBytes == crypto_sign_SECRETKEYBYTES);

bool initialise()
{
    // sodium_init() returns 1 when it has already run, so repeated calls count as success too.
    return sodium_init() >= 0;
}

KeyPair generateKeyPair()
{
    KeyPair pair;
    pair.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    pair.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(pair.publicKey.data()),
                        reinterpret_cast<unsigned char *>(pair.secretKey.data()));
    return pair;
}

std::optional<quint64> buildNumberFromText(const QByteArray &text)
{
    QByteArray digits = text;
    if (digits.endsWith('\n'))
        digits.chop(1);
    // At most 19 digits, and 9999999999999999999 still fits an unsigned 64-bit number. "42\n"
    // gives 42, while "42\r\n" fails on the '\r' in the loop below.
    if (digits.isEmpty() || digits.size() > kBuildNumberTextBytes - 1)
        return std::nullopt;
    // toULongLong() alone would also accept a sign or surrounding spaces.
    for (const char c : digits)
        if (c < '0' || c > '9')
            return std::nullopt;
    bool ok = false;
    const quint64 number = digits.toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

struct BuildDigest::State
{
    crypto_sign_state sodium;
};

BuildDigest::BuildDigest(quint64 buildNumber) : m_state(std::make_unique<State>())
{
    crypto_sign_init(&m_state->sodium);
    const QByteArray header = "tarnxt_server build " + QByteArray::number(buildNumber) + '\n';
    add(header.constData(), header.size());
}

BuildDigest::~BuildDigest()
{
    sodium_memzero(m_state.get(), sizeof(State));
}

void BuildDigest::add(const char *data, qint64 size)
{
    crypto_sign_update(&m_state->sodium, reinterpret_cast<const unsigned char *>(data),
                       static_cast<unsigned long long>(size));
}

QByteArray BuildDigest::sign(const QByteArray &secretKey)
{
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return QByteArray();
    QByteArray sig(crypto_sign_BYTES, '\0');
    crypto_sign_final_create(&m_state->sodium, reinterpret_cast<unsigned char *>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(secretKey.constData()));
    return sig;
}

bool BuildDigest::verify(const QByteArray &sig, const QByteArray &publicKey)
{
    // libsodium gets bare pointers and reads fixed lengths from them, so both sizes must be
    // checked first.
    if (sig.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    return crypto_sign_final_verify(&m_state->sodium,
                                    reinterpret_cast<const unsigned char *>(sig.constData()),
                                    reinterpret_cast<const unsigned char *>(publicKey.constData())) == 0;
}

QString keyText(const QByteArray &key)
{
    return QString::fromLatin1(key.toBase64());
}

QByteArray keyFromText(const QString &text, int bytes)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != bytes)
        return QByteArray();
    return decoded.decoded;
}

} // namespace updater::signature
