// The rate limit of the log lines about dropped received lines, so that a peer
// flooding malformed lines cannot flood the log and an operator can still read it:
// within one second the first DROP_LOG_BURST drop lines are written, the rest are only
// counted, and once that second is over one line sums them up ("N more received
// lines dropped in the last second"). Time comes from the tick seam (currentTicks).
// The same limit bounds the sender's warnings about one link (net/sender.h), whose
// summary has a text of its own.
//
// A DropLog only counts and decides; its owner writes the lines, in the format of its
// own log. No count is lost: a count whose second is over waits for the owner to take
// it, however many drops come first, and a link that closes takes what its last
// second held back at once.
#pragma once

#include <cstdint>
#include <string>

// Drop lines written in full per second; a handful tells what is wrong.
const int DROP_LOG_BURST = 5;
const uint32_t DROP_LOG_WINDOW_MS = 1000;

class DropLog {
public:
    // Whether a drop line may be written now; when not, the drop is counted for the
    // summary. The owner takes a due summary first (takeDueSummary), so that it is
    // written before the lines of the next second.
    bool admit();
    // The count of held-back lines whose second is over, taken; 0 when none is due.
    // Owners ask regularly, so that a summary is not kept back.
    int takeDueSummary();
    // The count of every held-back line, its second over or not, taken: for a link
    // that closes, whose summary would otherwise never come. Its second goes on, so
    // that what comes after (a sender's warnings about the link's last chunks) is
    // counted, not written in full again.
    int takePendingSummary();

private:
    // Moves the count of a second that is over to the due count.
    void closeWindowIfOver();

    bool m_windowOpen = false;
    uint32_t m_windowStart = 0;
    int m_written = 0;
    int m_counted = 0;
    int m_due = 0;
};

// "N more received lines dropped in the last second".
std::string dropSummaryText(int count);
