#pragma once

#include <QStringList>

#include <vector>

namespace platform {
class DbSession;
}

namespace schema {

// The tables, indexes, reference rows and procedures of one subsystem. `statements` run
// unchanged on SQLite and PostgreSQL; `postgresStatements` hold what only the shared server
// has (the database procedures; the embedded database runs their steps in the session), and
// `sqliteStatements` what the embedded database spells its own way. Both run after `statements`.
struct Module
{
    QString name;
    QStringList statements;
    QStringList postgresStatements;
    QStringList sqliteStatements;
};

// Every module, in the order they must be created. A subsystem adds its tables by adding a
// module function here.
std::vector<Module> modules();

// Creates the whole schema in an empty database, in one transaction.
void createSchema(platform::DbSession &session);

Module shellModule();
Module taxpayerModule();
Module logModule();
Module qualificationModule();
Module qualificationExtraModule();
Module invoiceModule();
Module constructionModule();
Module windowIssuingModule();
Module invoiceVoidModule();
Module realEstateModule();
Module affordableHousingModule();
Module projectQueryModule();
Module surrenderModule();
Module comparisonModule();
Module costAssessmentModule();
Module settingsModule();
Module verificationModule();
Module outsideFilledModule();
Module versionModule();

// The statement that creates the one-row table of the schema version.
QString versionTableStatement();

} // namespace schema
