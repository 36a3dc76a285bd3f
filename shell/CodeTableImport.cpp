#include "shell/CodeTableImport.h"

#include "platform/db/DbSession.h"
#include "shell/SaveLocks.h"

#include <QStringList>

namespace shell {

namespace {

struct CodeTableCopy
{
    const char *target;
    const char *source;
    const char *columns;
};

const CodeTableCopy kCopies[] = {
    {"tax_dm_hymx", "TRANS_DM_HYMX", "hymx_dm_old,hymx_mc_old,hymx_dm_new,hymx_mc_new"},
    {"tax_dm_djzclx", "TRANS_DM_DJZCLX", "djzclx_dm_old,djzclx_mc_old,djzclx_dm_new,djzclx_mc_new"},
    {"tax_dm_zspm", "TRANS_DM_ZSPM",
     "zsxm_dm_old,zsxm_mc_old,zspm_dm_old,zspm_mc_old,zsxm_dm_new,zspm_dm_new,zspm_mc_new"},
    {"tax_dm_zsxm", "TRANS_DM_ZSXM", "zsxm_dm_old,zsxm_mc_old,zsxm_dm_new,zsxm_mc_new"},
};

const CodeTableCopy &copyOf(CodeTable table)
{
    return kCopies[static_cast<int>(table)];
}

} // namespace

QString copyTableName(CodeTable table)
{
    return QString::fromLatin1(copyOf(table).target);
}

namespace {

// Replaces the copy's rows by `rows` in one short transaction under the copies' save lock, so
// that two consoles copying at once leave one copy, never both sets of rows.
void replaceCopy(platform::DbSession &main, const QString &target, const QString &insert,
                 const QList<QVariantMap> &rows)
{
    platform::ScopedTransaction transaction(main);
    lockSave(main, SaveLock::CodeTableCopies);
    main.execAffected(QStringLiteral("delete from ") + target);
    for (const QVariantMap &row : rows)
        main.execAffected(insert, row);
    transaction.commit();
}

} // namespace

int importCodeTable(platform::DbSession &main, platform::DbSession &taxCollection, CodeTable table)
{
    const CodeTableCopy &copy = copyOf(table);
    const QString target = QString::fromLatin1(copy.target);
    const QStringList columns = QString::fromLatin1(copy.columns).split(QLatin1Char(','));
    QStringList placeholders;
    for (int i = 0; i < columns.size(); ++i)
        placeholders.append(QStringLiteral(":v%1").arg(i));
    const QString insert =
        QStringLiteral("insert into %1(%2) values(%3)")
            .arg(target, QString::fromLatin1(copy.columns), placeholders.join(QLatin1Char(',')));

    // The source is read whole (the code tables are small) before the copy is written, so the
    // embedded database is never locked while the tax-collection system answers.
    QList<QVariantMap> rows;
    try {
        if (!taxCollection.isOpen() && !taxCollection.open())
            throw platform::DbError(QStringLiteral("征管数据库无法连接：") + taxCollection.lastError(),
                                    platform::DbError::Kind::Connection);
        QSqlQuery source = taxCollection.exec(QStringLiteral("select ") + QString::fromLatin1(copy.columns) +
                                              QStringLiteral(" from ") + QString::fromLatin1(copy.source));
        while (source.next()) {
            QVariantMap row;
            for (int i = 0; i < columns.size(); ++i)
                row.insert(QStringLiteral("v%1").arg(i), source.value(i).toString());
            rows.append(row);
        }
    } catch (const platform::DbError &) {
        // A copy whose source cannot be read is left empty, as it always was.
        replaceCopy(main, target, insert, {});
        throw;
    }
    replaceCopy(main, target, insert, rows);
    return static_cast<int>(rows.size());
}

} // namespace shell
