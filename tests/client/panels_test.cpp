// The status bar, the cargo hold panel, the chat panel and the chat entry, drawn on
// the dummy driver at their places in the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "client/panels/cargo_hold_panel.h"
#include "client/panels/chat_panel.h"
#include "client/panels/status_bar.h"
#include "client/panels/text_entry.h"
#include "net/client.h"
#include "net/connection.h"
#include "net/payload_reader.h"
#include "net/wire.h"
#include "tests/support/drawing.h"
#include "tests/support/messages.h"
#include "tests/support/sdl_events.h"
#include "tests/support/stars.h"
#include "tests/support/world_reset.h"
#include "world/cargo.h"
#include "world/message_log.h"
#include "world/player.h"
#include "world/players.h"
#include "world/util/clock.h"

namespace {

using namespace testsupport;

const uint32_t MAGENTA = 0xff00ffff;

class PanelTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        screen.reset(new TestScreen());
        screen->fill(MAGENTA);
        player.resetForNewGame();
        setLocalPlayer(&player);
    }
    void TearDown() override
    {
        setLocalPlayer(nullptr);
        screen.reset();
        WorldTest::TearDown();
    }
    SDL_Surface* window() const { return screen->surface(); }
    uint32_t px(uint32_t rgba) const { return pixelFor(window(), rgba); }
    // The window's pixel at a point of a panel placed at (x0, y0).
    uint32_t at(int x0, int y0, int x, int y) const { return pixelAt(window(), x0 + x, y0 + y); }

    std::unique_ptr<TestScreen> screen;
    Player player;
};

// ---- Status bar ----

class StatusBarTest : public PanelTest {
protected:
    uint32_t bar(int x, int y) const { return at(STATUS_BAR_X, STATUS_BAR_Y, x, y); }
};

TEST_F(StatusBarTest, ANewGameShowsCashFullTankAndLevelOneCells)
{
    StatusBar statusBar;
    statusBar.draw(true);
    EXPECT_EQ(bar(3, 3), px(STATUS_CASH_COLOUR));
    EXPECT_GT(countPixels(window(), rect(STATUS_BAR_X, STATUS_BAR_Y, 320, 21), px(STATUS_TEXT_COLOUR)), 50);
    // Row 40 lies below the fuel text: the bar is filled to the end.
    EXPECT_EQ(bar(2, 40), px(STATUS_BAR_FILL_COLOUR));
    EXPECT_EQ(bar(318, 40), px(STATUS_BAR_FILL_COLOUR));
    // Level 1 ends the fill at x1 + 10 (row 61 lies below the cell's text).
    struct Cell {
        int x1;
        int row;
        uint32_t colour;
        bool full;
    };
    const Cell cells[] = {
        {0, 61, STATUS_LEVEL_COLOURS[0], false},    // Radar 1
        {0, 82, STATUS_LEVEL_COLOURS[0], true},     // Comp 10
        {106, 61, STATUS_LEVEL_COLOURS[1], false},  // Speed 1
        {106, 82, STATUS_LEVEL_COLOURS[1], false},  // Tank 1
        {212, 61, STATUS_LEVEL_COLOURS[2], false},  // Drive 1
        {212, 82, STATUS_LEVEL_COLOURS[2], false},  // Cargo 1
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.x1 + c.row);
        EXPECT_EQ(bar(c.x1 + 5, c.row), px(c.colour));
        EXPECT_EQ(bar(c.x1 + 10, c.row), px(c.colour));
        const int beyond = c.x1 + 11;
        EXPECT_EQ(bar(beyond, c.row), px(c.full ? c.colour : STATUS_BAR_EMPTY_COLOUR));
    }
    // The outline of each cell, and the panel's border over everything at the edge.
    EXPECT_EQ(bar(106, 50), px(STATUS_BAR_FILL_COLOUR));
    EXPECT_EQ(bar(0, 50), px(STATUS_BORDER_COLOUR));
    EXPECT_EQ(bar(319, 83), px(STATUS_BORDER_COLOUR));
    // The panel covers rows 396..479 only; the window above it is untouched.
    EXPECT_EQ(pixelAt(window(), 600, STATUS_BAR_Y - 1), px(MAGENTA));
}

TEST_F(StatusBarTest, TheFuelBarShowsTheDisplayedShareOfTheTank)
{
    StatusBar statusBar;
    struct Case {
        float fuel;
        int lastFilled;  // -1: only the outline column 0
    };
    const Case cases[] = {{20.0f, 160}, {10.0f, 80}, {0.0f, -1}, {39.0f, 312}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fuel);
        player.setDisplayedFuel(c.fuel);
        statusBar.draw(true);
        if (c.lastFilled > 0) {
            EXPECT_EQ(bar(c.lastFilled, 40), px(STATUS_BAR_FILL_COLOUR));
        }
        EXPECT_EQ(bar(c.lastFilled + 1 < 1 ? 1 : c.lastFilled + 1, 40), px(STATUS_BAR_EMPTY_COLOUR));
    }
}

TEST_F(StatusBarTest, AnUnchangedFrameTouchesNeitherTheWindowNorThePanel)
{
    StatusBar statusBar;
    statusBar.draw(true);
    const SDL_Rect area = rect(STATUS_BAR_X, STATUS_BAR_Y, 320, 84);
    const std::string panel = pixelBytes(statusBar.surface(), rect(0, 0, 320, 84));
    screen->fill(MAGENTA);
    player.setDisplayedCash(5.0f);
    statusBar.draw(false);
    EXPECT_EQ(countPixels(window(), area, px(MAGENTA)), 320 * 84);
    EXPECT_EQ(pixelBytes(statusBar.surface(), rect(0, 0, 320, 84)), panel);
    // A changed frame redraws with the new shown cash.
    statusBar.draw(true);
    EXPECT_NE(pixelBytes(statusBar.surface(), rect(0, 0, 320, 84)), panel);
    EXPECT_EQ(countPixels(window(), area, px(MAGENTA)), 0);
}

// ---- Cargo hold ----

// An artifact id of the given race and rarity.
Artifact artifactOf(AlienRace race, int rarity)
{
    for (int32_t id = 0; id < 9 * 100000; id += 9) {
        Artifact a(id);
        if (a.race() == race && a.rarity() == rarity)
            return a;
    }
    return Artifact(-1);
}

class CargoHoldTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        icons = SDL_LoadBMP(CARGO_ICONS_PATH);
        background = SDL_LoadBMP(CARGO_HOLD_PATH);
        ASSERT_TRUE(icons && background) << "the build makes the Sheets";
    }
    void TearDown() override
    {
        SDL_FreeSurface(icons);
        SDL_FreeSurface(background);
        PanelTest::TearDown();
    }
    uint32_t hold(int x, int y) const { return at(CARGO_PANEL_X, CARGO_PANEL_Y, x, y); }
    // Pixels of the 30 x 30 slot that differ from the icon sheet at sourceX.
    int iconMismatches(int slot, int sourceX) const
    {
        int n = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                n += hold(1 + 32 * slot + x, 2 + y) != px(rgbAt(icons, sourceX + x, y) << 8);
        return n;
    }
    uint32_t backgroundAt(int x, int y) const { return px(rgbAt(background, x, y) << 8); }

    SDL_Surface* icons = nullptr;
    SDL_Surface* background = nullptr;
};

TEST_F(CargoHoldTest, IconsComeFromTheSheetByRaceAndRarity)
{
    struct Case {
        AlienRace race;
        int rarity;
        int sourceX;
    };
    const Case cases[] = {{RACE_ANCIENT, 0, 0},         {RACE_ANCIENT, 2, 60},       {RACE_INDUSTRIALIST, 0, 90},
                          {RACE_INDUSTRIALIST, 1, 120}, {RACE_FUTURIST, 1, 210},     {RACE_FUTURIST, 2, 240}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sourceX);
        const Artifact a = artifactOf(c.race, c.rarity);
        ASSERT_GE(a.id(), 0);
        EXPECT_EQ(cargoIconSourceX(a), c.sourceX);
        CargoHoldPanel panel;
        clearCargo();
        addToCargo(a);
        addToCargo(a);
        player.setLevel(UPGRADE_CARGO, 2);
        panel.draw();
        EXPECT_EQ(iconMismatches(0, c.sourceX), 0);
        EXPECT_EQ(iconMismatches(1, c.sourceX), 0);
        // A full hold shows no grey square.
        EXPECT_EQ(countPixels(window(), rect(CARGO_PANEL_X, CARGO_PANEL_Y, 320, 34), px(CARGO_EMPTY_SLOT_COLOUR)), 0);
    }
}

TEST_F(CargoHoldTest, FreeSlotsUpToTheCapacityAreGreySquaresAndTheRestBackground)
{
    CargoHoldPanel panel;
    addToCargo(artifactOf(RACE_FUTURIST, 0));
    player.setLevel(UPGRADE_CARGO, 3);
    panel.draw();
    // Slot 0 the icon, slots 1 and 2 a 15 x 15 square at 32i + 9..23, the rest background.
    EXPECT_EQ(iconMismatches(0, 180), 0);
    for (int slot = 1; slot < 3; ++slot) {
        EXPECT_EQ(countPixels(window(), rect(CARGO_PANEL_X + 32 * slot + 9, CARGO_PANEL_Y + 9, 15, 15),
                              px(CARGO_EMPTY_SLOT_COLOUR)),
                  15 * 15);
        EXPECT_NE(hold(32 * slot + 8, 16), px(CARGO_EMPTY_SLOT_COLOUR));
        EXPECT_NE(hold(32 * slot + 24, 16), px(CARGO_EMPTY_SLOT_COLOUR));
    }
    for (int x = 96; x < 318; x += 7)
        EXPECT_EQ(hold(x, 16), backgroundAt(x, 16)) << x;
    // The outline: top row and both sides; the bottom edge falls outside the strip.
    EXPECT_EQ(hold(0, 33), px(CARGO_OUTLINE_COLOUR));
    EXPECT_EQ(hold(319, 20), px(CARGO_OUTLINE_COLOUR));
    EXPECT_EQ(hold(150, 0), px(CARGO_OUTLINE_COLOUR));
    EXPECT_EQ(hold(150, 33), backgroundAt(150, 33));
}

TEST_F(CargoHoldTest, TheSurfaceIsRecomposedOnlyWhenTheCargoChangedButBlittedEveryFrame)
{
    CargoHoldPanel panel;
    player.setLevel(UPGRADE_CARGO, 1);
    // The flag starts set in a program: the first frame composes.
    g_cargoChanged = true;
    panel.draw();
    EXPECT_EQ(hold(16, 16), px(CARGO_EMPTY_SLOT_COLOUR));
    // Without a change the old picture stays, and is blitted over whatever the window had.
    player.setLevel(UPGRADE_CARGO, 4);
    takeCargoChanged();
    screen->fill(MAGENTA);
    panel.draw();
    EXPECT_NE(hold(32 + 16, 16), px(CARGO_EMPTY_SLOT_COLOUR));
    EXPECT_EQ(countPixels(window(), rect(CARGO_PANEL_X, CARGO_PANEL_Y, 320, 34), px(MAGENTA)), 0);
    // Any artifact built without an id raises the flag: then the new capacity shows.
    Artifact none;
    (void)none;
    panel.draw();
    EXPECT_EQ(hold(32 + 16, 16), px(CARGO_EMPTY_SLOT_COLOUR));
    EXPECT_EQ(hold(3 * 32 + 16, 16), px(CARGO_EMPTY_SLOT_COLOUR));
    EXPECT_NE(hold(4 * 32 + 16, 16), px(CARGO_EMPTY_SLOT_COLOUR));
}

// ---- Chat panel ----

class ChatPanelTest : public PanelTest {
protected:
    SDL_Rect messageArea() const { return rect(CHAT_MESSAGES_X, CHAT_MESSAGES_Y, 320, 184); }
    SDL_Rect inputArea() const { return rect(CHAT_INPUT_X, CHAT_INPUT_Y, 320, 20); }
};

TEST_F(ChatPanelTest, EachMessageScrollsInOverSeventeenFramesAndThenThePanelIsIdle)
{
    ChatPanel chat;
    // Idle with nothing pending: the message area is not drawn at all.
    chat.drawMessageLines();
    EXPECT_EQ(countPixels(window(), messageArea(), px(MAGENTA)), 320 * 184);

    for (int i = 0; i < 10; ++i)
        MessageLog::addPlainMessage("Message " + std::to_string(i));
    int draws = 0;
    while ((MessageLog::pendingCount() > 0 || ChatPanel::scroll() < CHAT_SCROLL_IDLE) && draws < 1000) {
        chat.drawMessageLines();
        ++draws;
    }
    EXPECT_EQ(draws, 170);
    EXPECT_EQ(MessageLog::lineCount(), 10);
    EXPECT_EQ(countPixels(window(), messageArea(), px(MAGENTA)), 0);
    // The newest line has settled with its top at y 165 of the panel: its white
    // letters lie in rows 165..182, the row above it belongs to the line before.
    const int white = static_cast<int>(px(0xffffffff));
    EXPECT_GT(countPixels(window(), rect(CHAT_MESSAGES_X + 5, CHAT_MESSAGES_Y + 165, 100, 18), white), 20);
    EXPECT_EQ(pixelAt(window(), CHAT_MESSAGES_X, CHAT_MESSAGES_Y), px(CHAT_OUTLINE_COLOUR));
    EXPECT_EQ(pixelAt(window(), CHAT_MESSAGES_X + 319, CHAT_MESSAGES_Y + 183), px(CHAT_OUTLINE_COLOUR));

    // Idle again: another draw leaves the window as it is.
    screen->fill(MAGENTA);
    chat.drawMessageLines();
    EXPECT_EQ(countPixels(window(), messageArea(), px(MAGENTA)), 320 * 184);
    // A message added while idle starts at once, its line entering at the bottom.
    MessageLog::addPlainMessage("Late");
    chat.drawMessageLines();
    EXPECT_EQ(ChatPanel::scroll(), 0);
    EXPECT_EQ(MessageLog::lineText(MessageLog::lineCount() - 1), "Late");
}

