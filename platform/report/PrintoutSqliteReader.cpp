// The embedded file's side of a printout job: its rows read inside one read transaction.
#include "platform/db/StatementCache.h"
#include "platform/report/PrintoutJobState.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <map>

namespace platform {

namespace {

using State = PrintoutJob::State;

// The embedded file: every statement on the one connection inside one read transaction.
class SqliteReader : public PrintoutReader
{
public:
    SqliteReader(QSqlDatabase db, std::shared_ptr<State> state)
        : m_db(std::move(db)), m_state(std::move(state))
    {}

    void begin() override
    {
        if (!m_db.transaction())
            throw failure(m_db.lastError());
    }

    QVariantList one(const QString &sql, const QVariantMap &binds) override
    {
        QSqlQuery query = run(sql, binds);
        QVariantList values;
        if (query.next()) {
            for (int i = 0; i < query.record().count(); ++i)
                values.append(query.value(i));
        } else if (query.lastError().isValid()) {
            throw failure(query.lastError());
        }
        return values;
    }

    void open(const Stream &stream) override
    {
        QVariantMap binds = m_state->query.binds;
        QString sql = m_state->query.statement;
        if (stream.first > 0) {
            // The file passes the rows before without handing them over.
            sql =
                QStringLiteral("select * from (") + sql + QStringLiteral(") limit -1 offset :printout_first");
            binds.insert(QStringLiteral("printout_first"), stream.first);
        }
        m_queries[stream.id] = std::make_unique<QSqlQuery>(run(sql, binds));
    }

    bool fetch(int id, int count, QList<QVariantList> &rows) override
    {
        QSqlQuery &query = *m_queries.at(id);
        const int width = query.record().count();
        while (count-- > 0) {
            if (!query.next()) {
                if (query.lastError().isValid())
                    throw failure(query.lastError());
                return false;
            }
            QVariantList row(width);
            for (int c = 0; c < width; ++c)
                row[c] = query.value(c);
            if (m_state->query.convert)
                m_state->query.convert(row);
            rows.append(std::move(row));
        }
        return true;
    }

    void close(int id) override { m_queries.erase(id); }

    ~SqliteReader() override
    {
        m_queries.clear();
        m_db.rollback();
    }

private:
    QSqlQuery run(const QString &sql, const QVariantMap &binds)
    {
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            throw failure(query.lastError());
        for (const QString &name : StatementCache::placeholderNames(sql))
            query.bindValue(QLatin1Char(':') + name, binds.value(name));
        if (!query.exec())
            throw failure(query.lastError());
        return query;
    }

    DbError failure(const QSqlError &error) const
    {
        {
            const std::lock_guard<std::mutex> lock(m_state->mutex);
            if (m_state->cancelled)
                return printoutCancelled();
        }
        return DbError(error.text());
    }

    QSqlDatabase m_db;
    std::shared_ptr<State> m_state;
    std::map<int, std::unique_ptr<QSqlQuery>> m_queries;
};

} // namespace

std::unique_ptr<PrintoutReader> sqliteReader(QSqlDatabase db, std::shared_ptr<PrintoutJob::State> state)
{
    return std::make_unique<SqliteReader>(std::move(db), std::move(state));
}

} // namespace platform
