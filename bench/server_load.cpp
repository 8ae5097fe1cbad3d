#include <cstdio>

// Placeholder until the dedicated server's load scenario lands.
int runServerLoadScenario(int, char**)
{
    std::printf("server load scenario not built yet\n");
    return 1;
}
