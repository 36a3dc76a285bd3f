#include "schema/Schema.h"

namespace schema {

Module logModule()
{
    Module m;
    m.name = QStringLiteral("log");
    m.statements = {
        // The operation log: one row per logged correction, only ever inserted. A save may log
        // several rows under one document number, so wdh is indexed, not unique.
        QStringLiteral("create table dy_czrz ("
                       " wdh varchar(40) not null,"
                       " qy_id varchar(20),"
                       " dwmc varchar(200),"
                       " czrq timestamp(3),"
                       " czrz varchar(4000),"
                       " czybm varchar(20),"
                       " xmbm varchar(50),"
                       " xmmc varchar(200),"
                       " xmlx varchar(10),"
                       " czcd varchar(100))"),
        // The log viewer lists a date range in date order and joins each row to its unit and
        // operator: the range index carries the order's document number and both join columns,
        // so the viewer's count and its pages read the index alone, not a million table rows.
        // A renumbered taxpayer is found by id, the viewer's exact conditions by id or project.
        QStringLiteral("create index ix_dy_czrz_czrq on dy_czrz (czrq, wdh, qy_id, czybm)"),
        QStringLiteral("create index ix_dy_czrz_qy_id on dy_czrz (qy_id, czrq)"),
        QStringLiteral("create index ix_dy_czrz_xmbm on dy_czrz (xmbm, czrq)"),
        QStringLiteral("create index ix_dy_czrz_wdh on dy_czrz (wdh)"),

        // The counter behind get_wdh: one row per operator code, created on its first use and
        // only ever raised, so two calls for one code never give the same number.
        QStringLiteral("create table dy_wdh ("
                       " czybm varchar(20) not null primary key,"
                       " wdh integer not null)"),
    };
    // get_wdh: creates the operator's counter at 1 or raises it, under the row lock of the
    // update, and returns the new value. The embedded database runs the same statement in the
    // session.
    m.postgresStatements = {
        QStringLiteral(
            "create function get_wdh(p_czybm varchar) returns integer language plpgsql as $$\n"
            "declare\n"
            "    v_wdh integer;\n"
            "begin\n"
            "    insert into dy_wdh (czybm, wdh) values (p_czybm, 1)\n"
            "        on conflict (czybm) do update set wdh = dy_wdh.wdh + 1 returning wdh into v_wdh;\n"
            "    if v_wdh is null then\n"
            "        raise exception 'get_wdh: no counter for operator %', p_czybm;\n"
            "    end if;\n"
            "    return v_wdh;\n"
            "end\n"
            "$$"),
    };
    return m;
}

} // namespace schema