std::vector<std::string> g_observedLines;
void observeLine(const std::string& line) { g_observedLines.push_back(line); }

TEST_F(ChatPanelTest, TheLineObserverIsToldOfEachPromotedLineOnceInOrder)
{
    ChatPanel chat;
    g_observedLines.clear();
    setChatLineObserver(observeLine);
    MessageLog::addPlainMessage("First");
    MessageLog::addPlainMessage("Second");
    // Up to the promotion of the second line, then idle frames.
    for (int i = 0; i < 3 * CHAT_LINE_SPACING; ++i)
        chat.drawMessageLines();
    setChatLineObserver(nullptr);
    MessageLog::addPlainMessage("Third");
    chat.drawMessageLines();
    EXPECT_EQ(g_observedLines, (std::vector<std::string>{"First", "Second"}));
}

struct ShownLine {
    std::string text;
    uint32_t ticks;
};
std::vector<ShownLine> g_shownLines;
FakeClock* g_shownClock = nullptr;
void observeShownLine(const std::string& line) { g_shownLines.push_back({line, g_shownClock->now()}); }

// The messages a count line tells, by what it counts; false for another line.
enum Counted { COUNTED_CHAT, COUNTED_UNKNOWN, COUNTED_SERVER, COUNTED_NOTICES, COUNTED_SESSION };
bool readCountLine(const std::string& line, Counted& what, int& n)
{
    static const std::regex dropped("(Too much chat|Unknown lines|Server messages): ([0-9]+)\\+? dropped\\.");
    static const std::regex session("Not shown: ([0-9]+)\\+? waiting messages?\\.");
    static const std::regex notices("(Captains: )?([0-9]+\\+? (joined|left|already playing|kicked for inactivity)(, )?)+\\.");
    static const std::regex notice("([0-9]+)\\+? (joined|left|already playing|kicked for inactivity)");
    std::smatch match;
    if (std::regex_match(line, match, dropped)) {
        what = match[1] == "Too much chat" ? COUNTED_CHAT : match[1] == "Unknown lines" ? COUNTED_UNKNOWN : COUNTED_SERVER;
        n = std::stoi(match[2]);
        return true;
    }
    if (std::regex_match(line, match, session)) {
        what = COUNTED_SESSION;
        n = std::stoi(match[1]);
        return true;
    }
    if (!std::regex_match(line, notices))
        return false;
    what = COUNTED_NOTICES;
    n = 0;
    for (std::sregex_iterator it(line.begin(), line.end(), notice), end; it != end; ++it)
        n += std::stoi((*it)[1]);
    return true;
}

// A minute of notices at 40 a second (after the 31 captains of a full server), with
// chat every 5 s and the game's own messages among them, frame by frame through the
// log and the panel: every chat line and game message is shown within 10 s, the
// waiting stays a handful, and every notice is shown or counted.
TEST_F(ChatPanelTest, AFloodOfNoticesNeverBuriesChatOrTheGamesMessages)
{
    FakeClock clock;
    ChatPanel chat;
    g_shownLines.clear();
    g_shownClock = &clock;
    setChatLineObserver(observeShownLine);
    const uint32_t kirk = PLAYER_COLOURS[3];

    struct Timed {
        uint32_t ticks;
        std::string text;
        uint32_t colour;
        bool chat;
        // The line the panel shows first.
        std::string firstLine;
    };
    std::vector<Timed> important;
    for (uint32_t t = 2500, n = 0; t < 60000; t += 5000, ++n) {
        const std::string line = "Kirk> line " + std::to_string(n);
        important.push_back({t, line, kirk, true, line});
    }
    const Timed game[] = {
        {4010, "At Vega you find 'Orb'!", MESSAGE_COLOUR_PLAIN, false, "At Vega you find 'Orb'!"},
        {20020, "Kirk has won the game!", kirk, false, "Kirk has won the game!"},
        {31000, "Game will restart in 10 seconds.", MESSAGE_COLOUR_STATUS, false, "Game will restart in 10 seconds."},
        {32000, "Game will restart in 9 seconds.", MESSAGE_COLOUR_STATUS, false, "Game will restart in 9 seconds."},
        {45000, "You have been kicked from the server (Reason: Inactivity)", MESSAGE_COLOUR_PLAIN, false,
         "You have been kicked from the"},
        {45000, "Switching to single player local game.", MESSAGE_COLOUR_PLAIN, false, "Switching to single player local"},
    };
    important.insert(important.end(), std::begin(game), std::end(game));

    const int FULL_SERVER = 31;
    const int NOTICES = 40 * 60;
    const uint32_t NOTICE_MS = 25;
    for (int i = 0; i < FULL_SERVER; ++i)
        MessageLog::addNotice("Captain " + std::to_string(i) + " is already playing.", kirk, NOTICE_ALREADY_PLAYING);
    int notices = 0;
    int32_t mostWaiting = 0;
    for (int frame = 0; frame < 20000; ++frame) {
        const uint32_t now = clock.now();
        for (; notices < NOTICES && notices * NOTICE_MS <= now; ++notices) {
            const std::string name = "Captain " + std::to_string(100 + notices / 2);
            if (notices % 2 == 0)
                MessageLog::addNotice(name + " has joined the game.", kirk, NOTICE_JOINED);
            else
                MessageLog::addNotice(name + " has left the game.", kirk, NOTICE_LEFT);
        }
        for (const Timed& m : important) {
            if (m.ticks + FRAME_MS > now && m.ticks <= now) {
                if (m.chat)
                    MessageLog::addChatMessage(m.text, m.colour);
                else
                    MessageLog::addMessage(m.text, m.colour);
            }
        }
        mostWaiting = std::max(mostWaiting, MessageLog::pendingCount());
        chat.drawMessageLines();
        if (notices == NOTICES && MessageLog::pendingCount() == 0 && ChatPanel::scroll() == CHAT_SCROLL_IDLE)
            break;
        clock.advance(FRAME_MS);
    }
    setChatLineObserver(nullptr);
    ASSERT_EQ(MessageLog::pendingCount(), 0);

    for (const Timed& m : important) {
        bool seen = false;
        for (const ShownLine& line : g_shownLines) {
            if (line.text == m.firstLine && line.ticks >= m.ticks) {
                EXPECT_LE(line.ticks - m.ticks, 10000u) << m.text;
                seen = true;
                break;
            }
        }
        EXPECT_TRUE(seen) << m.text;
    }
    // The notices and their count lines, besides a chat line and the game's messages.
    EXPECT_LE(mostWaiting, 2 * NOTICES_WAITING_LIMIT + 1 + 4);

    // The first notices read as ever; every notice is shown or counted.
    ASSERT_GE(g_shownLines.size(), 2u);
    EXPECT_EQ(g_shownLines[0].text, "Captain 0 is already playing.");
    EXPECT_EQ(g_shownLines[1].text, "Captain 1 is already playing.");
    // Every count line is read whole: none wraps.
    int shownNotices = 0;
    int counted = 0;
    for (const ShownLine& line : g_shownLines) {
        Counted what;
        int n = 0;
        if (readCountLine(line.text, what, n)) {
            EXPECT_EQ(what, COUNTED_NOTICES) << line.text;
            counted += n;
        } else if (line.text.compare(0, 8, "Captain ") == 0) {
            ++shownNotices;
        }
    }
    EXPECT_GT(shownNotices, 3);
    EXPECT_GT(counted, 0);
    EXPECT_EQ(shownNotices + counted, FULL_SERVER + NOTICES);
}

