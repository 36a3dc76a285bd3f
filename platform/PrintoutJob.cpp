/*
 * Runs a printout's queries on a worker thread with its own connection and hands the rows to the
 * printout in batches. A job and its row cursors share one State with the worker: cursors register
 * a Stream there, the worker fills the streams in turn, and one mutex and condition variable serve
 * both directions. The worker reads the widest values first, then rows, pausing a stream whose
 * queue is full. It goes through libpq or through Qt's driver behind one Reader interface.
 * Cancelling is final, and neither it nor destroying the job waits for the worker.
 */
#include "platform/PrintoutJob.h"

#include "platform/StatementCache.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThreadPool>

#include <libpq-fe.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {

namespace {

const QString kCancelled = QStringLiteral("已取消");
// Rows per fetch, and batches a cursor may have waiting: what a printout holds of a long result.
constexpr int kBatchRows = 500;
// Together with kBatchRows this caps one stream's queue at 8 × 500 = 4000 rows, besides the batch
// its cursor is already handing out.
constexpr int kBatchesAhead = 8;

// Printouts wait for their rows for as long as a preview stays open: they have a pool of their
// own, so that they never hold up other background work. Leaving the program gives readings just
// cancelled a moment to close their connections (the driver's registry goes with the program);
// the pool itself is never destroyed, so that a reading held up by the server does not hold the
// program's end.
QThreadPool *printoutPool()
{
    // The exit routine is a plain function pointer, so its lambda captures nothing and finds the
    // pool by calling back here, when the static is long initialised.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(64);
        qAddPostRoutine([] { printoutPool()->waitForDone(3000); });
        return p;
    }();
    return pool;
}

// Numbers the sessions of all jobs, so that workers running side by side get different connection
// names.
std::atomic<int> g_connections{0};

} // namespace

// One cursor's rows between the worker and the printout.
struct Stream
{
    // Keys the worker's and readers' maps and forms the server cursor's name.
    int id = 0;
    // How many rows to pass over before the first one delivered; zero or less starts at the top.
    qint64 first = 0;
    std::deque<QList<QVariantList>> batches;
    bool opened = false; // the worker opened its statement
    bool done = false;   // every row is in `batches`
    // Set when the cursor is destroyed. The worker then drops the queued batches and closes the
    // statement, since only it may use the connection.
    bool unwanted = false;
    bool waiting = false; // the printout asked for rows that were not there
};

struct PrintoutJob::State
{
    // Filled in before the worker starts and only read afterwards, so it is used without the
    // mutex.
    PrintoutQuery query;
    std::mutex mutex;
    // Signals both new rows to cursors and new demand to the worker. Different waiters share it,
    // hence notify_all throughout.
    std::condition_variable changed;
    std::vector<std::shared_ptr<Stream>> streams;
    int nextStream = 0;
    bool started = false;
    bool cancelled = false;
    // The worker has left its loop, for whatever reason, and no more rows will come.
    bool ended = false;
    // Stays empty when the job was cancelled; cursors check the cancelled flag first.
    std::optional<DbError> failure;
    bool widestDone = false;
    QVariantList widest;
    sqlite3 *sqlite = nullptr; // while the worker's embedded connection is open
    int wake = -1;             // tells a worker waiting on the server's socket to look up
    // The owning job, cleared by its destructor. The worker also takes a null here as the sign to
    // stop.
    PrintoutJob *receiver = nullptr;
    // Counts statements sent through libpq; the reader on Qt's driver leaves it at zero.
    std::atomic<qint64> fetches{0};
    // Rows queued in all streams together. A batch leaves the count when a cursor takes it or its
    // stream is dropped.
    qint64 held = 0;
    qint64 mostHeld = 0;

    // Runs when the last of job, worker and cursors lets go, so the descriptor stays open while
    // the worker may still poll it.
    ~State()
    {
        if (wake >= 0)
            ::close(wake);
    }

    // Queued to the owner on the window thread; under the mutex, so never to an owner gone.
    template <typename Signal> void notifyOwner(Signal signal)
    {
        if (receiver)
            QMetaObject::invokeMethod(receiver, signal, Qt::QueuedConnection);
    }
};

