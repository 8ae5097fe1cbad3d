// The bare frame on the dummy video driver: the baseline that the views' and
// panels' frame costs are compared with.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "SDL.h"
#include "bench/bench_window.h"
#include "client/input.h"
#include "client/screen.h"
#include "world/util/clock.h"

namespace {

// The frame's own work: one poll and one flip.
void BM_BareFrameWork(benchmark::State& state)
{
    BenchWindow window;
    for (auto _ : state) {
        InputState input;
        benchmark::DoNotOptimize(input.keyAction());
        Screen::flip();
    }
}
BENCHMARK(BM_BareFrameWork);

// Whole frames through the limiter: the reported time per frame should sit just above 30 ms.
void BM_LimitedFrame(benchmark::State& state)
{
    BenchWindow window;
    useSdlClock(true);
    limitFrameRate();
    double overshoot = 0;
    for (auto _ : state) {
        InputState input;
        benchmark::DoNotOptimize(input.keyAction());
        Screen::flip();
        limitFrameRate();
        overshoot += getFrameTime() - FRAME_MS;
    }
    state.counters["overshoot_ms"] = benchmark::Counter(overshoot, benchmark::Counter::kAvgIterations);
    useSdlClock(false);
}
BENCHMARK(BM_LimitedFrame)->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace
