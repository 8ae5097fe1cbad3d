// Loopback sockets for the network tests: a listener on 127.0.0.1 (an ephemeral port,
// so parallel test processes never collide), SDL_net client sockets connected to it,
// and the raw accepted end, from which a test reads and writes the wire bytes itself.
#pragma once

#include <cstdint>
#include <string>

#include "SDL_net.h"

class Loopback {
public:
    Loopback();
    ~Loopback();
    Loopback(const Loopback&) = delete;
    Loopback& operator=(const Loopback&) = delete;

    bool ready() const { return m_listenFd >= 0; }
    // Opens an SDL_net socket to the listener and accepts its raw peer end (-1 on failure).
    TCPsocket connect(int& peerFd);

private:
    int m_listenFd;
    uint16_t m_port;
};

// Writes every byte to a raw socket; false on failure.
bool writeAll(int fd, const std::string& bytes);
// Reads from a raw socket until `count` bytes arrived, the peer closed, or about
// timeoutMs passed without data.
std::string readBytes(int fd, size_t count, int timeoutMs);
// True when the peer end has closed (EOF) within about timeoutMs, reading away any data.
bool waitForEof(int fd, int timeoutMs);
void closeFd(int& fd);
