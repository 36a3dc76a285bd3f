#include "platform/BackgroundTask.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <malloc.h>
#include <mutex>

namespace platform {

QString cancelledText()
{
    return QStringLiteral("已取消");
}

namespace {

// Threads of newTaskThread() whose owners are gone, still ending their work.
QList<QPointer<QThreadPool>> &retiring()
{
    static QList<QPointer<QThreadPool>> threads;
    return threads;
}

// Leaving the program waits for what was cancelled last to close its files and connections (the
// driver's registry goes with the program), all of it within one bound: work held up by a server
// that does not answer does not hold the program's end.
void waitForWorkAtExit()
{
    const QDeadlineTimer deadline(3000);
    const auto left = [&deadline] {
        return int(std::max<qint64>(0, deadline.remainingTime()));
    };
    backgroundPool()->waitForDone(left());
    for (const QPointer<QThreadPool> &thread : std::as_const(retiring())) {
        if (thread)
            thread->waitForDone(left());
    }
}

} // namespace

QThreadPool *backgroundPool()
{
    static QThreadPool *pool = [] {
        // Each thread of the pool allocates from an arena of the C library's allocator, and the
        // free space at an arena's end is handed back to the system only above a threshold that
        // the allocator itself raises, up to 64 MB, once a large block was freed: after a long
        // printout's threads were gone, their arenas kept tens of megabytes that no trim reaches.
        // Fixed thresholds keep that from growing.
        mallopt(M_MMAP_THRESHOLD, 256 * 1024);
        mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
        auto *p = new QThreadPool;
        p->setMaxThreadCount(64);
        // A thread of the pool ends a quarter of a second after its last work. What Qt keeps per
        // thread (the font engines and glyphs a PDF's pages were laid out and drawn with, a
        // hundred megabytes after a long printout) goes with it, where a thread waiting half a
        // minute for more kept it; within a printout its threads are seldom idle that long, and
        // one that ends at every pause makes its fonts anew for every page.
        p->setExpiryTimeout(250);
        qAddPostRoutine(waitForWorkAtExit);
        return p;
    }();
    return pool;
}

QThreadPool *newTaskThread(const QString &name)
{
    auto *thread = new QThreadPool;
    thread->setObjectName(name);
    thread->setMaxThreadCount(1);
    // Never expiring, its one thread stays the same, and so does what it keeps.
    thread->setExpiryTimeout(-1);
    return thread;
}

void retireTaskThread(QThreadPool *thread, std::function<void()> last)
{
    backgroundPool(); // so that leaving the program waits for it
    retiring().removeAll(nullptr);
    retiring().append(thread);
    thread->start([thread, last = std::move(last)] {
        if (last)
            last();
        // Deleted on the window thread once this, its last work, is over: deleting it waits for
        // its thread to end, which it then does at once.
        thread->deleteLater();
    });
}

void releaseFreedMemory()
{
    malloc_trim(0);
}

// What the worker and the task share: the worker posts to the task only while it still exists,
// and hears a cancel by the flag.
struct TaskControl::Shared
{
    std::mutex mutex;
    BackgroundTask *task = nullptr; // null once the task ended or is gone
    std::atomic<bool> cancelled{false};
    std::atomic<bool> progressPosted{false};

    // What was on its way when the task ended (a progress report posted just before a 取消) is
    // dropped on arrival: after finished() the owner hears nothing more of the task.
    template <typename Call> void post(Call call)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (task)
            QMetaObject::invokeMethod(
                task,
                [t = task, call = std::move(call)] {
                    if (t->isRunning())
                        call(t);
                },
                Qt::QueuedConnection);
    }
};

bool TaskControl::isCancelled() const
{
    return m_shared->cancelled;
}

bool TaskControl::progress(qint64 done, qint64 total) const
{
    if (!m_shared->progressPosted.exchange(true)) {
        const std::shared_ptr<Shared> shared = m_shared;
        m_shared->post([shared, done, total](BackgroundTask *task) {
            shared->progressPosted = false;
            emit task->progressed(done, total);
        });
    }
    return !m_shared->cancelled;
}

BackgroundTask::BackgroundTask(QObject *owner)
    : QObject(owner), m_shared(std::make_shared<TaskControl::Shared>())
{
    m_shared->task = this;
}

BackgroundTask::~BackgroundTask()
{
    const std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->task = nullptr;
    m_shared->cancelled = true;
}

void BackgroundTask::run(Work work, QThreadPool *pool)
{
    const bool sharedPool = pool == backgroundPool(); // printouts and exports
    pool->start([shared = m_shared, work = std::move(work), sharedPool]() mutable {
        const TaskControl control(shared);
        QString error;
        const bool done = work(control, &error);
        // What the work held (a document's copy, a workbook's buffers) goes now, not with the
        // pool's thread, so that it is handed back with the rest.
        work = nullptr;
        const TaskEnd end = done                    ? TaskEnd::Done
                            : control.isCancelled() ? TaskEnd::Cancelled
                                                    : TaskEnd::Failed;
        shared->post([end, error](BackgroundTask *task) { task->end(end, error); });
        // After the end is on its way, which the owner should not wait for; not after every count
        // of a grid's own thread, which frees little and runs often.
        if (sharedPool)
            releaseFreedMemory();
    });
}

void BackgroundTask::cancel()
{
    m_shared->cancelled = true;
    end(TaskEnd::Cancelled, cancelledText());
}

void BackgroundTask::end(TaskEnd end, const QString &error)
{
    if (!m_running)
        return;
    m_running = false;
    {
        const std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->task = nullptr;
    }
    emit finished(end, error);
}

} // namespace platform
