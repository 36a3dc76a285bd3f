#pragma once

#include "schema/Upgrade.h"
#include "shell/PasswordKey.h"

#include <QString>

namespace shell {

// Tax operators log in at this console only, so their passwords are stored as salted, slow
// hashes (argon2id in libsodium's text form, well within dy_czy.czymm): the stored form gives
// no password back, not even with the installation's password key, and equal passwords look
// different. Enterprise users keep the scrambled form, which their invoicing client checks.

// The stored form of a tax operator's password as typed. Throws platform::DbError when the
// hash cannot be made (the machine is out of memory).
QString hashPassword(const QString &password);

// Whether a stored form is a hash (rather than a scrambled form).
bool isPasswordHash(const QString &stored);

// How a password as typed compares with its stored form.
enum class PasswordMatch
{
    Wrong,
    Matches,
    // It matches an older scrambled form, which a tax operator's row should no longer keep.
    MatchesScrambled,
};
PasswordMatch matchPassword(const QString &stored, const QString &password, const PasswordKey &key);

// The hash a tax operator's scrambled form is replaced with by the schema upgrade; none without
// the installation's password key, so that the upgrade refuses rather than store a wrong hash.
schema::ScrambledPasswordHasher scrambledPasswordHasher(const PasswordKey &key);

} // namespace shell
