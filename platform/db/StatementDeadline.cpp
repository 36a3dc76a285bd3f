#include "platform/db/StatementDeadline.h"

#include "platform/BackgroundTask.h"

#include <QThreadPool>

#include <sys/socket.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// One watch for every session of the program: statements that run at a time are few, and a
// deadline costs no thread of its own. The watch is work on a thread of its own for the program's
// life, not a task on the background pool: a pool full of printouts held up by a server must not
// keep a deadline from passing, and the statements it watches follow each other too fast for a
// task each. It reports by the flag disarm() reads, not by a signal: the thread it would signal is
// the one blocked in the driver.
class Watchdog
{
public:
    static Watchdog &instance()
    {
        // Never destroyed: its thread may be waiting while the program exits.
        static Watchdog *watchdog = new Watchdog;
        return *watchdog;
    }

    quint64 arm(int socket, Clock::time_point deadline)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_started) {
            // Never retired: nothing waits for the watch when the program ends.
            newTaskThread(QStringLiteral("statement-deadline"))->start([this] { run(); });
            m_started = true;
        }
        const quint64 ticket = ++m_lastTicket;
        m_armed.emplace(ticket, Armed{socket, deadline, false});
        // Statements follow each other by the thousand with deadlines later than the one the
        // thread waits for already: only an earlier one needs to wake it.
        if (deadline < m_wakeAt)
            m_changed.notify_one();
        return ticket;
    }

    bool disarm(quint64 ticket)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_armed.find(ticket);
        if (it == m_armed.end())
            return false;
        const bool expired = it->second.expired;
        m_armed.erase(it);
        return expired;
    }

private:
    struct Armed
    {
        int socket;
        Clock::time_point deadline;
        bool expired;
    };

    // The socket is shut down under the lock: a statement that ends meanwhile waits in disarm(),
    // so its connection (and the socket's number) cannot be closed and reused before this is done.
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            const Clock::time_point now = Clock::now();
            Clock::time_point next = Clock::time_point::max();
            for (auto &[ticket, armed] : m_armed) {
                if (armed.expired)
                    continue;
                if (armed.deadline <= now) {
                    ::shutdown(armed.socket, SHUT_RDWR);
                    armed.expired = true;
                } else {
                    next = std::min(next, armed.deadline);
                }
            }
            m_wakeAt = next;
            if (next == Clock::time_point::max())
                m_changed.wait(lock);
            else
                m_changed.wait_until(lock, next);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<quint64, Armed> m_armed;
    quint64 m_lastTicket = 0;
    bool m_started = false;
    // When the thread wakes next by itself; max: only when told.
    Clock::time_point m_wakeAt = Clock::time_point::max();
};

} // namespace

StatementDeadline::StatementDeadline(int socket, std::chrono::milliseconds limit)
    : m_ticket(Watchdog::instance().arm(socket, Clock::now() + limit))
{}

StatementDeadline::~StatementDeadline()
{
    finish();
}

bool StatementDeadline::finish()
{
    if (!m_finished) {
        m_expired = Watchdog::instance().disarm(m_ticket);
        m_finished = true;
    }
    return m_expired;
}

} // namespace platform
