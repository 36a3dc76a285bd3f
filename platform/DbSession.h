#pragma once

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantMap>

#include <stdexcept>

namespace platform {

enum class DbBackend
{
    Sqlite,
    Postgres,
    Other
};

// What a connection needs. `database` is the catalogue (PostgreSQL), the file (SQLite) or the
// connection string (ODBC); `options` are the driver's connect options.
struct ConnectionParams
{
    QString driver;
    QString host;
    int port = -1;
    QString database;
    QString user;
    QString password;
    QString options;
    // SQLite only: refuse to open a file that is not there instead of creating an empty one.
    bool mustExist = false;
};

// A failed statement, connection or transaction step, with the driver's text.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// One named database connection and every statement run on it. Statements use named
// placeholders (":czybm") bound from a map; no value is ever pasted into SQL text. Failures
// throw DbError, so a caller's transaction guard rolls back on any of them.
class DbSession
{
public:
    explicit DbSession(const QString &connectionName);
    ~DbSession();
    DbSession(const DbSession &) = delete;
    DbSession &operator=(const DbSession &) = delete;

    // Sets the connection up without opening it.
    void configure(const ConnectionParams &params);
    const ConnectionParams &params() const { return m_params; }
    // Opens the configured connection; false with lastError() on failure.
    bool open();
    void close();
    bool isOpen() const;
    QString lastError() const { return m_lastError; }
    QString connectionName() const { return m_name; }
    DbBackend backend() const;
    QSqlDatabase database() const;

    // Runs one statement. Every placeholder of `sql` must have a value in `binds`; values
    // for names the statement does not use are ignored.
    QSqlQuery exec(const QString &sql, const QVariantMap &binds = {});
    // Runs a query for a grid model: the same binding rules, but the result can be walked back
    // and forth, which QSqlQueryModel needs to fetch its rows in batches.
    QSqlQuery execScrollable(const QString &sql, const QVariantMap &binds = {});
    // The number of rows the statement changed.
    int execAffected(const QString &sql, const QVariantMap &binds = {});
    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantMap &binds = {});
    bool exists(const QString &sql, const QVariantMap &binds = {});

    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // Date-times are stored and bound in one canonical form on every backend, so that text
    // comparison (SQLite) and timestamp comparison (PostgreSQL) agree. Dates are midnight.
    static QVariant dateTimeValue(const QDateTime &value);
    static QVariant dateValue(const QDate &value);
    static QDateTime toDateTime(const QVariant &stored);
    // Texts are stored and compared without trailing blanks (the legacy server ignored them).
    static QString keyText(const QString &text);

private:
    QSqlQuery run(const QString &sql, const QVariantMap &binds, bool forwardOnly);

    QString m_name;
    ConnectionParams m_params;
    QString m_lastError;
    bool m_inTransaction = false;
};

// Begins a transaction; rolls it back on destruction unless commit() ran.
class ScopedTransaction
{
public:
    explicit ScopedTransaction(DbSession &session);
    ~ScopedTransaction();
    ScopedTransaction(const ScopedTransaction &) = delete;
    ScopedTransaction &operator=(const ScopedTransaction &) = delete;

    void commit();

private:
    DbSession &m_session;
    bool m_open = true;
};

} // namespace platform
