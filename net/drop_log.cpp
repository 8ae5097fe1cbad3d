#include "net/drop_log.h"

#include "world/util/clock.h"
#include "world/util/log.h"

bool DropLog::windowOver() const
{
    return static_cast<uint32_t>(currentTicks() - m_windowStart) >= DROP_LOG_WINDOW_MS;
}

bool DropLog::admit()
{
    summarise();
    if (!m_windowOpen || windowOver()) {
        m_windowOpen = true;
        m_windowStart = currentTicks();
        m_written = 0;
        m_counted = 0;
    }
    if (m_written < DROP_LOG_BURST) {
        ++m_written;
        return true;
    }
    ++m_counted;
    return false;
}

void DropLog::write(const std::string& text)
{
    if (admit())
        logLine(text);
}

void DropLog::summarise()
{
    if (!m_windowOpen || m_counted == 0 || !windowOver())
        return;
    logLine(dropSummaryText(m_counted));
    m_windowOpen = false;
    m_counted = 0;
    m_written = 0;
}

std::string dropSummaryText(int count)
{
    return std::to_string(count) + " more received lines dropped in the last second";
}
