#pragma once

#include "platform/db/DbSession.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace testing_support {

// A loopback TCP proxy between the console and a database server that stops forwarding on
// demand, as a paused server or a dead network path would: connections stay open, nothing
// arrives. Every connection made to port() is forwarded to `host`:`port`.
//
//     FreezingProxy proxy(server.host, server.port);
//     params.host = "127.0.0.1"; params.port = proxy.port();
//     proxy.freeze();   // the next statement gets no answer
//     proxy.thaw();     // bytes held back flow again
//     proxy.cut();      // the connections made so far are closed, as a dropped network path would
class FreezingProxy
{
public:
    FreezingProxy(const QString &host, int port);
    ~FreezingProxy();
    FreezingProxy(const FreezingProxy &) = delete;
    FreezingProxy &operator=(const FreezingProxy &) = delete;

    // The loopback port to connect to; 0 when the proxy could not listen.
    int port() const { return m_port; }
    void freeze() { m_frozen = true; }
    void thaw() { m_frozen = false; }
    // Closes every connection made so far at both ends; later connections are forwarded again.
    void cut() { ++m_cuts; }

private:
    void acceptConnections();
    void forward(int client);

    QString m_host;
    int m_targetPort;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_frozen{false};
    std::atomic<int> m_cuts{0};
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<std::thread> m_pipes;
};

// Makes `params` give up after a second and, on the shared server, reach it through a new proxy
// that can freeze, which is returned. On the embedded file there is none (null): there a save waits
// on another console's write lock instead.
std::unique_ptr<FreezingProxy> routeThroughFreezingProxy(platform::ConnectionParams &params);

} // namespace testing_support