namespace {

using State = PrintoutJob::State;

DbError cancelledError()
{
    return DbError(kCancelled);
}

// The worker's side of one backend: one transaction, statements, cursors by number.
class Reader
{
public:
    virtual ~Reader() = default;
    // Must come before the other calls: they rely on its transaction for a consistent view, and
    // server cursors exist only inside one.
    virtual void begin() = 0;
    // Returns the first row alone, or an empty list when the statement yields none.
    virtual QVariantList one(const QString &sql, const QVariantMap &binds) = 0;
    virtual void open(const Stream &stream) = 0;
    // Up to `count` rows of a cursor; false when it has no more after them.
    virtual bool fetch(int id, int count, QList<QVariantList> &rows) = 0;
    virtual void close(int id) = 0;
};

// The embedded file: every statement on the one connection inside one read transaction.
class SqliteReader : public Reader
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
        // A false next() means either no row or a failure while stepping; only the last error
        // tells them apart.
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
        // For first = 1000 this appends `limit -1 offset 1000`. SQLite accepts an offset only
        // after a limit, and a negative limit means none.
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
        // The id must have been opened and not yet closed; at() throws for an unknown one.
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
            // Runs here on the worker thread, before the row is queued, so the converter must not
            // touch window objects.
            if (m_state->query.convert)
                m_state->query.convert(row);
            rows.append(std::move(row));
        }
        // A full batch does not tell whether more follows. With exactly 1000 rows and batches of
        // 500, the third call returns false and adds nothing.
        return true;
    }

    void close(int id) override { m_queries.erase(id); }

    ~SqliteReader() override
    {
        // Statements go first, so that none is still reading when the transaction ends. It served
        // only for reading, so there is nothing to commit.
        m_queries.clear();
        m_db.rollback();
    }

private:
    QSqlQuery run(const QString &sql, const QVariantMap &binds)
    {
        QSqlQuery query(m_db);
        // Without this the result would cache the rows already passed, and a long printout would
        // pile up in memory.
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            throw failure(query.lastError());
        // Binds only the names this statement uses, because the widest statement and the row
        // statement share one set of values. A name missing from the set is bound as null.
        for (const QString &name : StatementCache::placeholderNames(sql))
            query.bindValue(QLatin1Char(':') + name, binds.value(name));
        if (!query.exec())
            throw failure(query.lastError());
        return query;
    }

    DbError failure(const QSqlError &error) const
    {
        {
            // An interrupted statement fails with the driver's own error, so the flag decides what
            // is reported. The mutex is taken here, so callers must not hold it.
            const std::lock_guard<std::mutex> lock(m_state->mutex);
            if (m_state->cancelled)
                return cancelledError();
        }
        return DbError(error.text());
    }

    QSqlDatabase m_db;
    std::shared_ptr<State> m_state;
    std::map<int, std::unique_ptr<QSqlQuery>> m_queries;
};

// The shared server through libpq itself: a repeatable-read transaction, a cursor per stream
// fetched in batches, and every exchange waited for on the socket alongside the job's cancel.
class PostgresReader : public Reader
{
public:
    PostgresReader(PGconn *connection, int statementTimeout, std::shared_ptr<State> state)
        : m_connection(connection), m_state(std::move(state))
    {
        // Adds a tenth of the limit, but at least two seconds: 30 gives 30000 + 3000 = 33000 ms, 5
        // gives 5000 + 2000 = 7000 ms. A limit of zero or less leaves the deadline at 0, which
        // means waiting without end.
        if (statementTimeout > 0) {
            const int limit = statementTimeout * 1000;
            m_deadlineMs = limit + std::max(2000, limit / 10);
        }
    }

    // Repeatable read holds one snapshot for the whole transaction, so the widest values and the
    // rows of every cursor agree even while others write.
    void begin() override { exchange(QStringLiteral("begin isolation level repeatable read read only"), {}); }

