#include "tests/net/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/connection.h"

Loopback::Loopback() : m_listenFd(-1), m_port(0)
{
    initNetworking();
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // On any failure m_listenFd stays -1, so ready() is false and connect returns nullptr.
    if (fd < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname after bind fills in the real one.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return;
    }
    m_listenFd = fd;
    m_port = ntohs(address.sin_port);
}

Loopback::~Loopback()
{
    if (m_listenFd >= 0)
        ::close(m_listenFd);
}

TCPsocket Loopback::connect(int& peerFd)
{
    peerFd = -1;
    if (m_listenFd < 0)
        return nullptr;
    IPaddress address;
    if (SDLNet_ResolveHost(&address, "127.0.0.1", m_port) != 0)
        return nullptr;
    TCPsocket socket = SDLNet_TCP_Open(&address);
    if (!socket)
        return nullptr;
    // Waits up to 10000 ms for the incoming connection; without it the client socket is closed, so
    // no half-made pair is returned.
    pollfd waiting{m_listenFd, POLLIN, 0};
    if (::poll(&waiting, 1, 10000) == 1)
        peerFd = ::accept(m_listenFd, nullptr, nullptr);
    if (peerFd < 0) {
        SDLNet_TCP_Close(socket);
        return nullptr;
    }
    return socket;
}

bool writeAll(int fd, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a send to a closed peer into an error instead of a SIGPIPE that would
        // end the test process.
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

std::string readBytes(int fd, size_t count, int timeoutMs)
{
    std::string data;
    char buffer[65536];
    while (data.size() < count) {
        pollfd waiting{fd, POLLIN, 0};
        // The timeout applies to each wait, not to the whole read, so a slow trickle can take
        // longer than timeoutMs in all.
        if (::poll(&waiting, 1, timeoutMs) != 1)
            break;
        ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0)
            break;
        data.append(buffer, static_cast<size_t>(n));
    }
    return data;
}

bool waitForEof(int fd, int timeoutMs)
{
    char buffer[65536];
    for (int rounds = 0; rounds < 10000; ++rounds) {
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, timeoutMs) != 1)
            return false;
        ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        // Zero is end of stream, and an error such as a reset also counts as ended.
        if (n <= 0)
            return true;
    }
    return false;
}

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    // Reset to -1 so a second call does nothing.
    fd = -1;
}
