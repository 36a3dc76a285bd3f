#include "schema/Schema.h"

namespace schema {

// Declared tax against invoiced amounts: the monthly bookkeeping, the suspension log and the
// declarations fetched for one taxpayer, with the tax kind and tax item code tables.
Module comparisonModule()
{
    Module m;
    m.name = QStringLiteral("comparison");
    m.statements = {
        // One booking run: one invoice kind, one month, one bookkeeping jurisdiction. wdh is
        // "BD" + operator + yyyymmdd + 5 digits; yf "01".."12".
        QStringLiteral("create table fp_kpsjbdzb ("
                       " wdh varchar(30) not null primary key,"
                       " nd integer not null,"
                       " yf varchar(2) not null,"
                       " rq timestamp(3),"
                       " fplxbm varchar(10) not null,"
                       " czybm varchar(7))"),
        QStringLiteral("create index ix_fp_kpsjbdzb_period on fp_kpsjbdzb (fplxbm, nd, yf)"),
        // One row per taxpayer of a run; amounts in yuan with two decimals, jg the declared tax
        // less what the invoices call for (negative: declared too little).
        QStringLiteral("create table fp_kpsjbdmx ("
                       " wdh varchar(30) not null,"
                       " wdxh integer not null,"
                       " qy_id varchar(20) not null,"
                       " nd varchar(4) not null,"
                       " yf varchar(2) not null,"
                       " kpje numeric(18,2) default 0,"
                       " sbje numeric(18,2) default 0,"
                       " fplxbm varchar(10),"
                       " sl numeric(9,4),"
                       " jg numeric(18,2) default 0,"
                       " sbyye numeric(18,2) default 0,"
                       " djje numeric(18,2) default 0,"
                       " primary key (wdh, wdxh))"),
        QStringLiteral("create index ix_fp_kpsjbdmx_period on fp_kpsjbdmx (nd, yf, qy_id)"),
        // A taxpayer's rows, found when the taxpayer is renumbered.
        QStringLiteral("create index ix_fp_kpsjbdmx_qy_id on fp_kpsjbdmx (qy_id)"),

        // Suspensions ("01", wdh "BD...") and resumptions ("02", wdh "HF...") of grants; rows
        // are only ever added.
        QStringLiteral("create table fp_kpzg_rz ("
                       " wdh varchar(30) not null primary key,"
                       " qy_id varchar(20) not null,"
                       " fplxbm varchar(10),"
                       " ggztbz varchar(100),"
                       " rdrq timestamp(3),"
                       " czybm varchar(7),"
                       " rdwdh varchar(30),"
                       " rdlx varchar(2))"),
        QStringLiteral("create index ix_fp_kpzg_rz_qy on fp_kpzg_rz (qy_id, fplxbm)"),

        // Declarations of one taxpayer as last fetched from the service bus; no key, each
        // extraction replaces the taxpayer's rows.
        QStringLiteral("create table tax_sbzs ("
                       " nsrsbh varchar(20),"
                       " yskm_dm varchar(20),"
                       " zsxm_dm varchar(10),"
                       " zspm_dm varchar(10),"
                       " xssr numeric(18,2),"
                       " nsr_swjg_dm varchar(11),"
                       " hymx_dm varchar(10),"
                       " sssq_q timestamp(3),"
                       " sssq_z timestamp(3),"
                       " sl numeric(9,4),"
                       " kssl numeric(18,2),"
                       " se numeric(18,2))"),
        QStringLiteral("create index ix_tax_sbzs_nsrsbh on tax_sbzs (nsrsbh)"),

        // Tax kinds and tax items of the tax collection system, filled by the installation.
        QStringLiteral("create table dy_sz ("
                       " szbm varchar(10) not null primary key,"
                       " szmc varchar(100))"),
        QStringLiteral("create table dy_sm ("
                       " smbm varchar(10) not null primary key,"
                       " smmc varchar(100))"),
    };
    return m;
}

} // namespace schema
