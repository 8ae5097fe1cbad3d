// Reading back what was written to the message log: every pending message is promoted
// the way the chat panel does it, and the wrapped lines are joined into the whole
// messages again, so that tests compare messages, not their wrapping.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace testsupport {

struct LoggedMessage {
    std::string text;
    uint32_t colour;

    bool operator==(const LoggedMessage& other) const { return text == other.text && colour == other.colour; }
};

std::ostream& operator<<(std::ostream& out, const LoggedMessage& message);

// Takes every pending message out of the log, oldest first.
std::vector<LoggedMessage> takeMessages();

}  // namespace testsupport
