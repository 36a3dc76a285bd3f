#pragma once

#include "platform/BackgroundTask.h"
#include "platform/db/DbSession.h"
#include "platform/grid/ResultGridLadder.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class QThreadPool;

namespace platform {

// The count and sums of a result grid, read on a connection of their own so that the window shows
// its first rows and stays usable while a long aggregate runs. Each count is a background task of
// the grid's, run on a thread of the grid's own (newTaskThread()): a Qt SQL connection belongs to
// the thread that made it, and that thread keeps it for the grid's next count, which then pays
// for no connect. Only the latest request reports: starting another or cancelling drops the answer
// of the one before, and cancelling also interrupts its statement on the server. Neither
// cancelling nor destroying waits for the server.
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

    // Runs `sql` (a select of count(*) and sums) with `binds` on a connection like `params`.
    // A held count waits for release() (the window's first rows come first); it counts as
    // running meanwhile, and cancelling drops it unsent.
    void start(const ConnectionParams &params, const QString &sql, const QVariantMap &binds,
               bool held = false, const LadderRequest &ladder = {});
    void release();
    void cancel();
    bool isRunning() const { return m_count.task != nullptr; }
    // Reports the latest count now (finished()) when it has already finished: the answer is
    // then not reported again when its queued end arrives. False while it runs.
    bool deliverIfReady();

signals:
    void finished(const platform::ResultGridTotals::Result &result);
    // The rungs of the latest count's ladder; not sent when it failed or was cancelled.
    void ladderReady(const QList<platform::ResultGridLadder::Rung> &rungs);

private:
    struct Statement;
    struct Counter;
    // A task on the counting thread and the statement it runs there.
    struct Counting
    {
        BackgroundTask *task = nullptr;
        std::shared_ptr<Statement> statement;
    };

    Counting newCounting();
    static void stop(Counting &counting);
    static BackgroundTask::Work countWork(const std::shared_ptr<Counter> &counter,
                                          const std::shared_ptr<Statement> &count,
                                          const ConnectionParams &params, const QString &sql,
                                          const QVariantMap &binds);
    static BackgroundTask::Work ladderWork(const std::shared_ptr<Counter> &counter,
                                           const std::shared_ptr<Statement> &count,
                                           const std::shared_ptr<Statement> &statement,
                                           const LadderRequest &ladder);
    void countEnded(const Counting &count, TaskEnd end, const QString &error);
    void ladderEnded(const Counting &reading, TaskEnd end);

    QThreadPool *m_thread; // the counting thread, with the connection it keeps
    std::shared_ptr<Counter> m_counter;
    Counting m_count;  // the latest count, until it ends
    Counting m_ladder; // the latest count's ladder, until it ends
    LadderRequest m_ladderRequest;
    std::function<void()> m_held; // sends the latest count to the counting thread
};

} // namespace platform
