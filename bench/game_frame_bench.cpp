// Whole game frames of the real client loop on the dummy drivers, with every panel it
// has (status bar, cargo hold, chat panel and input line, galaxy view): at rest, while
// the chat scrolls a burst of messages in, and in the end loop after a win. The clocks
// are fake, so the limiter's sleep costs nothing and the time from one frame's start
// to the next is the frame's own work.
//
//   quorvex_bench --game-frames [frames per phase]
//
// Run it from the build directory, where the assets are.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "SDL.h"
#include "client/app.h"
#include "world/message_log.h"
#include "world/player.h"
#include "world/prize.h"
#include "world/util/clock.h"

namespace {

uint32_t g_fakeTicks = 0;
uint32_t fakeTicks() { return g_fakeTicks; }
void fakeSleep(uint32_t ms) { g_fakeTicks += ms; }

enum Phase { WARM_UP, SETTLE, REST, SCROLL, TO_PRIZE, END_LOOP, DONE };
const char* const PHASE_NAMES[] = {"warm-up", "settle", "at rest", "chat scrolling", "to prize", "end loop", "done"};

struct Run {
    int framesPerPhase = 300;
    Phase phase = WARM_UP;
    int framesInPhase = 0;
    bool clockInstalled = false;
    std::chrono::steady_clock::time_point last;
    std::vector<double> samples[DONE + 1];
};
Run g_run;

void next(Phase phase)
{
    g_run.phase = phase;
    g_run.framesInPhase = 0;
}

void observe(ClientFrameKind kind)
{
    Run& r = g_run;
    const auto now = std::chrono::steady_clock::now();
    if (!r.clockInstalled) {
        g_fakeTicks = SDL_GetTicks();
        setTickSource(fakeTicks);
        setSleepFunction(fakeSleep);
        r.clockInstalled = true;
    } else {
        r.samples[r.phase].push_back(std::chrono::duration<double, std::milli>(now - r.last).count());
    }
    ++r.framesInPhase;
    switch (r.phase) {
    case WARM_UP:
        if (r.framesInPhase >= 30)
            next(SETTLE);
        break;
    case SETTLE:
        // The start messages scroll in first.
        if (MessageLog::pendingCount() == 0 && r.framesInPhase > 200)
            next(REST);
        break;
    case REST:
        if (r.framesInPhase >= r.framesPerPhase) {
            for (int i = 0; i < r.framesPerPhase / 17 + 2; ++i)
                MessageLog::addPlainMessage("A burst of messages keeps the chat panel scrolling, line " +
                                            std::to_string(i));
            next(SCROLL);
        }
        break;
    case SCROLL:
        if (r.framesInPhase >= r.framesPerPhase) {
            Player* player = localPlayer();
            player->setDestination(getPrizeStar());
            player->setPosition(getPrizeStar().position() + Vec2(0.05f, 0.0f));
            next(TO_PRIZE);
        }
        break;
    case TO_PRIZE:
        if (kind == CLIENT_END_FRAME)
            next(END_LOOP);
        else if (r.framesInPhase > 100)
            next(DONE);
        break;
    case END_LOOP:
        if (r.framesInPhase >= r.framesPerPhase)
            next(DONE);
        break;
    case DONE:
        break;
    }
    if (r.phase == DONE) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    r.last = std::chrono::steady_clock::now();
}

void report(Phase phase)
{
    std::vector<double> s = g_run.samples[phase];
    if (s.empty()) {
        std::printf("%-15s no frames\n", PHASE_NAMES[phase]);
        return;
    }
    std::sort(s.begin(), s.end());
    double sum = 0;
    for (double v : s)
        sum += v;
    std::printf("%-15s %5zu frames  mean %6.3f ms  median %6.3f ms  p95 %6.3f ms  max %6.3f ms\n", PHASE_NAMES[phase],
                s.size(), sum / s.size(), s[s.size() / 2], s[s.size() * 95 / 100], s.back());
}

}  // namespace

int runGameFrameScenario(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (argc > 1)
        g_run.framesPerPhase = std::max(17, std::atoi(argv[1]));
    setClientFrameObserver(observe);
    runClient();
    setClientFrameObserver(nullptr);
    std::printf("Work per frame of the client loop (the limiter's sleep excluded):\n");
    report(REST);
    report(SCROLL);
    report(END_LOOP);
    return g_run.samples[END_LOOP].empty() ? 1 : 0;
}
