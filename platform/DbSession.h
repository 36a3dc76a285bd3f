#pragma once

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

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
    // Seconds to wait for the server to accept the connection (PostgreSQL).
    int connectTimeout = 10;
    // Seconds of silence after which the connection is probed, and between probes, so that a
    // server gone away is noticed (PostgreSQL).
    int keepAliveIdle = 30;
    int keepAliveInterval = 10;
    // Seconds one statement may run before the server cancels it (PostgreSQL); 0: no limit.
    int statementTimeout = 60;
    // Seconds a statement waits while another console holds the write lock (SQLite).
    int busyTimeout = 10;
    // Every statement is planned for its values, also when it is run again (PostgreSQL): for a
    // connection that runs only statements whose plan depends on their values, a grid's counts.
    bool plannedForValues = false;
};

// A failed statement, connection or transaction step: the class of failure with its Chinese
// reason as the message, and the driver's own text as the detail.
class DbError : public std::runtime_error
{
public:
    enum class Kind
    {
        Statement,    // the database refused the statement for another reason
        Timeout,      // a statement or a lock wait ran out of time
        Connection,   // the connection to the server is lost (and could not be reopened)
        DuplicateKey, // a unique key refused the row: another console saved the same first
        Unreachable,  // the server could not be reached or refused the login
        ShuttingDown, // the server is shutting down or ended the connection
        OutOfRange,   // a value does not fit its column
        Constraint,   // a constraint of the database refused the row
        Permission,   // the database login may not do this
        NotWritable,  // the disk is full or the database is read-only
    };
    explicit DbError(const QString &message, Kind kind = Kind::Statement, const QString &detail = QString());
    QString message() const { return m_message; }
    Kind kind() const { return m_kind; }
    // The driver's own text, for the failure box's details and the log; empty for the console's
    // own refusals.
    QString detail() const { return m_detail; }
    // The Chinese reason an operator reads for a class of failure (time-outs name their limit
    // and are worded where they happen).
    static QString reason(Kind kind);

private:
    QString m_message;
    Kind m_kind;
    QString m_detail;
};

class StatementCache;

