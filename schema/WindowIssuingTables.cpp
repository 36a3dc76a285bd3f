#include "schema/Schema.h"

namespace schema {

// Invoices issued at the tax-office window and their voids.
Module windowIssuingModule()
{
    Module m;
    m.name = QStringLiteral("windowIssuing");
    m.statements = {
        // Header of every issued invoice of any kind; the window writes kind "261", the
        // enterprises' invoicing client the others. kpwdh is "FP" + operator + yyyymmdd + 5 digits.
        QStringLiteral("create table fp_fptkzb ("
                       " kpwdh varchar(40) not null primary key,"
                       " qy_id varchar(20) not null,"
                       " skdwmc varchar(200),"
                       " skdwswdjzh varchar(50),"
                       " fkdw varchar(200),"
                       " kprq timestamp(3),"
                       " fplxbm varchar(10),"
                       " fpdm varchar(20),"
                       " fphm varchar(20),"
                       " jdph integer,"
                       " skzzh varchar(50),"
                       " skfwh varchar(50),"
                       " czybm varchar(20),"
                       " kpje numeric(18,2),"
                       " kpjedx varchar(200),"
                       " cjbj varchar(2) default '01',"
                       " sbbj varchar(2) default '01',"
                       " fpztbj varchar(2) default '01',"
                       " bz1 varchar(500),"
                       " fwdh varchar(40),"
                       " chbj varchar(1))"),
        // One paper invoice is issued once: an issuer never holds two rows with one code and
        // number, whichever console saved them.
        QStringLiteral("create unique index ux_fp_fptkzb_qy_fpdm_fphm on fp_fptkzb (qy_id, fpdm, fphm)"),
        // Monthly totals and the date-range queries select by issuer and day; the project and
        // agreement windows find an invoice by the row it is issued against.
        QStringLiteral("create index ix_fp_fptkzb_qy_kprq on fp_fptkzb (qy_id, kprq)"),
        QStringLiteral("create index ix_fp_fptkzb_fwdh on fp_fptkzb (fwdh)"),
        // The issued-invoice list counts and sums a date range by state, taxpayer and kind: its
        // footer reads this index alone instead of every row of the range.
        QStringLiteral("create index ix_fp_fptkzb_kprq on fp_fptkzb (kprq, fpztbj, qy_id, fplxbm, kpje)"),
        // The query windows and look-ups that search by invoice number alone, within a date range.
        QStringLiteral("create index ix_fp_fptkzb_fphm on fp_fptkzb (fphm, kprq)"),

        // Lines of an invoice, numbered 1..n without gaps.
        QStringLiteral("create table fp_fptkmx ("
                       " kpwdh varchar(40) not null,"
                       " wdxh integer not null,"
                       " kpxm varchar(200),"
                       " kpje double precision,"
                       " xm1 varchar(50),"
                       " sl1 double precision,"
                       " sl2 double precision,"
                       " primary key (kpwdh, wdxh))"),

        // Construction data of a window invoice, one row per invoice (wdh = fp_fptkzb.kpwdh).
        QStringLiteral("create table fp_jzazfp ("
                       " wdh varchar(40) not null primary key,"
                       " fkdw varchar(200),"
                       " gcxmbm varchar(50),"
                       " gcmc varchar(200),"
                       " gclb varchar(100),"
                       " jzmj varchar(50),"
                       " jgrq timestamp(3),"
                       " jsfs varchar(100),"
                       " cjdw varchar(200),"
                       " khyh varchar(200),"
                       " yhzh varchar(100))"),

        // Machine-print number counters; the installation creates the row of its PrintCounterKey.
        QStringLiteral("create table dy_jddm ("
                       " jdbm varchar(20) not null primary key,"
                       " jdh integer not null)"),
    };
    m.postgresStatements = {
        // Verification marks a month of invoices at once, and cancelling it marks them back. The
        // flag is in no index, so the shared server can rewrite each row within its own page
        // without touching the indexes, but only where the page has room: on full pages every one
        // of ten thousand rows costs a new entry in each index of the table.
        QStringLiteral("alter table fp_fptkzb set (fillfactor=70)"),
        // update_fphm: after a window invoice is saved, the roll whose current number was issued
        // moves on to the next number; its last number leaves it used up ("02"). A number that
        // is not the current number of an open roll raises, so the caller's save rolls back.
        QStringLiteral(
            "create function update_fphm(p_qyid varchar, p_fpdm varchar, p_fphm varchar, p_fplxbm varchar)"
            " returns void language plpgsql as $$\n"
            "declare\n"
            "    v_fpqh varchar;\n"
            "    v_fpzh varchar;\n"
            "    v_issued bigint;\n"
            "    v_last bigint;\n"
            "    v_changed integer;\n"
            "begin\n"
            "    select fpqh, fpzh into v_fpqh, v_fpzh from fp_fpkc\n"
            "     where qy_id = p_qyid and fplxbm = p_fplxbm and fpdm = p_fpdm and fpdqhm = p_fphm\n"
            "       and fpzt <> '02'\n"
            "     order by fpqh limit 1 for update;\n"
            "    if not found then\n"
            "        raise exception 'update_fphm: % % is not the current number of an open roll', p_fpdm, "
            "p_fphm;\n"
            "    end if;\n"
            "    if p_fphm !~ '^[0-9]+$' or v_fpqh !~ '^[0-9]+$' or v_fpzh !~ '^[0-9]+$' then\n"
            "        raise exception 'update_fphm: the roll of % % holds no number range', p_fpdm, p_fphm;\n"
            "    end if;\n"
            "    v_issued := p_fphm::bigint;\n"
            "    v_last := v_fpzh::bigint;\n"
            "    if v_issued < v_fpqh::bigint or v_issued > v_last then\n"
            "        raise exception 'update_fphm: % lies outside the roll % to %', p_fphm, v_fpqh, v_fpzh;\n"
            "    end if;\n"
            "    update fp_fpkc\n"
            "       set fpdqhm = lpad((v_issued + 1)::text, greatest(length(p_fphm), length((v_issued + "
            "1)::text)), '0'),\n"
            "           kcfs = v_last - v_issued,\n"
            "           fpzt = case when v_issued = v_last then '02' else '01' end\n"
            "     where qy_id = p_qyid and fplxbm = p_fplxbm and fpdm = p_fpdm and fpdqhm = p_fphm\n"
            "       and fpzt <> '02' and fpqh = v_fpqh;\n"
            "    get diagnostics v_changed = row_count;\n"
            "    if v_changed <> 1 then\n"
            "        raise exception 'update_fphm: % rolls hold % %', v_changed, p_fpdm, p_fphm;\n"
            "    end if;\n"
            "end\n"
            "$$"),
    };
    return m;
}

} // namespace schema
