/*
 * Relays TCP bytes between clients on a loopback port and one target server, and can stop the flow
 * while the sockets stay open. An accepting thread starts a forwarding thread for each client,
 * which opens its own connection to the server. The controls only change atomics that the
 * forwarding loops check on each turn, so a change takes effect at the next turn, not at once.
 */
#include "tests/support/FreezingProxy.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace testing_support {

namespace {

// Tries the resolved addresses in order and returns the first socket that connects, which the
// caller must close, or -1.
int connectTo(const QString &host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const QByteArray name = (host.isEmpty() ? QStringLiteral("127.0.0.1") : host).toUtf8();
    if (getaddrinfo(name.constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo *a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    return fd;
}

// Writes all of `size` bytes; false when the other side is gone.
bool writeAll(int fd, const char *data, ssize_t size)
{
    while (size > 0) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL makes a closed peer an
        // error return instead of a SIGPIPE that would end the process.
        const ssize_t written = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

FreezingProxy::FreezingProxy(const QString &host, int port) : m_host(host), m_targetPort(port)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back below.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 16) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { acceptConnections(); });
}

FreezingProxy::~FreezingProxy()
{
    // The acceptor is joined before the pipes, so no thread is added to m_pipes while they are
    // joined. Forwarding threads never take m_mutex, so holding it here cannot block them.
    m_stopping = true;
    if (m_listener >= 0)
        ::shutdown(m_listener, SHUT_RDWR);
    if (m_acceptor.joinable())
        m_acceptor.join();
    if (m_listener >= 0)
        ::close(m_listener);
    std::lock_guard<std::mutex> lock(m_mutex);
    for (std::thread &pipe : m_pipes)
        pipe.join();
}

void FreezingProxy::acceptConnections()
{
    while (!m_stopping) {
        pollfd waiting{m_listener, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            continue;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pipes.emplace_back([this, client] { forward(client); });
    }
}

void FreezingProxy::forward(int client)
{
    const int server = connectTo(m_host, m_targetPort);
    if (server < 0) {
        ::close(client);
        return;
    }
    // The count at the start marks this connection's age: a cut from 0 to 1 ends loops that began
    // with 0, while a later connection begins with 1 and runs on.
    const int cuts = m_cuts;
    char buffer[16384];
    bool open = true;
    while (open && !m_stopping && m_cuts == cuts) {
        if (m_frozen) {
            // Frozen: nothing is read, so nothing is forwarded either way and the bytes wait.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(ends, 2, 20) <= 0)
            continue;
        for (int i = 0; i < 2 && open; ++i) {
            if (!(ends[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t got = ::recv(ends[i].fd, buffer, sizeof buffer, 0);
            // End of stream, a read error or a failed write on either side ends the loop, and both
            // sockets are closed.
            open = got > 0 && writeAll(i == 0 ? server : client, buffer, got);
        }
    }
    ::close(client);
    ::close(server);
}

std::unique_ptr<FreezingProxy> routeThroughFreezingProxy(platform::ConnectionParams &params)
{
    params.statementTimeout = 1;
    params.busyTimeout = 1;
    if (params.driver != QLatin1String("QPSQL"))
        return nullptr;
    // The proxy must copy the real host and port before they are overwritten below.
    auto proxy = std::make_unique<FreezingProxy>(params.host, params.port);
    params.host = QStringLiteral("127.0.0.1");
    params.port = proxy->port();
    return proxy;
}

} // namespace testing_support
