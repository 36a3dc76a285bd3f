#include "schema/Schema.h"

namespace schema {

// What hangs off a qualification: the monthly extras and the service-trade invoice items.
Module qualificationExtraModule()
{
    Module m;
    m.name = QStringLiteral("qualificationExtra");
    m.statements = {
        // Monthly extras: wdh is "RD" + operator + yyyymmdd + 5 digits; fwdh the grant (dy_kpzg.rdwdh).
        // yxrqq and yxrqz are the first and last day of the calendar month of the extra.
        QStringLiteral("create table dy_kpzgmx ("
                       " wdh varchar(30) not null primary key,"
                       " qy_id varchar(20) not null,"
                       " fwdh varchar(30),"
                       " yxrqq timestamp(3) not null,"
                       " yxrqz timestamp(3),"
                       " kpje integer default 0,"
                       " zfje integer default 0,"
                       " fplxbm varchar(10) not null,"
                       " bz text,"
                       " lrrq timestamp(3),"
                       " czybm varchar(7))"),
        // One extra per taxpayer, kind and month, whichever console grants it.
        QStringLiteral("create unique index ux_dy_kpzgmx_month on dy_kpzgmx (qy_id, fplxbm, yxrqq)"),
        QStringLiteral("create index ix_dy_kpzgmx_lrrq on dy_kpzgmx (lrrq)"),
        QStringLiteral("create index ix_dy_kpzgmx_fwdh on dy_kpzgmx (fwdh)"),

        // Service-trade invoice items per taxpayer and kind; xmbm is a 4-digit code the save
        // takes as the next free number of the taxpayer.
        QStringLiteral("create table dy_kpxm ("
                       " xmbm varchar(4) not null,"
                       " qy_id varchar(20) not null,"
                       " xmmc varchar(100),"
                       " qybj varchar(2) default '01',"
                       " fplxbm varchar(10),"
                       " primary key (qy_id, xmbm))"),
    };
    return m;
}

} // namespace schema
