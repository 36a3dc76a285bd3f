#include "schema/Schema.h"

namespace schema {

// Verification of used invoices: the batches sent to the central system (one header per batch,
// one line per invoice range or per invoice) and the red-letter links the detail batches read.
Module verificationModule()
{
    Module m;
    m.name = QStringLiteral("verification");
    m.statements = {
        // ssrq is the day ("yyyymmdd") of a summary batch or the month ("yyyymm") of a detail
        // batch; bybj "0" generated, "1" accepted by the central system.
        QStringLiteral("create table fp_fpbyzb ("
                       " wdh_byzb varchar(30) not null primary key,"
                       " qy_id varchar(20) not null,"
                       " fplxbm varchar(10) not null,"
                       " ssrq varchar(8) not null,"
                       " ssrqq timestamp(3),"
                       " ssrqz timestamp(3),"
                       " bybj varchar(1) not null default '0',"
                       " czybm varchar(7),"
                       " lrrq timestamp(3))"),
        QStringLiteral("create index ix_fp_fpbyzb_batch on fp_fpbyzb (qy_id, fplxbm, ssrq)"),
        // A month is verified in detail once per taxpayer and kind; a day may hold several
        // summary batches, one after another is submitted.
        QStringLiteral("create unique index ux_fp_fpbyzb_month on fp_fpbyzb (qy_id, fplxbm, ssrq)"
                       " where length(ssrq)=6"),
        // A summary line is a range fphm..fpzh of fpfs invoices; a detail line one invoice with
        // its usage syfs ("1" normal, "2" voided, "3" red-letter).
        QStringLiteral("create table fp_fpbymx ("
                       " wdh_byzb varchar(30) not null,"
                       " wdxh integer not null,"
                       " fpbm varchar(10),"
                       " fpdm varchar(20),"
                       " fphm varchar(20),"
                       " fpzh varchar(20),"
                       " fpfs integer,"
                       " syfs varchar(1),"
                       " yyssmmc varchar(100),"
                       " yyssm varchar(20),"
                       " kpje numeric(18,2) default 0,"
                       " ysje numeric(18,2) default 0,"
                       " kprq timestamp(3),"
                       " bz varchar(500),"
                       " chfpdm varchar(20),"
                       " chfphm varchar(20),"
                       " kpxm varchar(500),"
                       " rqq timestamp(3),"
                       " rqz timestamp(3),"
                       " zdxmbm varchar(30),"
                       " primary key (wdh_byzb, wdxh))"),
        // A range is refused when it meets a verified line of its code: the check seeks here.
        QStringLiteral("create index ix_fp_fpbymx_invoice on fp_fpbymx (fpdm, fphm)"),
        // Red-letter invoices and the invoices they reverse, filled by the invoicing system.
        QStringLiteral("create table fp_hzfptk ("
                       " fpdm varchar(20) not null,"
                       " fphm varchar(20) not null,"
                       " yfpdm varchar(20),"
                       " yfphm varchar(20),"
                       " qy_id varchar(20))"),
        QStringLiteral("create index ix_fp_hzfptk_invoice on fp_hzfptk (fpdm, fphm)"),
        QStringLiteral("create index ix_fp_hzfptk_qy_id on fp_hzfptk (qy_id)"),
    };
    return m;
}

// Tables other systems of the bureau fill in the shared database. The console never reads them;
// it only carries their taxpayer id along when a taxpayer is renumbered, so only the id and a
// free record are kept here.
Module outsideFilledModule()
{
    Module m;
    m.name = QStringLiteral("outside-filled");
    const QStringList tables = {QStringLiteral("dy_fkdw"), QStringLiteral("dy_xxbdc_djgl"),
                                QStringLiteral("fp_fpcjzb"), QStringLiteral("fp_hzfpdjb"),
                                QStringLiteral("fp_hzfpsq")};
    for (const QString &table : tables) {
        m.statements << QStringLiteral("create table %1 (qy_id varchar(20), nr varchar(500))").arg(table)
                     << QStringLiteral("create index ix_%1_qy_id on %1 (qy_id)").arg(table);
    }
    return m;
}

} // namespace schema
