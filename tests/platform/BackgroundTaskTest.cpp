#include "platform/BackgroundTask.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>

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
