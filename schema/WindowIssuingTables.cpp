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
        // save_fptk_jzaz: the whole save of a window invoice in one call inside the caller's
        // transaction, so that the shared server is asked once instead of once per step: the
        // locks and the checks that need them, get_wdh, the print number, the three tables, the
        // project's invoiced total raised while its budget allows it, and update_fphm. A refusal
        // is returned in o_zt ('taken', 'permission', 'limit', 'budget', 'counter', 'project')
        // with the permission as read under its lock; the caller then rolls back what was written.
        // Every statement in it finds its rows by key, so each is planned once for any values:
        // planned anew for the values of each of a session's first saves, it took them several
        // times as long.
        QStringLiteral(
            "create or replace function save_fptk_jzaz(\n"
            "    p_qyid varchar, p_fplxbm varchar, p_fpdm varchar, p_fphm varchar, p_kprq timestamp,\n"
            "    p_payee varchar, p_fwdh varchar, p_czybm varchar, p_jdbm varchar, p_kpje numeric, p_bound "
            "numeric,\n"
            "    p_skdwmc varchar, p_skdwswdjzh varchar, p_fkdw varchar, p_kpjedx varchar, p_bz1 varchar,\n"
            "    p_kpxm varchar[], p_mxje double precision[], p_xm1 varchar[], p_sl1 double precision[],\n"
            "    p_sl2 double precision[], p_gcxmbm varchar, p_gcmc varchar, p_gclb varchar, p_jzmj "
            "varchar,\n"
            "    p_jgrq timestamp, p_jsfs varchar, p_cjdw varchar, p_khyh varchar, p_yhzh varchar,\n"
            "    out o_zt varchar, out o_kpwdh varchar, out o_jdph integer, out o_xkje integer, out o_skzzh "
            "varchar,\n"
            "    out o_skfwh varchar, out o_yxrqq timestamp, out o_yxrqz timestamp, out o_syzt varchar,\n"
            "    out o_fpqh varchar, out o_fpzh varchar)\n"
            " language plpgsql set plan_cache_mode = force_generic_plan as $$\n"
            "declare\n"
            "    v_found boolean := false;\n"
            "    v_remainder numeric;\n"
            "    v_wdh integer;\n"
            "    v_no text;\n"
            "    r record;\n"
            "begin\n"
            "    -- The roll's row while the number is still its current one, and the window's grants valid\n"
            "    -- today, locked in the order of the first statement of every save; the first grant is the\n"
            "    -- permission. A console that issues the same number or changes a grant waits for this "
            "save.\n"
            "    for r in select k.fpqh, k.fpzh, b.xkje, a.skzzh, a.skfwh, a.yxrqq, a.yxrqz, a.syzt,\n"
            "                    g.gcys - g.kpje as remainder\n"
            "               from fp_fpkc k, dy_kpzg a, dy_kpxe b, dy_jzazgc g\n"
            "              where k.qy_id = p_qyid and k.fplxbm = p_fplxbm and k.fpdm = p_fpdm and k.fpdqhm = "
            "p_fphm\n"
            "                and k.fpzt <> '02' and a.qy_id = k.qy_id and a.fplxbm = k.fplxbm and a.kpxebm = "
            "b.xebm\n"
            "                and a.yxrqq <= p_kprq and a.yxrqz >= p_kprq and g.wdh = p_fwdh and g.qy_id = "
            "p_payee\n"
            "              order by k.fpqh, a.yxrqq desc, a.rdwdh desc\n"
            "              for update of k, a\n"
            "    loop\n"
            "        if not v_found then\n"
            "            v_found := true;\n"
            "            o_fpqh := r.fpqh; o_fpzh := r.fpzh; o_xkje := r.xkje; o_skzzh := r.skzzh; o_skfwh "
            ":= r.skfwh;\n"
            "            o_yxrqq := r.yxrqq; o_yxrqz := r.yxrqz; o_syzt := r.syzt; v_remainder := "
            "r.remainder;\n"
            "        end if;\n"
            "    end loop;\n"
            "    if not v_found then\n"
            "        -- Something is missing: the locks one by one say what.\n"
            "        perform 1 from fp_fpkc\n"
            "         where qy_id = p_qyid and fplxbm = p_fplxbm and fpdm = p_fpdm and fpdqhm = p_fphm and "
            "fpzt <> '02'\n"
            "           for update;\n"
            "        if not found then\n"
            "            o_zt := 'taken';\n"
            "            return;\n"
            "        end if;\n"
            "        perform 1 from dy_kpzg where qy_id = p_qyid and fplxbm = p_fplxbm for update;\n"
            "        select b.xkje, a.skzzh, a.skfwh, a.yxrqq, a.yxrqz, a.syzt\n"
            "          into o_xkje, o_skzzh, o_skfwh, o_yxrqq, o_yxrqz, o_syzt\n"
            "          from dy_kpzg a, dy_kpxe b\n"
            "         where a.kpxebm = b.xebm and a.qy_id = p_qyid and a.fplxbm = p_fplxbm\n"
            "           and a.yxrqq <= p_kprq and a.yxrqz >= p_kprq\n"
            "         order by a.yxrqq desc, a.rdwdh desc limit 1;\n"
            "    end if;\n"
            "    if o_yxrqq is null or o_yxrqz is null or coalesce(rtrim(o_syzt), '') <> '01' then\n"
            "        o_zt := 'permission';\n"
            "        return;\n"
            "    end if;\n"
            "    if p_kpje > o_xkje then\n"
            "        o_zt := 'limit';\n"
            "        return;\n"
            "    end if;\n"
            "    if v_found and p_kpje > v_remainder then\n"
            "        o_zt := 'budget';\n"
            "        return;\n"
            "    end if;\n"
            "    v_wdh := get_wdh(p_czybm);\n"
            "    v_no := v_wdh::text;\n"
            "    if length(v_no) < 5 then\n"
            "        v_no := lpad(v_no, 5, '0');\n"
            "    end if;\n"
            "    o_kpwdh := 'FP' || p_czybm || to_char(p_kprq, 'YYYYMMDD') || v_no;\n"
            "    update dy_jddm set jdh = jdh + 1 where jdbm = p_jdbm returning jdh - 1 into o_jdph;\n"
            "    if not found then\n"
            "        o_zt := 'counter';\n"
            "        return;\n"
            "    end if;\n"
            "    insert into fp_fptkzb(kpwdh, qy_id, skdwmc, skdwswdjzh, fkdw, kprq, fplxbm, fpdm, fphm, "
            "jdph, skzzh,\n"
            "                          skfwh, czybm, kpje, kpjedx, cjbj, sbbj, fpztbj, bz1, fwdh)\n"
            "    values (o_kpwdh, p_qyid, p_skdwmc, p_skdwswdjzh, p_fkdw, p_kprq, p_fplxbm, p_fpdm, p_fphm, "
            "o_jdph,\n"
            "            o_skzzh, o_skfwh, p_czybm, p_kpje, p_kpjedx, '01', '01', '01', p_bz1, p_fwdh);\n"
            "    insert into fp_fptkmx(kpwdh, wdxh, kpxm, kpje, xm1, sl1, sl2)\n"
            "    select o_kpwdh, l.n, l.kpxm, l.kpje, l.xm1, l.sl1, l.sl2\n"
            "      from unnest(p_kpxm, p_mxje, p_xm1, p_sl1, p_sl2) with ordinality as l(kpxm, kpje, xm1, "
            "sl1, sl2, n)\n"
            "     where l.kpxm is not null;\n"
            "    insert into fp_jzazfp(wdh, fkdw, gcxmbm, gcmc, gclb, jzmj, jgrq, jsfs, cjdw, khyh, yhzh)\n"
            "    values (o_kpwdh, p_fkdw, p_gcxmbm, p_gcmc, p_gclb, p_jzmj, p_jgrq, p_jsfs, p_cjdw, p_khyh, "
            "p_yhzh);\n"
            "    -- The remainder is checked again in the statement that spends it.\n"
            "    update dy_jzazgc set kpje = kpje + p_kpje where wdh = p_fwdh and qy_id = p_payee and gcys - "
            "kpje > p_bound;\n"
            "    if not found then\n"
            "        if exists (select 1 from dy_jzazgc where wdh = p_fwdh and qy_id = p_payee) then\n"
            "            o_zt := 'budget';\n"
            "        else\n"
            "            o_zt := 'project';\n"
            "        end if;\n"
            "        return;\n"
            "    end if;\n"
            "    perform update_fphm(p_qyid, p_fpdm, p_fphm, p_fplxbm);\n"
            "    o_zt := 'saved';\n"
            "end\n"
            "$$"),
    };
    return m;
}

} // namespace schema
