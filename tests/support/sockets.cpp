#include "tests/support/sockets.h"

namespace testsupport {

bool waitReadable(TCPsocket socket, int timeoutMs)
{
    SDLNet_SocketSet set = SDLNet_AllocSocketSet(1);
    if (!set)
        return false;
    SDLNet_TCP_AddSocket(set, socket);
    bool readable = SDLNet_CheckSockets(set, static_cast<Uint32>(timeoutMs)) > 0;
    SDLNet_FreeSocketSet(set);
    return readable;
}

}  // namespace testsupport
