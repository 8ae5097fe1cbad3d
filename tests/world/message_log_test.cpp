#include <gtest/gtest.h>

#include "tests/support/messages.h"
#include "tests/support/sdl_events.h"
#include "world/message_log.h"
#include "world/util/clock.h"

namespace {

class MessageLogTest : public ::testing::Test {
protected:
    void SetUp() override { MessageLog::clear(); }
    void TearDown() override
    {
        MessageLog::clear();
        setTickSource(nullptr);
    }

    // Promotes until nothing is pending (bounded) and returns the shown lines.
    static std::vector<std::string> promoteAll()
    {
        for (int i = 0; i < 100 && MessageLog::pendingCount() > 0; ++i) {
            MessageLog::promotePendingMessage();
        }
        std::vector<std::string> lines;
        for (int i = 0; i < MessageLog::lineCount(); ++i) {
            lines.push_back(MessageLog::lineText(i));
        }
        return lines;
    }
};

TEST_F(MessageLogTest, Wrapping)
{
    const std::string digits40 = "1234567890123456789012345678901234567890";
    const std::string letters80(80, 'x');
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {std::string(34, 'a'), {std::string(34, 'a')}},
        {std::string(35, 'a'), {std::string(33, 'a') + "-", "  aa"}},
        {"You have been kicked from the server (Reason: Inactivity)",
         {"You have been kicked from the", "  server (Reason: Inactivity)"}},
        {"Lost Connection to server.  Switching to single player mode.",
         {"Lost Connection to server. ", "  Switching to single player mode."}},
        {digits40, {digits40.substr(0, 33) + "-", "  " + digits40.substr(33)}},
        // A space at position 3 is too early to break at; one at 4 is not.
        {"abc " + std::string(40, 'y'), {"abc " + std::string(29, 'y') + "-", "  " + std::string(11, 'y')}},
        {"abcd " + std::string(40, 'y'), {"abcd", "  " + std::string(31, 'y') + "-", "  " + std::string(9, 'y')}},
        // A space right after the first 34 characters lies outside the search.
        {std::string(34, 'z') + " end", {std::string(33, 'z') + "-", "  z end"}},
        // The two spaces opening a continuation are never its break.
        {letters80,
         {std::string(33, 'x') + "-", "  " + std::string(31, 'x') + "-", "  " + std::string(16, 'x')}},
        {"", {""}},
    };
    for (const Case& c : cases) {
        MessageLog::clear();
        MessageLog::addPlainMessage(c.text);
        EXPECT_EQ(promoteAll(), c.lines) << '"' << c.text << '"';
        for (int i = 0; i < MessageLog::lineCount(); ++i) {
            EXPECT_LE(MessageLog::lineText(i).size(), 34u);
            EXPECT_EQ(MessageLog::lineColour(i), MESSAGE_COLOUR_PLAIN);
        }
    }
}

TEST_F(MessageLogTest, OneLinePerPromotionAndTheRemainderKeepsItsColour)
{
    MessageLog::addMessage(std::string(40, 'a'), MESSAGE_COLOUR_STATUS);
    MessageLog::addMessage("later", MESSAGE_COLOUR_SERVER);
    EXPECT_EQ(MessageLog::pendingCount(), 2);

    MessageLog::promotePendingMessage();
    EXPECT_EQ(MessageLog::lineCount(), 1);
    EXPECT_EQ(MessageLog::pendingCount(), 2) << "the remainder stays first";
    MessageLog::promotePendingMessage();
    MessageLog::promotePendingMessage();
    MessageLog::promotePendingMessage();  // nothing left: no effect
    ASSERT_EQ(MessageLog::lineCount(), 3);
    EXPECT_EQ(MessageLog::pendingCount(), 0);
    EXPECT_EQ(MessageLog::lineText(1), "  aaaaaaa");
    EXPECT_EQ(MessageLog::lineColour(0), MESSAGE_COLOUR_STATUS);
    EXPECT_EQ(MessageLog::lineColour(1), MESSAGE_COLOUR_STATUS);
    EXPECT_EQ(MessageLog::lineText(2), "later");
    EXPECT_EQ(MessageLog::lineColour(2), MESSAGE_COLOUR_SERVER);

    EXPECT_EQ(MessageLog::lineText(3), "");
    EXPECT_EQ(MessageLog::lineText(-1), "");
    EXPECT_EQ(MessageLog::lineColour(3), 0u);
}

TEST_F(MessageLogTest, AtMostSixteenLinesAndClearDropsPending)
{
    for (int i = 0; i < 17; ++i) {
        MessageLog::addPlainMessage("line " + std::to_string(i));
    }
    std::vector<std::string> lines = promoteAll();
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines.front(), "line 1");
    EXPECT_EQ(lines.back(), "line 16");

    MessageLog::addPlainMessage("never shown");
    MessageLog::clear();
    EXPECT_EQ(MessageLog::lineCount(), 0);
    EXPECT_EQ(MessageLog::pendingCount(), 0);
    MessageLog::addPlainMessage("after");
    EXPECT_EQ(promoteAll(), std::vector<std::string>{"after"});
}

// The game's own messages are kept up to their flood bound; a flood of every class at
// once keeps the whole log within MESSAGE_PENDING_LIMIT, every game message kept.
TEST_F(MessageLogTest, AFloodOfMessagesIsCapped)
{
    testing::internal::CaptureStdout();
    for (int i = 0; i < GAME_PENDING_LIMIT + 10; ++i) {
        MessageLog::addPlainMessage("flood " + std::to_string(i));
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(MessageLog::pendingCount(), GAME_PENDING_LIMIT);
    EXPECT_NE(out.find("flood " + std::to_string(GAME_PENDING_LIMIT)), std::string::npos);
    // Room again once lines have been shown.
    MessageLog::promotePendingMessage();
    MessageLog::addPlainMessage("last");
    EXPECT_EQ(MessageLog::pendingCount(), GAME_PENDING_LIMIT);
    EXPECT_EQ(MessageLog::lineText(0), "flood 0");

    // Every class beside them, far beyond their limits.
    const uint32_t grey = 0x7f7f7fffu;
    for (int i = 0; i < 1000; ++i) {
        MessageLog::addChatMessage("Bo> " + std::string(100, 'c'), grey);
        MessageLog::addUnknownMessage("Unknown server message :'XYZZY'", grey);
        MessageLog::addOwnChatMessage("Me> " + std::string(100, 'o'), grey);
        MessageLog::addNotice("Cy has joined the game.", grey, NOTICE_JOINED);
        MessageLog::addServerText("News " + std::string(100, 'n'), grey);
        if (i % 7 == 0) {
            MessageLog::promotePendingMessage();
            MessageLog::addPlainMessage("more " + std::to_string(i));
        }
        ASSERT_LE(MessageLog::pendingCount(), MESSAGE_PENDING_LIMIT) << i;
    }
    testing::internal::CaptureStdout();
    MessageLog::addPlainMessage("over");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("over"), std::string::npos);
}

using testsupport::FakeClock;
using testsupport::LoggedMessage;
using testsupport::takeMessages;

const uint32_t RED = 0xfc0000ffu;
const uint32_t GREEN = 0x3fef1fffu;
const LoggedMessage count(const std::string& text) { return LoggedMessage{text, MESSAGE_COLOUR_SUMMARY}; }

