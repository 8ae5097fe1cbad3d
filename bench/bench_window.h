// What the client benchmarks share: the game's window on SDL's dummy video driver
// (unless the caller chose another driver) with the fonts started, for the lifetime
// of one object, and the switch of the world's clock onto SDL's ticks and delays, as
// the client runs it. Key presses come from tests/support/sdl_events.h.
#pragma once

#include "SDL.h"

class Screen;

class BenchWindow {
public:
    BenchWindow();
    // Closes the window and shuts SDL down.
    ~BenchWindow();
    BenchWindow(const BenchWindow&) = delete;
    BenchWindow& operator=(const BenchWindow&) = delete;

private:
    Screen* m_screen;
};

// true: the world's ticks and sleeps come from SDL; false: back to the default clock.
void useSdlClock(bool use);