// ---- The chat panel's pace: how long what waits may wait ----

// A message as a writer added it, with its class and its tick.
struct SentMessage {
    uint32_t ticks;
    std::string text;
    MessageClass messageClass;
};
std::vector<SentMessage> g_sentMessages;
void recordSentMessage(const std::string& text, MessageClass messageClass)
{
    g_sentMessages.push_back({g_shownClock->now(), text, messageClass});
}

// What a run showed: by class, what was sent and shown and the longest wait from a
// message's coming to its first shown line; the counts told; the count lines, the most
// of one kind in a row, and the panel's time.
struct PaceFigures {
    int sent[MESSAGE_CLASS_COUNT] = {};
    int shown[MESSAGE_CLASS_COUNT] = {};
    uint32_t worstWait[MESSAGE_CLASS_COUNT] = {};
    int counted[COUNTED_SESSION + 1] = {};
    int countLines = 0;
    int countsInARow = 0;
    uint32_t panelMs = 0;
    // The shown messages in order, and the tick each came.
    std::vector<std::string> messages;
    std::vector<uint32_t> shownAt;

    int captainsSent() const { return sent[MESSAGE_CLASS_OWN_CHAT] + sent[MESSAGE_CLASS_CHAT] + sent[MESSAGE_CLASS_UNKNOWN] + sent[MESSAGE_CLASS_NOTICE] + sent[MESSAGE_CLASS_SERVER]; }
    int captainsShown() const { return shown[MESSAGE_CLASS_OWN_CHAT] + shown[MESSAGE_CLASS_CHAT] + shown[MESSAGE_CLASS_UNKNOWN] + shown[MESSAGE_CLASS_NOTICE] + shown[MESSAGE_CLASS_SERVER]; }
    int allCounted() const { return counted[0] + counted[1] + counted[2] + counted[3] + counted[4]; }
    // Where a shown message stands, -1 when it was not shown.
    int indexOf(const std::string& text, int from = 0) const
    {
        for (size_t i = static_cast<size_t>(from); i < messages.size(); ++i)
            if (messages[i] == text)
                return static_cast<int>(i);
        return -1;
    }
};

const char* const CLASS_NAMES[MESSAGE_CLASS_COUNT] = {"game", "server", "own", "chat", "unknown", "notice"};

// Play fed to the log through the client's dispatcher and the world's writers, online
// on a connection without a socket, while the chat panel itself draws frames of 30 ms
// on a fake clock and so promotes at its own pace.
class ChatPaceTest : public ChatPanelTest {
protected:
    struct Event {
        uint32_t ticks;
        std::function<void()> act;
    };

    void SetUp() override
    {
        ChatPanelTest::SetUp();
        g_shownLines.clear();
        g_sentMessages.clear();
        adoptServerConnection(Connection());
    }
    void TearDown() override
    {
        setChatLineObserver(nullptr);
        setMessageObserver(nullptr);
        g_shownClock = nullptr;
        resetClientNetworkState();
        ChatPanelTest::TearDown();
    }

    static Event serverSends(uint32_t ticks, const std::string& line)
    {
        return Event{ticks, [line] {
                         if (serverConnection())
                             handleServerMessage(line);
                     }};
    }
    // A ship arrives at the star: the arrival and whatever the star holds.
    static Event arrivalAt(uint32_t ticks, const Star& star)
    {
        return Event{ticks, [star] {
                         Player ship;
                         arriveAt(ship, star);
                     }};
    }
    // A chat text of exactly `length` characters, tagged at its start.
    static std::string chatText(const std::string& tag, size_t length)
    {
        static const char* const WORDS[] = {"the", "nebula", "beyond", "sector", "seven", "holds",
                                            "nothing", "but", "dust", "and", "old", "beacons"};
        std::string text = tag;
        for (size_t i = 0; text.size() < length; ++i)
            text += std::string(" ") + WORDS[i % (sizeof WORDS / sizeof *WORDS)];
        text.resize(length);
        if (text.back() == ' ')
            text.back() = 'x';
        return text;
    }
    // `count` lines every `everyMs` from `fromMs`, the line made from its number.
    static void every(std::vector<Event>& events, uint32_t fromMs, uint32_t everyMs, int count,
                      const std::function<std::string(int)>& line)
    {
        for (int i = 0; i < count; ++i)
            events.push_back(serverSends(fromMs + everyMs * static_cast<uint32_t>(i), line(i)));
    }

    // Frames from tick 0: the events due are fed, then the panel draws; until every
    // event is fed and everything shown.
    PaceFigures run(std::vector<Event> events)
    {
        FakeClock clock;
        ChatPanel chat;
        g_shownClock = &clock;
        setChatLineObserver(observeShownLine);
        setMessageObserver(recordSentMessage);
        std::stable_sort(events.begin(), events.end(),
                         [](const Event& a, const Event& b) { return a.ticks < b.ticks; });
        size_t next = 0;
        for (int frame = 0; frame < 100000; ++frame) {
            for (; next < events.size() && events[next].ticks <= clock.now(); ++next)
                events[next].act();
            chat.drawMessageLines();
            if (next == events.size() && MessageLog::pendingCount() == 0 && ChatPanel::scroll() == CHAT_SCROLL_IDLE)
                break;
            clock.advance(FRAME_MS);
        }
        setChatLineObserver(nullptr);
        setMessageObserver(nullptr);
        EXPECT_EQ(MessageLog::pendingCount(), 0);
        PaceFigures f = measure();
        f.panelMs = clock.now();
        return f;
    }

