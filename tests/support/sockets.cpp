#include "tests/support/sockets.h"

#include <poll.h>

#include "net/socket_descriptor.h"

namespace testsupport {

bool waitReadable(TCPsocket socket, int timeoutMs)
{
    // poll, as the connections themselves check: any descriptor number works.
    // A socket no longer connected (its peer reset it) has its end to read at once.
    const int fd = connectedDescriptor(socket);
    if (fd < 0)
        return true;
    pollfd ready{fd, POLLIN, 0};
    return ::poll(&ready, 1, timeoutMs) > 0;
}

}  // namespace testsupport
