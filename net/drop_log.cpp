/*
 * Implements the DropLog window. admit opens a second on first use, lets DROP_LOG_BURST lines
 * through and counts the rest. Once that second is over, closeWindowIfOver moves the count to the
 * due count for takeDueSummary. takePendingSummary takes both counts at once and leaves the window
 * running.
 */
#include "net/drop_log.h"

#include "world/util/clock.h"

void DropLog::closeWindowIfOver()
{
    // The difference is taken unsigned, so a tick count that has wrapped still gives the time
    // since the window opened.
    if (!m_windowOpen || static_cast<uint32_t>(currentTicks() - m_windowStart) < DROP_LOG_WINDOW_MS)
        return;
    m_due += m_counted;
    m_counted = 0;
    m_written = 0;
    m_windowOpen = false;
}

bool DropLog::admit()
{
    closeWindowIfOver();
    if (!m_windowOpen) {
        m_windowOpen = true;
        m_windowStart = currentTicks();
    }
    if (m_written < DROP_LOG_BURST) {
        ++m_written;
        return true;
    }
    ++m_counted;
    return false;
}

int DropLog::takeDueSummary()
{
    closeWindowIfOver();
    const int due = m_due;
    m_due = 0;
    return due;
}

int DropLog::takePendingSummary()
{
    // The second goes on: what comes later in it is counted, not written in full.
    const int pending = m_due + m_counted;
    m_due = 0;
    m_counted = 0;
    return pending;
}

std::string dropSummaryText(int count)
{
    return std::to_string(count) + " more received lines dropped in the last second";
}
