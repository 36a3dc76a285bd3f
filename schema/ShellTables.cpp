#include "schema/Schema.h"

namespace schema {

Module shellModule()
{
    Module m;
    m.name = QStringLiteral("shell");
    m.statements = {
        // Operators: tax operators (swczy "1") and enterprise users (swczy "0").
        QStringLiteral("create table dy_czy ("
                       " czybm varchar(7) not null primary key,"
                       " czydlm varchar(50) not null,"
                       " czymc varchar(50),"
                       " czymm varchar(128),"
                       " qy_id varchar(20),"
                       " czybh integer default 1,"
                       " czyzt varchar(2) default '01',"
                       " swczy varchar(1) default '1',"
                       " czyqx varchar(2000) default '',"
                       " czyczqx varchar(2) default '00',"
                       " czycxqx varchar(2) default '00',"
                       " cxswjg varchar(2000) default '',"
                       " czswjg varchar(2000) default '',"
                       " jzswjg varchar(2000) default '')"),
        // The login looks an operator up by login name among tax operators or enterprise users.
        QStringLiteral("create index ix_dy_czy_login on dy_czy (czydlm, swczy)"),
        QStringLiteral("create index ix_dy_czy_qy_id on dy_czy (qy_id)"),
        // Rows that saves lock first when no row of their own can hold their rule: "czybm" for
        // numbering new operators (codes follow the largest one stored), "tax_dm" for replacing
        // a code table copy. Consoles then save one after another, each seeing what the one
        // before it committed.
        QStringLiteral("create table dy_bcsd (sdbm varchar(20) not null primary key)"),
        QStringLiteral("insert into dy_bcsd (sdbm) values ('czybm')"),
        QStringLiteral("insert into dy_bcsd (sdbm) values ('tax_dm')"),

        // Tax offices, filled outside the console.
        QStringLiteral("create table dy_swjg ("
                       " swjgbm varchar(11) not null primary key,"
                       " swjgmc varchar(100) not null,"
                       " sjswjg varchar(11),"
                       " swjgjb integer default 0,"
                       " qybj varchar(2) default '01')"),
        QStringLiteral("create index ix_dy_swjg_parent on dy_swjg (sjswjg)"),
        QStringLiteral("create index ix_dy_swjg_name on dy_swjg (swjgmc)"),

        // The menu items as the rights dialog knows them: rows with menu_qybj "1" are generated
        // from the console's menu, rows with "2" are kept by the generation.
        QStringLiteral("create table fp_menu ("
                       " menu_id varchar(10) not null,"
                       " menu_cname varchar(100),"
                       " menu_level integer default 0,"
                       " menu_name varchar(20),"
                       " menu_qybj varchar(1) not null,"
                       " primary key (menu_qybj, menu_id))"),
        QStringLiteral("create index ix_fp_menu_name on fp_menu (menu_name)"),
    };
    return m;
}

} // namespace schema
