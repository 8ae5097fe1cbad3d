// Waiting on SDL_net sockets in tests: for the event a test means (bytes arrived at
// a socket), bounded, never for a guessed time.
#pragma once

#include "SDL_net.h"

namespace testsupport {

// Waits until an SDL_net socket has data to read (or its peer's end), at most
// timeoutMs; whatever waits stays unread.
bool waitReadable(TCPsocket socket, int timeoutMs);

}  // namespace testsupport
