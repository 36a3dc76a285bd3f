#pragma once

#include <QDateTime>
#include <QStringList>
#include <QVariantMap>

namespace platform {

// One condition a query window may append: fixed SQL text with its own placeholder, e.g.
// {"单位名称", " and a.dwmc like :dwmc", "dwmc"}. Windows keep them in constant tables and pick
// one by the index of the combo's choice, never by the item's text.
struct QueryCondition
{
    const char *caption;
    const char *sql;
    const char *placeholder;
};

// A query window's statement: a column list, a base "from ... where ..." with its own
// placeholders, and conditions appended in order, each with its bound values. The same
// conditions give the rows and the footer's aggregate.
class QueryBuilder
{
public:
    QueryBuilder() = default;
    // `columns` without "select", `fromWhere` beginning with "from".
    QueryBuilder(const QString &columns, const QString &fromWhere, const QVariantMap &binds = {});

    // Appends fixed condition text and binds its values.
    void add(const QString &condition, const QVariantMap &binds = {});
    void bind(const QString &name, const QVariant &value);
    void bindDateTime(const QString &name, const QDateTime &value);

    // The fuzzy filter: conditions[index] with "%" + text + "%", only when a condition is
    // chosen (index in range) and the text is not empty.
    void addLike(const QueryCondition *conditions, int count, int index, const QString &text);
    // The exact filter: conditions[index] = the text without trailing blanks, whenever a
    // condition is chosen (an empty text matches only empty values).
    void addEquals(const QueryCondition *conditions, int count, int index, const QString &text);

    // "select <columns> <from/where/conditions> [order by ...]".
    QString statement(const QString &orderBy = QString()) const;
    // "select <aggregates> <from/where/conditions>", e.g. {"count(*)", "sum(a.je)"}.
    QString aggregateStatement(const QStringList &aggregates) const;
    // The rows statement with `extraColumns` after the select list and `extraCondition` (fixed
    // text with its own placeholders, no leading "and") after the conditions: what a grid reads
    // one page with, seeking on its order columns. A base without " where " gets one.
    QString seekStatement(const QStringList &extraColumns, const QString &extraCondition,
                          const QString &orderBy) const;
    const QVariantMap &binds() const { return m_binds; }
    // How many columns the select list has (commas outside parentheses and quotes, plus one).
    int columnCount() const;

private:
    QString m_columns;
    QString m_fromWhere;
    QStringList m_conditions;
    QVariantMap m_binds;
};

} // namespace platform