    QVariantList one(const QString &sql, const QVariantMap &binds) override
    {
        const Result result = exchange(sql, binds);
        QVariantList values;
        if (PQntuples(result.get()) > 0) {
            for (int c = 0; c < PQnfields(result.get()); ++c)
                values.append(value(result.get(), 0, c));
        }
        return values;
    }

    void open(const Stream &stream) override
    {
        // A cursor name cannot be a parameter, so it is pasted in; it is built from an integer and
        // needs no quoting.
        exchange(QStringLiteral("declare %1 no scroll cursor for ").arg(name(stream.id)) +
                     m_state->query.statement,
                 m_state->query.binds);
        // Passes the rows on the server without sending them: after moving 1000, the next fetch
        // starts at the 1001st.
        if (stream.first > 0)
            exchange(QStringLiteral("move forward %1 in %2").arg(stream.first).arg(name(stream.id)), {});
    }

    bool fetch(int id, int count, QList<QVariantList> &rows) override
    {
        const Result result =
            exchange(QStringLiteral("fetch forward %1 from %2").arg(count).arg(name(id)), {});
        const int n = PQntuples(result.get());
        const int width = PQnfields(result.get());
        for (int r = 0; r < n; ++r) {
            QVariantList row(width);
            for (int c = 0; c < width; ++c)
                row[c] = value(result.get(), r, c);
            if (m_state->query.convert)
                m_state->query.convert(row);
            rows.append(std::move(row));
        }
        // A short batch marks the end. A result of exactly 1000 rows takes three fetches of 500,
        // 500 and 0.
        return n == count;
    }

    void close(int id) override { exchange(QStringLiteral("close %1").arg(name(id)), {}); }

private:
    using Result = std::unique_ptr<PGresult, void (*)(PGresult *)>;

    // The server's type numbers of float4, float8 and numeric (pg_type.oid, fixed since long).
    static constexpr Oid kFloat4Oid = 700;
    static constexpr Oid kFloat8Oid = 701;
    static constexpr Oid kNumericOid = 1700;

    static QString name(int id) { return QStringLiteral("printout_rows_%1").arg(id); }

    static QVariant value(const PGresult *result, int row, int column)
    {
        if (PQgetisnull(result, row, column))
            return QVariant();
        const char *text = PQgetvalue(result, row, column);
        // The server spells a floating or numeric value that is no finite number in words, which
        // no number parser of ours reads back; as the driver of the grid does, they become the
        // numbers they name, so a printout leaves them out as the grid does.
        switch (PQftype(result, column)) {
        case kFloat4Oid:
        case kFloat8Oid:
        case kNumericOid:
            if (std::strcmp(text, "NaN") == 0)
                return std::numeric_limits<double>::quiet_NaN();
            if (std::strcmp(text, "Infinity") == 0)
                return std::numeric_limits<double>::infinity();
            if (std::strcmp(text, "-Infinity") == 0)
                return -std::numeric_limits<double>::infinity();
            break;
        default:
            break;
        }
        // Other values stay the server's text, integers and dates included, so the converter sees
        // strings here where Qt's driver may give it typed values.
        return QString::fromUtf8(text, PQgetlength(result, row, column));
    }

