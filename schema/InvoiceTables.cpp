#include "schema/Schema.h"

namespace schema {

// Invoice stock, receipts and usage approvals.
Module invoiceModule()
{
    Module m;
    m.name = QStringLiteral("invoice");
    m.statements = {
        // Receipt records, one per received range; pzhm is the 8-digit voucher number.
        QStringLiteral("create table fp_fplr ("
                       " fplrwdh varchar(40) not null primary key,"
                       " pzhm varchar(8) not null,"
                       " fplxbm varchar(10),"
                       " qy_id varchar(20) not null,"
                       " fpdm varchar(20),"
                       " fpqh varchar(20),"
                       " fpzh varchar(20),"
                       " lrfs integer,"
                       " lrrq timestamp(3),"
                       " czybm varchar(20))"),
        // The receipt tree lists a taxpayer's receipts; the range check looks by invoice code.
        QStringLiteral("create index ix_fp_fplr_qy_fpdm on fp_fplr (qy_id, fpdm)"),
        QStringLiteral("create index ix_fp_fplr_pzhm on fp_fplr (pzhm)"),

        // Stock rolls: born "00" with the current number at the first number of the range and
        // the whole count in stock; "01" in use, "02" used up. Advanced by update_fphm and by
        // the enterprise invoicing client outside the console.
        QStringLiteral("create table fp_fpkc ("
                       " kcwdh varchar(40),"
                       " pzhm varchar(8),"
                       " fplxbm varchar(10),"
                       " qy_id varchar(20) not null,"
                       " fpdm varchar(20),"
                       " fpqh varchar(20),"
                       " fpzh varchar(20),"
                       " kcfs integer,"
                       " lrrq timestamp(3),"
                       " fpzt varchar(2) default '00',"
                       " fpdqhm varchar(20),"
                       " czybm varchar(20))"),
        // Issuing takes the first open roll of a unit and kind; the stock query finds by voucher.
        QStringLiteral("create index ix_fp_fpkc_qy_fplx on fp_fpkc (qy_id, fplxbm, fpzt)"),
        QStringLiteral("create unique index ix_fp_fpkc_kcwdh on fp_fpkc (kcwdh)"),
        QStringLiteral("create index ix_fp_fpkc_pzhm on fp_fpkc (pzhm)"),

        // Number counters; the row "1" is the receipt voucher counter, created outside the console.
        QStringLiteral("create table dy_pzdtb ("
                       " dtbm varchar(10) not null primary key,"
                       " pzbh integer not null)"),

        // Purchase records staged outside the console; a receipt clears the taxpayer's rows.
        QStringLiteral("create table tax_fplr ("
                       " qy_id varchar(20) not null,"
                       " fpzldm varchar(10),"
                       " fpzlmc varchar(100),"
                       " fpdm varchar(20),"
                       " fpqh varchar(20),"
                       " fpzh varchar(20),"
                       " lrfs varchar(20))"),
        QStringLiteral("create index ix_tax_fplr_qy_id on tax_fplr (qy_id)"),

        // Paper invoice kinds of the collection system, filled outside the console.
        QStringLiteral("create table bm_fp ("
                       " fpbm varchar(10) not null primary key,"
                       " fpmc varchar(100))"),

        // Usage approvals of paper kinds; fplxbm may be empty for approvals made elsewhere.
        QStringLiteral("create table dy_yphd ("
                       " wdh_yphd varchar(40) not null primary key,"
                       " qy_id varchar(20) not null,"
                       " zgfpbm varchar(10),"
                       " zgfpmc varchar(100),"
                       " fplxbm varchar(10),"
                       " szbm varchar(10),"
                       " smbm varchar(20),"
                       " kpxm varchar(200),"
                       " kpxe integer)"),
        // One approval per taxpayer and paper kind.
        QStringLiteral("create unique index ux_dy_yphd_qy_zgfpbm on dy_yphd (qy_id, zgfpbm)"),

        // Staging of the approval reply of one taxpayer, replaced at its next import.
        QStringLiteral("create table tax_fphd ("
                       " nsrsbh varchar(20) not null,"
                       " fpzl_dm varchar(10),"
                       " fpzl_mc varchar(100),"
                       " kpxm_dm varchar(20),"
                       " hymx_mc varchar(200),"
                       " ygpsl varchar(20),"
                       " swjg_dm varchar(20),"
                       " dffpkpxe varchar(20))"),
        QStringLiteral("create index ix_tax_fphd_nsrsbh on tax_fphd (nsrsbh)"),
    };
    return m;
}

} // namespace schema
