/*
 * Assembles a select statement from a column list, a from/where text and optional conditions, and
 * gathers the values to bind by name beside it. statement() and aggregateStatement() read the same
 * conditions, so totals cover the same rows as the list. Conditions are joined without a
 * separator, so each must bring its own leading space and connective.
 */
#include "platform/QueryBuilder.h"

#include "platform/DbSession.h"

namespace platform {

QueryBuilder::QueryBuilder(const QString &columns, const QString &fromWhere, const QVariantMap &binds)
    : m_columns(columns), m_fromWhere(fromWhere), m_binds(binds)
{}

void QueryBuilder::add(const QString &condition, const QVariantMap &binds)
{
    m_conditions.append(condition);
    // A name that is already bound takes the new value.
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
    // An index outside the array, such as -1, adds no condition; nor does empty text. The text ab
    // is bound as %ab%.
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

QString QueryBuilder::aggregateStatement(const QStringList &aggregates) const
{
    return QStringLiteral("select ") + aggregates.join(QLatin1Char(',')) + QLatin1Char(' ') + m_fromWhere +
           m_conditions.join(QString());
}

} // namespace platform