// One named database connection and every statement run on it. Statements use named
// placeholders (":czybm") bound from a map; no value is ever pasted into SQL text. Failures
// throw DbError, so a caller's transaction guard rolls back on any of them.
//
// Statements with placeholders stay prepared per SQL text and are reused. A connection to the
// shared server that was lost is reopened by the next statement outside a transaction, which
// then runs again; inside a transaction the loss stays the transaction's failure. Every exchange
// with the shared server has a deadline on the console's side (the statement time-out and a
// margin): a server that stops answering costs the statement a time-out and the connection, which
// the next action after the transaction reopens.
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
    // The driver's own text behind lastError(), for the details of the box that shows it.
    QString lastErrorDetail() const { return m_lastErrorDetail; }
    QString connectionName() const { return m_name; }
    DbBackend backend() const;
    QSqlDatabase database() const;

    // Runs one statement. Every placeholder of `sql` must have a value in `binds`; values
    // for names the statement does not use are ignored. The returned query is read forward;
    // its prepared statement goes back to the session when the query is destroyed.
    QSqlQuery exec(const QString &sql, const QVariantMap &binds = {});
    // Runs a statement whose best plan depends on its values (a grid's page, a footer's count and
    // sums over a date range): the shared server plans it for these values on every run, where a
    // cached statement would come to a generic plan that misjudges the range. The embedded
    // database plans every run for its values, so there it is exec().
    QSqlQuery execPlanned(const QString &sql, const QVariantMap &binds = {});
    // Runs a query for a grid model: the same binding rules, but the result can be walked back
    // and forth, which QSqlQueryModel needs to fetch its rows in batches.
    QSqlQuery execScrollable(const QString &sql, const QVariantMap &binds = {});
    // The number of rows the statement changed.
    int execAffected(const QString &sql, const QVariantMap &binds = {});
    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantMap &binds = {});
    bool exists(const QString &sql, const QVariantMap &binds = {});
    // Locks the rows `select` names for the rest of the transaction, so that a check which runs
    // after it sees what another console saved meanwhile: that console's save is waited for. The
    // shared server locks the rows (`for update`); the embedded file is locked whole from begin()
    // on, so there the statement only reads. True when a row was found. Call it first in a write
    // transaction; `select` must be a plain select without `for update`.
    bool lockRows(const QString &select, const QVariantMap &binds = {});
    // The rows of `select`, as lockRows() locks them, for a save that reads what it checks in
    // the statement that takes its locks. `lockedTables` names the aliases of the tables whose
    // rows are locked ("k,a"); the other tables' rows are only read.
    QSqlQuery execLocked(const QString &select, const QVariantMap &binds, const QString &lockedTables);
    // The text of an expression that strings `value` of the rows of `from` (a fixed "table
    // where ..." text, which may name columns of the outer statement) together in the order
    // `orderBy`, with nothing between them; null when that comes to no text. The embedded
    // database has no ordered aggregate before 3.44, so it strings together the rows of an
    // ordered subquery, which it reads in their order; the shared server collects them in an
    // array, whose order is the subquery's by definition, which saves its aggregate a sort per
    // outer row.
    QString orderedConcat(const QString &value, const QString &from, const QString &orderBy) const;

    // Runs the database procedure `name` with the values of `arguments` (names in `binds`, in
    // the procedure's order) and returns its value. The shared server has the procedure as a
    // function; the embedded database has none, so there `embeddedSteps` run the same steps
    // inside the caller's transaction.
    QVariant callProcedure(const QString &name, const QStringList &arguments, const QVariantMap &binds,
                           const std::function<QVariant()> &embeddedSteps);

    // Sees every statement the session runs, with its values: a benchmark replays a save's
    // statements bare through it. Null: none.
    void setStatementObserver(std::function<void(const QString &, const QVariantMap &)> observer)
    {
        m_observer = std::move(observer);
    }

    // Write transactions take the write lock when they begin (on the embedded database as
    // well), so a save whose first statement reads waits for another console's save to end
    // instead of failing when it comes to write.
    void begin();
    void commit();
    // Runs just before a transaction commits. A test holds a save open through it, uncommitted,
    // as another console would while this one saves. Null: none.
    void setCommitHook(std::function<void()> hook) { m_commitHook = std::move(hook); }
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // Date-times are stored and bound in one canonical form on every backend, so that text
    // comparison (SQLite) and timestamp comparison (PostgreSQL) agree. Dates are midnight.
    static QVariant dateTimeValue(const QDateTime &value);
    static QVariant dateValue(const QDate &value);
    // The one reader of the stored form, for the grid and the printouts alike: in local time, an
    // hour the clock skipped (daylight saving) read as the wall clock showed it.
    static QDateTime toDateTime(const QVariant &stored);
    // Texts are stored and compared without trailing blanks (the legacy server ignored them).
    static QString keyText(const QString &text);

private:
    QSqlQuery runUncached(const QString &sql, const QVariantMap &binds, bool forwardOnly);
    std::unique_ptr<QSqlQuery> runPrepared(const QString &sql, const QVariantMap &binds);
    // Runs `sql` once and returns what `read` takes from its query, giving a prepared statement
    // back to the cache afterwards.
    template <typename Read> auto readOnce(const QString &sql, const QVariantMap &binds, Read read);
    // Runs `action`; when it fails outside a transaction because the server connection was
    // lost, reopens the connection and runs it once more.
    void attempt(const std::function<void()> &action);
    bool serverConnectionLost();
    void reconnect();
    // True when results are read whole by the statement itself (the shared server).
    bool wholeResults() const;
    // The shared server connection's socket while it is open; -1 when no deadline applies.
    int serverSocket() const;
    // Runs one exchange with the server under the console's deadline: when the server does not
    // answer in time, drops the connection and throws a time-out.
    void withDeadline(const std::function<void()> &statement);
    // Closes a connection that broke; the next action outside a transaction reopens it.
    void dropConnection();
    DbError error(const QSqlError &sqlError) const;
    // True when the server connection is known to be broken (its socket closed).
    bool connectionBroken() const;
    // Keeps a statement that failed inside a transaction on the shared server until the
    // transaction has ended: freeing it sooner is refused there, and the server would keep it
    // for the life of the connection.
    void parkFailed(std::unique_ptr<QSqlQuery> query);
    // Frees the parked statements (after the rollback, or before the connection closes).
    void releaseFailed();

    QString m_name;
    ConnectionParams m_params;
    QString m_lastError;
    QString m_lastErrorDetail;
    // The driver's words of the last failed statement: why a connection closed under a save.
    mutable QString m_lastDriverText;
    bool m_inTransaction = false;
    bool m_wasOpen = false;
    std::shared_ptr<StatementCache> m_cache;
    std::vector<std::unique_ptr<QSqlQuery>> m_failed;
    std::function<void(const QString &, const QVariantMap &)> m_observer;
    std::function<void()> m_commitHook;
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
