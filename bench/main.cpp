// Entry of quorvex_bench: Google Benchmark's runner, plus whole-program scenarios
// (such as the server load run) selected by a first argument of their own.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/scenarios.h"

int main(int argc, char** argv)
{
    if (argc > 1) {
        for (const BenchScenario* s = benchScenarios(); s && s->name; ++s) {
            if (std::strcmp(argv[1], s->name) == 0)
                return s->run(argc - 1, argv + 1);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
