#include "schema/Schema.h"

namespace schema {

namespace {

// The project table with its indexes. The enterprise client registers projects in the shared
// database without an entry time; the project list selects by it, so the database fills it in
// with the current local time, on the embedded database in the text form the session stores
// date-times in ("yyyy-MM-dd HH:mm:ss.zzz"). The console writes it itself.
QStringList projectStatements(const QString &entryTimeDefault)
{
    return {
        // One row per construction project, registered at the tax office (gcly "02") or by the
        // enterprise client (gcly "01"). Issuing raises kpje and voiding lowers it, so it is never
        // null; a new project's final accounts are open (sfjs "01") until they are made outside
        // the console. The project code is unique over all taxpayers.
        QStringLiteral("create table dy_jzazgc ("
                       " wdh varchar(40) not null primary key,"
                       " gcxmbm varchar(50) not null,"
                       " qy_id varchar(20) not null,"
                       " gcxmmc varchar(200),"
                       " gcdz varchar(200),"
                       " xmjl varchar(50),"
                       " lxdh varchar(50),"
                       " lxsj varchar(50),"
                       " qdrq timestamp(3),"
                       " kgrq timestamp(3),"
                       " gcys numeric(18,2) not null default 0,"
                       " jzmj numeric(18,2) default 0,"
                       " cjdw varchar(200),"
                       " jsdw varchar(200),"
                       " gclb varchar(100),"
                       " jsgq varchar(100),"
                       " jgrq timestamp(3),"
                       " kpje numeric(18,2) not null default 0,"
                       " gcly varchar(2),"
                       " sfjs varchar(2) not null default '01',"
                       " jsmj numeric(18,2),"
                       " jsje numeric(18,2),"
                       " lrrq timestamp(3) default %1,"
                       " xmfl varchar(10),"
                       " fkdw varchar(200),"
                       " fkdwdm varchar(20),"
                       " skdw varchar(200),"
                       " skdwdm varchar(20),"
                       " zcbr varchar(1),"
                       " fcbr varchar(1))")
            .arg(entryTimeDefault),
        QStringLiteral("create unique index ux_dy_jzazgc_gcxmbm on dy_jzazgc (gcxmbm)"),
        // Issuing and the corrections find a project by taxpayer and code; the project list
        // selects by entry date.
        QStringLiteral("create index ix_dy_jzazgc_qy_id on dy_jzazgc (qy_id, gcxmbm)"),
        QStringLiteral("create index ix_dy_jzazgc_lrrq on dy_jzazgc (lrrq)"),

    };
}

} // namespace

// Construction-and-installation projects and their classification.
Module constructionModule()
{
    Module m;
    m.name = QStringLiteral("construction");
    m.statements = {
        // Project kinds, a code table filled outside the console; qybj "1" marks the enabled ones.
        QStringLiteral("create table dy_jzxmfl ("
                       " xmbm varchar(10) not null primary key,"
                       " xmjc varchar(100),"
                       " qybj varchar(1) default '1')"),
    };
    m.postgresStatements = projectStatements(QStringLiteral("localtimestamp(3)"));
    m.sqliteStatements =
        projectStatements(QStringLiteral("(strftime('%Y-%m-%d %H:%M:%f','now','localtime'))"));
    return m;
}

} // namespace schema