    // Every sent message matched to the first shown message of its text at or after
    // its tick; the count lines read.
    static PaceFigures measure()
    {
        std::vector<std::string> lines;
        for (const ShownLine& line : g_shownLines)
            lines.push_back(line.text);
        const std::vector<ShownMessage> shown = joinShownLines(lines);
        std::vector<bool> taken(shown.size(), false);
        PaceFigures f;
        int inARow = 0;
        Counted last = COUNTED_SESSION;
        for (size_t i = 0; i < shown.size(); ++i) {
            f.messages.push_back(shown[i].text);
            f.shownAt.push_back(g_shownLines[shown[i].firstLine].ticks);
            Counted what;
            int n = 0;
            if (readCountLine(shown[i].text, what, n)) {
                f.counted[what] += n;
                ++f.countLines;
                // A count of notices goes on, kind by kind, on lines without the prefix.
                const bool goesOn = what == COUNTED_NOTICES && shown[i].text.compare(0, 10, "Captains: ") != 0;
                inARow = i > 0 && taken[i - 1] && what == last && !goesOn ? inARow + 1 : goesOn ? inARow : 1;
                f.countsInARow = std::max(f.countsInARow, inARow);
                last = what;
                taken[i] = true;
            }
        }
        for (const SentMessage& m : g_sentMessages) {
            // A count written at a session's end is the game's: it is read above.
            Counted what;
            int n = 0;
            if (readCountLine(m.text, what, n))
                continue;
            size_t j = 0;
            while (j < shown.size() &&
                   (taken[j] || shown[j].text != m.text || g_shownLines[shown[j].firstLine].ticks < m.ticks))
                ++j;
            const bool seen = j < shown.size();
            ++f.sent[m.messageClass];
            if (!seen) {
                // A newer toggle line took the place of one waiting.
                if (m.text == "Sound Muted." || m.text == "Sound Unmuted.") {
                    --f.sent[m.messageClass];
                    continue;
                }
                EXPECT_NE(m.messageClass, MESSAGE_CLASS_GAME) << m.text;
                continue;
            }
            taken[j] = true;
            ++f.shown[m.messageClass];
            f.worstWait[m.messageClass] =
                std::max(f.worstWait[m.messageClass], g_shownLines[shown[j].firstLine].ticks - m.ticks);
        }
        for (size_t i = 0; i < shown.size(); ++i)
            EXPECT_TRUE(taken[i]) << "shown, never sent: " << shown[i].text;
        return f;
    }

    // The bounds every run keeps, and its figures for the record.
    void expectBounds(const PaceFigures& f)
    {
        EXPECT_LE(f.worstWait[MESSAGE_CLASS_GAME], 5000u);
        EXPECT_LE(f.worstWait[MESSAGE_CLASS_OWN_CHAT], 12000u);
        for (MessageClass c : {MESSAGE_CLASS_CHAT, MESSAGE_CLASS_UNKNOWN, MESSAGE_CLASS_NOTICE})
            EXPECT_LE(f.worstWait[c], CHAT_WAIT_LIMIT_MS + MESSAGE_LINE_MS) << CLASS_NAMES[c];
        EXPECT_EQ(f.shown[MESSAGE_CLASS_GAME], f.sent[MESSAGE_CLASS_GAME]);
        EXPECT_EQ(f.captainsShown() + f.allCounted(), f.captainsSent());
        EXPECT_LE(f.countsInARow, 1);
        std::string figures;
        for (int c = 0; c < MESSAGE_CLASS_COUNT; ++c)
            if (f.sent[c] > 0)
                figures += std::string(CLASS_NAMES[c]) + " " + std::to_string(f.sent[c]) + " sent " +
                           std::to_string(f.shown[c]) + " shown worst " + std::to_string(f.worstWait[c]) + " ms; ";
        figures += "counted " + std::to_string(f.allCounted()) + " in " + std::to_string(f.countLines) +
                   " count lines over " + std::to_string(f.panelMs) + " ms";
        RecordProperty("figures", figures);
        std::printf("%s: %s\n", testing::UnitTest::GetInstance()->current_test_info()->name(), figures.c_str());
    }
};

// Four captains of 32-character names who each say 120 characters every 2 s for a
// minute (five panel lines a message, five times what the panel shows), the player's
// own long lines every 10 s, and the game's own messages among it: two arrivals with a
// find, a full hold and aliens, an inactivity kick, a win and its countdown, and at the
// end the player's own kick with the local game's prize.
TEST_F(ChatPaceTest, FourCaptainsChattingLongLinesHoldNoGameMessageNorTheOwnLines)
{
    const std::vector<std::string> names = {"Quartermaster Ignatius Blackwood", "Commodore Bartholomew Fitzgerald",
                                            "Lieutenant Evangeline Montgomery", "Navigator Maximilian Wolfensberg"};
    const std::string own = "Captain Persephone Delacroix-Lee";
    std::vector<Event> events;
    events.push_back(serverSends(0, "IDEN 5 " + own));
    for (size_t i = 0; i < names.size(); ++i) {
        ASSERT_EQ(names[i].size(), CAPTAIN_NAME_MAX_LENGTH);
        events.push_back(serverSends(0, "PLAY " + std::to_string(i + 1) + " " + names[i]));
    }
    events.push_back(serverSends(0, "PLAY 6 Idle Ishmael"));
    for (uint32_t k = 0; k < 30; ++k)
        for (uint32_t i = 0; i < names.size(); ++i)
            events.push_back(serverSends(2000 * k + 500 * i + 100,
                                         "TALK " + std::to_string(i + 1) + " " +
                                             chatText("m" + std::to_string(k) + "c" + std::to_string(i), TALK_TEXT_MAX)));
    for (uint32_t j = 0; j < 6; ++j)
        events.push_back(serverSends(1500 + 10000 * j, "TALK 5 " + chatText("own" + std::to_string(j), TALK_TEXT_MAX)));
    events.push_back(arrivalAt(12010, starWithArtifact(false)));
    events.push_back(arrivalAt(25020, starWithArtifact(true)));
    events.push_back(serverSends(33000, "BROA Idle Ishmael has been kicked for inactivity."));
    events.push_back(serverSends(33000, "PART 6"));
    events.push_back(serverSends(30050, "VICT 2"));
    for (uint32_t w = 0; w < 6; ++w)
        events.push_back(serverSends(30050 + 5000 * w, "WAIT " + std::to_string(30 - 5 * w)));
    events.push_back(serverSends(60500, "KICK Inactivity"));

    const PaceFigures f = run(events);
    expectBounds(f);
    EXPECT_EQ(f.sent[MESSAGE_CLASS_CHAT], 120);
    EXPECT_EQ(f.sent[MESSAGE_CLASS_OWN_CHAT], 6);
    EXPECT_EQ(f.shown[MESSAGE_CLASS_OWN_CHAT], 6);
    // Two arrivals with their finds, the full hold and the aliens; the identity, the
    // win, six of the countdown, the kick's two lines and the prize.
    EXPECT_EQ(f.sent[MESSAGE_CLASS_GAME], 6 + 1 + 1 + 6 + 3);
    EXPECT_GT(f.shown[MESSAGE_CLASS_CHAT], 0);
    EXPECT_GT(f.counted[COUNTED_CHAT], 0);
}

