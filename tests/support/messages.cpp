#include "tests/support/messages.h"

#include <cstdio>

#include "world/message_log.h"

namespace testsupport {

std::ostream& operator<<(std::ostream& out, const LoggedMessage& message)
{
    char colour[16];
    std::snprintf(colour, sizeof colour, "%08x", static_cast<unsigned>(message.colour));
    return out << "'" << message.text << "' in 0x" << colour;
}

std::vector<LoggedMessage> takeMessages()
{
    std::vector<LoggedMessage> messages;
    bool continuing = false;
    std::string previousLine;
    while (MessageLog::pendingCount() > 0) {
        const int32_t pendingBefore = MessageLog::pendingCount();
        MessageLog::promotePendingMessage();
        const int32_t last = MessageLog::lineCount() - 1;
        const std::string line = MessageLog::lineText(last);
        if (continuing) {
            // The remainder of a wrapped message: two blanks, then the rest. A break
            // inside a word left a full-width line ending in a hyphen; a break at a
            // blank dropped that blank.
            std::string& text = messages.back().text;
            if (previousLine.size() == static_cast<size_t>(MESSAGE_WRAP_COLUMNS) && previousLine.back() == '-')
                text.pop_back();
            else
                text += ' ';
            text += line.substr(2);
        } else {
            messages.push_back(LoggedMessage{line, MessageLog::lineColour(last)});
        }
        // A message that was wrapped stays first in the pending list with its remainder.
        continuing = MessageLog::pendingCount() == pendingBefore;
        previousLine = line;
    }
    return messages;
}

}  // namespace testsupport
