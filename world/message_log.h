// The one log of messages the player reads during a game. Writers anywhere add whole
// coloured messages; the chat panel promotes them one wrapped line at a time into the
// shown lines. All state is file-level: the object is empty, the operations static.
#pragma once

#include <cstdint>
#include <string>

const uint32_t MESSAGE_COLOUR_PLAIN = 0xffffffff;
const uint32_t MESSAGE_COLOUR_STATUS = 0xffbfbfff;
const uint32_t MESSAGE_COLOUR_SERVER = 0xbfbfbfff;
const uint32_t MESSAGE_COLOUR_UNKNOWN = 0x7f7f7fff;
// The only colour that blinks.
const uint32_t MESSAGE_COLOUR_ALERT = 0xff0000ff;

const int MESSAGE_WRAP_COLUMNS = 34;
const int MESSAGE_LOG_LINES = 16;
// Far more messages than a game ever has waiting; a flood from the network beyond it
// is dropped rather than kept without bound.
const int MESSAGE_PENDING_LIMIT = 4096;

class MessageLog {
public:
    // Does not touch the lists.
    MessageLog() {}

    // Dropped, with a line on standard output, while MESSAGE_PENDING_LIMIT are waiting.
    static void addMessage(const std::string& text, uint32_t colour);
    static void addPlainMessage(const std::string& text);
    // Empties the shown lines and the pending messages.
    static void clear();

    static int32_t pendingCount();
    static int32_t lineCount();
    // Shown line i, 0 the oldest; "" outside 0..lineCount-1.
    static std::string lineText(int32_t i);
    // The colour line i is drawn in now (alert lines blink); 0 outside the range.
    static uint32_t lineColour(int32_t i);
    // Moves one line of the first pending message into the shown lines.
    static void promotePendingMessage();
};
