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

QString refusedPasswordLength(const QString &password)
{
    if (password.size() <= kPasswordMaxLength)
        return {};
    return QStringLiteral("密码不能超过%1个字符").arg(kPasswordMaxLength);
}

} // namespace shell
