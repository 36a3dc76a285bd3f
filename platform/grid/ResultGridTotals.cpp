#include "platform/grid/ResultGridTotals.h"

#include <QAtomicInteger>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QThreadPool>

#include <utility>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace platform {

// The statement one counting task runs, and what it answers. The window thread may cancel it at
// any time; the worker publishes the driver's handle while its statement can run, so the cancel
// reaches the statement itself. The cancel request to the shared server connects to it and waits
// for its answer, for as long as the server takes (all of a pause): it is sent from the background
// pool, never from the window's thread, and repeated while the statement runs, since a cancel
// that reaches the server just before the statement does is lost.
struct ResultGridTotals::Statement : std::enable_shared_from_this<ResultGridTotals::Statement>
{
    QMutex mutex;
    bool cancelled = false;
    bool cancelling = false;
    bool answered = false; // `answer` holds the count's result, its end on its way to the window
    Result answer;
    QList<ResultGridLadder::Rung> rungs;
    sqlite3 *sqlite = nullptr;
    std::shared_ptr<PGcancel> postgres;

    bool isCancelled()
    {
        QMutexLocker lock(&mutex);
        return cancelled;
    }

    // Publishes the driver's handle of `session` while the statement runs there, so that a
    // cancel reaches it; false when it is cancelled already.
    bool watch(DbSession &session)
    {
        const QVariant handle = session.database().driver()->handle();
        QMutexLocker lock(&mutex);
        if (cancelled)
            return false;
        // Qt names the handle's type after the driver's struct ("pg_conn*"), not after its
        // typedef ("PGconn*"): a count whose handle went unrecognised could not be interrupted
        // and ran on to the statement time-out.
        const char *type = handle.typeName();
        if (qstrcmp(type, "sqlite3*") == 0)
            sqlite = *static_cast<sqlite3 *const *>(handle.constData());
        else if (qstrcmp(type, "pg_conn*") == 0 || qstrcmp(type, "PGconn*") == 0)
            postgres.reset(PQgetCancel(*static_cast<PGconn *const *>(handle.constData())), PQfreeCancel);
        return true;
    }

    // The statement is over: the connection may go or run the next one.
    void unwatch()
    {
        QMutexLocker lock(&mutex);
        sqlite = nullptr;
        postgres.reset();
    }

    void interrupt()
    {
        QMutexLocker lock(&mutex);
        cancelled = true;
        if (sqlite)
            sqlite3_interrupt(sqlite); // returns at once
        // A task never sent, or between statements, has nothing to interrupt: it hears the
        // cancel before its next statement.
        if (cancelling || (!sqlite && !postgres))
            return;
        cancelling = true;
        backgroundPool()->start([statement = shared_from_this()] {
            for (;;) {
                std::shared_ptr<PGcancel> cancel;
                {
                    QMutexLocker lock(&statement->mutex);
                    if (!statement->sqlite && !statement->postgres)
                        return;
                    if (statement->sqlite)
                        sqlite3_interrupt(statement->sqlite);
                    cancel = statement->postgres;
                }
                if (cancel) {
                    char reason[256];
                    PQcancel(cancel.get(), reason, int(sizeof reason));
                }
                QThread::msleep(100);
            }
        });
    }
};

namespace {

QAtomicInteger<quint64> g_connections;

bool sameConnection(const ConnectionParams &a, const ConnectionParams &b)
{
    return a.driver == b.driver && a.host == b.host && a.port == b.port && a.database == b.database &&
           a.user == b.user && a.password == b.password && a.options == b.options;
}

} // namespace

// The counting thread's connection, kept from one count to the next so that a count pays for
// no connect. Made, used and dropped only on the counting thread.
struct ResultGridTotals::Counter
{
    std::unique_ptr<DbSession> session;
    ConnectionParams params;

    // Opens a connection like `wanted` unless the kept one is; false with the reason in `error`.
    bool open(const ConnectionParams &wanted, QString *error)
    {
        if (session && sameConnection(params, wanted) && session->isOpen())
            return true;
        session.reset();
        session = std::make_unique<DbSession>(
            QStringLiteral("grid-totals-%1").arg(g_connections.fetchAndAddRelaxed(1)));
        // Only counts run here, each planned for its values while it stays prepared.
        ConnectionParams counting = wanted;
        counting.plannedForValues = true;
        session->configure(counting);
        params = wanted;
        if (session->open())
            return true;
        *error = session->lastError();
        session.reset();
        return false;
    }
};

ResultGridTotals::ResultGridTotals(QObject *parent)
    : QObject(parent), m_thread(newTaskThread(QStringLiteral("grid-totals"))),
      m_counter(std::make_shared<Counter>())
{
    qRegisterMetaType<Result>("platform::ResultGridTotals::Result");
}

ResultGridTotals::~ResultGridTotals()
{
    cancel();
    // The connection is closed on the thread that made it, once the count there is over; the
    // window closes without waiting for that (a server that does not answer holds only the thread).
    retireTaskThread(m_thread, [counter = m_counter] { counter->session.reset(); });
}

ResultGridTotals::Counting ResultGridTotals::newCounting()
{
    return Counting{new BackgroundTask(this), std::make_shared<Statement>()};
}

