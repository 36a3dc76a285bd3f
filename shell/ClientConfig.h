#pragma once

#include <QString>

#include <functional>

namespace shell {

struct ConsoleSettings;

// Where EncryptText takes its start value from: a number in 0..255 per call.
using StartValueSource = std::function<int()>;

// A source of random start values, so that the same text is scrambled differently each time.
StartValueSource randomStartValues();

// EncryptText: the text's GBK bytes scrambled with `key` into upper-case hexadecimal, starting
// with the start value; the enterprise invoicing client reads it with the same key.
QString EncryptText(const QString &text, const QString &key, const StartValueSource &startValue);
// DecryptText: the text EncryptText scrambled. Throws std::invalid_argument for a value that is
// not pairs of hexadecimal digits, or for an empty key.
QString DecryptText(const QString &hex, const QString &key);

// The client key of this installation ([client] key of installation.ini); it must equal the
// enterprise invoicing client's.
QString clientKey(const ConsoleSettings &settings);

// client.ini of the enterprise invoicing client, in the installation directory.
QString clientIniPath(const ConsoleSettings &settings);
// Writes [connect] ip := EncryptText(address) into client.ini, creating the file when missing.
// False when the file cannot be written.
bool writeClientAddress(const ConsoleSettings &settings, const QString &address,
                        const StartValueSource &startValue);
// The address read back from client.ini; empty when the value is empty. Throws
// std::invalid_argument for a value that cannot be read.
QString readClientAddress(const ConsoleSettings &settings);

} // namespace shell
