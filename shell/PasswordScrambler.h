#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "shell/PasswordKey.h"

namespace shell {

// The stored form fills dy_czy.czymm (128 characters) with two hexadecimal digits per code-page
// byte, and a character takes at most two GBK bytes: so every dialog that sets or checks a
// password accepts this many characters, and a password that can be saved can be used to log in.
inline constexpr int kStoredPasswordCapacity = 128;
inline constexpr int kPasswordMaxLength = kStoredPasswordCapacity / 2 / 2;

// The running key after one scrambled byte `r`: ((k + r) * M + A), the sum and the product each
// wrapped to 16 bits. Computed in unsigned 32 bits, since the product of two 16-bit values does
// not fit a signed int.
constexpr quint16 nextPasswordKey(quint16 k, quint8 r, const PasswordKey &key)
{
    const quint32 sum = (quint32{k} + r) & 0xFFFFu;
    const quint32 product = (sum * quint32{key.multiplier}) & 0xFFFFu;
    return static_cast<quint16>((product + key.addend) & 0xFFFFu);
}

// Two upper-case hexadecimal digits per byte, in order.
QString passwordHex(const QByteArray &bytes);

// The stored form of a password (its code-page bytes): each byte xor the high byte of a running
// 16-bit key; a byte that would scramble to 0 is kept as it was. Returned as passwordHex text.
QString scramblePassword(const QByteArray &password, const PasswordKey &key);

// The stored form of a password as typed (GBK bytes).
QString scramblePasswordText(const QString &password, const PasswordKey &key);

// The password as typed whose stored form is `stored`, read back with the key; nothing when no
// password has that form (not the two digits per byte the form is made of, or scrambled with
// another key into bytes that are no GBK text).
std::optional<QString> unscramblePasswordText(const QString &stored, const PasswordKey &key);

// Why a password cannot be stored (longer than kPasswordMaxLength); empty when it can.
QString refusedPasswordLength(const QString &password);

} // namespace shell
