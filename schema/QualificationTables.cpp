#include "schema/Schema.h"

namespace schema {

// Invoicing qualifications, invoice kinds and single-invoice limits.
Module qualificationModule()
{
    Module m;
    m.name = QStringLiteral("qualification");
    m.statements = {
        // Invoicing qualifications, one row per grant; rdwdh is "RD" + operator + yyyymmdd + 5 digits.
        QStringLiteral("create table dy_kpzg ("
                       " rdwdh varchar(30) not null primary key,"
                       " qy_id varchar(20) not null,"
                       " fplxbm varchar(10),"
                       " kpxebm varchar(10),"
                       " skzzh varchar(50),"
                       " skfwh varchar(50),"
                       " rdrq timestamp(3),"
                       " yxrqq timestamp(3),"
                       " yxrqz timestamp(3),"
                       " mkpfs integer,"
                       " syzt varchar(2) default '01',"
                       " czybm varchar(7),"
                       " ykpje integer default 0,"
                       " yzfje integer default 0,"
                       " syfwybj varchar(1) default '0',"
                       " xgrq timestamp(3),"
                       " hfrq timestamp(3),"
                       " printno varchar(50))"),
        // The period check and the window permission look a grant up by taxpayer, kind and
        // validity; the register query filters on the grant date.
        QStringLiteral("create index ix_dy_kpzg_qy_fplx on dy_kpzg (qy_id, fplxbm, yxrqq)"),
        QStringLiteral("create index ix_dy_kpzg_rdrq on dy_kpzg (rdrq)"),

        // Invoice kinds; every dialog translates between code and name.
        QStringLiteral("create table bm_fplx ("
                       " fplxbm varchar(10) not null primary key,"
                       " fplxmc varchar(100) not null,"
                       " qybj varchar(2) default '01')"),
        QStringLiteral("create index ix_bm_fplx_fplxmc on bm_fplx (fplxmc)"),
        // The kinds the console names by code; "400" is recognised by its name.
        QStringLiteral("insert into bm_fplx (fplxbm, fplxmc, qybj) values"
                       " ('261', '建筑安装业窗口发票', '01'),"
                       " ('262', '建筑业窗口发票（含税务数据）', '01'),"
                       " ('361', '销售不动产发票', '01'),"
                       " ('362', '销售不动产窗口发票', '01'),"
                       " ('400', '社会服务业发票', '01')"),

        // Single-invoice limits in whole yuan, filled outside the console.
        QStringLiteral("create table dy_kpxe ("
                       " xebm varchar(10) not null primary key,"
                       " xkje integer not null,"
                       " qybj varchar(2) default '01')"),
        QStringLiteral("create index ix_dy_kpxe_xkje on dy_kpxe (xkje)"),
    };
    return m;
}

} // namespace schema