// 40 notices a second (joins and departures, an inactivity kick now and then) beside a
// two-line chat message a second for a minute, the player's own lines and the game's
// messages among them.
TEST_F(ChatPaceTest, FortyNoticesASecondBesideTwoLineChatHoldNothingTooLong)
{
    std::vector<Event> events;
    events.push_back(serverSends(0, "IDEN 5 Kirk"));
    events.push_back(serverSends(0, "PLAY 1 Spock"));
    for (uint32_t n = 0; n < 40 * 60; ++n) {
        const std::string id = std::to_string(10 + (n / 2) % 20);
        events.push_back(serverSends(25 * n, n % 2 == 0 ? "JOIN " + id + " Captain " + std::to_string(n / 2)
                                                        : "PART " + id));
    }
    for (uint32_t j = 0; j < 6; ++j)
        events.push_back(serverSends(5000 + 10000 * j, "BROA Idle " + std::to_string(j) +
                                                           " has been kicked for inactivity."));
    for (uint32_t t = 0; t < 60; ++t)
        events.push_back(serverSends(1000 * t + 300, "TALK 1 " + chatText("s" + std::to_string(t), 50)));
    for (uint32_t j = 0; j < 8; ++j)
        events.push_back(serverSends(3700 + 7000 * j, "TALK 5 " + chatText("own" + std::to_string(j), 30)));
    events.push_back(arrivalAt(7010, starWithArtifact(false)));
    events.push_back(arrivalAt(19020, starWithArtifact(true)));
    events.push_back(serverSends(30050, "VICT 1"));
    for (uint32_t w = 0; w < 6; ++w)
        events.push_back(serverSends(30050 + 5000 * w, "WAIT " + std::to_string(30 - 5 * w)));

    const PaceFigures f = run(events);
    expectBounds(f);
    EXPECT_EQ(f.sent[MESSAGE_CLASS_CHAT], 60);
    EXPECT_EQ(f.shown[MESSAGE_CLASS_OWN_CHAT], 8);
    EXPECT_EQ(f.sent[MESSAGE_CLASS_NOTICE], 1 + 40 * 60 + 6);
    EXPECT_GT(f.counted[COUNTED_NOTICES], 0);
    // In the order they came, each chat line a count of the notices behind it: the
    // chat alone takes the panel's whole pace.
    EXPECT_GT(f.shown[MESSAGE_CLASS_CHAT], 10);
}

// One captain saying a one-line message every 0.5 s for two minutes; another joins at
// 5 s, speaks at 6 s, leaves at 20 s and comes back at 40 s: every notice in its place
// among the chat, none starved.
TEST_F(ChatPaceTest, AChattyCaptainStarvesNoNoticeAndAJoinComesBeforeTheJoinersChat)
{
    std::vector<Event> events;
    events.push_back(serverSends(0, "IDEN 5 Kirk"));
    events.push_back(serverSends(0, "PLAY 1 Amundsen"));
    every(events, 100, 500, 240, [](int i) { return "TALK 1 " + chatText("a" + std::to_string(i), 20); });
    events.push_back(serverSends(5000, "JOIN 2 Bancroft"));
    events.push_back(serverSends(6000, "TALK 2 hello all"));
    events.push_back(serverSends(20000, "PART 2"));
    events.push_back(serverSends(40000, "JOIN 2 Bancroft"));
    const PaceFigures f = run(events);
    expectBounds(f);
    EXPECT_EQ(f.shown[MESSAGE_CLASS_NOTICE], 4);
    EXPECT_EQ(f.shown[MESSAGE_CLASS_CHAT], 241);
    const int joined = f.indexOf("Bancroft has joined the game.");
    EXPECT_LT(joined, f.indexOf("Bancroft> hello all"));
    EXPECT_LT(f.indexOf("Bancroft> hello all"), f.indexOf("Bancroft has left the game."));
    EXPECT_LT(f.indexOf("Amundsen is already playing."), f.indexOf("Amundsen> " + chatText("a0", 20)));
    EXPECT_LT(f.indexOf("Bancroft has left the game."), f.indexOf("Bancroft has joined the game.", joined + 1));
    RecordProperty("joinShownMs", static_cast<int>(f.shownAt[static_cast<size_t>(joined)]));
}

// Four captains each saying four one-line messages a second for a minute: still read
// as chat, a count line about every five seconds of the panel at most, never two of a
// kind in a row, and shown plus counted equal to sent. The countdown among it.
TEST_F(ChatPaceTest, AFloodStillReadsAsChat)
{
    std::vector<Event> events;
    events.push_back(serverSends(0, "IDEN 5 Kirk"));
    for (int c = 1; c <= 4; ++c) {
        events.push_back(serverSends(0, "PLAY " + std::to_string(c) + " Captain" + std::to_string(c)));
        every(events, 60 * static_cast<uint32_t>(c), 250, 240, [c](int i) {
            return "TALK " + std::to_string(c) + " " + chatText("c" + std::to_string(c) + "m" + std::to_string(i), 20);
        });
    }
    every(events, 20050, 5000, 7, [](int i) { return "WAIT " + std::to_string(30 - 5 * i); });
    const PaceFigures f = run(events);
    expectBounds(f);
    EXPECT_EQ(f.sent[MESSAGE_CLASS_CHAT], 960);
    EXPECT_GE(f.shown[MESSAGE_CLASS_CHAT], 100);
    EXPECT_LE(f.countLines, 13);
    EXPECT_EQ(f.countsInARow, 1);
    RecordProperty("chatShown", f.shown[MESSAGE_CLASS_CHAT]);
    RecordProperty("countLines", f.countLines);
}

