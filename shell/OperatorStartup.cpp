/*
 * Reads the logged-in operator's dy_czy row once and splits it between the shared login state and
 * the returned startup value. The state's currentOperatorCode must be set beforehand, since the
 * row is looked up by it.
 */
#include "shell/OperatorStartup.h"

#include "platform/db/DbSession.h"
#include "shell/LoginState.h"

namespace shell {

namespace {
constexpr int kMenuTokenLength = 6;
constexpr int kTaxUnitCodeLength = 4;
} // namespace

QStringList parseMenuTokens(const QString &stored)
{
    QStringList tokens;
    qsizetype start = 0;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (stored.at(i) != QLatin1Char(','))
            continue;
        // "ABCDEF,123456789,XYZ" gives "ABCDEF" and "123456": a longer token is cut to six
        // characters, and XYZ has no comma after it.
        tokens.append(stored.mid(start, kMenuTokenLength));
        start = i + 1;
    }
    return tokens;
}

OperatorStartup loadOperatorStartup(platform::DbSession &db, LoginState &state)
{
    OperatorStartup startup;
    auto query = db.exec(QStringLiteral("select czyqx,czymc,cxswjg,czswjg,jzswjg,qy_id from dy_czy"
                                        " where czybm=:czybm"),
                         {{QStringLiteral("czybm"), state.currentOperatorCode}});
    // Without a row, found stays false and the state keeps what it held before.
    if (!query.next())
        return startup;
    startup.found = true;
    startup.displayName = query.value(1).toString();
    startup.menuTokens = parseMenuTokens(query.value(0).toString());
    state.operatorName = startup.displayName;
    state.queryOffices = OfficeList::parse(query.value(2).toString());
    state.operateOffices = OfficeList::parse(query.value(3).toString());
    state.bookOffices = OfficeList::parse(query.value(4).toString());
    state.taxUnitCode = query.value(5).toString().left(kTaxUnitCodeLength);
    return startup;
}

} // namespace shell
