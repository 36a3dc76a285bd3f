#include "platform/BackgroundTask.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using platform::BackgroundTask;
using platform::TaskControl;
using platform::TaskEnd;

namespace {

// A worker reporting progress as fast as it can until it is stopped.
BackgroundTask::Work busyWork(std::atomic<bool> &over)
{
    return [&over](const TaskControl &control, QString *) {
        for (qint64 i = 0; control.progress(i, 1000000); ++i) {
        }
        over = true;
        return false;
    };
}

} // namespace

// After finished(), the owner hears nothing more: a progress report on its way when 取消 was pressed
// is dropped, so a handler tied to the operator's wait never runs after it is over.
TEST(BackgroundTaskTest, NothingArrivesAfterTheEnd)
{
    for (const bool ownerCloses : {false, true}) {
        SCOPED_TRACE(ownerCloses ? "owner closed" : "cancelled");
        std::atomic<bool> over{false};
        auto owner = std::make_unique<QObject>();
        auto *task = new BackgroundTask(owner.get());
        QSignalSpy progressed(task, &BackgroundTask::progressed);
        QSignalSpy finished(task, &BackgroundTask::finished);
        int afterEnd = 0;
        QObject::connect(task, &BackgroundTask::progressed, task, [&] { afterEnd += finished.size(); });
        task->run(busyWork(over));
        ASSERT_TRUE(progressed.wait(5000));
        // Let more reports get on their way before the stop.
        QTest::qWait(20);
        if (ownerCloses) {
            owner.reset();
        } else {
            task->cancel();
            ASSERT_EQ(finished.size(), 1);
            EXPECT_EQ(finished.first().first().value<TaskEnd>(), TaskEnd::Cancelled);
            EXPECT_FALSE(task->isRunning());
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return over.load(); }, 5000));
        QTest::qWait(50);
        EXPECT_EQ(afterEnd, 0);
        if (!ownerCloses)
            EXPECT_EQ(finished.size(), 1); // the work's own answer after the cancel is dropped
    }
}

// A thread of its own runs its tasks one after the other on one thread, so that what the first
// made there (a connection) is the next one's. Its owner retires it while a task still waits for
// a server, without waiting: the last step runs there afterwards, on the same thread, and then
// the thread goes.
TEST(BackgroundTaskTest, ATaskThreadRunsItsWorkInOrderAndRetiresWithoutWaiting)
{
    const QPointer<QThreadPool> thread = platform::newTaskThread(QStringLiteral("test-thread"));
    std::mutex mutex;
    QList<int> order;
    QSet<Qt::HANDLE> threads;
    const auto record = [&](int step) {
        const std::lock_guard<std::mutex> lock(mutex);
        order.append(step);
        threads.insert(QThread::currentThreadId());
    };
    std::atomic<bool> answered{false};
    QObject owner;
    for (int step = 0; step < 3; ++step) {
        auto *task = new BackgroundTask(&owner);
        task->run(
            [&, step](const TaskControl &, QString *) {
                QElapsedTimer waited;
                waited.start();
                while (step == 0 && !answered && waited.elapsed() < 5000)
                    QThread::msleep(1);
                record(step);
                return true;
            },
            thread);
    }
    QElapsedTimer clock;
    clock.start();
    platform::retireTaskThread(thread, [&] { record(3); });
    EXPECT_LT(clock.elapsed(), 100);
    answered = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return thread.isNull(); }, 5000));
    const std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(order, (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(threads.size(), 1);
}
