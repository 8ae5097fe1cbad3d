#include "world/message_log.h"

#include <deque>

#include "world/util/clock.h"
#include "world/util/log.h"

namespace {

// What a pending entry is. The two count lines hold no text while they wait: it is
// written from the counts when the line is first promoted.
enum PendingKind { PENDING_GAME, PENDING_CHAT, PENDING_NOTICE, PENDING_NOTICE_COUNT, PENDING_DROPPED_CHAT };

std::deque<std::string> g_pendingMessages;
std::deque<uint32_t> g_pendingMessageColours;
std::deque<PendingKind> g_pendingMessageKinds;
std::deque<std::string> g_messageLines;
std::deque<uint32_t> g_messageLineColours;

// How many chat lines and notices wait, and what the two count lines will say.
struct WaitingCounts {
    int32_t chat = 0;
    int32_t notices = 0;
    // Folded notices, by Notice; a waiting count line shows them.
    int32_t folded[NOTICE_KIND_COUNT] = {0, 0, 0};
    bool noticeCountWaiting = false;
    int32_t droppedChat = 0;
    bool droppedChatWaiting = false;
};
WaitingCounts g_waiting;

// Alert lines are dimmed to this in odd seconds.
const uint32_t ALERT_BLINK_MASK = 0x3f3f3fff;
// A break must leave at least this much of a line, so that the two spaces that open
// a continuation are never chosen as its break.
const std::string::size_type MIN_BREAK_POSITION = 4;

bool pendingFull()
{
    return g_pendingMessages.size() >= static_cast<std::size_t>(MESSAGE_PENDING_LIMIT);
}

void appendPending(const std::string& text, uint32_t colour, PendingKind kind)
{
    g_pendingMessages.push_back(text);
    g_pendingMessageColours.push_back(colour);
    g_pendingMessageKinds.push_back(kind);
}

std::string noticeCountText(const int32_t folded[NOTICE_KIND_COUNT])
{
    static const char* const WHAT[NOTICE_KIND_COUNT] = {" joined", " left", " already playing"};
    std::string text = "Captains:";
    bool first = true;
    for (int kind = 0; kind < NOTICE_KIND_COUNT; ++kind) {
        if (folded[kind] == 0)
            continue;
        text += first ? " " : ", ";
        text += std::to_string(folded[kind]) + WHAT[kind];
        first = false;
    }
    return text + ".";
}

// A count line at the front of the pending lists becomes an ordinary message with the
// counts reached now; later folds or drops start a new count line.
void writeCountLine()
{
    const PendingKind kind = g_pendingMessageKinds.front();
    if (kind == PENDING_NOTICE_COUNT) {
        g_pendingMessages.front() = noticeCountText(g_waiting.folded);
        for (int32_t& n : g_waiting.folded)
            n = 0;
        g_waiting.noticeCountWaiting = false;
    } else if (kind == PENDING_DROPPED_CHAT) {
        const int32_t n = g_waiting.droppedChat;
        g_pendingMessages.front() = "Too much chat: " + std::to_string(n) + (n == 1 ? " line" : " lines") + " dropped.";
        g_waiting.droppedChat = 0;
        g_waiting.droppedChatWaiting = false;
    } else {
        return;
    }
    g_pendingMessageKinds.front() = PENDING_GAME;
}

void popFrontPending()
{
    const PendingKind kind = g_pendingMessageKinds.front();
    if (kind == PENDING_CHAT)
        --g_waiting.chat;
    else if (kind == PENDING_NOTICE)
        --g_waiting.notices;
    g_pendingMessages.pop_front();
    g_pendingMessageColours.pop_front();
    g_pendingMessageKinds.pop_front();
}

}  // namespace

void MessageLog::addMessage(const std::string& text, uint32_t colour)
{
    if (pendingFull()) {
        logLine("Message log full, dropping: " + text.substr(0, 80));
        return;
    }
    appendPending(text, colour, PENDING_GAME);
}

void MessageLog::addChatMessage(const std::string& text, uint32_t colour)
{
    if (g_waiting.chat < CHAT_PENDING_LIMIT && !pendingFull()) {
        appendPending(text, colour, PENDING_CHAT);
        ++g_waiting.chat;
        return;
    }
    ++g_waiting.droppedChat;
    if (!g_waiting.droppedChatWaiting) {
        appendPending("", MESSAGE_COLOUR_SUMMARY, PENDING_DROPPED_CHAT);
        g_waiting.droppedChatWaiting = true;
    }
}

void MessageLog::addNotice(const std::string& text, uint32_t colour, Notice kind)
{
    if (g_waiting.notices < NOTICES_WAITING_LIMIT && !pendingFull()) {
        appendPending(text, colour, PENDING_NOTICE);
        ++g_waiting.notices;
        return;
    }
    ++g_waiting.folded[kind];
    if (!g_waiting.noticeCountWaiting) {
        appendPending("", MESSAGE_COLOUR_SUMMARY, PENDING_NOTICE_COUNT);
        g_waiting.noticeCountWaiting = true;
    }
}

void MessageLog::addPlainMessage(const std::string& text)
{
    addMessage(text, MESSAGE_COLOUR_PLAIN);
}

void MessageLog::clear()
{
    g_pendingMessages.clear();
    g_pendingMessageColours.clear();
    g_pendingMessageKinds.clear();
    g_waiting = WaitingCounts();
    g_messageLines.clear();
    g_messageLineColours.clear();
}

int32_t MessageLog::pendingCount()
{
    return static_cast<int32_t>(g_pendingMessages.size());
}

int32_t MessageLog::lineCount()
{
    return static_cast<int32_t>(g_messageLines.size());
}

std::string MessageLog::lineText(int32_t i)
{
    if (i < 0 || i >= lineCount()) {
        return "";
    }
    return g_messageLines[i];
}

uint32_t MessageLog::lineColour(int32_t i)
{
    if (i < 0 || i >= lineCount()) {
        return 0;
    }
    const uint32_t colour = g_messageLineColours[i];
    if (colour == MESSAGE_COLOUR_ALERT && (currentTicks() / 1000) % 2 == 1) {
        return colour & ALERT_BLINK_MASK;
    }
    return colour;
}

void MessageLog::promotePendingMessage()
{
    if (g_pendingMessages.empty()) {
        return;
    }
    writeCountLine();
    std::string& text = g_pendingMessages.front();
    const uint32_t colour = g_pendingMessageColours.front();
    const std::string::size_type columns = MESSAGE_WRAP_COLUMNS;
    std::string line;
    if (text.size() <= columns) {
        line = text;
        popFrontPending();
    } else {
        const std::string::size_type p = text.rfind(' ', columns - 1);
        if (p != std::string::npos && p >= MIN_BREAK_POSITION) {
            line = text.substr(0, p);
            text = "  " + text.substr(p + 1);
        } else {
            line = text.substr(0, columns - 1) + "-";
            text = "  " + text.substr(columns - 1);
        }
    }
    g_messageLines.push_back(line);
    g_messageLineColours.push_back(colour);
    if (g_messageLines.size() > static_cast<std::size_t>(MESSAGE_LOG_LINES)) {
        g_messageLines.pop_front();
        g_messageLineColours.pop_front();
    }
}
