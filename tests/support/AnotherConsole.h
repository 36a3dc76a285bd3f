#pragma once

#include "platform/db/DbSession.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace testing_support {

// Another console on the same database. On a connection and thread of its own it runs a save up
// to its commit and holds it there, open and uncommitted, while the console under test saves the
// same thing; then it commits. A save of the console under test that takes the same lock or key
// waits for that commit, so a test shows which of the two is recorded and how the other is told.
//
//     AnotherConsole other(params());
//     ASSERT_TRUE(other.hold([&](platform::DbSession &s) { saveSomething(s, ...); }));
//     other.commitAfter(300);
//     QTest::mouseClick(sb_save, Qt::LeftButton);   // waits on the held save, then refuses
//     EXPECT_TRUE(other.finish());
class AnotherConsole
{
public:
    explicit AnotherConsole(const platform::ConnectionParams &params);
    // Commits a save still held and waits for the other console to end.
    ~AnotherConsole();
    AnotherConsole(const AnotherConsole &) = delete;
    AnotherConsole &operator=(const AnotherConsole &) = delete;

    // Runs `save` on the other console and returns once it has reached its commit (true) or has
    // ended without one (false: refused, or it threw; error() says why). `save` begins and
    // commits its own transaction as the console's code does.
    bool hold(std::function<void(platform::DbSession &)> save);
    // Lets the held save commit `delay` from now, on the other console's thread: the console
    // under test may be waiting on its lock meanwhile.
    void commitAfter(std::chrono::milliseconds delay);
    // Waits for the other console to end; true when its save committed.
    bool finish();
    // Why the other console's save failed, or empty.
    QString error() const;

private:
    platform::ConnectionParams m_params;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_ended = false;
    bool m_committed = false;
    bool m_releaseSet = false;
    std::chrono::steady_clock::time_point m_release;
    QString m_error;
};

// Another console's change that lands while the console under test waits with its event loop
// running (for the central system's reply, say) and no transaction of its own open: `write` runs
// in one transaction on a connection of its own, `after` into `meanwhile`. Returns the other
// console's error, empty when it committed ("not run" when `meanwhile` ended before it ran).
QString writeMeanwhile(const platform::ConnectionParams &params,
                       const std::function<void(platform::DbSession &)> &write,
                       const std::function<void()> &meanwhile,
                       std::chrono::milliseconds after = std::chrono::milliseconds(200));

} // namespace testing_support
