// Things let through at a rate, on the tick seam (world/util/clock.h): a burst at
// first, then one per interval; credit builds up again while none come, up to the
// burst. The server's chat limit per connection and its join credit per address.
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

private:
    // The credit at the tick given, without taking any.
    uint32_t creditAt(uint32_t now) const;

    uint32_t m_intervalMs;
    uint32_t m_capacityMs;
    uint32_t m_creditMs;
    uint32_t m_lastTicks;
};
