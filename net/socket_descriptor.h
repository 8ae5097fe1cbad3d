// The system's descriptor behind a network library socket. SDL_net offers no call
// for it: its socket record keeps it right after the `ready` flag, and the number
// read there is trusted only once the system confirms it, as the connected socket of
// that very peer or as the listening socket on that port (else -1). Each look costs a
// read of the record and a system call or two, whatever else the process has open;
// a connection's descriptor is found once, when its link is made (net/sender.h), and
// the listener's when it opens.
#pragma once

#include <cstdint>

#include "SDL_net.h"

// The descriptor of a connected socket (accepted, or connected to a server), checked
// against the peer address the library has for it; -1 when it does not match, or
// when the socket is no longer connected (a reset that came before the look).
int connectedDescriptor(TCPsocket socket);
// The descriptor of a listening socket, checked to accept connections on that port;
// -1 otherwise.
int listeningDescriptor(TCPsocket listener, uint16_t port);