// The player's own one-line messages once a second beside a captain who chats every
// 250 ms: every own line shown, in order, within about 12 s.
TEST_F(ChatPaceTest, OwnLinesOnceASecondBesideAFastCaptainAreAllShownInOrder)
{
    std::vector<Event> events;
    events.push_back(serverSends(0, "IDEN 5 Kirk"));
    events.push_back(serverSends(0, "PLAY 1 Chatty"));
    every(events, 10, 250, 240, [](int i) { return "TALK 1 " + chatText("f" + std::to_string(i), 24); });
    every(events, 500, 1000, 60, [](int i) { return "TALK 5 " + chatText("own" + std::to_string(i), 24); });
    const PaceFigures f = run(events);
    expectBounds(f);
    EXPECT_EQ(f.shown[MESSAGE_CLASS_OWN_CHAT], 60);
    int previous = -1;
    for (int i = 0; i < 60; ++i) {
        const int at = f.indexOf("Kirk> " + chatText("own" + std::to_string(i), 24));
        EXPECT_GT(at, previous) << i;
        previous = at;
    }
    EXPECT_LE(f.countLines, 12);
}

// Five captains kicked for inactivity at a new game, each kick's "PART" right after
// its notice: five departures told, each once.
TEST_F(ChatPaceTest, FiveKicksAreFiveDepartures)
{
    const std::vector<std::string> names = {"Abernathy", "Bancroft", "Carstairs", "Dunmore", "Ellery"};
    std::vector<Event> events;
    events.push_back(serverSends(0, "IDEN 7 Kirk"));
    for (size_t i = 0; i < names.size(); ++i)
        events.push_back(serverSends(0, "PLAY " + std::to_string(i + 1) + " " + names[i]));
    for (size_t i = 0; i < names.size(); ++i) {
        events.push_back(serverSends(20000, "BROA " + names[i] + " has been kicked for inactivity."));
        events.push_back(serverSends(20000, "PART " + std::to_string(i + 1)));
    }
    const PaceFigures f = run(events);
    expectBounds(f);
    int kicks = 0;
    for (const std::string& m : f.messages) {
        EXPECT_EQ(m.find("has left the game."), std::string::npos) << m;
        if (m.find("has been kicked for inactivity.") != std::string::npos)
            ++kicks;
    }
    EXPECT_GE(kicks, 1);
    EXPECT_EQ(f.shown[MESSAGE_CLASS_NOTICE] + f.counted[COUNTED_NOTICES], 10);
    EXPECT_TRUE(remotePlayers().empty());
}