// The game's own messages go first; everything from the server's captains follows in
// the order it came, whatever its class; nothing passes a message being wrapped.
TEST_F(MessageLogTest, TheCaptainsNewsComesInItsOrderBehindTheGamesOwn)
{
    MessageLog::addChatMessage("Bo> " + std::string(40, 'b'), GREEN);
    MessageLog::promotePendingMessage();
    MessageLog::addNotice("Cy has joined the game.", RED, NOTICE_JOINED);
    MessageLog::addChatMessage("Cy> hello", RED);
    MessageLog::addOwnChatMessage("Me> hi Cy", GREEN);
    MessageLog::addUnknownMessage("Unknown server message :'XYZZY'", MESSAGE_COLOUR_UNKNOWN);
    MessageLog::addServerText("Server online for 0h15m.", MESSAGE_COLOUR_STATUS);
    MessageLog::addNotice("Cy has left the game.", RED, NOTICE_LEFT);
    MessageLog::addPlainMessage("You have arrived at Sol.");
    EXPECT_EQ(takeMessages(), (std::vector<LoggedMessage>{
                                  {"  " + std::string(11, 'b'), GREEN},
                                  {"Server online for 0h15m.", MESSAGE_COLOUR_STATUS},
                                  {"You have arrived at Sol.", MESSAGE_COLOUR_PLAIN},
                                  {"Cy has joined the game.", RED},
                                  {"Cy> hello", RED},
                                  {"Me> hi Cy", GREEN},
                                  {"Unknown server message :'XYZZY'", MESSAGE_COLOUR_UNKNOWN},
                                  {"Cy has left the game.", RED},
                              }));
}

// Chat is let in while what waits ahead shows within CHAT_WAIT_LIMIT_MS; beyond, it is
// counted in one entry in its place, which takes in what comes until what waits ahead
// shows within COUNT_REOPEN_MS. A message let in whose turn comes too late (the game's
// own went ahead) joins the count right ahead of it: never two counts in a row.
TEST_F(MessageLogTest, ChatBeyondItsBoundIsCountedInOneEntryThatStaysOpenUntilTheWaitIsShort)
{
    FakeClock clock;
    const int fits = static_cast<int>(CHAT_WAIT_LIMIT_MS / MESSAGE_LINE_MS) + 1;
    const int reopens = static_cast<int>(COUNT_REOPEN_MS / MESSAGE_LINE_MS) + 1;
    for (int i = 0; i < fits + 3; ++i)
        MessageLog::addChatMessage("Bo> line " + std::to_string(i), GREEN);
    EXPECT_EQ(MessageLog::pendingCount(), fits + 1);
    // Shown down to where a message would wait longer than the reopening bound: the
    // count takes in the next.
    for (int i = 0; i < fits - reopens; ++i)
        MessageLog::promotePendingMessage();
    MessageLog::addChatMessage("Bo> still counted", GREEN);
    // The count's own line among what waits ahead.
    MessageLog::promotePendingMessage();
    MessageLog::promotePendingMessage();
    MessageLog::addChatMessage("Bo> let in", GREEN);
    std::vector<LoggedMessage> shown = takeMessages();
    ASSERT_EQ(shown.size(), static_cast<size_t>(reopens));
    EXPECT_EQ(shown[reopens - 3], (LoggedMessage{"Bo> line " + std::to_string(fits - 1), GREEN}));
    EXPECT_EQ(shown[reopens - 2], count("Too much chat: 4 dropped."));
    EXPECT_EQ(shown[reopens - 1], (LoggedMessage{"Bo> let in", GREEN}));

    // Let in, then passed by the game's own and too late at its turn: counted with the
    // counts behind it, in the first one's place.
    MessageLog::addChatMessage("Bo> early", GREEN);
    for (int i = 0; i < fits; ++i)
        MessageLog::addChatMessage("Bo> flood " + std::to_string(i), GREEN);
    MessageLog::addUnknownMessage("Unknown server message :'HELLO'", MESSAGE_COLOUR_UNKNOWN);
    for (int i = 0; i < 5; ++i)
        MessageLog::addPlainMessage("You have arrived at Star " + std::to_string(i) + ".");
    clock.advance(CHAT_WAIT_LIMIT_MS + 1);
    shown = takeMessages();
    ASSERT_EQ(shown.size(), 5u + 2u);
    EXPECT_EQ(shown[5], count("Too much chat: " + std::to_string(fits + 1) + " dropped."));
    EXPECT_EQ(shown[6], count("Unknown lines: 1 dropped."));
    MessageLog::addChatMessage("Bo> fresh", GREEN);
    EXPECT_EQ(takeMessages(), (std::vector<LoggedMessage>{{"Bo> fresh", GREEN}}));
}

