#include "world/message_log.h"

#include <deque>

#include "world/util/clock.h"
#include "world/util/log.h"

namespace {

// What a count entry counts: the chat (the player's own lines beyond their bound
// among it), the unknown lines, the server's texts, then the notices by Notice.
enum CountKind { COUNT_CHAT, COUNT_UNKNOWN, COUNT_SERVER, COUNT_NOTICES };
const int COUNT_KIND_COUNT = COUNT_NOTICES + NOTICE_KIND_COUNT;

// A message waiting to be shown, or a count entry, which holds no text while it waits:
// it is written from its counts when its turn comes.
struct Pending {
    std::string text;
    uint32_t colour = MESSAGE_COLOUR_PLAIN;
    MessageClass messageClass = MESSAGE_CLASS_GAME;
    // A notice's kind.
    Notice notice = NOTICE_JOINED;
    // The game's line of which one waits, or -1.
    int latest = -1;
    // When it came, on the tick clock.
    uint32_t arrived = 0;
    // The panel lines it takes.
    int32_t lines = 1;
    bool countLine = false;
    int32_t counts[COUNT_KIND_COUNT] = {};
    // Own lines among counts[COUNT_CHAT]: an own line let in then comes behind it.
    int32_t ownCounted = 0;
    // Written lines separated by "\n", each shown as it stands (a written count).
    bool preBroken = false;
};

// The game's own messages and the server's few texts; then everything from the
// server's captains, in the order it came.
std::deque<Pending> g_game;
std::deque<Pending> g_others;
// The game's own messages in g_game, the panel lines of the server's texts there, the
// notices waiting as themselves in g_others, and the panel lines of both lists.
int32_t g_gameWaiting = 0;
int32_t g_serverTextLines = 0;
int32_t g_noticesWaiting = 0;
int32_t g_pendingLines = 0;
// The server's texts waiting in g_others: while any does, the next waits there too.
int32_t g_serverTextsBehind = 0;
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
// A count past this is written "999+", so that a count line always fits.
const int32_t COUNT_WRITTEN_MOST = 999;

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

// The next shown line of a pending text, and what stays of it ("" when nothing).
bool takeLine(const Pending& p, std::string& line, std::string& rest)
{
    if (p.preBroken) {
        const std::string::size_type end = p.text.find('\n');
        line = p.text.substr(0, end);
        rest = end == std::string::npos ? std::string() : p.text.substr(end + 1);
        return end != std::string::npos;
    }
    if (p.text.size() <= static_cast<std::string::size_type>(MESSAGE_WRAP_COLUMNS)) {
        line = p.text;
        rest.clear();
        return false;
    }
    splitFirstLine(p.text, line, rest);
    return true;
}

int32_t lineCountOf(const Pending& p)
{
    Pending rest = p;
    std::string line;
    std::string next;
    int32_t n = 1;
    for (; takeLine(rest, line, next); ++n)
        rest.text.swap(next);
    return n;
}

std::string countText(int32_t n)
{
    return n > COUNT_WRITTEN_MOST ? std::to_string(COUNT_WRITTEN_MOST) + "+" : std::to_string(n);
}

// The lines of a count entry, separated by "\n": one for each kind of message counted,
// then the notices, packed into lines of at most MESSAGE_WRAP_COLUMNS.
std::string writeCounts(const int32_t counts[COUNT_KIND_COUNT])
{
    static const char* const DROPPED[COUNT_NOTICES] = {"Too much chat: ", "Unknown lines: ", "Server messages: "};
    static const char* const NOTICED[NOTICE_KIND_COUNT] = {" joined", " left", " already playing",
                                                           " kicked for inactivity"};
    std::string text;
    const auto addLine = [&text](const std::string& line) {
        if (!text.empty())
            text += '\n';
        text += line;
    };
    for (int kind = 0; kind < COUNT_NOTICES; ++kind)
        if (counts[kind] > 0)
            addLine(DROPPED[kind] + countText(counts[kind]) + " dropped.");
    const std::string::size_type columns = MESSAGE_WRAP_COLUMNS;
    std::string line = "Captains:";
    bool lineHasNotice = false;
    for (int notice = 0; notice < NOTICE_KIND_COUNT; ++notice) {
        const int32_t n = counts[COUNT_NOTICES + notice];
        if (n == 0)
            continue;
        const std::string phrase = countText(n) + NOTICED[notice];
        // The phrase, its separator before and the full stop after.
        if (lineHasNotice && line.size() + 2 + phrase.size() + 1 > columns) {
            addLine(line + ".");
            line.clear();
            lineHasNotice = false;
        }
        if (!lineHasNotice && !line.empty() && line.size() + 1 + phrase.size() + 1 > columns)
            line.clear();
        line += line.empty() ? phrase : (lineHasNotice ? ", " : " ") + phrase;
        lineHasNotice = true;
    }
    if (lineHasNotice)
        addLine(line + ".");
    return text;
}

Pending makeMessage(const std::string& text, uint32_t colour, MessageClass messageClass)
{
    Pending p;
    p.text = text;
    p.colour = colour;
    p.messageClass = messageClass;
    p.arrived = currentTicks();
    p.lines = lineCountOf(p);
    return p;
}

// Keeps the sums up as an entry comes into (sign 1) or leaves (-1) a list.
void counted(const Pending& p, int32_t sign, const std::deque<Pending>& list)
{
    g_pendingLines += sign * p.lines;
    if (p.countLine)
        return;
    if (p.messageClass == MESSAGE_CLASS_NOTICE)
        g_noticesWaiting += sign;
    if (&list != &g_game) {
        if (p.messageClass == MESSAGE_CLASS_SERVER)
            g_serverTextsBehind += sign;
        return;
    }
    if (p.messageClass == MESSAGE_CLASS_GAME)
        g_gameWaiting += sign;
    else
        g_serverTextLines += sign * p.lines;
}

void pushGame(const Pending& p)
{
    g_game.push_back(p);
    counted(p, 1, g_game);
}

void pushOthers(const Pending& p)
{
    g_others.push_back(p);
    counted(p, 1, g_others);
}

Pending popFront(std::deque<Pending>& list)
{
    Pending p = list.front();
    list.pop_front();
    counted(p, -1, list);
    return p;
}

// The panel lines ahead of a message added now at the end of the lists.
int32_t linesAhead()
{
    return (g_wrappingActive ? lineCountOf(g_wrapping) : 0) + g_pendingLines;
}

bool openCount() { return !g_others.empty() && g_others.back().countLine; }

// Whether the open count holds messages of the kinds first..last.
bool openCountHolds(int first, int last)
{
    if (!openCount())
        return false;
    for (int kind = first; kind <= last; ++kind)
        if (g_others.back().counts[kind] > 0)
            return true;
    return false;
}

// Whether a message of the captains' list added now would show within
// CHAT_WAIT_LIMIT_MS; while the open count holds its kind, only within COUNT_REOPEN_MS.
bool showsInTime(bool kindCounted)
{
    const uint32_t limit = kindCounted ? COUNT_REOPEN_MS : CHAT_WAIT_LIMIT_MS;
    return static_cast<uint32_t>(linesAhead()) * MESSAGE_LINE_MS <= limit;
}

// Counts one message in the open count, opening one at the end when there is none.
void fold(int kind, bool own)
{
    if (!openCount()) {
        Pending count;
        count.colour = MESSAGE_COLOUR_SUMMARY;
        count.countLine = true;
        count.arrived = currentTicks();
        count.lines = 0;
        pushOthers(count);
    }
    Pending& count = g_others.back();
    g_pendingLines -= count.lines;
    ++count.counts[kind];
    count.ownCounted += own ? 1 : 0;
    count.text = writeCounts(count.counts);
    count.preBroken = true;
    count.lines = lineCountOf(count);
    g_pendingLines += count.lines;
}

// A chat message, an unknown line or a server text beyond the few: let in when it
// shows in time, else counted.
void addBounded(const Pending& p, int kind)
{
    if (showsInTime(openCountHolds(kind, kind)))
        pushOthers(p);
    else
        fold(kind, false);
}

int countKindOf(const Pending& p)
{
    switch (p.messageClass) {
    case MESSAGE_CLASS_NOTICE: return COUNT_NOTICES + p.notice;
    case MESSAGE_CLASS_UNKNOWN: return COUNT_UNKNOWN;
    case MESSAGE_CLASS_SERVER: return COUNT_SERVER;
    default: return COUNT_CHAT;
    }
}

void addToCount(Pending& count, const Pending& p)
{
    if (p.countLine) {
        for (int kind = 0; kind < COUNT_KIND_COUNT; ++kind)
            count.counts[kind] += p.counts[kind];
        count.ownCounted += p.ownCounted;
    } else {
        ++count.counts[countKindOf(p)];
    }
}

// Whether a message would show later than CHAT_WAIT_LIMIT_MS after it came if its
// first line came after `linesBefore` more lines; the player's own never is.
bool tooLateAfter(const Pending& p, int32_t linesBefore)
{
    if (p.countLine || p.messageClass == MESSAGE_CLASS_OWN_CHAT)
        return false;
    return currentTicks() + static_cast<uint32_t>(linesBefore) * MESSAGE_LINE_MS - p.arrived > CHAT_WAIT_LIMIT_MS;
}

// The first entry of the captains' list, as it is shown. A message whose turn comes
// too late (the game's own lines went ahead) is counted instead; a count takes in the
// messages right behind it that would come too late after its lines and the counts
// among them, and is written with what it counts. Right after a count (`afterCount`)
// the next message is shown even when its turn comes a little late: the count took in
// all that its lines would make too late, so only a panel slower than its pace can
// have made this one so, and a second count in a row would tell less than the message.
Pending takeOthers(bool afterCount)
{
    Pending first = popFront(g_others);
    if (!first.countLine && (afterCount || !tooLateAfter(first, 0)))
        return first;
    Pending count;
    count.colour = MESSAGE_COLOUR_SUMMARY;
    count.countLine = true;
    count.preBroken = true;
    addToCount(count, first);
    count.text = writeCounts(count.counts);
    while (!g_others.empty() &&
           (g_others.front().countLine || tooLateAfter(g_others.front(), lineCountOf(count)))) {
        addToCount(count, popFront(g_others));
        count.text = writeCounts(count.counts);
    }
    return count;
}

// Starts wrapping the next message in turn; false when none waits.
bool startNextMessage()
{
    if (!g_game.empty())
        g_wrapping = popFront(g_game);
    else if (!g_others.empty())
        g_wrapping = takeOthers(g_wrapping.countLine);
    else
        return false;
    g_wrappingActive = true;
    return true;
}

// A message of the game's own, of which one waits at most when `latest` is a
// LatestMessage.
void addGameMessage(const std::string& text, uint32_t colour, int latest)
{
    observe(text, MESSAGE_CLASS_GAME);
    if (g_gameWaiting >= GAME_PENDING_LIMIT) {
        logLine("Message log full, dropping: " + text.substr(0, 80));
        return;
    }
    Pending p = makeMessage(text, colour, MESSAGE_CLASS_GAME);
    p.latest = latest;
    pushGame(p);
}

}  // namespace

