#include "schema/Schema.h"

namespace schema {

// The affordable-housing register: single house units of a developer registered by tax staff.
Module affordableHousingModule()
{
    Module m;
    m.name = QStringLiteral("affordableHousing");
    m.statements = {
        // wdh is "BA" + operator + yyyymmdd + 5 digits; xgrq is read, never written here.
        QStringLiteral("create table dy_xxbdc_jjsyf ("
                       " wdh varchar(40) not null primary key,"
                       " qy_id varchar(20) not null,"
                       " xqmc varchar(200),"
                       " qh varchar(20),"
                       " lh varchar(20),"
                       " sh varchar(20),"
                       " jzmj varchar(20),"
                       " lrrq timestamp(3),"
                       " zt varchar(2),"
                       " xgrq timestamp(3))"),
        // A unit is registered at most once.
        QStringLiteral(
            "create unique index ix_dy_xxbdc_jjsyf_unit on dy_xxbdc_jjsyf (qy_id, xqmc, qh, lh, sh)"),
        QStringLiteral("create index ix_dy_xxbdc_jjsyf_lrrq on dy_xxbdc_jjsyf (lrrq)"),
    };
    return m;
}

} // namespace schema
