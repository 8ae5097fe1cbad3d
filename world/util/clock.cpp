/*
 * Two clocks share module state and read the tick seam. The frame limiter uses g_frameStart and
 * g_frameTime. The play clock is the running segment since g_clockStart plus g_clockAccum from
 * earlier segments. Ticks are uint32 milliseconds and spans are wrap-around differences, so a span
 * stays correct when the counter wraps.
 */
#include "world/util/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

uint32_t steadyTicks()
{
    // The static start is fixed on the first call, so ticks count from first use and wrap after
    // 2^32 ms, about 49.7 days.
    static const auto start = std::chrono::steady_clock::now();
    auto elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void threadSleep(uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The seams are read by a connection's sender threads as well as the main thread,
// which sets them when the client starts.
std::atomic<TickSource> g_tickSource{steadyTicks};
std::atomic<SleepFunction> g_sleepFunction{threadSleep};

int32_t g_frameTime = FRAME_MS;
uint32_t g_frameStart = 0;
uint32_t g_clockStart = 0;
uint32_t g_clockAccum = 0;

}  // namespace

uint32_t currentTicks() { return g_tickSource.load()(); }

void setTickSource(TickSource source) { g_tickSource.store(source ? source : steadyTicks); }

TickSource tickSource() { return g_tickSource.load(); }

void sleepMs(uint32_t ms) { g_sleepFunction.load()(ms); }

void setSleepFunction(SleepFunction sleeper) { g_sleepFunction.store(sleeper ? sleeper : threadSleep); }

void limitFrameRate()
{
    // Example: a frame begun at 1000 and read at 1012 sleeps 18 ms, so g_frameTime becomes about
    // 30. The next frame starts from a fresh reading taken after the sleep.
    uint32_t elapsed = currentTicks() - g_frameStart;
    g_frameTime = static_cast<int32_t>(elapsed);
    if (static_cast<int32_t>(elapsed) < FRAME_MS)
        sleepMs(static_cast<uint32_t>(FRAME_MS - static_cast<int32_t>(elapsed)));
    g_frameTime = static_cast<int32_t>(currentTicks() - g_frameStart);
    g_frameStart = currentTicks();
}

int getFrameTime() { return g_frameTime; }

int getFps()
{
    // The limiter keeps the frame time at 30 or more; guard anyway against a clock that jumped.
    return g_frameTime > 0 ? 1000 / g_frameTime : 1000 / FRAME_MS;
}

void resetClock()
{
    g_clockStart = currentTicks();
    g_clockAccum = 0;
}

// Folds the running segment into g_clockAccum but leaves g_clockStart; resumeClock starts the next
// segment.
void pauseClock() { g_clockAccum = g_clockAccum + (currentTicks() - g_clockStart); }

void resumeClock()
{
    g_clockStart = currentTicks();
    // Restarting the frame too keeps the paused span from being measured as one long frame.
    g_frameStart = g_clockStart;
}

int getPlaySeconds() { return static_cast<int>((currentTicks() - g_clockStart + g_clockAccum) / 1000u); }

void resetFrameClockState()
{
    g_frameTime = FRAME_MS;
    g_frameStart = 0;
    g_clockStart = 0;
    g_clockAccum = 0;
}
