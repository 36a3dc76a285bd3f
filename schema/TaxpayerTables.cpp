#include "schema/Schema.h"

namespace schema {

Module taxpayerModule()
{
    Module m;
    m.name = QStringLiteral("taxpayers");
    m.statements = {
        // The register of invoicing units. Statuses "02" and "03" are set outside the console.
        QStringLiteral("create table dy_kpdw ("
                       " qy_id varchar(20) not null primary key,"
                       " dwmc varchar(200),"
                       " frdb varchar(50),"
                       " yyzh varchar(50),"
                       " kyrq timestamp(3),"
                       " swdjzh varchar(50),"
                       " zy varchar(200),"
                       " fy varchar(200),"
                       " dwdz varchar(200),"
                       " hybm varchar(10),"
                       " jjlxbm varchar(10),"
                       " lxdh varchar(50),"
                       " sjhm varchar(50),"
                       " swjgbm varchar(11),"
                       " swlxr varchar(20),"
                       " zt varchar(2) default '01')"),
        // Jurisdiction lists join units to their office; the register query filters on the day.
        QStringLiteral("create index ix_dy_kpdw_swjgbm on dy_kpdw (swjgbm)"),
        QStringLiteral("create index ix_dy_kpdw_kyrq on dy_kpdw (kyrq)"),

        // Code tables filled outside the console.
        QStringLiteral("create table dy_hy ("
                       " hybm varchar(10) not null primary key,"
                       " hymc varchar(100))"),
        QStringLiteral("create table dy_jjxz ("
                       " jjxzbm varchar(10) not null primary key,"
                       " jjxzmc varchar(100))"),
    };
    return m;
}

} // namespace schema