void setMessageObserver(MessageObserver observer) { g_messageObserver = observer; }

void MessageLog::addMessage(const std::string& text, uint32_t colour) { addGameMessage(text, colour, -1); }

void MessageLog::addPlainMessage(const std::string& text) { addMessage(text, MESSAGE_COLOUR_PLAIN); }

void MessageLog::addLatestMessage(const std::string& text, LatestMessage kind)
{
    for (Pending& p : g_game) {
        if (p.latest == kind) {
            observe(text, MESSAGE_CLASS_GAME);
            g_pendingLines -= p.lines;
            p.text = text;
            p.lines = lineCountOf(p);
            g_pendingLines += p.lines;
            return;
        }
    }
    addGameMessage(text, MESSAGE_COLOUR_PLAIN, kind);
}

void MessageLog::addServerText(const std::string& text, uint32_t colour)
{
    observe(text, MESSAGE_CLASS_SERVER);
    const Pending p = makeMessage(text, colour, MESSAGE_CLASS_SERVER);
    const bool fewWait = g_serverTextLines + p.lines <= SERVER_TEXT_LINES_WAITING || g_serverTextLines == 0;
    if (fewWait && g_serverTextsBehind == 0 && !openCountHolds(COUNT_SERVER, COUNT_SERVER))
        pushGame(p);
    else
        addBounded(p, COUNT_SERVER);
}

