#include "schema/Schema.h"

namespace schema {

// Invoice ranges handed back to the tax office, written by the enterprise invoicing client.
Module surrenderModule()
{
    Module m;
    m.name = QStringLiteral("surrender");
    m.statements = {
        // One row per surrendered range: the surrender document, the kind and code, the first and
        // last number and how many invoices it held, when and why.
        QStringLiteral("create table fp_fpjx ("
                       " qy_id varchar(20) not null,"
                       " tkdh varchar(40),"
                       " fplxbm varchar(10),"
                       " fpdm varchar(20),"
                       " fpqh varchar(20),"
                       " fpzh varchar(20),"
                       " tkfs integer,"
                       " tkrq timestamp(3),"
                       " bz varchar(200))"),
        // The surrendered-invoice query selects by surrender date; renumbering selects by taxpayer.
        QStringLiteral("create index ix_fp_fpjx_tkrq on fp_fpjx (tkrq)"),
        QStringLiteral("create index ix_fp_fpjx_qy_id on fp_fpjx (qy_id)"),
        // The surrendered-invoice query finds the range that holds one invoice code and number.
        QStringLiteral("create index ix_fp_fpjx_fp on fp_fpjx (fpdm, fpqh)"),
    };
    return m;
}

} // namespace schema
