// Test helpers that push SDL events (keys with their Unicode value and modifiers,
// mouse buttons, the wheel, a window close) so that the client can be driven
// without a person, and a fake tick source for the clocks. No test framework inside:
// the benchmarks drive the client with them too.
#pragma once

#include <cstdint>

#include "SDL.h"

namespace testsupport {

// SDL with the dummy video driver, initialised once per test process.
void initVideo();

SDL_Event keyDownEvent(SDLKey key, SDLMod mod = KMOD_NONE, uint16_t unicode = 0);
SDL_Event keyUpEvent(SDLKey key, SDLMod mod = KMOD_NONE);
SDL_Event buttonDownEvent(uint8_t button, int x, int y);
SDL_Event buttonUpEvent(uint8_t button, int x, int y);
SDL_Event quitEvent();

// Push onto SDL's queue (the video subsystem must be up).
void pushEvent(SDL_Event event);
void pushKey(SDLKey key, SDLMod mod = KMOD_NONE, uint16_t unicode = 0);      // press and release
void pushKeyDown(SDLKey key, SDLMod mod = KMOD_NONE, uint16_t unicode = 0);  // press only
void pushClick(uint8_t button, int x, int y);                             // press and release
void pushDrag(uint8_t button, int x0, int y0, int x1, int y1);
void pushWheel(bool up, int x, int y);
void pushQuit();
// Drop everything pending.
void drainEvents();

// A fake millisecond clock for the world's tick seam; sleeping advances it. Other
// threads may read it (a connection's senders time their sends).
class FakeClock {
public:
    FakeClock();   // installs itself at tick 0
    ~FakeClock();  // restores the real clock
    void set(uint32_t ticks);
    void advance(uint32_t ms);
    uint32_t now() const;
    uint32_t sleptMs() const;
};

}  // namespace testsupport
