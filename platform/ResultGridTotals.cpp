#include "platform/ResultGridTotals.h"

#include <QAtomicInteger>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThreadPool>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace platform {

// One aggregate in flight. The window thread may cancel it at any time; the worker publishes the
// driver's handle while its statement can run, so the cancel reaches the statement itself.
struct ResultGridTotals::Job
{
    QMutex mutex;
    bool cancelled = false;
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

namespace {

QAtomicInteger<quint64> g_connections;

} // namespace

ResultGridTotals::ResultGridTotals(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<Result>("platform::ResultGridTotals::Result");
}

ResultGridTotals::~ResultGridTotals()
{
    cancel();
}

void ResultGridTotals::cancel()
{
    if (m_current)
        m_current->interrupt();
    m_current.reset();
}

void ResultGridTotals::start(const ConnectionParams &params, const QString &sql, const QVariantMap &binds)
{
    cancel();
    auto job = std::make_shared<Job>();
    m_current = job;
    const QString name = QStringLiteral("grid-totals-%1").arg(g_connections.fetchAndAddRelaxed(1));
    // Every job but the latest is cancelled, and the destructor cancels the latest, so a job that
    // finds itself not cancelled under its lock may still post to the receiver; an answer posted
    // before a cancel is dropped with the receiver or by the check in deliver().
    ResultGridTotals *receiver = this;
    QThreadPool::globalInstance()->start([job, params, sql, binds, name, receiver] {
        Result result;
        {
            DbSession session(name);
            session.configure(params);
            if (!session.open()) {
                result.error = session.lastError();
            } else {
                const QVariant handle = session.database().driver()->handle();
                {
                    QMutexLocker lock(&job->mutex);
                    if (qstrcmp(handle.typeName(), "sqlite3*") == 0)
                        job->sqlite = *static_cast<sqlite3 *const *>(handle.constData());
                    else if (qstrcmp(handle.typeName(), "PGconn*") == 0)
                        job->postgres = PQgetCancel(*static_cast<PGconn *const *>(handle.constData()));
                }
                try {
                    if (!job->cancelled) {
                        QSqlQuery totals = session.exec(sql, binds);
                        if (totals.next()) {
                            result.rows = totals.value(0).toLongLong();
                            for (int i = 1; i < totals.record().count(); ++i)
                                result.sums.append(totals.value(i).toDouble());
                        }
                        result.ok = true;
                    }
                } catch (const DbError &error) {
                    result.error = error.message();
                }
                QMutexLocker lock(&job->mutex);
                job->sqlite = nullptr;
                if (job->postgres)
                    PQfreeCancel(job->postgres);
                job->postgres = nullptr;
            }
        }
        QMutexLocker lock(&job->mutex);
        if (job->cancelled)
            return;
        // Queued to the window thread; there the job is checked again against the latest one.
        QMetaObject::invokeMethod(
            receiver, [job, result, receiver] { receiver->deliver(job, result); }, Qt::QueuedConnection);
    });
}

void ResultGridTotals::deliver(const std::shared_ptr<Job> &job, const Result &result)
{
    if (job != m_current)
        return;
    m_current.reset();
    emit finished(result);
}

} // namespace platform
