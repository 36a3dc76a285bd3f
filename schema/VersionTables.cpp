#include "schema/Schema.h"
#include "schema/Upgrade.h"

namespace schema {

QString versionTableStatement()
{
    // One row: the schema version of the database, which the console upgrades at its start.
    return QStringLiteral("create table dy_sjkbb ("
                          " id integer default 1 not null primary key check (id=1),"
                          " bbh integer not null)");
}

Module versionModule()
{
    Module m;
    m.name = QStringLiteral("version");
    m.statements = {
        versionTableStatement(),
        // A new database starts at the version of the program that creates it.
        QStringLiteral("insert into dy_sjkbb (id, bbh) values (1, %1)").arg(currentSchemaVersion()),
    };
    return m;
}

} // namespace schema
