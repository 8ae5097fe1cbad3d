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

// A whole message put back together from the lines the panel showed, with the index of
// its first line.
struct ShownMessage {
    std::string text;
    size_t firstLine;
};
// The messages of shown lines in their order: a line that begins with two blanks
// continues the one before it, as the log wraps them.
std::vector<ShownMessage> joinShownLines(const std::vector<std::string>& lines);

// Every message added to the log while the client's frames run, whole, though the
// chat panel promotes lines meanwhile: called once at the start of every frame, it
// takes the pending messages and puts back together the one whose first line the
// panel promoted during the last frame (at most one line a frame is promoted, and
// nothing was pending after the last call, so that line starts a new message).
class MessageRecorder {
public:
    void collect();
    const std::vector<LoggedMessage>& messages() const { return m_messages; }
    bool saw(const std::string& text, uint32_t colour) const;
    void clear() { m_messages.clear(); }

private:
    std::vector<LoggedMessage> m_messages;
    std::vector<std::string> m_shown;
};

}  // namespace testsupport