// Let in before an open count, which stays open, unless the count holds own lines: the
// own lines keep their order.
void MessageLog::addOwnChatMessage(const std::string& text, uint32_t colour)
{
    observe(text, MESSAGE_CLASS_OWN_CHAT);
    const Pending p = makeMessage(text, colour, MESSAGE_CLASS_OWN_CHAT);
    const bool passes = openCount() && g_others.back().ownCounted == 0;
    const int32_t ahead = linesAhead() - (passes ? g_others.back().lines : 0);
    if (static_cast<uint32_t>(ahead) * MESSAGE_LINE_MS > OWN_CHAT_WAIT_LIMIT_MS) {
        fold(COUNT_CHAT, true);
        return;
    }
    if (!passes) {
        pushOthers(p);
        return;
    }
    g_others.insert(g_others.end() - 1, p);
    counted(p, 1, g_others);
}

void MessageLog::addChatMessage(const std::string& text, uint32_t colour)
{
    observe(text, MESSAGE_CLASS_CHAT);
    addBounded(makeMessage(text, colour, MESSAGE_CLASS_CHAT), COUNT_CHAT);
}

void MessageLog::addUnknownMessage(const std::string& text, uint32_t colour)
{
    observe(text, MESSAGE_CLASS_UNKNOWN);
    addBounded(makeMessage(text, colour, MESSAGE_CLASS_UNKNOWN), COUNT_UNKNOWN);
}

