// The embedded file's side of a printout job: its rows read inside one read transaction.
#include "platform/db/StatementCache.h"
#include "platform/report/PrintoutJobState.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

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
        // A printout reads its rows once, each cursor in order: 8 MB of page cache serve it
        // within a few percent of the time that the console's 64 MB take, which a long printout
        // otherwise filled on its own connection beside the grid's.
        QSqlQuery pragma(m_db);
        // A negative size counts in KiB. The outcome is not checked, since the cache affects speed
        // and not the rows.
        pragma.exec(QStringLiteral("pragma cache_size = -8192"));
        if (!m_db.transaction())
            throw failure(m_db.lastError());
    }

    QVariantList one(const QString &sql, const QVariantMap &binds) override
    {
        QSqlQuery query = run(sql, binds);
        QVariantList values;
        // next() returns false both at the end and on failure; lastError() tells an aggregate
        // without a row, which gives an empty list, from a statement that broke off.
        if (query.next()) {
            for (int i = 0; i < query.record().count(); ++i)
                values.append(query.value(i));
        } else if (query.lastError().isValid()) {
            throw failure(query.lastError());
        }
        return values;
    }

    // The rows are stepped through the file's own interface on the connection's handle: the
    // driver's cached result and its UTF-16 copies of every text cost more than reading the rows.
    // The values are those the driver gives (whole numbers as 64-bit integers, texts as texts,
    // NULL as a null text), so the printout converts them as the grid does.
    void open(const Stream &stream) override
    {
        // Copies, because the statement and values in the shared state serve every cursor, while
        // the change below is for this one.
        QVariantMap binds = m_state->query.binds;
        QString sql = m_state->query.statement;
        // SQLite takes an offset only after a limit, and -1 means no limit. With first = 1200,
        // rows 0 to 1199 are skipped and the first row fetched is number 1200.
        if (stream.first > 0) {
            // The file passes the rows before without handing them over.
            sql =
                QStringLiteral("select * from (") + sql + QStringLiteral(") limit -1 offset :printout_first");
            binds.insert(QStringLiteral("printout_first"), stream.first);
        }
        sqlite3 *handle = this->handle();
        // Without a native handle the cursor runs through Qt instead. Its number then goes into
        // m_queries, which is how fetch() later knows which way to read it.
        if (!handle) {
            m_queries[stream.id] = std::make_unique<QSqlQuery>(run(sql, binds));
            return;
        }
        sqlite3_stmt *statement = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK)
            throw failure(handle);
        // Owned before any value is bound, so that an exception below still finalizes the
        // statement.
        Statement owned(statement, sqlite3_finalize);
        for (const QString &name : StatementCache::placeholderNames(sql)) {
            // SQLite's parameter names include the colon. Index 0 means the statement has no such
            // parameter, and the name is passed over.
            const int index =
                sqlite3_bind_parameter_index(statement, (QLatin1Char(':') + name).toUtf8().constData());
            if (index > 0 && bind(statement, index, binds.value(name)) != SQLITE_OK)
                throw failure(handle);
        }
        m_statements.insert_or_assign(stream.id, std::move(owned));
    }

    bool fetch(int id, int count, QList<QVariantList> &rows) override
    {
        // A number in neither map makes at() throw, so open() has to come before fetch().
        const auto own = m_statements.find(id);
        if (own == m_statements.end())
            return fetchQuery(*m_queries.at(id), count, rows);
        sqlite3_stmt *statement = own->second.get();
        const int width = sqlite3_column_count(statement);
        qsizetype filled = 0;
        bool more = true;
        while (filled < count) {
            const int stepped = sqlite3_step(statement);
            // Found only by stepping past the last row: with 1000 rows and a count of 500, the
            // second call returns true and the third returns false with no rows. After that the
            // cursor must not be fetched again, since another step would run the statement from
            // its start.
            if (stepped == SQLITE_DONE) {
                more = false;
                break;
            }
            // An interrupted step lands here as well, and failure() then reports the job's cancel.
            if (stepped != SQLITE_ROW)
                throw failure(sqlite3_db_handle(statement));
            QVariantList &row = rowToFill(rows, filled++, width);
            for (int c = 0; c < width; ++c) {
                // Asked for each value, because in SQLite one column can hold different types in
                // different rows.
                switch (sqlite3_column_type(statement, c)) {
                case SQLITE_INTEGER:
                    row[c] = qlonglong(sqlite3_column_int64(statement, c));
                    break;
                case SQLITE_FLOAT:
                    row[c] = sqlite3_column_double(statement, c);
                    break;
                case SQLITE_NULL:
                    // A null QString rather than an invalid value, to match what the driver gives.
                    row[c] = QVariant(QMetaType::fromType<QString>());
                    break;
                case SQLITE_BLOB:
                    // The bytes are copied, as SQLite's pointer is good only until the next step.
                    row[c] = QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, c)),
                                        sqlite3_column_bytes(statement, c));
                    break;
                default: {
                    // The text is asked for before its size: this call may convert the value to
                    // UTF-8, and the size has to be that of the converted text.
                    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, c));
                    setText(row[c], text, sqlite3_column_bytes(statement, c));
                    break;
                }
                }
            }
        }
        // Spare rows left over from an earlier batch are cut off here.
        rows.resize(filled);
        return more;
    }

    void close(int id) override
    {
        // A cursor is in one of the two maps; erasing from the other does nothing, so a number
        // already closed is no error.
        m_statements.erase(id);
        m_queries.erase(id);
    }

    ~SqliteReader() override
    {
        // Statements are finished before the transaction ends, so that none is still reading when
        // it is rolled back. Nothing was written, so the rollback loses nothing.
        m_statements.clear();
        m_queries.clear();
        m_db.rollback();
    }

