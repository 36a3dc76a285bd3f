/*
 * Collects the pieces of a select and joins them only when a statement is asked for, so rows, page
 * seeks and aggregates run over the same base and conditions. Conditions are glued on verbatim
 * with no separator, so each must bring its own leading " and ". Their values gather in one bind
 * map, which belongs to whichever text is built.
 */
#include "platform/db/QueryBuilder.h"

#include "platform/db/DbSession.h"

namespace platform {

QueryBuilder::QueryBuilder(const QString &columns, const QString &fromWhere, const QVariantMap &binds)
    : m_columns(columns), m_fromWhere(fromWhere), m_binds(binds)
{}

void QueryBuilder::add(const QString &condition, const QVariantMap &binds)
{
    m_conditions.append(condition);
    // Inserting replaces an equal key, so conditions that share a placeholder name share the value
    // bound last.
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        m_binds.insert(it.key(), it.value());
}

void QueryBuilder::bind(const QString &name, const QVariant &value)
{
    m_binds.insert(name, value);
}

void QueryBuilder::bindDateTime(const QString &name, const QDateTime &value)
{
    m_binds.insert(name, DbSession::dateTimeValue(value));
}

void QueryBuilder::addLike(const QueryCondition *conditions, int count, int index, const QString &text)
{
    // Without the empty-text test the pattern would be "%%", which still drops rows whose column
    // is null.
    if (index < 0 || index >= count || text.isEmpty())
        return;
    const QueryCondition &c = conditions[index];
    add(QString::fromUtf8(c.sql),
        {{QString::fromUtf8(c.placeholder), QStringLiteral("%") + text + QStringLiteral("%")}});
}

void QueryBuilder::addEquals(const QueryCondition *conditions, int count, int index, const QString &text)
{
    if (index < 0 || index >= count)
        return;
    const QueryCondition &c = conditions[index];
    add(QString::fromUtf8(c.sql), {{QString::fromUtf8(c.placeholder), DbSession::keyText(text)}});
}

QString QueryBuilder::statement(const QString &orderBy) const
{
    QString sql =
        QStringLiteral("select ") + m_columns + QLatin1Char(' ') + m_fromWhere + m_conditions.join(QString());
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" order by ") + orderBy;
    return sql;
}

QString QueryBuilder::seekStatement(const QStringList &extraColumns, const QString &extraCondition,
                                    const QString &orderBy) const
{
    QString sql = QStringLiteral("select ") + m_columns;
    // The extra columns go last so that the positions of the builder's own columns do not shift.
    for (const QString &column : extraColumns)
        sql += QLatin1Char(',') + column;
    sql += QLatin1Char(' ') + m_fromWhere + m_conditions.join(QString());
    if (!extraCondition.isEmpty()) {
        // Only the base text is searched: "from t" continues with " where ", "from t where x = 1"
        // with " and ".
        const bool hasWhere = m_fromWhere.contains(QLatin1String(" where "), Qt::CaseInsensitive);
        sql += (hasWhere ? QStringLiteral(" and ") : QStringLiteral(" where ")) + extraCondition;
    }
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" order by ") + orderBy;
    return sql;
}

int QueryBuilder::columnCount() const
{
    // For "a.id, coalesce(a.je,0), 'x,y'" the two commas at depth 0 outside quotes count, giving
    // 3. A null quote means outside a literal, and only the character that opened it closes it.
    int count = 1;
    int depth = 0;
    QChar quote;
    for (const QChar c : m_columns) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            ++count;
        }
    }
    return count;
}

QString QueryBuilder::aggregateStatement(const QStringList &aggregates) const
{
    return QStringLiteral("select ") + aggregates.join(QLatin1Char(',')) + QLatin1Char(' ') + m_fromWhere +
           m_conditions.join(QString());
}

} // namespace platform
