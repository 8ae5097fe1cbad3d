/*
 * Builds SDL events, value-initialised and then filled, and pushes them onto SDL's queue so tests
 * can script input. FakeClock installs fakeTicks and fakeSleep in the world clock's tick and sleep
 * seams. Both read and change the two file-wide atomic counters, so a sleep advances the fake time
 * and also adds to the total slept. Because that state is global, all FakeClock instances share
 * one time.
 */
#include "tests/support/sdl_events.h"

#include <atomic>

#include "world/util/clock.h"

namespace testsupport {

namespace {
// Atomic: a connection's sender threads read the clock while the main thread sleeps.
std::atomic<uint32_t> g_fakeTicks{0};
// Total of every fake sleep since the clock was installed, read by sleptMs.
std::atomic<uint32_t> g_fakeSlept{0};
uint32_t fakeTicks() { return g_fakeTicks; }
void fakeSleep(uint32_t ms)
{
    g_fakeTicks += ms;
    g_fakeSlept += ms;
}
}  // namespace

void initVideo()
{
    // Initialises the video subsystem only if it is not already up, so repeated calls are
    // harmless.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE);
}

SDL_Event keyDownEvent(SDLKey key, SDLMod mod, uint16_t unicode)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    e.key.keysym.unicode = unicode;
    return e;
}

SDL_Event keyUpEvent(SDLKey key, SDLMod mod)
{
    SDL_Event e{};
    e.type = SDL_KEYUP;
    e.key.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event buttonDownEvent(uint8_t button, int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = button;
    e.button.state = SDL_PRESSED;
    // Coordinates are narrowed to Uint16, as SDL 1.2's button event stores them.
    e.button.x = static_cast<Uint16>(x);
    e.button.y = static_cast<Uint16>(y);
    return e;
}

SDL_Event buttonUpEvent(uint8_t button, int x, int y)
{
    // The release is built from the press, so the button and position match.
    SDL_Event e = buttonDownEvent(button, x, y);
    e.type = SDL_MOUSEBUTTONUP;
    e.button.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    return e;
}

SDL_Event quitEvent()
{
    SDL_Event e{};
    e.type = SDL_QUIT;
    return e;
}

void pushEvent(SDL_Event event) { SDL_PushEvent(&event); }

void pushKey(SDLKey key, SDLMod mod, uint16_t unicode)
{
    pushKeyDown(key, mod, unicode);
    pushEvent(keyUpEvent(key, mod));
}

void pushKeyDown(SDLKey key, SDLMod mod, uint16_t unicode) { pushEvent(keyDownEvent(key, mod, unicode)); }

void pushClick(uint8_t button, int x, int y)
{
    pushEvent(buttonDownEvent(button, x, y));
    pushEvent(buttonUpEvent(button, x, y));
}

void pushDrag(uint8_t button, int x0, int y0, int x1, int y1)
{
    pushEvent(buttonDownEvent(button, x0, y0));
    // A drag is a press at one point and a release at another, with no motion events between.
    pushEvent(buttonUpEvent(button, x1, y1));
}

// SDL 1.2 reports the wheel as a press and release of a wheel button.
void pushWheel(bool up, int x, int y) { pushClick(up ? SDL_BUTTON_WHEELUP : SDL_BUTTON_WHEELDOWN, x, y); }

void pushQuit() { pushEvent(quitEvent()); }

void drainEvents()
{
    SDL_Event e;
    // Stops after 10000 events, so a source that keeps pushing cannot hold it forever.
    for (int i = 0; i < 10000 && SDL_PollEvent(&e); ++i) {
    }
}

FakeClock::FakeClock()
{
    // Construction restarts both counters at 0 before the seams are installed.
    g_fakeTicks = 0;
    g_fakeSlept = 0;
    setTickSource(fakeTicks);
    setSleepFunction(fakeSleep);
}

FakeClock::~FakeClock()
{
    // Passing nullptr clears both seams.
    setTickSource(nullptr);
    setSleepFunction(nullptr);
}

void FakeClock::set(uint32_t ticks) { g_fakeTicks = ticks; }
// Advances time without counting it as sleep.
void FakeClock::advance(uint32_t ms) { g_fakeTicks += ms; }
uint32_t FakeClock::now() const { return g_fakeTicks; }
uint32_t FakeClock::sleptMs() const { return g_fakeSlept; }

}  // namespace testsupport
