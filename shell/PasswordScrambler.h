#pragma once

#include <QByteArray>
#include <QString>

#include "shell/PasswordKey.h"

namespace shell {

// Two upper-case hexadecimal digits per byte, in order.
QString passwordHex(const QByteArray &bytes);

// The stored form of a password (its code-page bytes): each byte xor the high byte of a running
// 16-bit key; a byte that would scramble to 0 is kept as it was. Returned as passwordHex text.
QString scramblePassword(const QByteArray &password, const PasswordKey &key);

// The stored form of a password as typed (GBK bytes).
QString scramblePasswordText(const QString &password, const PasswordKey &key);

} // namespace shell