// The session ends while chat and notices wait, by a kick or by a server given up:
// what waited is told in one count line just before the line that ends the session,
// and nothing of the session comes after it.
TEST_F(ChatPaceTest, ASessionsBacklogEndsWithIt)
{
    struct Case {
        const char* name;
        std::function<void()> end;
        std::string endLine;
    };
    const std::vector<Case> cases = {
        {"kicked", [] { handleServerMessage("KICK Inactivity"); },
         "You have been kicked from the server (Reason: Inactivity)"},
        {"given up", [] {
             // The server falls silent for longer than the client waits.
             serverConnection()->markReceived();
             g_shownClock->advance(CONNECTION_LOST_MS + 1);
             testing::internal::CaptureStdout();
             EXPECT_EQ(serviceServerConnection(), SERVICE_LOST);
             testing::internal::GetCapturedStdout();
         },
         "Lost Connection to server.  Switching to single player mode."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageLog::clear();
        g_shownLines.clear();
        g_sentMessages.clear();
        adoptServerConnection(Connection());
        std::vector<Event> events;
        events.push_back(serverSends(0, "IDEN 5 Kirk"));
        events.push_back(serverSends(0, "PLAY 1 Amundsen"));
        every(events, 100, 200, 60, [](int i) { return "TALK 1 " + chatText("a" + std::to_string(i), 30); });
        every(events, 3000, 400, 6, [](int i) { return "JOIN " + std::to_string(10 + i) + " Captain" + std::to_string(i); });
        every(events, 5000, 1000, 3, [](int i) { return "TALK 5 " + chatText("own" + std::to_string(i), 30); });
        // The end, while chat, notices and own lines wait.
        events.push_back(Event{8300, c.end});
        const PaceFigures f = run(events);
        expectBounds(f);
        const int end = f.indexOf(c.endLine);
        ASSERT_GT(end, 0);
        Counted what;
        int n = 0;
        ASSERT_TRUE(readCountLine(f.messages[static_cast<size_t>(end - 1)], what, n)) << f.messages[static_cast<size_t>(end - 1)];
        EXPECT_EQ(what, COUNTED_SESSION);
        EXPECT_GT(n, 0);
        for (size_t i = static_cast<size_t>(end); i < f.messages.size(); ++i)
            EXPECT_EQ(f.messages[i].find("Amundsen> "), std::string::npos) << f.messages[i];
        EXPECT_EQ(serverConnection(), nullptr);
    }
}

// Holding m for 2 s beside a countdown: one sound-state line waits at a time, and the
// game's own messages do not wait behind a queue of them.
TEST_F(ChatPaceTest, HoldingATogglesKeyQueuesOneLine)
{
    std::vector<Event> events;
    bool muted = false;
    for (int i = 0; i < 66; ++i)
        events.push_back(Event{static_cast<uint32_t>(1000 + 30 * i), [&muted] {
                                   muted = !muted;
                                   MessageLog::addLatestMessage(muted ? "Sound Muted." : "Sound Unmuted.",
                                                                LATEST_SOUND_STATE);
                               }});
    every(events, 1500, 1000, 3, [](int i) { return "WAIT " + std::to_string(30 - i); });
    const PaceFigures f = run(events);
    expectBounds(f);
    int toggles = 0;
    for (const std::string& m : f.messages)
        toggles += m == "Sound Muted." || m == "Sound Unmuted." ? 1 : 0;
    EXPECT_LE(toggles, 4);
    std::string lastToggle;
    for (const std::string& m : f.messages)
        if (m.compare(0, 6, "Sound ") == 0)
            lastToggle = m;
    EXPECT_EQ(lastToggle, "Sound Unmuted.");
}

// A server sending "MESG" lines without end beside the countdown and a captain's chat:
// the countdown within its bound, the chat shown, the texts beyond a few counted.
TEST_F(ChatPaceTest, AServerSendingTextsWithoutEndHoldsNothingPastItsBound)
{
    std::vector<Event> events;
    events.push_back(serverSends(0, "MESG Connected to server at test.  Welcome!"));
    events.push_back(serverSends(0, "IDEN 5 Kirk"));
    events.push_back(serverSends(0, "PLAY 1 Amundsen"));
    every(events, 100, 50, 1200, [](int i) { return "MESG " + chatText("news" + std::to_string(i), 60); });
    every(events, 300, 2000, 30, [](int i) { return "TALK 1 " + chatText("a" + std::to_string(i), 30); });
    every(events, 20050, 5000, 7, [](int i) { return "WAIT " + std::to_string(30 - 5 * i); });
    const PaceFigures f = run(events);
    expectBounds(f);
    EXPECT_EQ(f.indexOf("Connected to server at test.  Welcome!"), 0);
    EXPECT_GT(f.counted[COUNTED_SERVER], 0);
    EXPECT_LE(f.worstWait[MESSAGE_CLASS_SERVER], CHAT_WAIT_LIMIT_MS + MESSAGE_LINE_MS);
    EXPECT_GT(f.shown[MESSAGE_CLASS_CHAT], 15);
}

TEST_F(ChatPanelTest, TheInputLineShowsThePromptTheTextAndACursorInThePlayersColour)
{
    ChatPanel chat;
    EXPECT_EQ(ChatPanel::inputLineX(34), 5);
    EXPECT_EQ(ChatPanel::inputLineX(35), -4);
    chat.drawInputLine();
    const uint32_t colour = px(player.colour());
    // "> _" from x 5: three glyphs of 9 pixels.
    EXPECT_GT(countPixels(window(), rect(CHAT_INPUT_X + 5, CHAT_INPUT_Y, 27, 20), colour), 10);
    EXPECT_EQ(countPixels(window(), rect(CHAT_INPUT_X + 40, CHAT_INPUT_Y, 280, 20), colour), 0);
    EXPECT_EQ(countPixels(window(), inputArea(), px(MAGENTA)), 0);

    // A long line keeps its end (the cursor) at pixel 311.
    for (int i = 0; i < 60; ++i)
        TextEntry::apply(keyDownEvent(SDLK_a, KMOD_NONE, 'a'));
    chat.drawInputLine();
    EXPECT_GT(countPixels(window(), rect(CHAT_INPUT_X + 302, CHAT_INPUT_Y, 9, 20), colour), 3);
    EXPECT_EQ(countPixels(window(), rect(CHAT_INPUT_X + 312, CHAT_INPUT_Y, 8, 20), colour), 0);
    // The chat's area ends where the cargo hold begins (its first two rows lie under the input line).
    EXPECT_EQ(pixelAt(window(), CHAT_INPUT_X, CHAT_INPUT_Y + 20), px(MAGENTA));
}

// ---- Chat entry ----

class TextEntryTest : public WorldTest {};

TEST_F(TextEntryTest, OnlyPrintableCharactersAreTyped)
{
    struct Case {
        const char* name;
        uint16_t unicode;
        std::string text;
    };
    const Case cases[] = {
        {"a letter", 'h', "h"},
        {"a blank", ' ', " "},
        {"a tilde", '~', "~"},
        {"a Latin-1 letter", 0xe9, "\xe9"},
        {"a no-break space", 0xa0, "\xa0"},
        {"Ctrl+J, a line feed", 10, ""},
        {"a tab", 9, ""},
        {"delete", 127, ""},
        {"a C1 control", 0x85, ""},
        {"U+010A, whose low byte is a line feed", 0x010a, ""},
        {"U+010D, whose low byte is Return", 0x010d, ""},
        {"U+0141, a letter above Latin-1", 0x0141, ""},
        {"a key without a character", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextEntry::reset();
        TextEntry::apply(keyDownEvent(SDLK_UNKNOWN, KMOD_NONE, c.unicode));
        EXPECT_EQ(TextEntry::text(), c.text);
        EXPECT_FALSE(TextEntry::isFinished());
    }
}

TEST_F(TextEntryTest, ReturnFinishesEscapeEmptiesBackspaceErasesAndTheLineStopsAt120)
{
    const char* typed = "hi";
    for (const char* c = typed; *c; ++c)
        TextEntry::apply(keyDownEvent(SDLK_UNKNOWN, KMOD_NONE, static_cast<uint16_t>(*c)));
    // "hi", Ctrl+J, "VICT" never becomes a line of its own.
    TextEntry::apply(keyDownEvent(SDLK_j, KMOD_LCTRL, 10));
    for (const char* c = "VICT"; *c; ++c)
        TextEntry::apply(keyDownEvent(SDLK_UNKNOWN, KMOD_NONE, static_cast<uint16_t>(*c)));
    EXPECT_EQ(TextEntry::text(), "hiVICT");
    TextEntry::apply(keyDownEvent(SDLK_BACKSPACE, KMOD_NONE, 8));
    EXPECT_EQ(TextEntry::text(), "hiVIC");
    TextEntry::apply(keyDownEvent(SDLK_RETURN, KMOD_NONE, 13));
    EXPECT_TRUE(TextEntry::isFinished());
    EXPECT_EQ(TextEntry::text(), "hiVIC");

    TextEntry::reset();
    EXPECT_FALSE(TextEntry::isFinished());
    TextEntry::apply(keyDownEvent(SDLK_BACKSPACE, KMOD_NONE, 8));
    EXPECT_EQ(TextEntry::text(), "");
    for (int i = 0; i < 121; ++i)
        TextEntry::apply(keyDownEvent(SDLK_x, KMOD_NONE, 'x'));
    EXPECT_EQ(TextEntry::text(), std::string(120, 'x'));
    // Releases and mouse buttons are taken and ignored.
    TextEntry::apply(keyUpEvent(SDLK_x));
    TextEntry::apply(buttonDownEvent(SDL_BUTTON_LEFT, 10, 10));
    EXPECT_EQ(TextEntry::text().size(), 120u);
    TextEntry::apply(keyDownEvent(SDLK_ESCAPE, KMOD_NONE, 27));
    EXPECT_TRUE(TextEntry::isFinished());
    EXPECT_EQ(TextEntry::text(), "");
}

TEST_F(TextEntryTest, AWindowCloseAsksToQuitWithoutFinishingTheLine)
{
    TextEntry::apply(keyDownEvent(SDLK_o, KMOD_NONE, 'o'));
    TextEntry::apply(quitEvent());
    EXPECT_TRUE(TextEntry::quitRequested());
    EXPECT_FALSE(TextEntry::isFinished());
    TextEntry::reset();
    EXPECT_TRUE(TextEntry::quitRequested());
}

TEST_F(TextEntryTest, TheUsersLocaleLeavesNumbersInTheCForm)
{
    setenv("LC_NUMERIC", "de_DE.UTF-8", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    TextEntry entry;
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", 1.5);
    EXPECT_STREQ(text, "1.50");
    std::setlocale(LC_ALL, "C");
    unsetenv("LC_NUMERIC");
    unsetenv("LC_ALL");
}

}  // namespace
