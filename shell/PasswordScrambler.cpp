#include "shell/PasswordScrambler.h"

#include "platform/Gbk.h"

namespace shell {

QString passwordHex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QString scramblePassword(const QByteArray &password, const PasswordKey &key)
{
    QByteArray result = password;
    quint16 k = key.key;
    for (qsizetype i = 0; i < password.size(); ++i) {
        const auto s = static_cast<quint8>(password.at(i));
        const auto r = static_cast<quint8>(s ^ (k >> 8));
        k = nextPasswordKey(k, r, key);
        result[i] = static_cast<char>(r == 0 ? s : r);
    }
    return passwordHex(result);
}

QString scramblePasswordText(const QString &password, const PasswordKey &key)
{
    return scramblePassword(platform::toGbk(password), key);
}

std::optional<QString> unscramblePasswordText(const QString &stored, const PasswordKey &key)
{
    if (stored.isEmpty() || stored.size() % 2 != 0)
        return std::nullopt;
    const QByteArray scrambled = QByteArray::fromHex(stored.toLatin1());
    if (scrambled.size() * 2 != stored.size())
        return std::nullopt;
    QByteArray password = scrambled;
    quint16 k = key.key;
    for (qsizetype i = 0; i < scrambled.size(); ++i) {
        const auto c = static_cast<quint8>(scrambled.at(i));
        const auto high = static_cast<quint8>(k >> 8);
        // A byte equal to the key's high byte was kept as it was (it would have scrambled to 0);
        // any other byte is the password's byte xor that high byte.
        const quint8 r = c == high ? 0 : c;
        password[i] = static_cast<char>(c == high ? c : c ^ high);
        k = nextPasswordKey(k, r, key);
    }
    const QString text = platform::fromGbk(password);
    // Only a form that the password scrambles to again is that password's, as the login has it.
    if (scramblePasswordText(text, key) != stored)
        return std::nullopt;
    return text;
}

QString refusedPasswordLength(const QString &password)
{
    if (password.size() <= kPasswordMaxLength)
        return {};
    return QStringLiteral("密码不能超过%1个字符").arg(kPasswordMaxLength);
}

} // namespace shell
