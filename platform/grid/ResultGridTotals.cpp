#include "platform/grid/ResultGridTotals.h"

#include "platform/BackgroundTask.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QPointer>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QThreadPool>

#include <utility>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace platform {

// One aggregate in flight. The window thread may cancel it at any time; the worker publishes the
// driver's handle while its statement can run, so the cancel reaches the statement itself. The
// cancel request to the shared server connects to it and waits for its answer, for as long as
// the server takes (all of a pause): it is sent from the background pool, never from the
// window's thread, and repeated until the count is over, since a cancel that reaches the server just
// before the statement does is lost.
struct ResultGridTotals::Job : std::enable_shared_from_this<ResultGridTotals::Job>
{
    QMutex mutex;
    bool cancelled = false;
    bool done = false;
    bool answered = false; // `answer` holds the result, also posted to the window thread
    bool cancelling = false;
    Result answer;
    sqlite3 *sqlite = nullptr;
    std::shared_ptr<PGcancel> postgres;

    // Publishes the driver's handle of `session` while a statement of the job runs there, so
    // that a cancel reaches it; false when the job is cancelled already.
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

    void interrupt()
    {
        QMutexLocker lock(&mutex);
        cancelled = true;
        if (sqlite)
            sqlite3_interrupt(sqlite); // returns at once
        if (cancelling || done)
            return;
        cancelling = true;
        backgroundPool()->start([job = shared_from_this()] {
            for (;;) {
                std::shared_ptr<PGcancel> cancel;
                {
                    QMutexLocker lock(&job->mutex);
                    if (job->done)
                        return;
                    if (job->sqlite)
                        sqlite3_interrupt(job->sqlite);
                    cancel = job->postgres;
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

// The counting thread's connection, kept from one count to the next so that a count pays for
// no connect. Made, used and dropped only in the counting thread.
struct ResultGridTotals::Counter
{
    std::unique_ptr<DbSession> session;
    ConnectionParams params;
};

namespace {

QAtomicInteger<quint64> g_connections;

// Counting threads of grids gone, still ending their counts. Leaving the program gives them a
// moment to close their connections (the driver's registry goes with the program).
QList<QPointer<QThread>> &finishing()
{
    static QList<QPointer<QThread>> threads;
    return threads;
}

void waitForFinishing()
{
    const QDeadlineTimer deadline(3000);
    for (const QPointer<QThread> &thread : std::as_const(finishing())) {
        if (thread)
            thread->wait(deadline);
    }
}

bool sameConnection(const ConnectionParams &a, const ConnectionParams &b)
{
    return a.driver == b.driver && a.host == b.host && a.port == b.port && a.database == b.database &&
           a.user == b.user && a.password == b.password && a.options == b.options;
}

} // namespace

ResultGridTotals::ResultGridTotals(QObject *parent)
    : QObject(parent), m_thread(new QThread), m_context(new QObject), m_counter(std::make_shared<Counter>())
{
    qRegisterMetaType<Result>("platform::ResultGridTotals::Result");
    m_thread->setObjectName(QStringLiteral("grid-totals"));
    m_context->moveToThread(m_thread);
    m_thread->start();
}

ResultGridTotals::~ResultGridTotals()
{
    cancel();
    // The connection is closed in the thread that made it, once its count is over; the window
    // closes without waiting for that (a server that does not answer holds only the thread).
    QObject::connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    static const bool waitsAtExit = (qAddPostRoutine(waitForFinishing), true);
    Q_UNUSED(waitsAtExit);
    finishing().removeAll(nullptr);
    finishing().append(m_thread);
    QObject *context = m_context;
    QMetaObject::invokeMethod(
        context,
        [counter = m_counter, context] {
            counter->session.reset();
            delete context;
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
}

void ResultGridTotals::cancel()
{
    m_held = nullptr;
    if (m_current)
        m_current->interrupt();
    m_current.reset();
    if (m_ladderJob)
        m_ladderJob->interrupt();
    m_ladderJob.reset();
}

void ResultGridTotals::release()
{
    if (m_held)
        std::exchange(m_held, nullptr)();
}

void ResultGridTotals::start(const ConnectionParams &params, const QString &sql, const QVariantMap &binds,
                             bool held, const LadderRequest &ladder)
{
    cancel();
    auto job = std::make_shared<Job>();
    m_current = job;
    if (!ladder.sql.isEmpty())
        m_ladderJob = job;
    // Every job but the latest is cancelled, and the destructor cancels the latest, so a job that
    // finds itself not cancelled under its lock may still post to the receiver; an answer posted
    // before a cancel is dropped with the receiver or by the check in deliver().
    ResultGridTotals *receiver = this;
    m_held = [this, job, params, sql, binds, ladder, receiver] {
        send(job, params, sql, binds, ladder, receiver);
    };
    if (!held)
        release();
}

void ResultGridTotals::send(const std::shared_ptr<Job> &job, const ConnectionParams &params,
                            const QString &sql, const QVariantMap &binds, const LadderRequest &ladder,
                            ResultGridTotals *receiver)
{
    QMetaObject::invokeMethod(
        m_context,
        [job, counter = m_counter, params, sql, binds, ladder, receiver] {
            Result result;
            // However the job ends, a cancel still being repeated for it stops.
            const auto finish = qScopeGuard([&job] {
                QMutexLocker lock(&job->mutex);
                job->done = true;
            });
            // A second try on a new connection when the kept one fails (a server restarted
            // meanwhile).
            for (int attempt = 0; attempt < 2 && !result.ok; ++attempt) {
                if (job->cancelled)
                    return;
                if (!counter->session || !sameConnection(counter->params, params) ||
                    !counter->session->isOpen()) {
                    counter->session.reset();
                    counter->session = std::make_unique<DbSession>(
                        QStringLiteral("grid-totals-%1").arg(g_connections.fetchAndAddRelaxed(1)));
                    // Only counts run here, each planned for its values while it stays prepared.
                    ConnectionParams counting = params;
                    counting.plannedForValues = true;
                    counter->session->configure(counting);
                    counter->params = params;
                    if (!counter->session->open()) {
                        result.error = counter->session->lastError();
                        counter->session.reset();
                        continue;
                    }
                }
                DbSession &session = *counter->session;
                if (!job->watch(session))
                    return;
                try {
                    QSqlQuery totals = session.execPlanned(sql, binds);
                    if (totals.next()) {
                        result.rows = totals.value(0).toLongLong();
                        for (int i = 1; i < totals.record().count(); ++i)
                            result.sums.append(totals.value(i).toDouble());
                    }
                    result.ok = true;
                } catch (const DbError &error) {
                    result.error = error.message();
                }
                QMutexLocker lock(&job->mutex);
                job->sqlite = nullptr;
                job->postgres.reset();
                if (!result.ok && !job->cancelled)
                    counter->session.reset();
            }
            {
                QMutexLocker lock(&job->mutex);
                if (job->cancelled)
                    return;
                job->answer = result;
                job->answered = true;
                // Queued to the window thread; there the job is checked again against the latest one.
                QMetaObject::invokeMethod(
                    receiver, [job, result, receiver] { receiver->deliver(job, result); },
                    Qt::QueuedConnection);
            }
            if (result.ok && !ladder.sql.isEmpty() && result.rows > ladder.minimumRows && counter->session)
                readLadder(job, *counter->session, ladder, receiver);
        },
        Qt::QueuedConnection);
}

void ResultGridTotals::readLadder(const std::shared_ptr<Job> &job, DbSession &session,
                                  const LadderRequest &ladder, ResultGridTotals *receiver)
{
    // Read after the count has reported, so that the footer comes no later for it: the ladder
    // walks the rows in the grid's order, which takes the server longer than counting them.
    // Failing, it is only missing (far pages are then read by position).
    if (!job->watch(session))
        return;
    QList<ResultGridLadder::Rung> rungs;
    bool ok = true;
    try {
        rungs = ResultGridLadder::read(session, ladder.sql, ladder.binds);
    } catch (const DbError &) {
        ok = false;
    }
    QMutexLocker lock(&job->mutex);
    job->sqlite = nullptr;
    job->postgres.reset();
    if (!ok || job->cancelled)
        return;
    QMetaObject::invokeMethod(
        receiver,
        [job, rungs, receiver] {
            if (job == receiver->m_ladderJob) {
                receiver->m_ladderJob.reset();
                emit receiver->ladderReady(rungs);
            }
        },
        Qt::QueuedConnection);
}

bool ResultGridTotals::deliverIfReady()
{
    if (!m_current)
        return false;
    Result result;
    {
        QMutexLocker lock(&m_current->mutex);
        if (!m_current->answered)
            return false;
        result = m_current->answer;
    }
    deliver(m_current, result);
    return true;
}

void ResultGridTotals::deliver(const std::shared_ptr<Job> &job, const Result &result)
{
    if (job != m_current)
        return;
    m_current.reset();
    emit finished(result);
}

} // namespace platform
