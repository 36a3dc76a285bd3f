#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QThreadPool;

namespace platform {

// What the operator reads where work they stopped ended. A cancel is known by its kind (TaskEnd,
// a flag of the work), never by comparing this text.
QString cancelledText();

// The program's one pool of threads for work off the window thread: printouts' readings, exports,
// prints and the pages they make. Work there may wait long for a server, so the pool is wide.
// Leaving the program gives work just cancelled a moment to close its files and connections; the
// pool itself is never destroyed, so that work held up by a server does not hold the program's end.
QThreadPool *backgroundPool();

// A pool of one thread that keeps its thread for its life, for work that keeps between one task and
// the next what only its thread may use (a Qt SQL connection belongs to the thread that made it). Its
// tasks run one after the other, in the order they were started.
QThreadPool *newTaskThread(const QString &name);
// Ends a thread made by newTaskThread() without waiting for it: `last` runs there after the work
// already started there (to drop what the thread kept), then the pool goes. Leaving the program
// gives it the moment that backgroundPool()'s work gets. Called on the window thread.
void retireTaskThread(QThreadPool *thread, std::function<void()> last);
// Hands the memory freed by a printout back to the system. The pool's threads allocate from
// arenas of their own, which keep what was freed in them for their next work: after a long
// printout a console otherwise kept hundreds of megabytes it no longer used. Called on a worker
// when a printout's work or reading ends.
void releaseFreedMemory();

// How a task ended.
enum class TaskEnd
{
    Done,
    Failed,
    Cancelled
};

// The worker's side of a background task: whether its owner still wants it, and its progress.
// Copies share one task; usable from any thread.
class TaskControl
{
public:
    struct Shared;
    explicit TaskControl(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

    bool isCancelled() const;
    // Tells the owner how far the work is (one report on its way at a time, so that a busy
    // window is not flooded); returns whether the work is still wanted.
    bool progress(qint64 done, qint64 total) const;

private:
    friend class BackgroundTask;
    std::shared_ptr<Shared> m_shared;
};

// One piece of work run on the background pool for the window (or other object) that owns it.
// Its progress and its end come as queued signals on the owner's thread, and never reach a task
// that is gone. cancel() and the destructor (the owner closed) end it at once and wait for
// nothing: the work hears it through its TaskControl and ends by itself; what it then returns is
// dropped.
class BackgroundTask : public QObject
{
    Q_OBJECT

public:
    // The work returns whether it was done, else the reason in `error`; a work that stops because
    // it was cancelled ends as cancelled whatever it says.
    using Work = std::function<bool(const TaskControl &control, QString *error)>;

    explicit BackgroundTask(QObject *owner);
    ~BackgroundTask() override;

    // Runs `work` on the background pool, or on `pool` (a thread of newTaskThread()).
    void run(Work work, QThreadPool *pool = backgroundPool());
    // Stops the work: finished(TaskEnd::Cancelled) comes at once, nothing after it.
    void cancel();
    // Ends the task without (or before) its work's answer.
    void end(TaskEnd end, const QString &error = QString());
    bool isRunning() const { return m_running; }
    // The worker's side, for work the task hands on (a reading it waits for).
    TaskControl control() const { return TaskControl(m_shared); }

signals:
    void progressed(qint64 done, qint64 total);
    void finished(platform::TaskEnd end, const QString &error);

private:
    std::shared_ptr<TaskControl::Shared> m_shared;
    bool m_running = true;
};

} // namespace platform
