// The test build of the program, built only with the tests and the benchmarks: the
// client and the dedicated server of `quorvex` from the same libraries, plus the
// settings that the end-to-end scripts and the load scenario ask for through the
// environment (tests/program/test_layout.h for the client's, test_server.h for the
// server's). `quorvex_test_game --server` is the server, anything else the client.
#include "client/app.h"
#include "tests/program/test_layout.h"
#include "tests/program/test_server.h"

int main(int argc, char** argv)
{
    if (isServerArgument(argc, argv))
        return runTestServer(argc, argv);
    installTestSettings();
    runClient();
    return 0;
}
