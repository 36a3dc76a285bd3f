#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <memory>
#include <unordered_map>
#include <vector>

namespace platform {

// The statements a session has prepared, kept per SQL text so that a statement run again is only
// bound and executed: on the shared server a new statement costs a prepare and a deallocation,
// two round trips more than the execution itself.
//
// A statement is either idle in the cache or in use by exactly one holder. A caller that gets a
// query from DbSession::exec holds a lent one: it gives the statement back when it is destroyed,
// so a caller still reading rows never shares its statement with the next run of the same text.
class StatementCache : public std::enable_shared_from_this<StatementCache>
{
public:
    struct Entry
    {
        QStringList placeholders; // names in the order they appear, from the SQL text
        std::vector<std::unique_ptr<QSqlQuery>> idle;
    };

    // The entry for `sql`, with its placeholder names parsed once.
    Entry &entry(const QString &sql);
    // Takes an idle prepared statement of `sql`, or null when none is idle.
    std::unique_ptr<QSqlQuery> take(const QString &sql);
    // Returns a statement after use; dropped when the cache was cleared since it was taken.
    void giveBack(const QString &sql, std::unique_ptr<QSqlQuery> query, quint64 generation);
    // Forgets every statement (the connection closed or was reopened).
    void clear();
    quint64 generation() const { return m_generation; }

    // Wraps an executed statement into a query the caller owns; destroying it gives the
    // statement back to this cache.
    QSqlQuery lend(const QString &sql, std::unique_ptr<QSqlQuery> query);

    // Placeholder names used by a statement, skipping quoted literals.
    static QStringList placeholderNames(const QString &sql);

private:
    std::unordered_map<QString, Entry> m_entries;
    quint64 m_generation = 0;
};

} // namespace platform
