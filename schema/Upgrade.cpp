/*
 * Brings an existing database forward by comparing its recorded version with the number of steps
 * and running the missing ones. Each step and the version it reaches are committed together, so an
 * interrupted run resumes at the first step not recorded. Steps that add unique indexes gather
 * clashing rows in a DuplicateCheck, whose refuseIfAny turns them into one UpgradeRefused.
 */
#include "schema/Upgrade.h"

#include "platform/db/DbSession.h"

#include <QSqlQuery>

#include <algorithm>

namespace schema {

namespace {

// The key of the shared server's lock that every upgrading program takes first in each step's
// transaction; the embedded file is locked whole by the transaction itself.
constexpr qint64 kUpgradeLockKey = 0x7461726e78740001;

bool postgres(platform::DbSession &db)
{
    return db.backend() == platform::DbBackend::Postgres;
}

// On PostgreSQL only the current schema counts, so a table of the same name in another schema is
// not taken for this one.
bool tableExists(platform::DbSession &db, const QString &table)
{
    return db.exists(postgres(db)
                         ? QStringLiteral("select 1 from information_schema.tables"
                                          " where table_schema=current_schema() and table_name=:t")
                         : QStringLiteral("select 1 from sqlite_master where type='table' and name=:t"),
                     {{QStringLiteral("t"), table}});
}

void writeVersion(platform::DbSession &db, int version)
{
    const QVariantMap binds{{QStringLiteral("bbh"), version}};
    // The table holds one row, so the update needs no condition. When it touches no row, as when
    // the version table is still empty, the insert makes that row.
    if (db.execAffected(QStringLiteral("update dy_sjkbb set bbh=:bbh"), binds) == 0)
        db.exec(QStringLiteral("insert into dy_sjkbb (id, bbh) values (1, :bbh)"), binds);
}

} // namespace

// The base class gets the text as UTF-8 for what(), while m_message keeps the QString for
// message().
UpgradeRefused::UpgradeRefused(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{}

QString newerDatabaseText(int stored, int supported)
{
    return QStringLiteral("数据库版本 %1 高于本程序所支持的版本 %2，请先升级本程序")
        .arg(stored)
        .arg(supported);
}

int currentSchemaVersion()
{
    // Only the length of the list is used, so leaving out the password hasher makes no difference
    // here.
    return int(upgradeSteps().size());
}

int storedSchemaVersion(platform::DbSession &db)
{
    if (!tableExists(db, QStringLiteral("dy_sjkbb")))
        return 0;
    const QVariant version = db.scalar(QStringLiteral("select bbh from dy_sjkbb"));
    return version.isValid() ? version.toInt() : 0;
}

UpgradeReport upgradeSchema(platform::DbSession &db, const std::vector<UpgradeStep> &steps)
{
    // Step numbers must run from 1 without gaps: steps 1, 2 and 4 would give target 3 but record
    // 4, and the next start would refuse the database as newer.
    const int target = int(steps.size());
    UpgradeReport report;
    report.from = storedSchemaVersion(db);
    report.to = report.from;
    if (report.from > target)
        throw UpgradeRefused(newerDatabaseText(report.from, target));
    // An empty database is no earlier release: the installation tool makes it.
    if (report.from == 0 && !tableExists(db, QStringLiteral("dy_czy")))
        throw UpgradeRefused(QStringLiteral("数据库中没有本程序的表：请先运行 tarnxt_install 安装数据库"));
    for (const UpgradeStep &step : steps) {
        // Compares with report.to, which moves on during the loop, not with report.from. If
        // another program finishes all three steps while this one waits to run step 1, `now` is 3,
        // report.to becomes 3, steps 2 and 3 are skipped and `changes` stays empty.
        if (step.number <= report.to)
            continue;
        platform::ScopedTransaction transaction(db);
        if (postgres(db))
            db.exec(QStringLiteral("select pg_advisory_xact_lock(cast(:key as bigint))"),
                    {{QStringLiteral("key"), kUpgradeLockKey}});
        // Another program may have upgraded while this one waited for the lock.
        const int now = storedSchemaVersion(db);
        if (now > target)
            throw UpgradeRefused(newerDatabaseText(now, target));
        if (now < step.number) {
            step.run(db);
            writeVersion(db, step.number);
            report.changes.append(QStringLiteral("版本 %1：%2").arg(step.number).arg(step.change));
        }
        transaction.commit();
        report.to = std::max(now, step.number);
    }
    return report;
}

// Rows with a null in a key column are left out because a unique index treats nulls as distinct.
// Clashes add up over calls until refuseIfAny reports them.
void DuplicateCheck::check(const QString &table, const QStringList &columns, const QString &condition)
{
    QStringList conditions;
    for (const QString &column : columns)
        conditions.append(column + QStringLiteral(" is not null"));
    if (!condition.isEmpty())
        conditions.append(condition);
    const QString list = columns.join(QLatin1Char(','));
    QSqlQuery rows = m_db.exec(QStringLiteral("select %1, count(*) from %2 where %3 group by %1"
                                              " having count(*)>1 order by %1")
                                   .arg(list, table, conditions.join(QStringLiteral(" and "))));
    while (rows.next()) {
        QStringList key;
        for (int i = 0; i < columns.size(); ++i)
            key.append(columns.at(i) + QLatin1Char('=') + rows.value(i).toString());
        // The count follows the key columns in the select, so with two columns it is value 2.
        m_clashes.append(QStringLiteral("表 %1，键 %2：%3 行")
                             .arg(table, key.join(QStringLiteral("，")))
                             .arg(rows.value(columns.size()).toLongLong()));
    }
}

void DuplicateCheck::checkSingleRow(const QString &table, const QString &key)
{
    // With three rows, the added column would give all three id 1, so the row count alone decides.
    const qint64 rows = m_db.scalar(QStringLiteral("select count(*) from %1").arg(table)).toLongLong();
    if (rows > 1)
        m_clashes.append(QStringLiteral("表 %1，键 %2：%3 行").arg(table, key).arg(rows));
}

void DuplicateCheck::refuseIfAny(int version) const
{
    if (m_clashes.isEmpty())
        return;
    // A box shows a screenful; the rest are counted.
    constexpr int kListed = 20;
    // With 23 clashes, 20 are listed and a last line counts the other 3.
    QStringList listed = m_clashes.mid(0, kListed);
    if (m_clashes.size() > kListed)
        listed.append(QStringLiteral("……另有 %1 组重复记录").arg(m_clashes.size() - kListed));
    throw UpgradeRefused(
        QStringLiteral(
            "数据库升级到版本 %1 时要建立唯一索引，但下列记录重复，数据库未做任何更改：\n%2\n"
            "升级不删除任何记录：请核对并处理这些记录后，重新启动本程序，或运行 tarnxt_install --upgrade。")
            .arg(version)
            .arg(listed.join(QLatin1Char('\n'))));
}

} // namespace schema
