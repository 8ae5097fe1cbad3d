// Program entry: the dedicated server with "--server" as first argument, else the client.
#include "client/app.h"
#include "net/server.h"

int main(int argc, char** argv)
{
    if (isServerArgument(argc, argv)) {
        runServer();
        return 0;
    }
    runClient();
    return 0;
}
