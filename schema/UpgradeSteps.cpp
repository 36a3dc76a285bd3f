#include "platform/db/DbSession.h"
#include "schema/Schema.h"
#include "schema/Upgrade.h"

#include <QSqlQuery>

// The upgrade steps, one function per step, numbered by the version they bring the database to.
//
// To change the schema: change the module in schema/ (what a new installation gets), then write
// the function of the next number here that brings a database of the version before to the same
// state, and append it to the list at the end of this file with a line that says what it
// changes. The current version is the number of steps, so a new installation records the new
// number by itself. A step runs in one transaction under the upgrade's lock; before it makes a
// unique index it looks for rows the index would refuse with DuplicateCheck and refuses to go on
// (a step never deletes a row). Tests: tests/schema/UpgradeTest.cpp compares a database upgraded
// from the previous release with a new one, table by table and index by index.

namespace schema {

namespace {

bool isPostgres(platform::DbSession &db)
{
    return db.backend() == platform::DbBackend::Postgres;
}

bool hasColumn(platform::DbSession &db, const QString &table, const QString &column)
{
    const QVariantMap binds{{QStringLiteral("t"), table}, {QStringLiteral("c"), column}};
    if (isPostgres(db))
        return db.exists(
            QStringLiteral("select 1 from information_schema.columns"
                           " where table_schema=current_schema() and table_name=:t and column_name=:c"),
            binds);
    return db.exists(QStringLiteral("select 1 from pragma_table_info(:t) where name=:c"), binds);
}

// Version 1: the schema of the release before schema versions (no dy_bcsd, dy_report without
// its key, no identity on fh_3no.id, the guards of several consoles missing) brought to what a
// new installation has. Each statement leaves what is already there as it is, so a database
// that some of the changes reached already comes to the same end.
void toVersion1(platform::DbSession &db)
{
    const bool postgres = isPostgres(db);
    const bool reportKeyed = hasColumn(db, QStringLiteral("dy_report"), QStringLiteral("id"));

    DuplicateCheck duplicates(db);
    duplicates.check(QStringLiteral("dy_yphd"), {QStringLiteral("qy_id"), QStringLiteral("zgfpbm")});
    duplicates.check(QStringLiteral("dy_xxbdc_jayjz"),
                     {QStringLiteral("nd"), QStringLiteral("cbxmbm"), QStringLiteral("fwjgbm")});
    duplicates.check(QStringLiteral("dy_xxbdc_fsyjz"), {QStringLiteral("nd"), QStringLiteral("fsxmcb")});
    duplicates.check(QStringLiteral("fp_fpbyzb"),
                     {QStringLiteral("qy_id"), QStringLiteral("fplxbm"), QStringLiteral("ssrq")},
                     QStringLiteral("length(ssrq)=6"));
    if (reportKeyed)
        duplicates.check(QStringLiteral("dy_report"), {QStringLiteral("id")});
    else
        duplicates.checkSingleRow(QStringLiteral("dy_report"), QStringLiteral("id=1"));
    duplicates.refuseIfAny(1);

    const QStringList statements = {
        QStringLiteral("create table if not exists dy_bcsd (sdbm varchar(20) not null primary key)"),
        QStringLiteral("insert into dy_bcsd (sdbm) select 'czybm' where not exists"
                       " (select 1 from dy_bcsd where sdbm='czybm')"),
        QStringLiteral("insert into dy_bcsd (sdbm) select 'tax_dm' where not exists"
                       " (select 1 from dy_bcsd where sdbm='tax_dm')"),
        // The guards two consoles rely on.
        QStringLiteral("drop index if exists ix_dy_yphd_qy_id"),
        QStringLiteral("create unique index if not exists ux_dy_yphd_qy_zgfpbm on dy_yphd (qy_id, zgfpbm)"),
        QStringLiteral("drop index if exists ix_dy_xxbdc_jayjz_nd"),
        QStringLiteral("create unique index ix_dy_xxbdc_jayjz_nd on dy_xxbdc_jayjz (nd, cbxmbm, fwjgbm)"),
        QStringLiteral("drop index if exists ix_dy_xxbdc_fsyjz_nd"),
        QStringLiteral("create unique index ix_dy_xxbdc_fsyjz_nd on dy_xxbdc_fsyjz (nd, fsxmcb)"),
        QStringLiteral(
            "create unique index if not exists ux_fp_fpbyzb_month on fp_fpbyzb (qy_id, fplxbm, ssrq)"
            " where length(ssrq)=6"),
        // The searches' indexes.
        QStringLiteral("create index if not exists ix_fp_kpsjbdmx_qy_id on fp_kpsjbdmx (qy_id)"),
        QStringLiteral("create index if not exists ix_fp_fptkzf_fphm on fp_fptkzf (fphm)"),
        QStringLiteral("create index if not exists ix_dy_xxbdc_tfql_qy_id on dy_xxbdc_tfql (qy_id)"),
        QStringLiteral("create index if not exists ix_fp_fpjx_fp on fp_fpjx (fpdm, fpqh)"),
        QStringLiteral("create index if not exists ix_fp_fpbymx_invoice on fp_fpbymx (fpdm, fphm)"),
        QStringLiteral("drop index if exists ix_fp_fptkzb_kprq"),
        QStringLiteral("create index ix_fp_fptkzb_kprq on fp_fptkzb (kprq, fpztbj, qy_id, fplxbm, kpje)"),
        QStringLiteral("create index if not exists ix_fp_fptkzb_fphm on fp_fptkzb (fphm, kprq)"),
    };
    for (const QString &statement : statements)
        db.exec(statement);

    // The print-layout password's one row gets its key, which keeps it one.
    if (!reportKeyed)
        db.exec(QStringLiteral("alter table dy_report add column id integer default 1 not null"));
    db.exec(QStringLiteral("create unique index if not exists ux_dy_report_one on dy_report (id)"));

    db.exec(versionTableStatement());

    if (!postgres)
        return;
    // The idle-seller work list is numbered by the database: its ids continue after the largest
    // one stored.
    if (db.scalar(QStringLiteral(
                      "select is_identity from information_schema.columns"
                      " where table_schema=current_schema() and table_name='fh_3no' and column_name='id'"))
            .toString() != QLatin1String("YES")) {
        db.exec(QStringLiteral("alter table fh_3no alter column id add generated by default as identity"));
        db.exec(QStringLiteral("select setval(pg_get_serial_sequence('fh_3no', 'id'),"
                               " coalesce(max(id), 0) + 1, false) from fh_3no"));
    }
    db.exec(QStringLiteral("alter table fp_fptkzb set (fillfactor=70)"));
    // get_wdh creates a missing counter in the statement that raises it.
    for (const QString &statement : logModule().postgresStatements) {
        if (statement.startsWith(QLatin1String("create function get_wdh(")))
            db.exec(QStringLiteral("create or replace") + statement.mid(QStringLiteral("create").size()));
    }
}

// Version 2: the tax operators' passwords still in the scrambled form, which the installation's
// password key turns back into the password, are stored as the salted hash the console now keeps
// for them, also for operators who never log in again. Enterprise users' rows are read by their
// invoicing client and keep their form. A form the key does not read back into a password (none
// stored, or damaged) is left as it is: no password logs in with it before or after.
void toVersion2(platform::DbSession &db, const ScrambledPasswordHasher &hashScrambled)
{
    QList<std::pair<QString, QString>> scrambled;
    {
        QSqlQuery rows = db.exec(QStringLiteral("select czybm, czymm from dy_czy where swczy='1'"
                                                " and czymm is not null and czymm<>''"
                                                " and czymm not like '$argon2id$%' order by czybm"));
        while (rows.next())
            scrambled.append({rows.value(0).toString(), rows.value(1).toString()});
    }
    if (scrambled.isEmpty())
        return;
    if (!hashScrambled)
        throw UpgradeRefused(
            QStringLiteral(
                "数据库升级到版本 2 时要把 %1 个税务操作员的旧口令改存为散列，但安装设置 installation.ini "
                "中没有口令密钥 [password]，无法读出旧口令，此步未做任何更改。\n"
                "请补上口令密钥后重新启动本程序，或运行 tarnxt_install --upgrade。")
                .arg(scrambled.size()));
    for (const auto &[code, form] : std::as_const(scrambled)) {
        const QString hashed = hashScrambled(form);
        if (hashed.isEmpty())
            continue;
        db.exec(QStringLiteral("update dy_czy set czymm=:mm where czybm=:bm and swczy='1'"),
                {{QStringLiteral("mm"), hashed}, {QStringLiteral("bm"), code}});
    }
}

// Version 3: the shared server saves a window invoice in one call of save_fptk_jzaz instead of
// one exchange per step. The embedded database runs the steps in the session and needs nothing.
void toVersion3(platform::DbSession &db)
{
    if (!isPostgres(db))
        return;
    for (const QString &statement : windowIssuingModule().postgresStatements) {
        if (statement.startsWith(QLatin1String("create or replace function save_fptk_jzaz(")))
            db.exec(statement);
    }
}

} // namespace

std::vector<UpgradeStep> upgradeSteps(const ScrambledPasswordHasher &hashScrambled)
{
    return {
        {1,
         QStringLiteral("记录数据库版本；增加保存锁表 dy_bcsd、打印格式口令的键；建立两台程序同时保存所依靠的"
                        "唯一索引（报验核定、明细查验批次、房地产预警值、打印格式口令）和查询用的索引；"
                        "三个月未开票清单由数据库编号"),
         toVersion1},
        {2, QStringLiteral("税务操作员的旧口令改存为加盐散列，数据库中不再保存能还原的口令"),
         [hashScrambled](platform::DbSession &db) {
             toVersion2(db, hashScrambled);
         }},
        {3, QStringLiteral("建筑安装发票代开的保存在共享数据库上由一个数据库过程完成，减少与服务器的往返"),
         toVersion3},
    };
}

} // namespace schema