    // One statement with its values as parameters ($1, $2, ... for the named placeholders).
    Result exchange(const QString &sql, const QVariantMap &binds)
    {
        QString text;
        QStringList order;
        // Turns the names into numbers and lists them in order, so that order[0] supplies $1. A
        // statement without placeholders passes through with an empty list.
        positional(sql, text, order);
        std::vector<QByteArray> values(order.size());
        // A null pointer is sent as SQL null, and type 0 leaves the type to the server. A null
        // value is skipped below and keeps both.
        std::vector<const char *> pointers(order.size(), nullptr);
        std::vector<Oid> types(order.size(), 0);
        for (qsizetype i = 0; i < order.size(); ++i) {
            const QVariant v = binds.value(order[i]);
            if (v.isNull())
                continue;
            switch (v.typeId()) {
            case QMetaType::Bool:
                values[i] = v.toBool() ? "true" : "false";
                types[i] = 16; // bool
                break;
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
                values[i] = QByteArray::number(v.toLongLong());
                types[i] = 20; // int8
                break;
            case QMetaType::Double:
                // Seventeen significant digits are enough to give back exactly the same double.
                values[i] = QByteArray::number(v.toDouble(), 'g', 17);
                types[i] = 1700; // numeric, as a bare number literal is
                break;
            case QMetaType::QDateTime:
                values[i] = DbSession::dateTimeValue(v.toDateTime()).toString().toUtf8();
                break;
            case QMetaType::QDate:
                values[i] = DbSession::dateValue(v.toDate()).toString().toUtf8();
                break;
            default:
                values[i] = v.toString().toUtf8();
                break;
            }
            // Points into `values`, which was sized beforehand and must not change until the
            // statement is sent. An empty string still has a non-null pointer and so stays
            // distinct from null.
            pointers[i] = values[i].constData();
        }
        ++m_state->fetches;
        const QByteArray statement = text.toUtf8();
        // The null lengths and formats and the closing 0 choose text in both directions, which
        // value() depends on.
        if (!PQsendQueryParams(m_connection, statement.constData(), int(order.size()), types.data(),
                               pointers.data(), nullptr, nullptr, 0))
            throw DbError(QString::fromUtf8(PQerrorMessage(m_connection)), DbError::Kind::Connection);
        const auto started = std::chrono::steady_clock::now();
        int flushed;
        // A result of 1 means part of the statement is still unsent, so the loop waits for the
        // socket and tries again; a negative one is a failure.
        while ((flushed = PQflush(m_connection)) == 1)
            waitFor(POLLOUT | POLLIN, started);
        if (flushed < 0)
            throw DbError(QString::fromUtf8(PQerrorMessage(m_connection)), DbError::Kind::Connection);
        Result last(nullptr, PQclear);
        // libpq takes no new statement until PQgetResult has returned null, so all results are
        // drained and the last one kept. Waiting while busy keeps PQgetResult from blocking where
        // a cancel could not reach it.
        for (;;) {
            while (PQisBusy(m_connection)) {
                waitFor(POLLIN, started);
                if (!PQconsumeInput(m_connection))
                    throw DbError(QString::fromUtf8(PQerrorMessage(m_connection)), DbError::Kind::Connection);
            }
            PGresult *next = PQgetResult(m_connection);
            if (!next)
                break;
            last.reset(next);
        }
        // No result at all counts as a fatal error, and its message is then read from the
        // connection.
        const ExecStatusType status = last ? PQresultStatus(last.get()) : PGRES_FATAL_ERROR;
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            const char *code = last ? PQresultErrorField(last.get(), PG_DIAG_SQLSTATE) : nullptr;
            const QString message = last ? QString::fromUtf8(PQresultErrorMessage(last.get()))
                                         : QString::fromUtf8(PQerrorMessage(m_connection));
            // SQLSTATE 57014 is query_canceled, which the server's statement timeout raises as
            // well. The job's own cancel leaves through waitFor and does not get here, so this is
            // reported as a timeout.
            if (code && qstrcmp(code, "57014") == 0)
                throw DbError(message, DbError::Kind::Timeout);
            throw DbError(message);
        }
        return last;
    }

    // Waits for the server's socket, the job's cancel or the deadline. A cancel is sent to the
    // server from here, the worker, and the connection then given up without waiting further.
    void waitFor(short events, std::chrono::steady_clock::time_point started)
    {
        for (;;) {
            int timeout = -1;
            // The time is measured from the start of the exchange, so several short waits share
            // one deadline: with 7000 ms allowed and 6500 passed, poll gets 500.
            if (m_deadlineMs > 0) {
                const auto passed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - started)
                                        .count();
                timeout = int(std::max<qint64>(0, m_deadlineMs - passed));
            }
            // poll ignores a negative descriptor, so a job without an eventfd still waits on the
            // socket.
            pollfd fds[2] = {{PQsocket(m_connection), events, 0}, {m_state->wake, POLLIN, 0}};
            const int ready = ::poll(fds, 2, timeout);
            bool cancelled;
            {
                // The eventfd only ends the poll; the flag decides. The event is not read back,
                // which does no harm because a cancel is never undone.
                const std::lock_guard<std::mutex> lock(m_state->mutex);
                cancelled = m_state->cancelled;
            }
            if (cancelled) {
                // PQcancel sends its request over a separate connection and only asks; the
                // statement's end is not awaited.
                if (PGcancel *cancel = PQgetCancel(m_connection)) {
                    char reason[256];
                    PQcancel(cancel, reason, int(sizeof reason));
                    PQfreeCancel(cancel);
                }
                throw cancelledError();
            }
            // A signal broke the wait, which is no answer; the next round works out the remaining
            // time anew.
            if (ready < 0 && errno == EINTR)
                continue;
            // The seconds in the message are rounded up: 27500 ms is shown as 28.
            if (ready == 0)
                throw DbError(
                    QStringLiteral("数据库 %1 秒内没有应答，已断开连接").arg((m_deadlineMs + 999) / 1000),
                    DbError::Kind::Timeout);
            // Errors and hang-ups on the socket count too. Returning lets the next libpq call find
            // the failure and report it.
            if (ready > 0 && (fds[0].revents != 0))
                return;
        }
    }

    // `sql` with its named placeholders numbered; `order` gets the names by number.
    static void positional(const QString &sql, QString &text, QStringList &order)
    {
        // For `a = :x and b = :y or c = :x::text` the text becomes `a = $1 and b = $2 or c =
        // $1::text`, and `order` holds x, y.
        const QStringList names = StatementCache::placeholderNames(sql);
        text.clear();
        QChar quote;
        for (qsizetype i = 0; i < sql.size(); ++i) {
            const QChar c = sql.at(i);
            // A colon inside quotes is plain text, as in '12:30'. A doubled quote closes and at
            // once reopens the quoting, so it needs no case of its own.
            if (!quote.isNull() || names.isEmpty()) {
                if (c == quote)
                    quote = QChar();
                text.append(c);
                continue;
            }
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
                text.append(c);
                continue;
            }
            if (c != QLatin1Char(':') || i + 1 >= sql.size()) {
                text.append(c);
                continue;
            }
            // A double colon is a type cast. Both characters are copied together, or the second
            // would be taken for the start of a name.
            if (sql.at(i + 1) == QLatin1Char(':')) {
                text.append(QLatin1String("::"));
                ++i;
                continue;
            }
            qsizetype j = i + 1;
            while (j < sql.size() && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                ++j;
            if (j == i + 1) {
                text.append(c);
                continue;
            }
            const QString name = sql.mid(i + 1, j - i - 1);
            // A repeated name reuses its first number, so its value is sent once.
            qsizetype number = order.indexOf(name);
            if (number < 0) {
                order.append(name);
                number = order.size() - 1;
            }
            text.append(QLatin1Char('$') + QString::number(number + 1));
            // The loop's own increment then lands on the first character after the name.
            i = j - 1;
        }
    }

    // Borrowed from the session, which closes it; the session must therefore outlive the reader.
    PGconn *m_connection;
    std::shared_ptr<State> m_state;
    int m_deadlineMs = 0;
};