// Beyond NOTICES_WAITING_LIMIT waiting as themselves, or behind a count of notices
// while one still waits as itself, a notice is counted.
void MessageLog::addNotice(const std::string& text, uint32_t colour, Notice kind)
{
    observe(text, MESSAGE_CLASS_NOTICE);
    const bool noticesCounted = openCountHolds(COUNT_NOTICES, COUNT_KIND_COUNT - 1);
    const bool room = g_noticesWaiting < NOTICES_WAITING_LIMIT && !(noticesCounted && g_noticesWaiting > 0);
    if (room && showsInTime(noticesCounted)) {
        Pending p = makeMessage(text, colour, MESSAGE_CLASS_NOTICE);
        p.notice = kind;
        pushOthers(p);
        return;
    }
    fold(COUNT_NOTICES + kind, false);
}

void MessageLog::endSession()
{
    int32_t dropped = 0;
    while (!g_others.empty()) {
        const Pending p = popFront(g_others);
        if (!p.countLine) {
            ++dropped;
            continue;
        }
        for (int kind = 0; kind < COUNT_KIND_COUNT; ++kind)
            dropped += p.counts[kind];
    }
    if (dropped == 0)
        return;
    const std::string text =
        "Not shown: " + countText(dropped) + (dropped == 1 ? " waiting message." : " waiting messages.");
    observe(text, MESSAGE_CLASS_GAME);
    Pending p = makeMessage(text, MESSAGE_COLOUR_SUMMARY, MESSAGE_CLASS_GAME);
    pushGame(p);
}

void MessageLog::clear()
{
    g_game.clear();
    g_others.clear();
    g_gameWaiting = 0;
    g_serverTextLines = 0;
    g_noticesWaiting = 0;
    g_pendingLines = 0;
    g_serverTextsBehind = 0;
    g_wrapping = Pending();
    g_wrappingActive = false;
    g_messageLines.clear();
    g_messageLineColours.clear();
}

int32_t MessageLog::pendingCount()
{
    return static_cast<int32_t>(g_game.size() + g_others.size() + (g_wrappingActive ? 1 : 0));
}

int32_t MessageLog::lineCount() { return static_cast<int32_t>(g_messageLines.size()); }

std::string MessageLog::lineText(int32_t i)
{
    if (i < 0 || i >= lineCount())
        return "";
    return g_messageLines[static_cast<std::size_t>(i)];
}

uint32_t MessageLog::lineColour(int32_t i)
{
    if (i < 0 || i >= lineCount())
        return 0;
    const uint32_t colour = g_messageLineColours[static_cast<std::size_t>(i)];
    if (colour == MESSAGE_COLOUR_ALERT && (currentTicks() / 1000) % 2 == 1)
        return colour & ALERT_BLINK_MASK;
    return colour;
}

void MessageLog::promotePendingMessage()
{
    if (!g_wrappingActive && !startNextMessage())
        return;
    std::string line;
    std::string rest;
    g_wrappingActive = takeLine(g_wrapping, line, rest);
    g_wrapping.text.swap(rest);
    g_messageLines.push_back(line);
    g_messageLineColours.push_back(g_wrapping.colour);
    if (g_messageLines.size() > static_cast<std::size_t>(MESSAGE_LOG_LINES)) {
        g_messageLines.pop_front();
        g_messageLineColours.pop_front();
    }
}