void ResultGridTotals::stop(Counting &counting)
{
    const Counting stopped = std::exchange(counting, Counting{});
    if (!stopped.task)
        return;
    stopped.statement->interrupt();
    stopped.task->cancel(); // its end comes at once, and lets the task go
}

void ResultGridTotals::cancel()
{
    m_held = nullptr;
    stop(m_count);
    stop(m_ladder);
}

void ResultGridTotals::release()
{
    if (m_held)
        std::exchange(m_held, nullptr)();
}

BackgroundTask::Work ResultGridTotals::countWork(const std::shared_ptr<Counter> &counter,
                                                 const std::shared_ptr<Statement> &count,
                                                 const ConnectionParams &params, const QString &sql,
                                                 const QVariantMap &binds)
{
    return [counter, count, params, sql, binds](const TaskControl &, QString *error) {
        Result result;
        // A second try on a new connection when the kept one fails (a server restarted meanwhile).
        for (int attempt = 0; attempt < 2 && !result.ok; ++attempt) {
            if (count->isCancelled())
                return false;
            if (!counter->open(params, &result.error))
                continue;
            if (!count->watch(*counter->session))
                return false;
            try {
                QSqlQuery totals = counter->session->execPlanned(sql, binds);
                if (totals.next()) {
                    result.rows = totals.value(0).toLongLong();
                    for (int i = 1; i < totals.record().count(); ++i)
                        result.sums.append(totals.value(i).toDouble());
                }
                result.ok = true;
            } catch (const DbError &e) {
                result.error = e.message();
            }
            count->unwatch();
            if (!result.ok && !count->isCancelled())
                counter->session.reset();
        }
        QMutexLocker lock(&count->mutex);
        if (count->cancelled)
            return false;
        count->answer = result;
        count->answered = true;
        *error = result.error;
        return result.ok;
    };
}

BackgroundTask::Work ResultGridTotals::ladderWork(const std::shared_ptr<Counter> &counter,
                                                  const std::shared_ptr<Statement> &count,
                                                  const std::shared_ptr<Statement> &statement,
                                                  const LadderRequest &ladder)
{
    // Run after the count on the same connection, once the count has reported: the ladder walks
    // the rows in the grid's order, which takes the server longer than counting them. Failing, it
    // is only missing (far pages are then read by position).
    return [counter, count, statement, ladder](const TaskControl &, QString *) {
        {
            QMutexLocker lock(&count->mutex);
            if (!count->answered || !count->answer.ok || count->answer.rows <= ladder.minimumRows)
                return false;
        }
        if (!counter->session || !statement->watch(*counter->session))
            return false;
        QList<ResultGridLadder::Rung> rungs;
        bool ok = true;
        try {
            rungs = ResultGridLadder::read(*counter->session, ladder.sql, ladder.binds);
        } catch (const DbError &) {
            ok = false;
        }
        statement->unwatch();
        QMutexLocker lock(&statement->mutex);
        statement->rungs = rungs;
        return ok && !statement->cancelled;
    };
}

void ResultGridTotals::start(const ConnectionParams &params, const QString &sql, const QVariantMap &binds,
                             bool held, const LadderRequest &ladder)
{
    cancel();
    const Counting count = newCounting();
    m_count = count;
    connect(count.task, &BackgroundTask::finished, this,
            [this, count](TaskEnd end, const QString &error) { countEnded(count, end, error); });
    Counting reading;
    if (!ladder.sql.isEmpty()) {
        reading = newCounting();
        m_ladder = reading;
        connect(reading.task, &BackgroundTask::finished, this,
                [this, reading](TaskEnd end) { ladderEnded(reading, end); });
    }
    m_held = [this, count, reading, work = countWork(m_counter, count.statement, params, sql, binds),
              ladder] {
        count.task->run(work, m_thread);
        // Queued behind the count on its thread: the ladder begins as soon as the count is over,
        // and the count's end is on its way to the window before.
        if (reading.task)
            reading.task->run(ladderWork(m_counter, count.statement, reading.statement, ladder), m_thread);
    };
    if (!held)
        release();
}

void ResultGridTotals::countEnded(const Counting &count, TaskEnd end, const QString &error)
{
    count.task->deleteLater();
    if (m_count.task == count.task)
        m_count = Counting{};
    if (end == TaskEnd::Cancelled)
        return;
    Result result;
    {
        QMutexLocker lock(&count.statement->mutex);
        if (count.statement->answered)
            result = count.statement->answer;
        else
            result.error = error;
    }
    emit finished(result);
}

void ResultGridTotals::ladderEnded(const Counting &reading, TaskEnd end)
{
    reading.task->deleteLater();
    if (m_ladder.task == reading.task)
        m_ladder = Counting{};
    if (end != TaskEnd::Done)
        return;
    QList<ResultGridLadder::Rung> rungs;
    {
        QMutexLocker lock(&reading.statement->mutex);
        rungs = reading.statement->rungs;
    }
    emit ladderReady(rungs);
}

bool ResultGridTotals::deliverIfReady()
{
    if (!m_count.task)
        return false;
    Result result;
    {
        QMutexLocker lock(&m_count.statement->mutex);
        if (!m_count.statement->answered)
            return false;
        result = m_count.statement->answer;
    }
    // Its queued end, when it arrives, finds the task ended and is dropped.
    m_count.task->end(result.ok ? TaskEnd::Done : TaskEnd::Failed, result.error);
    return true;
}

} // namespace platform
