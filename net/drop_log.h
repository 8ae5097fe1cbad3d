// The rate limit of the log lines about dropped received lines, so that a peer
// flooding malformed lines cannot flood the log and an operator can still read it:
// within one second the first DROP_LOG_BURST drop lines are written, the rest are only
// counted, and once that second is over one line sums them up ("N more received
// lines dropped in the last second"). Time comes from the tick seam (currentTicks).
#pragma once

#include <cstdint>
#include <string>

// Drop lines written in full per second; a handful tells what is wrong.
const int DROP_LOG_BURST = 5;
const uint32_t DROP_LOG_WINDOW_MS = 1000;

class DropLog {
public:
    // Whether a drop line may be written now; when not, the drop is counted for the
    // summary. A summary that is due is written first.
    bool admit();
    // Writes the text with logLine when admit lets it.
    void write(const std::string& text);
    // Writes the summary once its second is over and drops were counted in it;
    // otherwise nothing. Owners call it regularly, so that it is not kept back.
    void summarise();

    int counted() const { return m_counted; }

private:
    bool windowOver() const;

    bool m_windowOpen = false;
    uint32_t m_windowStart = 0;
    int m_written = 0;
    int m_counted = 0;
};

// "N more received lines dropped in the last second".
std::string dropSummaryText(int count);