// A count takes in what its lines would make too late. The message behind it, reached
// a little past its bound because the panel fell behind its pace while the count was
// shown, is shown still: never two counts in a row.
TEST_F(MessageLogTest, RightAfterACountTheNextMessageIsShownThoughThePanelFellBehind)
{
    FakeClock clock;
    MessageLog::addChatMessage("Bo> early", GREEN);
    const uint32_t later = MESSAGE_LINE_MS + 90;
    clock.advance(later);
    MessageLog::addChatMessage("Bo> in time for the count", GREEN);
    clock.advance(CHAT_WAIT_LIMIT_MS + 1 - later);
    MessageLog::promotePendingMessage();
    ASSERT_EQ(MessageLog::lineCount(), 1);
    EXPECT_EQ(MessageLog::lineText(0), "Too much chat: 1 dropped.");
    clock.advance(MESSAGE_LINE_MS + 190);
    EXPECT_EQ(takeMessages(), (std::vector<LoggedMessage>{{"Bo> in time for the count", GREEN}}));
}

// A few notices wait as themselves; beyond them, and behind a count of notices while
// one still waits as itself, they are counted. A count line never wraps: kinds at 0
// left out, a number past 999 written 999+, a kind that does not fit on a line of its
// own.
TEST_F(MessageLogTest, NoticesBeyondAFewAreCountedInLinesThatNeverWrap)
{
    for (int i = 1; i <= NOTICES_WAITING_LIMIT + 2; ++i)
        MessageLog::addNotice("Captain " + std::to_string(i) + " has joined the game.", RED, NOTICE_JOINED);
    MessageLog::promotePendingMessage();
    // One waits as itself no more, but the count is still open: the next is counted.
    MessageLog::addNotice("Bob has left the game.", RED, NOTICE_LEFT);
    std::vector<LoggedMessage> shown = takeMessages();
    ASSERT_EQ(shown.size(), static_cast<size_t>(NOTICES_WAITING_LIMIT));
    EXPECT_EQ(shown.back(), count("Captains: 2 joined, 1 left."));
    // None waits: the next is itself again.
    MessageLog::addNotice("Bob has joined the game.", RED, NOTICE_JOINED);
    EXPECT_EQ(takeMessages(), (std::vector<LoggedMessage>{{"Bob has joined the game.", RED}}));

    struct Case {
        int joined, left, playing, kicked;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {0, 0, 0, 5, {"Captains: 5 kicked for inactivity."}},
        {0, 0, 0, 12, {"12 kicked for inactivity."}},
        {3, 4, 0, 0, {"Captains: 3 joined, 4 left."}},
        {1000, 5000, 0, 0, {"Captains: 999+ joined, 999+ left."}},
        {2, 0, 31, 1, {"Captains: 2 joined.", "31 already playing.", "1 kicked for inactivity."}},
        {1200, 1200, 1200, 1200,
         {"Captains: 999+ joined, 999+ left.", "999+ already playing.", "999+ kicked for inactivity."}},
    };
    for (const Case& c : cases) {
        MessageLog::clear();
        for (int i = 0; i < NOTICES_WAITING_LIMIT; ++i)
            MessageLog::addNotice("Cy has joined the game.", RED, NOTICE_JOINED);
        const int counts[] = {c.joined, c.left, c.playing, c.kicked};
        for (int kind = 0; kind < NOTICE_KIND_COUNT; ++kind)
            for (int i = 0; i < counts[kind]; ++i)
                MessageLog::addNotice("Dee", RED, static_cast<Notice>(kind));
        std::vector<std::string> lines;
        for (const LoggedMessage& m : takeMessages())
            if (m.colour == MESSAGE_COLOUR_SUMMARY)
                lines.push_back(m.text);
        EXPECT_EQ(lines, c.lines) << c.lines[0];
        for (const std::string& line : lines)
            EXPECT_LE(line.size(), static_cast<size_t>(MESSAGE_WRAP_COLUMNS)) << line;
    }
}

