#include "world/message_log.h"

#include <deque>

#include "world/util/clock.h"
#include "world/util/log.h"

namespace {

// A message waiting to be shown. A count line holds no text while it waits: it is
// written from its counts when the line is taken.
struct Pending {
    std::string text;
    uint32_t colour = MESSAGE_COLOUR_PLAIN;
    bool countLine = false;
    // When it came, on the tick clock.
    uint32_t arrived = 0;
    // A notice count line: the folded notices by Notice. A count of dropped messages:
    // their number in counts[0].
    int32_t counts[NOTICE_KIND_COUNT] = {0, 0, 0, 0};
    // The panel lines it takes.
    int32_t lines = 1;
};

// One list for each class, in the order the classes take their turns: the first list
// that holds a message gives the next one.
std::deque<Pending> g_pending[MESSAGE_CLASS_COUNT];
// The messages (not count lines) in each list, and the panel lines of each list.
int32_t g_waiting[MESSAGE_CLASS_COUNT] = {0, 0, 0, 0, 0};
int32_t g_lines[MESSAGE_CLASS_COUNT] = {0, 0, 0, 0, 0};
// The message being wrapped onto the shown lines: its rest goes before anything else.
Pending g_wrapping;
bool g_wrappingActive = false;

std::deque<std::string> g_messageLines;
std::deque<uint32_t> g_messageLineColours;

MessageObserver g_messageObserver = nullptr;

// Alert lines are dimmed to this in odd seconds.
const uint32_t ALERT_BLINK_MASK = 0x3f3f3fff;
// A break must leave at least this much of a line, so that the two spaces that open
// a continuation are never chosen as its break.
const std::string::size_type MIN_BREAK_POSITION = 4;
// A count of dropped chat or unknown lines takes two panel lines at most.
const int32_t COUNT_LINE_LINES = 2;

void observe(const std::string& text, MessageClass messageClass)
{
    if (g_messageObserver)
        g_messageObserver(text, messageClass);
}

// The first line of a text longer than MESSAGE_WRAP_COLUMNS, and its rest, which opens
// with the two blanks of a continuation.
void splitFirstLine(const std::string& text, std::string& line, std::string& rest)
{
    const std::string::size_type columns = MESSAGE_WRAP_COLUMNS;
    const std::string::size_type p = text.rfind(' ', columns - 1);
    if (p != std::string::npos && p >= MIN_BREAK_POSITION) {
        line = text.substr(0, p);
        rest = "  " + text.substr(p + 1);
    } else {
        line = text.substr(0, columns - 1) + "-";
        rest = "  " + text.substr(columns - 1);
    }
}

int32_t lineCountOf(std::string text)
{
    int32_t n = 1;
    std::string line;
    std::string rest;
    for (; text.size() > static_cast<std::string::size_type>(MESSAGE_WRAP_COLUMNS); ++n) {
        splitFirstLine(text, line, rest);
        text.swap(rest);
    }
    return n;
}

void push(const Pending& p, MessageClass messageClass)
{
    g_pending[messageClass].push_back(p);
    g_lines[messageClass] += p.lines;
    if (!p.countLine)
        ++g_waiting[messageClass];
}

void popFront(MessageClass messageClass)
{
    const Pending& p = g_pending[messageClass].front();
    g_lines[messageClass] -= p.lines;
    if (!p.countLine)
        --g_waiting[messageClass];
    g_pending[messageClass].pop_front();
}

void append(const std::string& text, uint32_t colour, MessageClass messageClass)
{
    Pending p;
    p.text = text;
    p.colour = colour;
    p.arrived = currentTicks();
    p.lines = lineCountOf(text);
    push(p, messageClass);
}

// The count line at the end of the class's list, where what is counted now goes: the
// last entry when that is a count line, else a new one of that many panel lines.
Pending& lastCountLine(MessageClass messageClass, int32_t lines)
{
    std::deque<Pending>& list = g_pending[messageClass];
    if (list.empty() || !list.back().countLine) {
        Pending count;
        count.colour = MESSAGE_COLOUR_SUMMARY;
        count.countLine = true;
        count.arrived = currentTicks();
        count.lines = lines;
        push(count, messageClass);
    }
    return list.back();
}

// The panel lines ahead of a message added now to the list of this class.
int32_t linesAhead(MessageClass messageClass)
{
    int32_t n = g_wrappingActive ? lineCountOf(g_wrapping.text) : 0;
    for (int c = 0; c <= messageClass; ++c)
        n += g_lines[c];
    return n;
}

// Chat and unknown server lines: a message that would wait longer than
// CHAT_WAIT_LIMIT_MS at the panel's pace for the lines ahead of it is dropped at once
// and counted, in the last entry of its list when that is a count line, else in a new
// count line at the end.
void addBounded(const std::string& text, uint32_t colour, MessageClass messageClass)
{
    if (static_cast<uint32_t>(linesAhead(messageClass)) * MESSAGE_LINE_MS <= CHAT_WAIT_LIMIT_MS) {
        append(text, colour, messageClass);
        return;
    }
    ++lastCountLine(messageClass, COUNT_LINE_LINES).counts[0];
}

bool waitedTooLong(const Pending& p) { return currentTicks() - p.arrived > CHAT_WAIT_LIMIT_MS; }

std::string noticeCountText(const int32_t folded[NOTICE_KIND_COUNT])
{
    static const char* const WHAT[NOTICE_KIND_COUNT] = {" joined", " left", " already playing",
                                                        " kicked for inactivity"};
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

std::string droppedText(MessageClass messageClass, int32_t n)
{
    if (messageClass == MESSAGE_CLASS_UNKNOWN)
        return "Too many unknown server messages: " + std::to_string(n) + " dropped.";
    return "Too much chat: " + std::to_string(n) + (n == 1 ? " message" : " messages") + " dropped.";
}

// The first message of a list, as it is shown: a count line is written from its
// counts. Chat and unknown lines that waited too long are dropped at their turn, with
// those right behind them that waited too long too, and one count line of them all,
// the count lines among them added in, takes their place.
Pending takeFirst(MessageClass messageClass)
{
    std::deque<Pending>& list = g_pending[messageClass];
    Pending first = list.front();
    popFront(messageClass);
    if (messageClass == MESSAGE_CLASS_NOTICE) {
        if (first.countLine)
            first.text = noticeCountText(first.counts);
    } else if (messageClass == MESSAGE_CLASS_CHAT || messageClass == MESSAGE_CLASS_UNKNOWN) {
        if (!first.countLine && !waitedTooLong(first))
            return first;
        int32_t dropped = first.countLine ? first.counts[0] : 1;
        while (!list.empty() && (list.front().countLine || waitedTooLong(list.front()))) {
            dropped += list.front().countLine ? list.front().counts[0] : 1;
            popFront(messageClass);
        }
        first.text = droppedText(messageClass, dropped);
        first.colour = MESSAGE_COLOUR_SUMMARY;
    }
    // Written, a count line is an ordinary message.
    first.countLine = false;
    return first;
}

// Starts wrapping the next message in turn; false when none waits.
bool startNextMessage()
{
    for (int c = 0; c < MESSAGE_CLASS_COUNT; ++c) {
        if (!g_pending[c].empty()) {
            g_wrapping = takeFirst(static_cast<MessageClass>(c));
            g_wrappingActive = true;
            return true;
        }
    }
    return false;
}

}  // namespace

void setMessageObserver(MessageObserver observer) { g_messageObserver = observer; }

void MessageLog::addMessage(const std::string& text, uint32_t colour)
{
    observe(text, MESSAGE_CLASS_GAME);
    if (g_waiting[MESSAGE_CLASS_GAME] >= GAME_PENDING_LIMIT) {
        logLine("Message log full, dropping: " + text.substr(0, 80));
        return;
    }
    append(text, colour, MESSAGE_CLASS_GAME);
}

void MessageLog::addPlainMessage(const std::string& text)
{
    addMessage(text, MESSAGE_COLOUR_PLAIN);
}

void MessageLog::addOwnChatMessage(const std::string& text, uint32_t colour)
{
    observe(text, MESSAGE_CLASS_OWN_CHAT);
    if (g_waiting[MESSAGE_CLASS_OWN_CHAT] < OWN_CHAT_PENDING_LIMIT)
        append(text, colour, MESSAGE_CLASS_OWN_CHAT);
    else
        addBounded(text, colour, MESSAGE_CLASS_CHAT);
}

void MessageLog::addChatMessage(const std::string& text, uint32_t colour)
{
    observe(text, MESSAGE_CLASS_CHAT);
    addBounded(text, colour, MESSAGE_CLASS_CHAT);
}

void MessageLog::addUnknownMessage(const std::string& text, uint32_t colour)
{
    observe(text, MESSAGE_CLASS_UNKNOWN);
    addBounded(text, colour, MESSAGE_CLASS_UNKNOWN);
}

// Beyond NOTICES_WAITING_LIMIT waiting, a notice is folded into the last notice line
// when that is a count line; after a notice queued as itself, into a new one behind it.
void MessageLog::addNotice(const std::string& text, uint32_t colour, Notice kind)
{
    observe(text, MESSAGE_CLASS_NOTICE);
    if (g_waiting[MESSAGE_CLASS_NOTICE] < NOTICES_WAITING_LIMIT) {
        append(text, colour, MESSAGE_CLASS_NOTICE);
        return;
    }
    ++lastCountLine(MESSAGE_CLASS_NOTICE, 1).counts[kind];
}

void MessageLog::clear()
{
    for (int c = 0; c < MESSAGE_CLASS_COUNT; ++c) {
        g_pending[c].clear();
        g_waiting[c] = 0;
        g_lines[c] = 0;
    }
    g_wrapping = Pending();
    g_wrappingActive = false;
    g_messageLines.clear();
    g_messageLineColours.clear();
}

int32_t MessageLog::pendingCount()
{
    std::size_t n = g_wrappingActive ? 1 : 0;
    for (const std::deque<Pending>& list : g_pending)
        n += list.size();
    return static_cast<int32_t>(n);
}

bool MessageLog::isWrapping() { return g_wrappingActive; }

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
    if (!g_wrappingActive && !startNextMessage()) {
        return;
    }
    std::string& text = g_wrapping.text;
    const uint32_t colour = g_wrapping.colour;
    std::string line;
    if (text.size() <= static_cast<std::string::size_type>(MESSAGE_WRAP_COLUMNS)) {
        line = text;
        g_wrappingActive = false;
    } else {
        std::string rest;
        splitFirstLine(text, line, rest);
        text.swap(rest);
    }
    g_messageLines.push_back(line);
    g_messageLineColours.push_back(colour);
    if (g_messageLines.size() > static_cast<std::size_t>(MESSAGE_LOG_LINES)) {
        g_messageLines.pop_front();
        g_messageLineColours.pop_front();
    }
}
