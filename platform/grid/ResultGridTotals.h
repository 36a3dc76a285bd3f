#pragma once

#include "platform/db/DbSession.h"
#include "platform/grid/ResultGridLadder.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class QThread;

namespace platform {

// The count and sums of a result grid, read on a connection of their own in a thread of their own
// so that the window shows its first rows and stays usable while a long aggregate runs. A Qt SQL
// connection belongs to the thread that made it, so the counting thread makes its own from the
// session's parameters and keeps it for the grid's next count. Only the latest request reports:
// starting another or cancelling drops the answer of the one before, and cancelling also
// interrupts its statement on the server. Neither cancelling nor destroying waits for the server.
// A count may be followed by the ladder of the grid's order, read on the same connection.
class ResultGridTotals : public QObject
{
    Q_OBJECT

public:
    struct Result
    {
        bool ok = false;
        QString error;
        qint64 rows = 0;
        QList<double> sums; // in the order of the aggregates after count(*)
    };
    // The ladder statement run on the counting connection once the count has reported (see
    // ResultGridLadder), empty for none; its rungs come by ladderReady().
    struct LadderRequest
    {
        QString sql;
        QVariantMap binds;
        qint64 minimumRows; // read only for a count above it (value-initialised: 0)
    };

    explicit ResultGridTotals(QObject *parent = nullptr);
    ~ResultGridTotals() override;

    // Runs `sql` (a select of count(*) and sums) with `binds` on a new connection like `params`.
    // A held count waits for release() (the window's first rows come first); it counts as
    // running meanwhile, and cancelling drops it unsent.
    void start(const ConnectionParams &params, const QString &sql, const QVariantMap &binds,
               bool held = false, const LadderRequest &ladder = {});
    void release();
    void cancel();
    bool isRunning() const { return m_current != nullptr; }
    // Reports the latest count now (finished()) when it has already finished: the answer is
    // then not reported again when its queued call arrives. False while it runs.
    bool deliverIfReady();

signals:
    void finished(const platform::ResultGridTotals::Result &result);
    // The rungs of the latest count's ladder; not sent when it failed or was cancelled.
    void ladderReady(const QList<platform::ResultGridLadder::Rung> &rungs);

private:
    struct Job;
    struct Counter;
    void deliver(const std::shared_ptr<Job> &job, const Result &result);
    static void readLadder(const std::shared_ptr<Job> &job, DbSession &session, const LadderRequest &ladder,
                           ResultGridTotals *receiver);
    void send(const std::shared_ptr<Job> &job, const ConnectionParams &params, const QString &sql,
              const QVariantMap &binds, const LadderRequest &ladder, ResultGridTotals *receiver);

    QThread *m_thread;
    QObject *m_context; // lives in m_thread: counts run as its queued calls
    std::shared_ptr<Counter> m_counter;
    std::shared_ptr<Job> m_current;
    std::shared_ptr<Job> m_ladderJob; // the latest count, while its ladder is still to come
    std::function<void()> m_held;     // sends the latest count to the counting thread
};

} // namespace platform
