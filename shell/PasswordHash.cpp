/*
 * Makes and checks the stored passwords of tax operators. matchPassword tells the two stored forms
 * apart by their prefix and checks a hash through libsodium, a scrambled form by scrambling the
 * typed password again.
 */
#include "shell/PasswordHash.h"

#include "platform/db/DbSession.h"
#include "shell/PasswordScrambler.h"

#include <sodium.h>

namespace shell {

namespace {

void requireSodium()
{
    // sodium_init returns 1 when the library is already initialised, so calling this before each
    // use is fine.
    if (sodium_init() < 0)
        throw platform::DbError(QStringLiteral("密码散列库无法初始化"));
}

} // namespace

QString hashPassword(const QString &password)
{
    requireSodium();
    const QByteArray bytes = password.toUtf8();
    char stored[crypto_pwhash_STRBYTES];
    // The interactive limits: a login costs a fraction of a second, guessing costs the same per try.
    if (crypto_pwhash_str(stored, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw platform::DbError(QStringLiteral("内存不足，无法保存密码"));
    return QString::fromLatin1(stored);
}

bool isPasswordHash(const QString &stored)
{
    // A scrambled form consists of hexadecimal digits, so it can never begin with "$".
    return stored.startsWith(QLatin1String("$argon2"));
}

PasswordMatch matchPassword(const QString &stored, const QString &password, const PasswordKey &key)
{
    if (isPasswordHash(stored)) {
        requireSodium();
        const QByteArray text = stored.toLatin1();
        const QByteArray bytes = password.toUtf8();
        // crypto_pwhash_str's text fits STRBYTES including its terminating zero, so a text this
        // long is not one of its hashes.
        if (text.size() >= static_cast<qsizetype>(crypto_pwhash_STRBYTES))
            return PasswordMatch::Wrong;
        return crypto_pwhash_str_verify(text.constData(), bytes.constData(),
                                        static_cast<unsigned long long>(bytes.size())) == 0
                   ? PasswordMatch::Matches
                   : PasswordMatch::Wrong;
    }
    // An empty password scrambles to an empty text; without the isEmpty test it would match an
    // empty stored form.
    if (key.configured && !stored.isEmpty() && scramblePasswordText(password, key) == stored)
        return PasswordMatch::MatchesScrambled;
    return PasswordMatch::Wrong;
}

schema::ScrambledPasswordHasher scrambledPasswordHasher(const PasswordKey &key)
{
    if (!key.configured)
        return {};
    // The key is captured by value, so the hasher can outlive the argument.
    return [key](const QString &scrambled) {
        const std::optional<QString> password =
            unscramblePasswordText(platform::DbSession::keyText(scrambled), key);
        return password && !password->isEmpty() ? hashPassword(*password) : QString();
    };
}

} // namespace shell
