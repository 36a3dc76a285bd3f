/*
 * Lets a test act while another console's save is in progress. hold() runs the save on its own
 * thread and connection and returns once it is parked in the commit hook or has ended;
 * commitAfter() or finish() then sets the time at which it may go on. The flags, release time and
 * result are shared under m_mutex and signalled through m_changed. writeMeanwhile() needs no
 * thread: it runs a complete write from a timer while the caller's code is busy.
 */
#include "tests/support/AnotherConsole.h"

#include <QObject>
#include <QSqlDatabase>
#include <QTimer>

#include <atomic>

namespace testing_support {

namespace {

QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("another_console_%1").arg(++counter);
}

} // namespace

AnotherConsole::AnotherConsole(const platform::ConnectionParams &params) : m_params(params) {}

AnotherConsole::~AnotherConsole()
{
    // A std::thread destroyed while joinable terminates the program, so a save still parked is
    // released and joined here.
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        if (!m_releaseSet) {
            m_releaseSet = true;
            m_release = std::chrono::steady_clock::now();
        }
    }
    m_changed.notify_all();
    m_thread.join();
}

bool AnotherConsole::hold(std::function<void(platform::DbSession &)> save)
{
    // One hold() per object: the flags are not reset, and assigning over a joinable thread
    // terminates the program.
    const QString name = nextConnectionName();
    m_thread = std::thread([this, save = std::move(save), name] {
        {
            platform::DbSession session(name);
            session.configure(m_params);
            QString failure;
            bool committed = false;
            if (!session.open()) {
                failure = session.lastError();
            } else {
                session.setCommitHook([this] {
                    std::unique_lock lock(m_mutex);
                    m_held = true;
                    m_changed.notify_all();
                    m_changed.wait(lock, [this] { return m_releaseSet; });
                    // The predicate is never true, so notifications cannot end this wait early; a
                    // release time already past ends it at once.
                    m_changed.wait_until(lock, m_release, [] { return false; });
                });
                try {
                    save(session);
                    committed = true;
                } catch (const platform::DbError &e) {
                    failure = e.message();
                } catch (const std::exception &e) {
                    failure = QString::fromUtf8(e.what());
                }
                // A save that returns without reaching the hook does not count as committed.
                committed = committed && m_held;
                if (!committed && failure.isEmpty())
                    failure = QStringLiteral("the other console's save ended without committing");
            }
            session.close();
            std::lock_guard lock(m_mutex);
            m_committed = committed;
            m_error = failure;
            m_ended = true;
        }
        // The session must be gone before its connection is removed, hence the inner block.
        QSqlDatabase::removeDatabase(name);
        m_changed.notify_all();
    });
    std::unique_lock lock(m_mutex);
    // m_ended covers a save that fails before the hook, which would otherwise block the test for
    // ever.
    m_changed.wait(lock, [this] { return m_held || m_ended; });
    return m_held;
}

void AnotherConsole::commitAfter(std::chrono::milliseconds delay)
{
    {
        std::lock_guard lock(m_mutex);
        m_releaseSet = true;
        m_release = std::chrono::steady_clock::now() + delay;
    }
    m_changed.notify_all();
}

bool AnotherConsole::finish()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_releaseSet) {
            m_releaseSet = true;
            m_release = std::chrono::steady_clock::now();
        }
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard lock(m_mutex);
    return m_committed;
}

QString AnotherConsole::error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

QString writeMeanwhile(const platform::ConnectionParams &params,
                       const std::function<void(platform::DbSession &)> &write,
                       const std::function<void()> &meanwhile, std::chrono::milliseconds after)
{
    const QString connection = nextConnectionName();
    QString error = QStringLiteral("not run");
    {
        // The timer goes with `guard`: a change that did not run in time never runs later.
        QObject guard;
        // Fires only if meanwhile() runs an event loop on this thread; otherwise the result stays
        // "not run".
        QTimer::singleShot(after, &guard, [&] {
            platform::DbSession other(connection);
            other.configure(params);
            if (!other.open()) {
                error = other.lastError();
                return;
            }
            try {
                platform::ScopedTransaction t(other);
                write(other);
                t.commit();
                error.clear();
            } catch (const platform::DbError &e) {
                error = e.message();
            }
        });
        meanwhile();
    }
    QSqlDatabase::removeDatabase(connection);
    return error;
}

} // namespace testing_support
