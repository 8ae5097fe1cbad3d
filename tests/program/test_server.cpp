#include "tests/program/test_server.h"

#include "net/server.h"

// Runs the dedicated server as the shipped program does.
int runTestServer()
{
    runServer();
    return 0;
}
