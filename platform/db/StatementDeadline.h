#pragma once

#include <QtGlobal>

#include <chrono>

namespace platform {

// The console's own deadline for one statement on the shared server. The server's statement
// time-out is applied by the server, so a server that stopped answering (paused, or a dead network
// path) would keep the console's call blocked in the driver for ever. While a deadline is armed one
// thread of the program watches it; when it passes, the connection's socket is shut down, which
// makes the blocked call return with an error. What the server never saw committed it rolls back.
class StatementDeadline
{
public:
    // Arms the deadline `limit` from now for the connection whose socket is `socket`.
    StatementDeadline(int socket, std::chrono::milliseconds limit);
    // Disarms it, if finish() did not.
    ~StatementDeadline();
    StatementDeadline(const StatementDeadline &) = delete;
    StatementDeadline &operator=(const StatementDeadline &) = delete;

    // Disarms the deadline; true when it had passed and the socket was shut down, so that the
    // connection is gone whatever the statement returned.
    bool finish();

private:
    quint64 m_ticket = 0;
    bool m_finished = false;
    bool m_expired = false;
};

} // namespace platform