// The worker: the connection is made, used and closed here.
void work(const std::shared_ptr<State> &state)
{
    std::optional<DbSession> session;
    std::unique_ptr<Reader> reader;
    std::optional<DbError> failure;
    std::map<int, std::shared_ptr<Stream>> open; // streams whose statement runs
    try {
        {
            const std::lock_guard<std::mutex> lock(state->mutex);
            // A job cancelled while still queued in the pool ends here without connecting.
            if (state->cancelled)
                throw cancelledError();
        }
        session.emplace(QStringLiteral("printout_%1").arg(++g_connections));
        session->configure(state->query.params);
        if (!session->open())
            throw DbError(session->lastError(), DbError::Kind::Connection);
        const QVariant handle = session->database().driver()->handle();
        const char *type = handle.typeName();
        // The driver may name its libpq handle either way. The type must match before the cast
        // below, and anything else is read through Qt's driver.
        if (session->backend() == DbBackend::Postgres &&
            (qstrcmp(type, "pg_conn*") == 0 || qstrcmp(type, "PGconn*") == 0)) {
            reader = std::make_unique<PostgresReader>(*static_cast<PGconn *const *>(handle.constData()),
                                                      state->query.params.statementTimeout, state);
        } else {
            if (qstrcmp(type, "sqlite3*") == 0) {
                // Publishing the handle and checking the flag under one lock leaves no gap: a
                // cancel either finds the handle and interrupts it, or came earlier and is seen
                // here.
                const std::lock_guard<std::mutex> lock(state->mutex);
                state->sqlite = *static_cast<sqlite3 *const *>(handle.constData());
                if (state->cancelled)
                    throw cancelledError();
            }
            reader = std::make_unique<SqliteReader>(session->database(), state);
        }
        reader->begin();
        QVariantList widest;
        // Without such a statement the list stays empty, yet widestDone is still set below, so
        // nobody waits for values that will not come.
        if (!state->query.widestStatement.isEmpty())
            widest = reader->one(state->query.widestStatement, state->query.binds);
        {
            const std::lock_guard<std::mutex> lock(state->mutex);
            state->widest = widest;
            state->widestDone = true;
            state->notifyOwner(&PrintoutJob::widestArrived);
        }
        state->changed.notify_all();

        for (;;) {
            std::shared_ptr<Stream> next;
            std::vector<int> closing;
            {
                std::unique_lock<std::mutex> lock(state->mutex);
                // Reads the stream's queue, so it is called with the mutex held. At eight waiting
                // batches the stream is passed over until its cursor takes one.
                const auto wanted = [&state](const Stream &s) {
                    return !s.unwanted && !s.done && s.batches.size() < kBatchesAhead;
                };
                // Also wakes for dropped cursors, whose statements need closing though no rows are
                // wanted. When all rows are queued, the worker sleeps here with its transaction
                // open, ready for further cursors, until the job is cancelled or destroyed.
                state->changed.wait(lock, [&] {
                    if (state->cancelled || !state->receiver)
                        return true;
                    for (const auto &s : state->streams) {
                        if (s->unwanted || wanted(*s))
                            return true;
                    }
                    return false;
                });
                if (state->cancelled || !state->receiver)
                    break;
                // Cursors the printout let go; then the next wanting rows, in turn.
                for (auto it = state->streams.begin(); it != state->streams.end();) {
                    if ((*it)->unwanted) {
                        for (const auto &batch : (*it)->batches)
                            state->held -= batch.size();
                        (*it)->batches.clear();
                        // A stream dropped before its first turn or after its last row has no open
                        // statement to close.
                        if (open.count((*it)->id))
                            closing.push_back((*it)->id);
                        it = state->streams.erase(it);
                    } else {
                        ++it;
                    }
                }
                // Starts after the stream served last, so that one long result cannot starve the
                // others. With three streams and nextStream 2 the order is 2, 0, 1; choosing 0
                // makes the next search start at 1.
                for (std::size_t i = 0; i < state->streams.size() && !next; ++i) {
                    const auto &s = state->streams[(state->nextStream + i) % state->streams.size()];
                    if (wanted(*s)) {
                        next = s;
                        state->nextStream = int((state->nextStream + i + 1) % state->streams.size());
                    }
                }
            }
            // Done after the mutex is released: closing may wait for the server, and waitFor takes
            // the same mutex.
            for (int id : closing) {
                open.erase(id);
                reader->close(id);
            }
            if (!next)
                continue;
            // A statement is opened at its stream's first turn, so a cursor dropped before that
            // costs the database nothing.
            if (!open.count(next->id)) {
                reader->open(*next);
                open[next->id] = next;
            }
            QList<QVariantList> rows;
            rows.reserve(kBatchRows);
            const bool more = reader->fetch(next->id, kBatchRows, rows);
            {
                const std::lock_guard<std::mutex> lock(state->mutex);
                // The cursor may have been destroyed during the fetch. Its rows are then
                // discarded, and a statement still open is closed in the next round.
                if (!next->unwanted) {
                    state->held += rows.size();
                    state->mostHeld = std::max(state->mostHeld, state->held);
                    if (!rows.isEmpty())
                        next->batches.push_back(std::move(rows));
                    next->done = !more;
                    // One signal answers one wait that timed out; the flag is cleared so that
                    // later batches do not signal again unasked.
                    if (next->waiting) {
                        next->waiting = false;
                        state->notifyOwner(&PrintoutJob::rowsArrived);
                    }
                }
            }
            state->changed.notify_all();
            // The statement closes as soon as it is exhausted, even with batches still queued.
            // Taking it out of `open` keeps it from being closed a second time.
            if (!more) {
                open.erase(next->id);
                reader->close(next->id);
            }
        }
    } catch (const DbError &e) {
        failure = e;
    }
    {
        const std::lock_guard<std::mutex> lock(state->mutex);
        // Cleared before the session closes the connection, so a late cancel cannot interrupt a
        // handle that is gone.
        state->sqlite = nullptr;
        state->ended = true;
        // An owner waiting for the widest values is told even when the job ended without them.
        if (!state->widestDone)
            state->notifyOwner(&PrintoutJob::widestArrived);
        state->widestDone = true;
        // A failure after a cancel is only its consequence and is not reported.
        if (failure && !state->cancelled) {
            state->failure = failure;
            const QString reason = failure->message();
            if (state->receiver) {
                // The queued call is bound to the job, so Qt discards it if the job is destroyed
                // before it runs.
                QMetaObject::invokeMethod(
                    state->receiver, [receiver = state->receiver, reason] { emit receiver->failed(reason); },
                    Qt::QueuedConnection);
            }
        }
    }
    state->changed.notify_all();
    // A connection whose statement was cancelled is dropped as it is: its server ends the statement
    // without this thread waiting for it.
    open.clear();
    // The reader must go before the session: the one on Qt's driver still ends its statements and
    // rolls back on that connection.
    reader.reset();
    session.reset();
}

