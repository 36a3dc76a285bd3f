/*
 * Builds a new database by running each module's statement lists in turn inside one transaction.
 * The plain `create table` statements, such as the one for dy_czy, fail on a table that already
 * exists, so an older database goes through upgradeSchema instead.
 */
#include "schema/Schema.h"

#include "platform/db/DbSession.h"

namespace schema {

std::vector<Module> modules()
{
    return {shellModule(),
            taxpayerModule(),
            logModule(),
            qualificationModule(),
            qualificationExtraModule(),
            invoiceModule(),
            constructionModule(),
            windowIssuingModule(),
            invoiceVoidModule(),
            realEstateModule(),
            projectQueryModule(),
            surrenderModule(),
            comparisonModule(),
            costAssessmentModule(),
            settingsModule(),
            affordableHousingModule(),
            verificationModule(),
            outsideFilledModule(),
            versionModule()};
}

void createSchema(platform::DbSession &session)
{
    platform::ScopedTransaction transaction(session);
    const bool postgres = session.backend() == platform::DbBackend::Postgres;
    for (const Module &module : modules()) {
        for (const QString &statement : module.statements)
            session.exec(statement);
        // A module can leave a table wholly to this list: settings makes fh_3no here and then its
        // index, so order matters within the list too.
        for (const QString &statement : postgres ? module.postgresStatements : module.sqliteStatements)
            session.exec(statement);
    }
    transaction.commit();
}

} // namespace schema
