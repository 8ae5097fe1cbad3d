// The one log of messages the player reads during a game. Writers anywhere add whole
// coloured messages; the chat panel promotes them one wrapped line at a time into the
// shown lines. All state is file-level: the object is empty, the operations static.
//
// What waits stays bounded and what matters is never buried: the game's own messages
// wait their turn (up to MESSAGE_PENDING_LIMIT); chat lines wait while fewer than
// CHAT_PENDING_LIMIT do, and the ones beyond are dropped and counted in one line
// ("Too much chat: N lines dropped."); notices of other captains (joined, left,
// already playing) wait as their own lines while fewer than NOTICES_WAITING_LIMIT
// do, and the ones beyond are counted in one line ("Captains: N joined, M left, K
// already playing."). Both count lines are written in MESSAGE_COLOUR_SUMMARY, with
// the counts reached when they are shown.
#pragma once

#include <cstdint>
#include <string>

const uint32_t MESSAGE_COLOUR_PLAIN = 0xffffffff;
const uint32_t MESSAGE_COLOUR_STATUS = 0xffbfbfff;
const uint32_t MESSAGE_COLOUR_SERVER = 0xbfbfbfff;
const uint32_t MESSAGE_COLOUR_UNKNOWN = 0x7f7f7fff;
// The only colour that blinks.
const uint32_t MESSAGE_COLOUR_ALERT = 0xff0000ff;
// The lines that count folded notices and dropped chat (a pale blue no captain has).
const uint32_t MESSAGE_COLOUR_SUMMARY = 0xbfbfffff;

const int MESSAGE_WRAP_COLUMNS = 34;
const int MESSAGE_LOG_LINES = 16;
// Far more messages than a game ever has waiting; a flood from the network beyond it
// is dropped rather than kept without bound.
const int MESSAGE_PENDING_LIMIT = 4096;
// The panel shows about two lines a second: a dozen chat lines waiting are some six
// seconds of scrolling, and chat shown later than that is no conversation.
const int CHAT_PENDING_LIMIT = 12;
// Three notices are a second and a half of scrolling; a burst beyond them (a full
// server's captains, connections joining and parting again and again) is counted.
const int NOTICES_WAITING_LIMIT = 3;

// The notices of other captains that may be folded into a count.
enum Notice { NOTICE_JOINED, NOTICE_LEFT, NOTICE_ALREADY_PLAYING };
const int NOTICE_KIND_COUNT = 3;

class MessageLog {
public:
    // Does not touch the lists.
    MessageLog() {}

    // Dropped, with a line on standard output, while MESSAGE_PENDING_LIMIT are waiting.
    static void addMessage(const std::string& text, uint32_t colour);
    static void addPlainMessage(const std::string& text);
    // A captain's chat line; beyond CHAT_PENDING_LIMIT waiting it is dropped and
    // counted.
    static void addChatMessage(const std::string& text, uint32_t colour);
    // A notice of another captain; beyond NOTICES_WAITING_LIMIT waiting it is counted
    // instead of shown.
    static void addNotice(const std::string& text, uint32_t colour, Notice kind);
    // Empties the shown lines and the pending messages, counts included.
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