// A cursor over one stream of the job's rows.
class JobRows : public ReportRowCursor
{
public:
    JobRows(std::shared_ptr<State> state, std::shared_ptr<Stream> stream)
        : m_state(std::move(state)), m_stream(std::move(stream))
    {}

    ~JobRows() override
    {
        {
            // Only marks the stream and returns; the worker does the closing. The shared State
            // keeps this valid even after the job itself is gone.
            const std::lock_guard<std::mutex> lock(m_state->mutex);
            m_stream->unwanted = true;
        }
        m_state->changed.notify_all();
    }

    bool waitForRows(int msecs) override
    {
        // The batch in hand belongs to the cursor alone, so the mutex is needed only once it is
        // used up.
        if (m_taken < m_batch.size())
            return true;
        std::unique_lock<std::mutex> lock(m_state->mutex);
        const bool ready =
            m_state->changed.wait_for(lock, std::chrono::milliseconds(msecs), [this] { return answered(); });
        // Set under the same lock as the failed wait, so a batch arriving right afterwards sees it
        // and triggers rowsArrived.
        if (!ready)
            m_stream->waiting = true;
        return ready;
    }

    bool next(QVariantList &values) override
    {
        if (m_taken >= m_batch.size()) {
            std::unique_lock<std::mutex> lock(m_state->mutex);
            m_state->changed.wait(lock, [this] { return answered(); });
            // Queued batches are delivered before a cancel or failure is thrown. An empty queue
            // with neither means the result has ended.
            if (m_stream->batches.empty()) {
                if (m_state->cancelled)
                    throw cancelledError();
                if (m_state->failure)
                    throw *m_state->failure;
                return false;
            }
            m_batch = std::move(m_stream->batches.front());
            m_stream->batches.pop_front();
            m_state->held -= m_batch.size();
            m_taken = 0;
            lock.unlock();
            // Taking a batch frees a place in the queue, and a worker paused at the limit can
            // fetch again.
            m_state->changed.notify_all();
        }
        // The row is moved out of the batch, so it can be handed over only once.
        values = std::move(m_batch[m_taken++]);
        return true;
    }

private:
    bool answered() const
    {
        // True whenever next() would not block, which includes the end, a failure and a cancel.
        // Callers hold the mutex.
        return !m_stream->batches.empty() || m_stream->done || m_state->ended || m_state->cancelled;
    }

