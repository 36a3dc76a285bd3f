#include "schema/Schema.h"

namespace schema {

// Tables that other programs fill and the console only reads (apart from the corrections of a
// project's final accounts): the final-accounts records of construction projects, the tax data
// of construction window invoices with tax data (kind "262"), the sale data of real-estate
// window invoices (kind "362") and the log of invoice look-ups.
Module projectQueryModule()
{
    Module m;
    m.name = QStringLiteral("projectQueries");
    m.statements = {
        // The final accounts of a project, one record per project (lrwdh = dy_jzazgc.wdh).
        QStringLiteral("create table dy_jzazgc_js ("
                       " lrwdh varchar(40) not null primary key,"
                       " qy_id varchar(20) not null,"
                       " gcxmbm varchar(50),"
                       " kpje numeric(18,2) default 0,"
                       " jsmj numeric(18,2),"
                       " jsje numeric(18,2),"
                       " czrq timestamp(3))"),
        // The final-accounts list selects by the date of the final accounts; the project detail
        // finds the record by taxpayer and project code.
        QStringLiteral("create index ix_dy_jzazgc_js_czrq on dy_jzazgc_js (czrq)"),
        QStringLiteral("create index ix_dy_jzazgc_js_qy_id on dy_jzazgc_js (qy_id, gcxmbm)"),

        // Tax data of a construction window invoice with tax data, one row per invoice
        // (wdh = fp_fptkzb.kpwdh).
        QStringLiteral("create table fp_jafpdk ("
                       " wdh varchar(40) not null primary key,"
                       " fkdwdm varchar(50),"
                       " fkdw varchar(200),"
                       " skdwdm varchar(50),"
                       " skdw varchar(200),"
                       " xmbm varchar(50),"
                       " xmmc varchar(200),"
                       " djwszh varchar(50),"
                       " sl numeric(18,4),"
                       " se numeric(18,2),"
                       " wszh varchar(50))"),

        // Sale data of a real-estate window invoice, one row per invoice (wdh = fp_fptkzb.kpwdh).
        QStringLiteral("create table dy_xxbdc_dk ("
                       " wdh varchar(40) not null primary key,"
                       " qy_id varchar(20),"
                       " fkdwdm varchar(50),"
                       " fkdwmc varchar(200),"
                       " skdwdm varchar(50),"
                       " skdwmc varchar(200),"
                       " xmbh varchar(50),"
                       " xmmc varchar(200),"
                       " lph varchar(100),"
                       " jzmj numeric(18,2),"
                       " tlmj numeric(18,2),"
                       " dj numeric(18,2),"
                       " je numeric(18,2),"
                       " kxxz varchar(50),"
                       " sl numeric(18,4),"
                       " se numeric(18,2),"
                       " wszh varchar(50),"
                       " bz varchar(500))"),
        QStringLiteral("create index ix_dy_xxbdc_dk_qy_id on dy_xxbdc_dk (qy_id)"),

        // One row per look-up of an invoice, recorded by the on-line look-up.
        QStringLiteral("create table cx_fpcxb ("
                       " fpjbb_id varchar(40) not null primary key,"
                       " fpdm varchar(20),"
                       " fphm varchar(20),"
                       " cxrq timestamp(3),"
                       " skdw varchar(200),"
                       " fkdw varchar(200),"
                       " kpje numeric(18,2),"
                       " kprq timestamp(3),"
                       " cxip varchar(50),"
                       " fplx varchar(50),"
                       " sfjb varchar(10))"),
        QStringLiteral("create index ix_cx_fpcxb_cxrq on cx_fpcxb (cxrq)"),
    };
    return m;
}

} // namespace schema
