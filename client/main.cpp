// Program entry: the dedicated server with "--server" as first argument (its options
// after it), else the client.
#include "client/app.h"
#include "net/server.h"

int main(int argc, char** argv)
{
    if (isServerArgument(argc, argv)) {
        AddressLimits limits;
        if (!readServerOptions(argc, argv, limits))
            return 2;
        runServer(limits);
        return 0;
    }
    runClient();
    return 0;
}
