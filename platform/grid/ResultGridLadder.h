#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace platform {

class DbSession;
class QueryBuilder;

// One term of a grid's order ("a.kprq desc"): the expression and its direction.
struct GridOrderTerm
{
    QString expression;
    bool descending = false;
};
GridOrderTerm gridOrderTerm(const QString &term);

// Every few-hundredth value of a grid's first order column, each with the position where its run
// of equal values begins: a page anywhere in a long result is read by seeking that value and
// stepping over the few rows from there, instead of walking every row before it. The rungs are
// read after the footer's count, on its connection; once other consoles write, a rung's position
// is off by at most the rows written before it since, while a page read from it is still a run
// of rows in the order as they are now.
class ResultGridLadder
{
public:
    struct Rung
    {
        QVariant key;     // the first order value (null: the rows without one)
        qint64 start = 0; // the position of the first row with that value
    };

    // The statement and its values that read the rungs of `query` ordered by `orderBy` (as the
    // grid orders it), one every `spacing` rows; empty when the order names no column.
    static QString statement(const QueryBuilder &query, const QString &orderBy);
    static QVariantMap binds(const QueryBuilder &query, int spacing);
    // Runs the statement on `db`; throws DbError.
    static QList<Rung> read(DbSession &db, const QString &sql, const QVariantMap &binds);

    ResultGridLadder() = default;
    explicit ResultGridLadder(const QList<Rung> &rungs);

    bool isEmpty() const { return m_rungs.isEmpty(); }
    int size() const { return int(m_rungs.size()); }
    // The rung that begins nearest at or before `position`; null when none does.
    const Rung *below(qint64 position) const;

private:
    QList<Rung> m_rungs; // by start, one for each run of equal values
};

} // namespace platform
