#include "schema/Schema.h"

namespace schema {

// The cost warning values of a year and the project cost assessments that compare the
// developers' cost ledgers with them. Only the console writes these tables. The warning values
// are numbered by the database as they are inserted.
Module costAssessmentModule()
{
    Module m;
    m.name = QStringLiteral("costAssessment");
    m.statements = {
        // Assessment header, one row per assessed project; wdh_cbjk is the "pg" document number.
        QStringLiteral("create table jk_xxbdc_zb ("
                       " wdh_cbjk varchar(40) not null primary key,"
                       " qy_id varchar(20),"
                       " dwmc varchar(200),"
                       " xmmc varchar(200),"
                       " xmdz varchar(200),"
                       " jzmj numeric(18,2),"
                       " zdmj numeric(18,2),"
                       " tdjk numeric(18,2))"),
        // The stored assessment is found by developer name and project name.
        QStringLiteral("create index ix_jk_xxbdc_zb_dwmc on jk_xxbdc_zb (dwmc, xmmc)"),
        // Assessment rows: main works (xmbz "1") first, then auxiliary works ("0"). The rates are
        // kept unrounded.
        QStringLiteral("create table jk_xxbdc_mx ("
                       " wdh_cbjk varchar(40) not null,"
                       " wdxh integer not null,"
                       " jklr varchar(200),"
                       " kgsj timestamp(3),"
                       " ysje numeric(18,2),"
                       " jsje numeric(18,2),"
                       " jszj numeric(18,2),"
                       " ysjscy numeric(18,2),"
                       " ysjscyl double precision,"
                       " jsjjcy numeric(18,2),"
                       " jsjjcyl double precision,"
                       " xmbm varchar(10),"
                       " jgbm varchar(10),"
                       " xmbz varchar(1),"
                       " primary key (wdh_cbjk, wdxh))"),
    };
    // Warning values per cost item, building structure and year, and per auxiliary-works kind
    // and year; wdh is given by the database.
    m.postgresStatements = {
        QStringLiteral("create table dy_xxbdc_jayjz ("
                       " wdh serial primary key,"
                       " cbxmbm varchar(10),"
                       " fwjgbm varchar(10),"
                       " nd varchar(10),"
                       " yjcs numeric(18,2))"),
        QStringLiteral("create table dy_xxbdc_fsyjz ("
                       " wdh serial primary key,"
                       " fsxmcb varchar(10),"
                       " nd varchar(10),"
                       " yjcs numeric(18,2))"),
    };
    m.sqliteStatements = {
        QStringLiteral("create table dy_xxbdc_jayjz ("
                       " wdh integer primary key autoincrement,"
                       " cbxmbm varchar(10),"
                       " fwjgbm varchar(10),"
                       " nd varchar(10),"
                       " yjcs numeric(18,2))"),
        QStringLiteral("create table dy_xxbdc_fsyjz ("
                       " wdh integer primary key autoincrement,"
                       " fsxmcb varchar(10),"
                       " nd varchar(10),"
                       " yjcs numeric(18,2))"),
    };
    for (QStringList *statements : {&m.postgresStatements, &m.sqliteStatements}) {
        // A year's set is generated once: one value per year and combination, also when two
        // consoles generate the same year at once.
        statements->append(QStringLiteral(
            "create unique index ix_dy_xxbdc_jayjz_nd on dy_xxbdc_jayjz (nd, cbxmbm, fwjgbm)"));
        statements->append(
            QStringLiteral("create unique index ix_dy_xxbdc_fsyjz_nd on dy_xxbdc_fsyjz (nd, fsxmcb)"));
    }
    return m;
}

} // namespace schema
