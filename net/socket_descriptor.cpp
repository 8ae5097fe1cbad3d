/*
 * Finds the system descriptor behind an SDL_net socket by reading it out of the library's record.
 * The number is returned only after system calls confirm that it is the same peer's connection or
 * a listener on the expected port.
 */
#include "net/socket_descriptor.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace {

// The number the library's record keeps, unchecked.
int recordedDescriptor(TCPsocket socket)
{
    int fd = -1;
    // A null socket leaves -1. memcpy copies the bytes at offset sizeof(int) without requiring
    // that address to be aligned for an int.
    if (socket)
        std::memcpy(&fd, reinterpret_cast<const char*>(socket) + sizeof(int), sizeof(fd));
    return fd;
}

}  // namespace

int connectedDescriptor(TCPsocket socket)
{
    const int fd = recordedDescriptor(socket);
    sockaddr_in peer{};
    socklen_t size = sizeof(peer);
    if (fd < 0 || getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0 || peer.sin_family != AF_INET)
        return -1;
    const IPaddress* address = SDLNet_TCP_GetPeerAddress(socket);
    // Host and port are compared as stored, both in network byte order, so a descriptor now used
    // for a different peer yields -1.
    if (!address || address->host != peer.sin_addr.s_addr || address->port != peer.sin_port)
        return -1;
    return fd;
}

int listeningDescriptor(TCPsocket listener, uint16_t port)
{
    const int fd = recordedDescriptor(listener);
    int accepting = 0;
    socklen_t size = sizeof(accepting);
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &size) != 0 || !accepting)
        return -1;
    sockaddr_in local{};
    size = sizeof(local);
    // The port argument is in host order, hence htons before it is compared with the stored
    // sin_port.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0 || local.sin_family != AF_INET ||
        local.sin_port != htons(port))
        return -1;
    return fd;
}