    std::shared_ptr<State> m_state;
    std::shared_ptr<Stream> m_stream;
    QList<QVariantList> m_batch;
    qsizetype m_taken = 0;
};

} // namespace

PrintoutJob::PrintoutJob(PrintoutQuery query, QObject *parent)
    : QObject(parent), m_state(std::make_shared<State>())
{
    m_state->query = std::move(query);
    // If this fails, wake is negative and cancel() skips the write.
    m_state->wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_state->receiver = this;
}

void PrintoutJob::start() const
{
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        // Several methods call this, but only the first call queues a worker.
        if (m_state->started)
            return;
        m_state->started = true;
    }
    // The task holds the State and not the job, so the job can be destroyed while the worker runs.
    printoutPool()->start([state = m_state] { work(state); });
}

PrintoutJob::~PrintoutJob()
{
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        // Comes before the cancel so that the worker can no longer post to an object being
        // destroyed. Cursors that outlive the job throw the cancelled error once their queued rows
        // are used up.
        m_state->receiver = nullptr;
    }
    cancel();
}

// Reaches the worker wherever it may be waiting: in an SQLite step, in poll on the server's
// socket, or on the condition variable. It also wakes cursors blocked in next().
void PrintoutJob::cancel()
{
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->cancelled = true;
        // Returns at once: the statement stops at its next step.
        if (m_state->sqlite)
            sqlite3_interrupt(m_state->sqlite);
    }
    if (m_state->wake >= 0) {
        // An eventfd takes its increment as an eight-byte integer.
        const quint64 one = 1;
        [[maybe_unused]] const auto written = ::write(m_state->wake, &one, sizeof one);
    }
    m_state->changed.notify_all();
}

