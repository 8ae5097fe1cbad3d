#include "net/server.h"

#include <cstdio>

void runServer()
{
    std::printf("Server not available in this build.\n");
}
