#include "schema/Schema.h"

namespace schema {

// Real-estate developers' land, projects, house units, sales agreements, deposits, resales and
// cost ledgers. The enterprise invoicing client writes them; the console reads them, corrects
// single agreement fields, marks ledgers assessed and re-keys a developer whose taxpayer id
// changes. Keys (wdh, wdh_xm, wdh_xmbm) are given by the client. Every link column is indexed,
// as are the developer's id and the agreement number, by which the queries find their rows.
Module realEstateModule()
{
    Module m;
    m.name = QStringLiteral("realEstate");
    m.statements = {
        // Development projects: one row per community and phase.
        QStringLiteral("create table dy_xxbdc_tdsy ("
                       " wdh varchar(40) not null primary key,"
                       " qy_id varchar(20),"
                       " kfxqmc varchar(200),"
                       " qs varchar(20),"
                       " kfxqdz varchar(200),"
                       " tdmj numeric(18,2),"
                       " jzmj numeric(18,2),"
                       " lds integer,"
                       " yyfsl integer,"
                       " zfsl integer,"
                       " cksl integer,"
                       " ccssl integer,"
                       " qtsl integer,"
                       " kgrq timestamp(3),"
                       " pzwh varchar(100),"
                       " lrrq timestamp(3))"),
        QStringLiteral("create index ix_dy_xxbdc_tdsy_qy_id on dy_xxbdc_tdsy (qy_id)"),

        // House units of a project; sybz "1" sold, "0" for sale.
        QStringLiteral("create table dy_xxbdc_fckfmx ("
                       " wdh varchar(40) not null primary key,"
                       " fwdh varchar(40),"
                       " qy_id varchar(20),"
                       " kfxqmc varchar(200),"
                       " kfxqdz varchar(200),"
                       " qh varchar(20),"
                       " lh varchar(20),"
                       " fh varchar(20),"
                       " fclx varchar(10),"
                       " jzmj numeric(18,2),"
                       " dj numeric(18,2),"
                       " je numeric(18,2),"
                       " sybz varchar(1),"
                       " lrrq timestamp(3))"),
        QStringLiteral("create index ix_dy_xxbdc_fckfmx_qy_id on dy_xxbdc_fckfmx (qy_id)"),
        // The sales overview walks the units of a project building by building.
        QStringLiteral("create index ix_dy_xxbdc_fckfmx_fwdh on dy_xxbdc_fckfmx (fwdh, lh)"),
        QStringLiteral("create index ix_dy_xxbdc_fckfmx_fclx on dy_xxbdc_fckfmx (fclx)"),

        // Sales agreements, one per sold unit; zt "02" is a returned house (date in xgrq).
        // The outstanding amount is fwzj - ysje.
        QStringLiteral("create table dy_xxbdc ("
                       " wdh varchar(40) not null primary key,"
                       " fwdh varchar(40),"
                       " qy_id varchar(20),"
                       " sfdh varchar(50),"
                       " qdrq timestamp(3),"
                       " gfrmc varchar(200),"
                       " zjhm varchar(50),"
                       " lxdh varchar(50),"
                       " gfrdz varchar(200),"
                       " fwdz varchar(200),"
                       " xqmc varchar(200),"
                       " qh varchar(20),"
                       " lh varchar(20),"
                       " sh varchar(20),"
                       " jzzmj numeric(18,2),"
                       " dj numeric(18,2),"
                       " yhzk numeric(18,2),"
                       " ysje numeric(18,2),"
                       " fwzj numeric(18,2),"
                       " zt varchar(2),"
                       " xgrq timestamp(3),"
                       " lrrq timestamp(3))"),
        // Two developers may use one agreement number: the operator names an agreement by
        // developer and number, the invoice query by the number alone.
        QStringLiteral("create index ix_dy_xxbdc_qy_sfdh on dy_xxbdc (qy_id, sfdh)"),
        QStringLiteral("create index ix_dy_xxbdc_sfdh on dy_xxbdc (sfdh)"),
        QStringLiteral("create index ix_dy_xxbdc_fwdh on dy_xxbdc (fwdh)"),
        // The agreement query takes an entry-date range of all developers.
        QStringLiteral("create index ix_dy_xxbdc_lrrq on dy_xxbdc (lrrq)"),

        // Land acquired by a developer.
        QStringLiteral("create table dy_xxbdc_tdmx ("
                       " qy_id varchar(20),"
                       " pzwh varchar(100),"
                       " tdlylx varchar(10),"
                       " tdwz varchar(200),"
                       " tdmj numeric(18,2),"
                       " symj numeric(18,2),"
                       " pzrq timestamp(3),"
                       " kfrq timestamp(3),"
                       " lrrq timestamp(3))"),
        QStringLiteral("create index ix_dy_xxbdc_tdmx_qy_id on dy_xxbdc_tdmx (qy_id)"),
        QStringLiteral("create index ix_dy_xxbdc_tdmx_tdlylx on dy_xxbdc_tdmx (tdlylx)"),

        // Second-hand housing transactions: up to three buyers and sellers, no developer.
        QStringLiteral("create table dy_fcjymx ("
                       " gfrmc1 varchar(100),"
                       " gfrmc2 varchar(100),"
                       " gfrmc3 varchar(100),"
                       " gfrzjhm1 varchar(50),"
                       " gfrzjhm2 varchar(50),"
                       " gfrzjhm3 varchar(50),"
                       " sfrmc1 varchar(100),"
                       " sfrmc2 varchar(100),"
                       " sfrmc3 varchar(100),"
                       " sfrzjhm1 varchar(50),"
                       " sfrzjhm2 varchar(50),"
                       " sfrzjhm3 varchar(50),"
                       " xqmc varchar(200),"
                       " ldh varchar(20),"
                       " csh varchar(20),"
                       " fclx varchar(10),"
                       " jzmj numeric(18,2),"
                       " dj numeric(18,2),"
                       " fcje numeric(18,2),"
                       " fcdz varchar(200),"
                       " zjjgdm varchar(50),"
                       " zjjgmc varchar(200),"
                       " sl numeric(10,4),"
                       " se numeric(18,2),"
                       " wszh varchar(50),"
                       " wsrq timestamp(3),"
                       " fcyj numeric(18,2),"
                       " fczh varchar(50),"
                       " lrrq timestamp(3))"),
        QStringLiteral("create index ix_dy_fcjymx_fclx on dy_fcjymx (fclx)"),

        // Monthly deposit ledger of a developer; rqyy "2014", rqmm "01".."12".
        QStringLiteral("create table dj_srmxb ("
                       " qy_id varchar(20),"
                       " rqyy varchar(4),"
                       " rqmm varchar(2),"
                       " srdj numeric(18,2),"
                       " thdj numeric(18,2),"
                       " zrdj numeric(18,2),"
                       " hjdj numeric(18,2),"
                       " lrrq timestamp(3))"),
        QStringLiteral("create index ix_dj_srmxb_qy_id on dj_srmxb (qy_id, rqyy, rqmm)"),

        // Land-cost ledger, one row per project; pgbz "1" once the project is assessed.
        QStringLiteral("create table hs_tdcb ("
                       " wdh varchar(40) not null primary key,"
                       " qy_id varchar(20),"
                       " xmmc varchar(200),"
                       " xqmc varchar(200),"
                       " qs varchar(20),"
                       " xmdz varchar(200),"
                       " xmzdmj numeric(18,2),"
                       " xmjzmj numeric(18,2),"
                       " tdje numeric(18,2),"
                       " lrrq timestamp(3),"
                       " pgbz varchar(1) default '0')"),
        QStringLiteral("create index ix_hs_tdcb_qy_id on hs_tdcb (qy_id)"),

        // Construction-and-installation cost rows of a project; sybz "1" once assessed.
        QStringLiteral("create table hs_jagcmx ("
                       " wdh_xm varchar(40),"
                       " qy_id varchar(20),"
                       " xmmc varchar(200),"
                       " lh varchar(20),"
                       " cbxmbm varchar(10),"
                       " fwjgbm varchar(10),"
                       " sgdw varchar(200),"
                       " htbh varchar(50),"
                       " htjzmj numeric(18,2),"
                       " kgrq timestamp(3),"
                       " ysje numeric(18,2),"
                       " jsrq timestamp(3),"
                       " jsjzmj numeric(18,2),"
                       " jsje numeric(18,2),"
                       " pzzj numeric(18,2),"
                       " lrrq timestamp(3),"
                       " sybz varchar(1) default '0')"),
        QStringLiteral("create index ix_hs_jagcmx_qy_id on hs_jagcmx (qy_id)"),
        QStringLiteral("create index ix_hs_jagcmx_wdh_xm on hs_jagcmx (wdh_xm)"),
        QStringLiteral("create index ix_hs_jagcmx_cbxmbm on hs_jagcmx (cbxmbm)"),
        QStringLiteral("create index ix_hs_jagcmx_fwjgbm on hs_jagcmx (fwjgbm)"),

        // Auxiliary-works cost rows of a project; sybz "1" once assessed.
        QStringLiteral("create table hs_fsgcmx ("
                       " wdh_xmbm varchar(40),"
                       " qy_id varchar(20),"
                       " xmmc varchar(200),"
                       " fsgcbm varchar(10),"
                       " jzmj numeric(18,2),"
                       " htbh varchar(50),"
                       " kgrq timestamp(3),"
                       " ysje numeric(18,2),"
                       " jssj timestamp(3),"
                       " jsje numeric(18,2),"
                       " pzzj numeric(18,2),"
                       " lrrq timestamp(3),"
                       " sybz varchar(1) default '0')"),
        QStringLiteral("create index ix_hs_fsgcmx_qy_id on hs_fsgcmx (qy_id)"),
        QStringLiteral("create index ix_hs_fsgcmx_wdh_xmbm on hs_fsgcmx (wdh_xmbm)"),
        QStringLiteral("create index ix_hs_fsgcmx_fsgcbm on hs_fsgcmx (fsgcbm)"),

        // Code tables, filled outside the console. House kinds are enabled with "01", the three
        // cost code tables with "1".
        QStringLiteral("create table dy_fwyt ("
                       " lxbm varchar(10) not null primary key,"
                       " ytmc varchar(100),"
                       " qybj varchar(2) default '01')"),
        QStringLiteral("create table dy_tdlylx ("
                       " tdlylxbm varchar(10) not null primary key,"
                       " tdlylxmc varchar(100))"),
        QStringLiteral("create table dy_cbxm ("
                       " cbxmbh varchar(10) not null primary key,"
                       " cbxmmc varchar(100),"
                       " qybj varchar(1) default '1')"),
        QStringLiteral("create table dy_fwjg ("
                       " jgbh varchar(10) not null primary key,"
                       " jgmc varchar(100),"
                       " qybj varchar(1) default '1')"),
        QStringLiteral("create table dy_fsgc ("
                       " fsgcbm varchar(10) not null primary key,"
                       " fsgcmc varchar(100),"
                       " qybj varchar(1) default '1')"),
    };
    return m;
}

} // namespace schema