bool PrintoutJob::isCancelled() const
{
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->cancelled;
}

void PrintoutJob::measure()
{
    // Starting is enough, since the worker runs the widest statement before it serves rows.
    start();
}

bool PrintoutJob::hasWidest() const
{
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    // Tells whether widest() would return without blocking, not whether there are values: a failed
    // or cancelled job answers true as well.
    return m_state->widestDone || m_state->ended || m_state->cancelled;
}

QVariantList PrintoutJob::widest() const
{
    // Starts the job itself, since otherwise the wait below might never end. The list is empty
    // when the job fails or is cancelled before the values arrive.
    start();
    std::unique_lock<std::mutex> lock(m_state->mutex);
    m_state->changed.wait(lock,
                          [this] { return m_state->widestDone || m_state->ended || m_state->cancelled; });
    return m_state->widest;
}

std::unique_ptr<ReportRowCursor> PrintoutJob::rows(qint64 firstRow)
{
    auto stream = std::make_shared<Stream>();
    stream->first = firstRow;
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        // Counted across all jobs, so an id is unique in the whole program. After a failure or
        // cancel a cursor is still returned, and its first next() throws.
        static std::atomic<int> streams{0};
        stream->id = ++streams;
        m_state->streams.push_back(stream);
    }
    // Wakes a worker already running; start() covers the case where there is none yet.
    m_state->changed.notify_all();
    start();
    return std::make_unique<JobRows>(m_state, stream);
}

qint64 PrintoutJob::fetchCount() const
{
    // Counts all statements sent to the server, not only fetches. Reading 1000 rows through one
    // cursor, without a widest statement or skipped rows, gives begin, declare, three fetches and
    // close: 6.
    return m_state->fetches;
}

qint64 PrintoutJob::mostRowsHeld() const
{
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    // The highest number of rows queued at one time, without those in batches the cursors had
    // already taken.
    return m_state->mostHeld;
}

} // namespace platform
