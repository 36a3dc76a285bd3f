/*
 * Small rules the tax comparison shares: looking up a kind's code, its rate, the stored form of a
 * month, and whether a declaration reply may be used.
 */
#include "taxpayers/ComparisonKinds.h"

#include "platform/db/DbSession.h"
#include "shell/ServiceBusReply.h"

#include <QSqlQuery>

namespace taxpayers {

QString kindCodeForName(platform::DbSession &db, const QString &name)
{
    if (name.trimmed().isEmpty())
        return QString();
    const QVariant code = db.scalar(QStringLiteral("select fplxbm from bm_fplx where fplxmc=:mc"),
                                    {{QStringLiteral("mc"), platform::DbSession::keyText(name)}});
    return code.isValid() ? code.toString().trimmed() : QString();
}

double comparisonRate(const QString &kindCode, bool *isNumber)
{
    bool ok = false;
    // A code that is not a number leaves 0 here and so also gets 1.0; only isNumber tells it from
    // a real kind without a special rate.
    const int kind = kindCode.trimmed().toInt(&ok);
    if (isNumber)
        *isNumber = ok;
    switch (kind) {
    case 261:
    case 461:
        return 0.03;
    case 361:
    case 400:
        return 0.05;
    default:
        return 1.0;
    }
}

QString twoDigitMonth(int month)
{
    // Pads to two digits: 3 becomes "03", 12 stays "12".
    return QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
}

QString declarationReplyRefusal(const shell::ReplyCheck &reply)
{
    // The call's own error goes first, so status and code are judged only for a reply that passed
    // its check.
    if (!reply.ok())
        return reply.error;
    if (reply.status == 0 && (reply.code == 2000 || reply.code == 2005))
        return QString();
    const QString words = reply.replyMessage.isEmpty() ? QStringLiteral("查询出现异常") : reply.replyMessage;
    return QStringLiteral("%1（状态%2，代码%3）").arg(words).arg(reply.status).arg(reply.code);
}

} // namespace taxpayers
