/*
 * A credit bucket measured in milliseconds. Each pass costs one interval, and elapsed ticks refill
 * the credit up to burst times interval. admit and settle add the refill to the credit and move
 * m_lastTicks forward.
 */
#include "net/rate_limit.h"

#include "world/util/clock.h"

LineRateLimit::LineRateLimit(int burst, uint32_t intervalMs)
    : m_intervalMs(intervalMs), m_capacityMs(static_cast<uint64_t>(burst > 0 ? burst : 0) * intervalMs),
      m_creditMs(m_capacityMs), m_lastTicks(currentTicks())
{
}

uint64_t LineRateLimit::creditAt(uint32_t now) const
{
    // The uint32_t subtraction wraps: a last tick of 0xFFFFFF00 and a current tick of 0x100 give
    // 512 ms.
    const uint64_t elapsed = static_cast<uint32_t>(now - m_lastTicks);
    // Comparing with the room left keeps the sum from passing capacity.
    return elapsed >= m_capacityMs - m_creditMs ? m_capacityMs : m_creditMs + elapsed;
}

bool LineRateLimit::admit()
{
    const uint32_t now = currentTicks();
    m_creditMs = creditAt(now);
    m_lastTicks = now;
    if (m_creditMs < m_intervalMs)
        return false;
    m_creditMs -= m_intervalMs;
    return true;
}

uint32_t LineRateLimit::msUntilAdmit() const
{
    const uint64_t credit = creditAt(currentTicks());
    return credit >= m_intervalMs ? 0 : static_cast<uint32_t>(m_intervalMs - credit);
}

bool LineRateLimit::full() const { return creditAt(currentTicks()) >= m_capacityMs; }

void LineRateLimit::settle()
{
    const uint32_t now = currentTicks();
    m_creditMs = creditAt(now);
    m_lastTicks = now;
}