// The player's own line is let in past an open count, which stays open, and is never
// dropped at its turn; beyond its own bound it is counted with the chat, and a later
// own line then waits behind that count.
TEST_F(MessageLogTest, ThePlayersOwnLinesPassAnOpenCountAndKeepTheirOrder)
{
    FakeClock clock;
    const int fits = static_cast<int>(CHAT_WAIT_LIMIT_MS / MESSAGE_LINE_MS) + 1;
    for (int i = 0; i < fits + 2; ++i)
        MessageLog::addChatMessage("Bo> " + std::to_string(i), GREEN);
    MessageLog::addOwnChatMessage("Me> first", RED);
    MessageLog::addChatMessage("Bo> after", GREEN);
    MessageLog::addPlainMessage("You have arrived at Sol.");
    clock.advance(CHAT_WAIT_LIMIT_MS + 1);
    std::vector<LoggedMessage> shown = takeMessages();
    EXPECT_EQ(shown, (std::vector<LoggedMessage>{
                         {"You have arrived at Sol.", MESSAGE_COLOUR_PLAIN},
                         count("Too much chat: " + std::to_string(fits) + " dropped."),
                         {"Me> first", RED},
                         count("Too much chat: 3 dropped."),
                     }));

    const int ownFits = static_cast<int>(OWN_CHAT_WAIT_LIMIT_MS / MESSAGE_LINE_MS) + 1;
    for (int i = 0; i < ownFits + 2; ++i)
        MessageLog::addOwnChatMessage("Me> " + std::to_string(i), RED);
    shown = takeMessages();
    ASSERT_EQ(shown.size(), static_cast<size_t>(ownFits + 1));
    EXPECT_EQ(shown[ownFits - 1], (LoggedMessage{"Me> " + std::to_string(ownFits - 1), RED}));
    EXPECT_EQ(shown.back(), count("Too much chat: 2 dropped."));
    for (int i = 0; i < ownFits + 1; ++i)
        MessageLog::addOwnChatMessage("Me> again " + std::to_string(i), RED);
    for (int i = 0; i < ownFits - 3; ++i)
        MessageLog::promotePendingMessage();
    MessageLog::addOwnChatMessage("Me> later", RED);
    shown = takeMessages();
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[3], count("Too much chat: 1 dropped."));
    EXPECT_EQ(shown[4], (LoggedMessage{"Me> later", RED}));
}

