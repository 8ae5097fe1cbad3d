#include "client/app.h"

#include <cstring>

bool isServerArgument(int argc, char** argv)
{
    return argc > 1 && argv[1] != nullptr && std::strcmp(argv[1], "--server") == 0;
}

void runClient()
{
}
