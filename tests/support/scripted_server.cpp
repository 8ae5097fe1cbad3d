/*
 * A non-blocking loopback server for client tests. The constructor binds and listens on
 * TEST_SERVER_PORT; when that fails, listening() is false and every other call finds no sockets.
 * poll accepts one client when none is held, then reads what has arrived. It unscrambles the bytes
 * with a per-connection state, splits them at '\n' into m_lines and keeps any unfinished line in
 * m_tail. send scrambles whole text and writes it out.
 */
#include "tests/support/scripted_server.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "net/scrambler.h"
#include "tests/harness/server_harness.h"

namespace testsupport {

namespace {

void setNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

ScriptedServer::ScriptedServer()
    : m_listenFd(-1), m_clientFd(-1), m_accepted(0), m_peerClosed(false), m_answerPings(true),
      m_unscrambleState(SCRAMBLE_START_STATE)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return;
    int one = 1;
    // SO_REUSEADDR lets a later test bind the fixed port while an earlier connection on it is
    // still in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(TEST_SERVER_PORT);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, 4) != 0) {
        ::close(fd);
        return;
    }
    setNonBlocking(fd);
    m_listenFd = fd;
}

ScriptedServer::~ScriptedServer()
{
    dropClient();
    if (m_listenFd >= 0)
        ::close(m_listenFd);
}

void ScriptedServer::poll()
{
    // Only one client is held at a time. After dropClient or resetClient, the next poll accepts a
    // waiting one.
    if (m_listenFd >= 0 && m_clientFd < 0) {
        const int fd = accept(m_listenFd, nullptr, nullptr);
        if (fd >= 0) {
            int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
            setNonBlocking(fd);
            m_clientFd = fd;
            m_peerClosed = false;
            // Each connection's stream unscrambles from the start state, carried in
            // m_unscrambleState from one read to the next so that data split across reads still
            // decodes.
            m_unscrambleState = SCRAMBLE_START_STATE;
            m_tail.clear();
            ++m_accepted;
        }
    }
    if (m_clientFd < 0 || m_peerClosed)
        return;
    std::string pongs;
    // At most 64 reads of 4096 bytes per poll, so poll returns even while data keeps arriving.
    for (int reads = 0; reads < 64; ++reads) {
        char buffer[4096];
        const ssize_t n = recv(m_clientFd, buffer, sizeof(buffer), 0);
        if (n == 0) {
            m_peerClosed = true;
            break;
        }
        // A negative result covers both "nothing more for now" (EAGAIN) and real errors; either
        // ends this poll without closing.
        if (n < 0)
            break;
        m_tail += unscrambleStream(std::string(buffer, static_cast<size_t>(n)), m_unscrambleState);
        size_t start = 0;
        // A line without its '\n' stays in m_tail until a later read completes it.
        for (size_t end = m_tail.find('\n'); end != std::string::npos; end = m_tail.find('\n', start)) {
            const std::string line = m_tail.substr(start, end - start);
            start = end + 1;
            m_lines.push_back(line);
            if (line == "PING" && m_answerPings)
                pongs += "PONG\n";
        }
        m_tail.erase(0, start);
    }
    if (!pongs.empty())
        send(pongs);
}

bool ScriptedServer::send(const std::string& lines)
{
    // After the peer closed its end, nothing more is sent.
    if (m_clientFd < 0 || m_peerClosed)
        return false;
    const std::string bytes = scrambleText(lines);
    size_t sent = 0;
    // A few lines always fit into an idle loopback socket's buffer.
    for (int attempt = 0; attempt < 1000 && sent < bytes.size(); ++attempt) {
        const ssize_t n = ::send(m_clientFd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0)
            sent += static_cast<size_t>(n);
        else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return false;
    }
    return sent == bytes.size();
}

void ScriptedServer::dropClient()
{
    if (m_clientFd >= 0)
        ::close(m_clientFd);
    m_clientFd = -1;
}

void ScriptedServer::resetClient()
{
    if (m_clientFd >= 0) {
        linger reset{};
        reset.l_onoff = 1;
        // With SO_LINGER on and a zero timeout, close sends a reset instead of an orderly
        // shutdown.
        reset.l_linger = 0;
        setsockopt(m_clientFd, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
    }
    dropClient();
}

size_t ScriptedServer::count(const std::string& prefix) const
{
    size_t n = 0;
    for (const std::string& line : m_lines)
        n += line.compare(0, prefix.size(), prefix) == 0;
    return n;
}

std::string ScriptedServer::first(const std::string& prefix) const
{
    for (const std::string& line : m_lines)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return line;
    return "";
}

}  // namespace testsupport
