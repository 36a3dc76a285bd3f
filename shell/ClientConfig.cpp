/*
 * Keeps the address in client.ini as chained, keyed hexadecimal text. Each output byte depends on
 * the byte before it, beginning with the start value, so decoding must run left to right with the
 * same key. Writing and reading share one path and one key lookup, which keeps the two directions
 * matched. An empty key throws in both.
 */
#include "shell/ClientConfig.h"

#include "platform/Gbk.h"
#include "platform/IniFile.h"
#include "shell/ConsoleSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <stdexcept>

namespace shell {

StartValueSource randomStartValues()
{
    return [] {
        return static_cast<int>(QRandomGenerator::global()->bounded(256));
    };
}

QString EncryptText(const QString &text, const QString &key, const StartValueSource &startValue)
{
    // The key length is the divisor that picks each key character, so it must not be zero.
    if (key.isEmpty())
        throw std::invalid_argument("安装设置中缺少开票端密钥！");
    int o = startValue() & 0xFF;
    QString out = QStringLiteral("%1").arg(o, 2, 16, QLatin1Char('0')).toUpper();
    const QByteArray bytes = platform::toGbk(text);
    for (int i = 0; i < bytes.size(); ++i) {
        const int c = static_cast<unsigned char>(bytes.at(i));
        const int k = key.at(i % key.size()).unicode();
        // With start 250, key "A" (65) and byte 49: 299 % 255 = 44, and 44 ^ 65 = 109, giving
        // "FA6D".
        const int v = (((c + o) % 255) ^ k) & 0xFF;
        out += QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
        o = v;
    }
    return out;
}

QString DecryptText(const QString &hex, const QString &key)
{
    if (key.isEmpty())
        throw std::invalid_argument("安装设置中缺少开票端密钥！");
    // Even an empty text encrypts to two digits, the start value.
    if (hex.size() < 2 || hex.size() % 2 != 0)
        throw std::invalid_argument("client.ini中的地址不是有效的加密文本！");
    const auto pair = [&hex](int at) {
        bool ok = false;
        const int value = hex.mid(at, 2).toInt(&ok, 16);
        if (!ok)
            throw std::invalid_argument("client.ini中的地址不是有效的加密文本！");
        return value;
    };
    int o = pair(0);
    QByteArray bytes;
    for (int at = 2, i = 0; at < hex.size(); at += 2, ++i) {
        const int v = pair(at);
        const int t = (v ^ key.at(i % key.size()).unicode()) & 0xFF;
        // A t not above o means the sum wrapped at 255: for "FA6D", t = 44 and o = 250, so 44 +
        // 255 - 250 = 49.
        bytes.append(static_cast<char>(t > o ? t - o : t + 255 - o));
        o = v;
    }
    return platform::fromGbk(bytes);
}

QString clientKey(const ConsoleSettings &settings)
{
    return settings.installation.value(QStringLiteral("client"), QStringLiteral("key"));
}

QString clientIniPath(const ConsoleSettings &settings)
{
    return QDir(settings.installationDir).filePath(QStringLiteral("client.ini"));
}

// An empty key throws before the save, leaving the file on disk as it was.
bool writeClientAddress(const ConsoleSettings &settings, const QString &address,
                        const StartValueSource &startValue)
{
    const QString path = clientIniPath(settings);
    platform::IniFile ini(path);
    ini.setValue(QStringLiteral("connect"), QStringLiteral("ip"),
                 EncryptText(address, clientKey(settings), startValue));
    return ini.save(path);
}

QString readClientAddress(const ConsoleSettings &settings)
{
    const platform::IniFile ini(clientIniPath(settings));
    const QString value = ini.value(QStringLiteral("connect"), QStringLiteral("ip")).trimmed();
    // An empty value returns before decryption, which would throw on it.
    return value.isEmpty() ? QString() : DecryptText(value, clientKey(settings));
}

} // namespace shell
