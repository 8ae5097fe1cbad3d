// The frame clock (every frame lasts at least FRAME_MS and reports its length) and
// the play clock (time spent in the current game, pauses excluded). Time comes from
// one tick seam: the client points it at SDL's millisecond counter, tests at a fake.
// The seams may be set while other threads (a connection's senders) read the clock.
#pragma once

#include <cstdint>

const int FRAME_MS = 30;

typedef uint32_t (*TickSource)();
typedef void (*SleepFunction)(uint32_t ms);

// Millisecond ticks from the current source (a steady clock until one is set); both
// calls are safe from any thread, since the sender threads read the ticks.
uint32_t currentTicks();
void setTickSource(TickSource source);
// The source in use (the steady clock when none was set).
TickSource tickSource();
// Sleeping goes through a seam too, so that a fake clock can advance instead.
void sleepMs(uint32_t ms);
void setSleepFunction(SleepFunction sleeper);

void limitFrameRate();
int getFrameTime();
int getFps();
void resetClock();
void pauseClock();
void resumeClock();
int getPlaySeconds();

// Puts the module state back to its start values (tests).
void resetFrameClockState();
