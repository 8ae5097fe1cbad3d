// Things let through at a rate, on the tick seam (world/util/clock.h): a burst at
// first, then one per interval; credit builds up again while none come, up to the
// burst. The server's chat limit per connection and its join credit per address.
//
// The credit is kept in 64-bit milliseconds, so any burst and interval the server's
// options take work as written (a thousand connections, then one a day, is 8.64e10
// ms of credit). The ticks are 32-bit and wrap after about 49 days: a stretch of
// time between two looks at the limit is measured right up to that, and the owner
// looks at a slowly refilling limit more often than that (settle).
#pragma once

#include <cstdint>

class LineRateLimit {
public:
    LineRateLimit(int burst, uint32_t intervalMs);
    // True when one may pass now (it takes its credit).
    bool admit();
    // Milliseconds until one may pass; 0 when one may pass now. Takes no credit.
    uint32_t msUntilAdmit() const;
    // True while the credit is the whole burst: nothing to remember of what passed.
    bool full() const;
    // Takes in the credit built up since the last look, taking none: a limit looked at
    // this way at least every few weeks of ticks never misses a wrap of the ticks.
    void settle();

private:
    // The credit at the tick given, without taking any.
    uint64_t creditAt(uint32_t now) const;

    uint64_t m_intervalMs;
    uint64_t m_capacityMs;
    uint64_t m_creditMs;
    uint32_t m_lastTicks;
};
