/*
 * Cuts a stored jurisdiction text into office codes and turns them into a numbered placeholder
 * condition, whose text and values agree only when fragment() and bind() get the same prefix.
 */
#include "shell/OfficeList.h"

#include "platform/db/DbSession.h"

namespace shell {

namespace {
constexpr int kOfficeCodeLength = 11;
}

OfficeList OfficeList::parse(const QString &stored)
{
    QStringList codes;
    qsizetype start = 0;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (stored.at(i) != QLatin1Char(','))
            continue;
        // The text "12345678901,12," gives "12345678901" and then "12,".
        codes.append(stored.mid(start, kOfficeCodeLength));
        start = i + 1;
    }
    return OfficeList(codes);
}

QString OfficeList::fragment(const QString &prefix) const
{
    if (m_codes.isEmpty())
        return {};
    QStringList names;
    names.reserve(m_codes.size());
    for (qsizetype i = 0; i < m_codes.size(); ++i)
        names.append(QLatin1Char(':') + prefix + QString::number(i));
    return QStringLiteral("  in (") + names.join(QLatin1Char(',')) + QLatin1Char(')');
}

void OfficeList::bind(QVariantMap &binds, const QString &prefix) const
{
    // Numbered from 0 as in fragment(); an empty list adds nothing.
    for (qsizetype i = 0; i < m_codes.size(); ++i)
        binds.insert(prefix + QString::number(i), platform::DbSession::keyText(m_codes.at(i)));
}

} // namespace shell
