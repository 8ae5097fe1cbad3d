#include "world/message_log.h"

#include <deque>

#include "world/util/clock.h"
#include "world/util/log.h"

namespace {
std::deque<std::string> g_pendingMessages;
std::deque<uint32_t> g_pendingMessageColours;
std::deque<std::string> g_messageLines;
std::deque<uint32_t> g_messageLineColours;

// Alert lines are dimmed to this in odd seconds.
const uint32_t ALERT_BLINK_MASK = 0x3f3f3fff;
// A break must leave at least this much of a line, so that the two spaces that open
// a continuation are never chosen as its break.
const std::string::size_type MIN_BREAK_POSITION = 4;
}

void MessageLog::addMessage(const std::string& text, uint32_t colour)
{
    if (g_pendingMessages.size() >= static_cast<std::size_t>(MESSAGE_PENDING_LIMIT)) {
        logLine("Message log full, dropping: " + text.substr(0, 80));
        return;
    }
    g_pendingMessages.push_back(text);
    g_pendingMessageColours.push_back(colour);
}

void MessageLog::addPlainMessage(const std::string& text)
{
    addMessage(text, MESSAGE_COLOUR_PLAIN);
}

void MessageLog::clear()
{
    g_pendingMessages.clear();
    g_pendingMessageColours.clear();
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
    std::string& text = g_pendingMessages.front();
    const uint32_t colour = g_pendingMessageColours.front();
    const std::string::size_type columns = MESSAGE_WRAP_COLUMNS;
    std::string line;
    if (text.size() <= columns) {
        line = text;
        g_pendingMessages.pop_front();
        g_pendingMessageColours.pop_front();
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