private:
    QSqlQuery run(const QString &sql, const QVariantMap &binds)
    {
        QSqlQuery query(m_db);
        // Set before the statement runs, so that Qt does not cache rows already passed.
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            throw failure(query.lastError());
        for (const QString &name : StatementCache::placeholderNames(sql))
            query.bindValue(QLatin1Char(':') + name, binds.value(name));
        if (!query.exec())
            throw failure(query.lastError());
        return query;
    }

    using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)>;

    sqlite3 *handle() const
    {
        const QVariant handle = m_db.driver()->handle();
        // The driver hands its handle over inside a QVariant holding the pointer itself, hence the
        // double indirection. The type name is compared first, because reading another driver's
        // handle as this type would give a wild pointer.
        return qstrcmp(handle.typeName(), "sqlite3*") == 0
                   ? *static_cast<sqlite3 *const *>(handle.constData())
                   : nullptr;
    }

    // A value bound as the driver binds it.
    static int bind(sqlite3_stmt *statement, int index, const QVariant &value)
    {
        // Comes before the types, so a null QString is bound as NULL while an empty one that is
        // not null is bound as an empty text.
        if (value.isNull())
            return sqlite3_bind_null(statement, index);
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return sqlite3_bind_int64(statement, index, value.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            return sqlite3_bind_double(statement, index, value.toDouble());
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite take its own copy, needed because `bytes` is gone when
            // this returns, long before the statement is stepped.
            return sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()),
                                     SQLITE_TRANSIENT);
        }
        case QMetaType::QDateTime:
            // Compared in the file as text, so the form matters: a local time is bound as
            // 2024-03-05T14:07:09.000, with a T and milliseconds.
            return bindText(statement, index, value.toDateTime().toString(Qt::ISODateWithMs));
        case QMetaType::QDate:
            return bindText(statement, index, value.toDate().toString(Qt::ISODate));
        default:
            return bindText(statement, index, value.toString());
        }
    }

    static int bindText(sqlite3_stmt *statement, int index, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        return sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }

    // Keeps to the same rules as the native path: rows beyond those read are cut off, and a result
    // that ends exactly with a full batch returns false only on the next call.
    bool fetchQuery(QSqlQuery &query, int count, QList<QVariantList> &rows)
    {
        const int width = query.record().count();
        qsizetype filled = 0;
        while (filled < count) {
            if (!query.next()) {
                rows.resize(filled);
                // The end of the rows and a failure both stop next(), so the error has to be
                // looked at before the cursor is called finished.
                if (query.lastError().isValid())
                    throw failure(query.lastError());
                return false;
            }
            QVariantList &row = rowToFill(rows, filled++, width);
            for (int c = 0; c < width; ++c)
                row[c] = query.value(c);
        }
        rows.resize(filled);
        return true;
    }

    // A cancel interrupts the running statement, which SQLite reports as an ordinary error; the
    // flag turns it into the job's own cancelled error. The lock is taken here, so callers must
    // not hold the mutex. SQLite's message is that of the latest call on the handle, so this has
    // to follow the failing call directly.
    DbError failure(sqlite3 *handle) const
    {
        {
            const std::lock_guard<std::mutex> lock(m_state->mutex);
            if (m_state->cancelled)
                return printoutCancelled();
        }
        return DbError(QString::fromUtf8(sqlite3_errmsg(handle)));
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
    // Cursors read through Qt, used when the driver offers no native handle.
    std::map<int, std::unique_ptr<QSqlQuery>> m_queries;
    std::map<int, Statement> m_statements;
};

} // namespace

// Qt allows a connection to be used only on the thread that made it, so the reader belongs on that
// thread too, its destruction included.
std::unique_ptr<PrintoutReader> sqliteReader(QSqlDatabase db, std::shared_ptr<PrintoutJob::State> state)
{
    return std::make_unique<SqliteReader>(std::move(db), std::move(state));
}

} // namespace platform
