// The bare frame on the dummy video driver: the baseline that the views' and
// panels' frame costs are compared with.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "SDL.h"
#include "client/input.h"
#include "client/screen.h"
#include "world/util/clock.h"

namespace {

uint32_t sdlTicks() { return SDL_GetTicks(); }
void sdlDelay(uint32_t ms) { SDL_Delay(ms); }

struct DummyWindow {
    DummyWindow()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        SDL_Init(SDL_INIT_NOPARACHUTE);
        screen = new Screen();
    }
    ~DummyWindow()
    {
        delete screen;
        SDL_Quit();
    }
    Screen* screen;
};

// The frame's own work: one poll and one flip.
void BM_BareFrameWork(benchmark::State& state)
{
    DummyWindow window;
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
    DummyWindow window;
    setTickSource(sdlTicks);
    setSleepFunction(sdlDelay);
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
    setTickSource(nullptr);
    setSleepFunction(nullptr);
}
BENCHMARK(BM_LimitedFrame)->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace
