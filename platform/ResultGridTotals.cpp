#include "platform/ResultGridTotals.h"

#include <QAtomicInteger>
#include <QMutex>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QTimer>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace platform {

// One aggregate in flight. The window thread may cancel it at any time; the worker publishes the
// driver's handle while its statement can run, so the cancel reaches the statement itself.
struct ResultGridTotals::Job
{
    QMutex mutex;
    bool cancelled = false;
    bool done = false;
    bool answered = false; // `answer` holds the result, also posted to the window thread
    Result answer;
    sqlite3 *sqlite = nullptr;
    PGcancel *postgres = nullptr;

    void interrupt()
    {
        QMutexLocker lock(&mutex);
        cancelled = true;
        if (sqlite)
            sqlite3_interrupt(sqlite);
        if (postgres) {
            char reason[256];
            PQcancel(postgres, reason, int(sizeof reason));
        }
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
    m_repeat = new QTimer(this);
    m_repeat->setInterval(100);
    connect(m_repeat, &QTimer::timeout, this, &ResultGridTotals::repeatCancels);
    m_thread->setObjectName(QStringLiteral("grid-totals"));
    m_context->moveToThread(m_thread);
    m_thread->start();
}

ResultGridTotals::~ResultGridTotals()
{
    cancel();
    // The connection is closed in the thread that made it; the interrupted count ends at once.
    QObject *context = m_context;
    QMetaObject::invokeMethod(
        context,
        [counter = m_counter, context] {
            counter->session.reset();
            delete context;
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    bool finished = false;
    for (int i = 0; i < 30 && !finished; ++i) {
        finished = m_thread->wait(100);
        repeatCancels();
    }
    if (finished) {
        delete m_thread;
    } else {
        // Still connecting to a server that does not answer: the window closes anyway and the
        // thread goes when its connect gives up.
        QObject::connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    }
}

void ResultGridTotals::cancel()
{
    if (m_current) {
        m_current->interrupt();
        // A cancel that reaches the server just before the statement does is lost, so it is
        // repeated until the job is over.
        m_cancelling.append(m_current);
        m_repeat->start();
    }
    m_current.reset();
}

void ResultGridTotals::repeatCancels()
{
    for (auto it = m_cancelling.begin(); it != m_cancelling.end();) {
        bool done = false;
        {
            QMutexLocker lock(&(*it)->mutex);
            done = (*it)->done;
        }
        if (done) {
            it = m_cancelling.erase(it);
        } else {
            (*it)->interrupt();
            ++it;
        }
    }
    if (m_cancelling.isEmpty())
        m_repeat->stop();
}

void ResultGridTotals::start(const ConnectionParams &params, const QString &sql, const QVariantMap &binds)
{
    cancel();
    auto job = std::make_shared<Job>();
    m_current = job;
    // Every job but the latest is cancelled, and the destructor cancels the latest, so a job that
    // finds itself not cancelled under its lock may still post to the receiver; an answer posted
    // before a cancel is dropped with the receiver or by the check in deliver().
    ResultGridTotals *receiver = this;
    QMetaObject::invokeMethod(
        m_context,
        [job, counter = m_counter, params, sql, binds, receiver] {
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
                const QVariant handle = session.database().driver()->handle();
                {
                    QMutexLocker lock(&job->mutex);
                    if (job->cancelled)
                        return;
                    // Qt names the handle's type after the driver's struct ("pg_conn*"), not after
                    // its typedef ("PGconn*"): a count whose handle went unrecognised could not be
                    // interrupted and ran on to the statement time-out.
                    const char *type = handle.typeName();
                    if (qstrcmp(type, "sqlite3*") == 0)
                        job->sqlite = *static_cast<sqlite3 *const *>(handle.constData());
                    else if (qstrcmp(type, "pg_conn*") == 0 || qstrcmp(type, "PGconn*") == 0)
                        job->postgres = PQgetCancel(*static_cast<PGconn *const *>(handle.constData()));
                }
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
                if (job->postgres)
                    PQfreeCancel(job->postgres);
                job->postgres = nullptr;
                if (!result.ok && !job->cancelled)
                    counter->session.reset();
            }
            QMutexLocker lock(&job->mutex);
            if (job->cancelled)
                return;
            job->answer = result;
            job->answered = true;
            // Queued to the window thread; there the job is checked again against the latest one.
            QMetaObject::invokeMethod(
                receiver, [job, result, receiver] { receiver->deliver(job, result); }, Qt::QueuedConnection);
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