// The session's end drops what waits from the server's captains and counts it in one
// line before the end's own; the game's own messages and the rest of a message on the
// panel stay. The server's texts beyond a few are bounded like chat.
TEST_F(MessageLogTest, ASessionsEndCountsWhatWaitedAndTheServersTextsAreBounded)
{
    MessageLog::addChatMessage("Bo> " + std::string(40, 'b'), GREEN);
    MessageLog::promotePendingMessage();
    MessageLog::addServerText("Connected to server at example.  Welcome!", MESSAGE_COLOUR_SERVER);
    MessageLog::addPlainMessage("Game will restart in 5 seconds.");
    for (int i = 0; i < 30; ++i)
        MessageLog::addChatMessage("Bo> " + std::to_string(i), GREEN);
    MessageLog::addNotice("Cy has joined the game.", RED, NOTICE_JOINED);
    MessageLog::addOwnChatMessage("Me> mine", RED);
    MessageLog::endSession();
    MessageLog::addPlainMessage("Switching to single player local game.");
    EXPECT_EQ(takeMessages(), (std::vector<LoggedMessage>{
                                  {"  " + std::string(11, 'b'), GREEN},
                                  {"Connected to server at example.  Welcome!", MESSAGE_COLOUR_SERVER},
                                  {"Game will restart in 5 seconds.", MESSAGE_COLOUR_PLAIN},
                                  count("Not shown: 32 waiting messages."),
                                  {"Switching to single player local game.", MESSAGE_COLOUR_PLAIN},
                              }));
    MessageLog::endSession();
    EXPECT_EQ(MessageLog::pendingCount(), 0);

    // A server that sends its texts without end: a few wait with the game's own, the
    // rest as chat, counted.
    for (int i = 0; i < 200; ++i)
        MessageLog::addServerText("News " + std::to_string(i), MESSAGE_COLOUR_SERVER);
    MessageLog::addPlainMessage("Game will restart in 25 seconds.");
    const std::vector<LoggedMessage> shown = takeMessages();
    ASSERT_GT(shown.size(), 4u);
    EXPECT_EQ(shown[SERVER_TEXT_LINES_WAITING], (LoggedMessage{"Game will restart in 25 seconds.", MESSAGE_COLOUR_PLAIN}));
    EXPECT_EQ(shown.back(), count("Server messages: " + std::to_string(200 - shown.size() + 2) + " dropped."));
}

// A sound-state line or the refusal to pause waits once: a newer one takes its place.
TEST_F(MessageLogTest, ARepeatedToggleWaitsOnce)
{
    MessageLog::addPlainMessage("You have arrived at Sol.");
    for (int i = 0; i < 34; ++i) {
        MessageLog::addLatestMessage(i % 2 == 0 ? "Sound Muted." : "Sound Unmuted.", LATEST_SOUND_STATE);
        MessageLog::addLatestMessage("Pause not available in Network Game.", LATEST_PAUSE_REFUSED);
    }
    MessageLog::addPlainMessage("At Sol you find 'Orb'!");
    EXPECT_EQ(takeMessages(), (std::vector<LoggedMessage>{
                                  {"You have arrived at Sol.", MESSAGE_COLOUR_PLAIN},
                                  {"Sound Unmuted.", MESSAGE_COLOUR_PLAIN},
                                  {"Pause not available in Network Game.", MESSAGE_COLOUR_PLAIN},
                                  {"At Sol you find 'Orb'!", MESSAGE_COLOUR_PLAIN},
                              }));
    // Once shown, the next one waits again.
    MessageLog::addLatestMessage("Sound Muted.", LATEST_SOUND_STATE);
    EXPECT_EQ(takeMessages(), (std::vector<LoggedMessage>{{"Sound Muted.", MESSAGE_COLOUR_PLAIN}}));
}

uint32_t g_fakeTicks = 0;
uint32_t fakeTicks() { return g_fakeTicks; }

TEST_F(MessageLogTest, OnlyPureRedBlinks)
{
    setTickSource(fakeTicks);
    MessageLog::addMessage("alert", MESSAGE_COLOUR_ALERT);
    MessageLog::addMessage("player", 0xfc0000ffu);
    promoteAll();
    struct Case {
        uint32_t ticks;
        uint32_t alert;
    };
    const Case cases[] = {{0, 0xff0000ffu}, {999, 0xff0000ffu}, {1000, 0x3f0000ffu},
                          {1999, 0x3f0000ffu}, {2000, 0xff0000ffu}, {3500, 0x3f0000ffu}};
    for (const Case& c : cases) {
        g_fakeTicks = c.ticks;
        EXPECT_EQ(MessageLog::lineColour(0), c.alert) << c.ticks;
        EXPECT_EQ(MessageLog::lineColour(1), 0xfc0000ffu) << c.ticks;
    }
}

}  // namespace
