/*
 * Maps each scenario's command-line name to its entry point; main compares its first argument with
 * each name in order and runs the first match, passing the remaining arguments.
 */
#include "bench/scenarios.h"

// Scenario entry points live beside their benchmarks.
int runServerLoadScenario(int argc, char** argv);
int runServerReplayScenario(int argc, char** argv);
int runServerBurstScenario(int argc, char** argv);
int runGameFrameScenario(int argc, char** argv);
int runStartupScenario(int argc, char** argv);
int runColdStartScenario(int argc, char** argv);

namespace {
// Keep the null entry last: main's search loop stops there.
const BenchScenario SCENARIOS[] = {
    {"--server-load", runServerLoadScenario},
    {"--server-replay", runServerReplayScenario},
    {"--server-burst", runServerBurstScenario},
    {"--game-frames", runGameFrameScenario},
    {"--startup", runStartupScenario},
    {"--cold-start", runColdStartScenario},
    {nullptr, nullptr},
};
}

const BenchScenario* benchScenarios() { return SCENARIOS; }
