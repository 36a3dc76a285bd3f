/*
 * Keeps prepared queries by SQL text and lends them out as results that bring them back. A query
 * obtained from take(), or a newly prepared one, is passed to lend() once executed; the caller
 * then reads through LentResult, whose destructor calls giveBack(). The result holds the cache
 * weakly, so it may outlive it. The generation number separates statements lent before a clear()
 * from those lent after it.
 */
#include "platform/db/StatementCache.h"

#include <QSqlDriver>
#include <QSqlRecord>
#include <QSqlResult>

namespace platform {

namespace {

// At most this many prepared copies of one SQL text are kept idle (copies exist while a
// caller still reads one result and runs the same text again).
constexpr std::size_t kIdlePerText = 4;

// A forward-only result that reads through a cached statement and gives it back to the cache
// when the caller's query is destroyed.
class LentResult : public QSqlResult
{
public:
    // The base is initialised before the members, so the driver is read while `query` still holds
    // the statement.
    LentResult(const QString &sql, std::unique_ptr<QSqlQuery> query, std::weak_ptr<StatementCache> cache)
        : QSqlResult(query->driver()), m_sql(sql), m_query(std::move(query)), m_cache(std::move(cache))
    {
        if (auto owner = m_cache.lock())
            m_generation = owner->generation();
        QSqlResult::setForwardOnly(true);
        // The statement has already run, so the state an execution would set is set by hand;
        // QSqlQuery::next() refuses a result that is not an active select.
        setQuery(sql);
        setSelect(m_query->isSelect());
        setActive(m_query->isActive());
        setAt(QSql::BeforeFirstRow);
    }

    ~LentResult() override
    {
        // With the cache gone, the statement is simply deleted along with this result.
        if (auto owner = m_cache.lock()) {
            m_query->finish();
            owner->giveBack(m_sql, std::move(m_query), m_generation);
        }
    }

protected:
    QVariant data(int i) override { return m_query->value(i); }
    bool isNull(int i) override { return m_query->isNull(i); }
    bool reset(const QString &) override { return false; }
    bool fetch(int i) override { return follow(m_query->seek(i)); }
    // On a forward-only result this is asked for only before the first row, where the wrapped
    // query's next() reads row 0.
    bool fetchFirst() override { return follow(m_query->next()); }
    bool fetchNext() override { return follow(m_query->next()); }
    bool fetchPrevious() override { return false; }
    bool fetchLast() override { return follow(m_query->last()); }
    int size() override { return m_query->size(); }
    int numRowsAffected() override { return m_query->numRowsAffected(); }
    QSqlRecord record() const override { return m_query->record(); }
    QVariant lastInsertId() const override { return m_query->lastInsertId(); }
    QVariant handle() const override { return m_query->result()->handle(); }
    void detachFromResultSet() override { m_query->finish(); }

private:
    bool follow(bool fetched)
    {
        // The outer query chooses its next fetch by its own position, so it must copy the inner
        // one, including the after-last position that ends a loop.
        setAt(m_query->at());
        return fetched;
    }

    QString m_sql;
    std::unique_ptr<QSqlQuery> m_query;
    std::weak_ptr<StatementCache> m_cache;
    quint64 m_generation = 0;
};

} // namespace

// The reference stays valid when other texts are added, since unordered_map does not move its
// elements, but not after clear().
StatementCache::Entry &StatementCache::entry(const QString &sql)
{
    auto it = m_entries.find(sql);
    if (it == m_entries.end()) {
        it = m_entries.emplace(sql, Entry()).first;
        it->second.placeholders = placeholderNames(sql);
    }
    return it->second;
}

std::unique_ptr<QSqlQuery> StatementCache::take(const QString &sql)
{
    Entry &e = entry(sql);
    if (e.idle.empty())
        return nullptr;
    std::unique_ptr<QSqlQuery> query = std::move(e.idle.back());
    e.idle.pop_back();
    return query;
}

void StatementCache::giveBack(const QString &sql, std::unique_ptr<QSqlQuery> query, quint64 generation)
{
    // Returning here destroys the statement, which was prepared before the last clear().
    if (generation != m_generation)
        return;
    query->finish();
    Entry &e = entry(sql);
    // A fifth copy coming back while four are idle is destroyed here.
    if (e.idle.size() < kIdlePerText)
        e.idle.push_back(std::move(query));
}

void StatementCache::clear()
{
    m_entries.clear();
    // Lent statements are not in the map, so the raised number is what keeps them from returning
    // later.
    ++m_generation;
}

QSqlQuery StatementCache::lend(const QString &sql, std::unique_ptr<QSqlQuery> query)
{
    return QSqlQuery(new LentResult(sql, std::move(query), weak_from_this()));
}

// For "select a::text from t where b = :b and c = ':x'" the result is just "b". A name used twice
// is listed twice.
QStringList StatementCache::placeholderNames(const QString &sql)
{
    QStringList names;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            continue;
        }
        if (c != QLatin1Char(':') || i + 1 >= sql.size())
            continue;
        // Skips both colons of a PostgreSQL cast, or the type name would be taken for a
        // placeholder.
        if (sql.at(i + 1) == QLatin1Char(':')) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < sql.size() && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
            ++j;
        if (j > i + 1)
            names.append(sql.mid(i + 1, j - i - 1));
        // The loop's own increment then lands on the character that ended the name, which may open
        // a quote.
        i = j - 1;
    }
    return names;
}

} // namespace platform
