// Whole-program benchmark scenarios that do not fit Google Benchmark's loop
// (a server under load for minutes, for instance): `quorvex_bench <name> [args]`.
#pragma once

struct BenchScenario {
    const char* name;
    int (*run)(int argc, char** argv);
};

// The table ends with an entry whose name is null.
const BenchScenario* benchScenarios();
