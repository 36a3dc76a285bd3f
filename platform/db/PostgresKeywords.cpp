/*
 * Turns blank-separated key=value words into connection parameters, starting from local defaults
 * and overwriting one field per recognised key, so the later of two equal keys wins.
 */
#include "platform/db/PostgresKeywords.h"

namespace platform {

ConnectionParams postgresParamsFromKeywords(const QString &keywords)
{
    ConnectionParams p;
    p.driver = QStringLiteral("QPSQL");
    p.host = QStringLiteral("127.0.0.1");
    p.port = 5432;
    p.database = QStringLiteral("postgres");
    for (const QString &part : keywords.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString key = part.section(QLatin1Char('='), 0, 0);
        // Everything after the first "=" is the value, so "password=a=b" gives "a=b".
        const QString value = part.section(QLatin1Char('='), 1);
        if (key == QLatin1String("host"))
            p.host = value;
        else if (key == QLatin1String("port"))
            p.port = value.toInt();
        else if (key == QLatin1String("user"))
            p.user = value;
        else if (key == QLatin1String("password"))
            p.password = value;
    }
    return p;
}

} // namespace platform
