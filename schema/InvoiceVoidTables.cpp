#include "schema/Schema.h"

namespace schema {

// Voids of invoices issued at the window.
Module invoiceVoidModule()
{
    Module m;
    m.name = QStringLiteral("invoiceVoid");
    m.statements = {
        // One row per voided invoice; zfwdh is "ZF" + operator + yyyymmdd + 5 digits. zfbz is
        // written outside the console and read by the void queries.
        QStringLiteral("create table fp_fptkzf ("
                       " zfwdh varchar(40) not null primary key,"
                       " qy_id varchar(20) not null,"
                       " kpwdh varchar(40) not null,"
                       " kpdwmc varchar(200),"
                       " fkdw varchar(200),"
                       " fplxbm varchar(10),"
                       " fpdm varchar(20),"
                       " fphm varchar(20),"
                       " zfrq timestamp(3),"
                       " zflxbm varchar(10),"
                       " kpje numeric(18,2),"
                       " czybm varchar(20),"
                       " zfbz varchar(10))"),
        // The void queries look voids up by invoice, by unit and by void date.
        QStringLiteral("create index ix_fp_fptkzf_kpwdh on fp_fptkzf (kpwdh)"),
        QStringLiteral("create index ix_fp_fptkzf_fp on fp_fptkzf (fpdm, fphm)"),
        QStringLiteral("create index ix_fp_fptkzf_qy_zfrq on fp_fptkzf (qy_id, zfrq)"),
        // The void queries search by invoice number alone as well.
        QStringLiteral("create index ix_fp_fptkzf_fphm on fp_fptkzf (fphm)"),
    };
    return m;
}

} // namespace schema
