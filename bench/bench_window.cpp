/*
 * Keeps SDL and the game's screen alive for one object; SDL_VIDEODRIVER becomes dummy only if the
 * caller set none, then the fonts start.
 */
#include "bench/bench_window.h"

#include <cstdlib>

#include "client/fonts.h"
#include "client/screen.h"
#include "world/util/clock.h"

namespace {
uint32_t sdlTicks() { return SDL_GetTicks(); }
void sdlDelay(uint32_t ms) { SDL_Delay(ms); }
}  // namespace

BenchWindow::BenchWindow()
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    SDL_Init(SDL_INIT_NOPARACHUTE);
    m_screen = new Screen();
    FontManager::init();
}

BenchWindow::~BenchWindow()
{
    // The screen is deleted before SDL_Quit, while SDL still runs.
    delete m_screen;
    SDL_Quit();
}

void useSdlClock(bool use)
{
    setTickSource(use ? sdlTicks : nullptr);
    setSleepFunction(use ? sdlDelay : nullptr);
}
