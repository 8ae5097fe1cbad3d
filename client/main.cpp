// Program entry: the dedicated server with "--server" as first argument (its options
// after it), else the client.
#include <cstdio>
#include <string>

#include "client/app.h"
#include "net/server.h"

int main(int argc, char** argv)
{
    if (isServerArgument(argc, argv)) {
        AddressLimits limits;
        std::string error;
        if (!parseServerOptions(argc, argv, limits, error)) {
            std::fprintf(stderr, "quorvex: %s\n%s\n", error.c_str(), serverUsageText().c_str());
            return 2;
        }
        runServer(limits);
        return 0;
    }
    runClient();
    return 0;
}
