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

namespace {

std::vector<std::string> shownLines()
{
    std::vector<std::string> lines;
    for (int32_t i = 0; i < MessageLog::lineCount(); ++i)
        lines.push_back(MessageLog::lineText(i));
    return lines;
}

// Appends the remainder of a wrapped message (a line that began with two blanks) to
// its start, as the wrapping left them.
void joinRemainder(std::string& text, const std::string& previousLine, const std::string& remainder)
{
    if (previousLine.size() == static_cast<size_t>(MESSAGE_WRAP_COLUMNS) && previousLine.back() == '-')
        text.pop_back();
    else
        text += ' ';
    text += remainder.substr(2);
}

}  // namespace

void MessageRecorder::collect()
{
    const std::vector<std::string> shown = shownLines();
    const bool promoted = !shown.empty() && shown != m_shown;
    const std::string line = promoted ? shown.back() : std::string();
    LoggedMessage first{line, MessageLog::lineColour(MessageLog::lineCount() - 1)};
    std::vector<LoggedMessage> taken = takeMessages();
    if (promoted) {
        // The rest of a message whose first line the panel promoted comes first, with
        // the two blanks of a continuation.
        if (!taken.empty() && taken.front().text.compare(0, 2, "  ") == 0) {
            joinRemainder(first.text, line, taken.front().text);
            taken.erase(taken.begin());
        }
        m_messages.push_back(first);
    }
    m_messages.insert(m_messages.end(), taken.begin(), taken.end());
    m_shown = shownLines();
}

bool MessageRecorder::saw(const std::string& text, uint32_t colour) const
{
    for (const LoggedMessage& m : m_messages)
        if (m.text == text && m.colour == colour)
            return true;
    return false;
}

std::vector<ShownMessage> joinShownLines(const std::vector<std::string>& lines)
{
    std::vector<ShownMessage> messages;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!messages.empty() && lines[i].compare(0, 2, "  ") == 0)
            joinRemainder(messages.back().text, lines[i - 1], lines[i]);
        else
            messages.push_back(ShownMessage{lines[i], i});
    }
    return messages;
}

std::vector<LoggedMessage> takeMessages()
{
    std::vector<LoggedMessage> messages;
    bool continuing = false;
    std::string previousLine;
    while (MessageLog::pendingCount() > 0) {
        const int32_t before = MessageLog::pendingCount();
        MessageLog::promotePendingMessage();
        const int32_t last = MessageLog::lineCount() - 1;
        const std::string line = MessageLog::lineText(last);
        if (continuing && line.compare(0, 2, "  ") == 0) {
            // The remainder of a wrapped message: two blanks, then the rest. A break
            // inside a word left a full-width line ending in a hyphen; a break at a
            // blank dropped that blank.
            joinRemainder(messages.back().text, previousLine, line);
        } else {
            messages.push_back(LoggedMessage{line, MessageLog::lineColour(last)});
        }
        // A message whose line was not its last stays pending: the next promotion
        // continues it (a count's lines each stand alone).
        continuing = MessageLog::pendingCount() == before;
        previousLine = line;
    }
    return messages;
}

}  // namespace testsupport
