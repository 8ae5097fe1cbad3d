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

// A few notices wait as they are; beyond them they are counted in one line, which
// shows the counts reached when it is shown. A notice queued behind a count line
// closes it: later notices start a new count line behind that notice, so that the
// player reads the events in their order.
TEST_F(MessageLogTest, NoticesBeyondAFewWaitingAreCountedInLinesThatKeepTheOrderOfEvents)
{
    for (int i = 1; i <= 4; ++i)
        MessageLog::addNotice("Captain " + std::to_string(i) + " has joined the game.", RED, NOTICE_JOINED);
    MessageLog::promotePendingMessage();
    EXPECT_EQ(MessageLog::lineText(0), "Captain 1 has joined the game.");
    // One is out of the way: the next waits as itself again, behind the count line.
    MessageLog::addNotice("Bob has joined the game.", RED, NOTICE_JOINED);
    MessageLog::addNotice("Bob has left the game.", RED, NOTICE_LEFT);
    EXPECT_EQ(takeMessages(), (std::vector<LoggedMessage>{
                                  {"Captain 2 has joined the game.", RED},
                                  {"Captain 3 has joined the game.", RED},
                                  {"Captains: 1 joined.", MESSAGE_COLOUR_SUMMARY},
                                  {"Bob has joined the game.", RED},
                                  {"Captains: 1 left.", MESSAGE_COLOUR_SUMMARY},
                              }));

    // Every kind is counted, the inactivity kicks of a new game among them; chat and
    // the game's own messages between the notices leave the count open, and go ahead
    // of the notices.
    MessageLog::addNotice("Ann has joined the game.", RED, NOTICE_JOINED);
    MessageLog::addNotice("Bo is already playing.", RED, NOTICE_ALREADY_PLAYING);
    MessageLog::addNotice("Ann has left the game.", RED, NOTICE_LEFT);
    for (int i = 0; i < 7; ++i)
        MessageLog::addNotice("Cy has joined the game.", RED, NOTICE_JOINED);
    MessageLog::addChatMessage("Bo> hi", RED);
    for (int i = 0; i < 5; ++i)
        MessageLog::addNotice("Cy has left the game.", RED, NOTICE_LEFT);
    for (int i = 0; i < 12; ++i)
        MessageLog::addNotice("Dee has been kicked for inactivity.", MESSAGE_COLOUR_STATUS, NOTICE_KICKED);
    MessageLog::addNotice("Di is already playing.", RED, NOTICE_ALREADY_PLAYING);
    MessageLog::addPlainMessage("At Sol you find 'Orb'!");
    EXPECT_EQ(MessageLog::pendingCount(), NOTICES_WAITING_LIMIT + 1 + 1 + 1);
    EXPECT_EQ(takeMessages(),
              (std::vector<LoggedMessage>{
                  {"At Sol you find 'Orb'!", MESSAGE_COLOUR_PLAIN},
                  {"Bo> hi", RED},
                  {"Ann has joined the game.", RED},
                  {"Bo is already playing.", RED},
                  {"Ann has left the game.", RED},
                  {"Captains: 7 joined, 5 left, 1 already playing, 12 kicked for inactivity.", MESSAGE_COLOUR_SUMMARY},
              }));

    // A count line once taken is a plain line: what comes while its rest is shown
    // starts a new count.
    for (int i = 0; i < NOTICES_WAITING_LIMIT; ++i)
        MessageLog::addNotice("Fay has left the game.", RED, NOTICE_LEFT);
    for (int i = 0; i < 20; ++i) {
        MessageLog::addNotice("Gus has joined the game.", RED, NOTICE_JOINED);
        MessageLog::addNotice("Gus has left the game.", RED, NOTICE_LEFT);
        MessageLog::addNotice("Gus is already playing.", RED, NOTICE_ALREADY_PLAYING);
        MessageLog::addNotice("Gus has been kicked for inactivity.", RED, NOTICE_KICKED);
    }
    for (int i = 0; i < NOTICES_WAITING_LIMIT + 1; ++i)
        MessageLog::promotePendingMessage();
    EXPECT_EQ(MessageLog::lineText(MessageLog::lineCount() - 1), "Captains: 20 joined, 20 left, 20");
    MessageLog::addNotice("Hal has joined the game.", RED, NOTICE_JOINED);
    MessageLog::addNotice("Hal has left the game.", RED, NOTICE_LEFT);
    EXPECT_EQ(takeMessages(), (std::vector<LoggedMessage>{
                                  {"  already playing, 20 kicked for inactivity.", MESSAGE_COLOUR_SUMMARY},
                                  {"Hal has joined the game.", RED},
                                  {"Hal has left the game.", RED},
                              }));

    // Clearing forgets the counts.
    for (int i = 0; i < NOTICES_WAITING_LIMIT + 2; ++i)
        MessageLog::addNotice("Ivy has joined the game.", RED, NOTICE_JOINED);
    MessageLog::clear();
    MessageLog::addNotice("Jo has joined the game.", RED, NOTICE_JOINED);
    EXPECT_EQ(takeMessages(), (std::vector<LoggedMessage>{{"Jo has joined the game.", RED}}));
}

// Chat is bounded by the time it takes to show: a message behind more lines than the
// panel shows in CHAT_WAIT_LIMIT_MS is dropped at once, and one whose turn comes later
// than that, the game's own messages having gone ahead, is dropped at its turn; each
// is counted in its place. The game's own messages are never dropped; the notices
// wait behind the chat; the unknown server lines are counted apart.
TEST_F(MessageLogTest, ChatIsBoundedByTheTimeItTakesToShowAndCountedInMessages)
{
    FakeClock clock;
    for (int i = 0; i < CHAT_PENDING_MOST + 5; ++i)
        MessageLog::addChatMessage("Bo> line " + std::to_string(i), GREEN);
    for (int i = 0; i < 50; ++i)
        MessageLog::addNotice("Cy has joined the game.", GREEN, NOTICE_JOINED);
    MessageLog::addMessage("Game will restart in 9 seconds.", MESSAGE_COLOUR_STATUS);
    MessageLog::addChatMessage("Bo> too late", GREEN);
    EXPECT_EQ(MessageLog::pendingCount(), CHAT_PENDING_MOST + 1 + NOTICES_WAITING_LIMIT + 1 + 1);
    for (int i = 0; i < 4; ++i)
        MessageLog::promotePendingMessage();
    EXPECT_EQ(MessageLog::lineText(0), "Game will restart in 9 seconds.");
    EXPECT_EQ(MessageLog::lineText(3), "Bo> line 2");
    // Room again for one: it waits behind the count, which then takes no more.
    MessageLog::addChatMessage("Bo> after the count", GREEN);
    MessageLog::addChatMessage("Bo> dropped again", GREEN);
    std::vector<LoggedMessage> shown = takeMessages();
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(CHAT_PENDING_MOST - 3 + 3 + NOTICES_WAITING_LIMIT + 1));
    EXPECT_EQ(shown[0], (LoggedMessage{"Bo> line 3", GREEN}));
    EXPECT_EQ(shown[CHAT_PENDING_MOST - 4],
              (LoggedMessage{"Bo> line " + std::to_string(CHAT_PENDING_MOST - 1), GREEN}));
    EXPECT_EQ(shown[CHAT_PENDING_MOST - 3], (LoggedMessage{"Too much chat: 6 messages dropped.", MESSAGE_COLOUR_SUMMARY}));
    EXPECT_EQ(shown[CHAT_PENDING_MOST - 2], (LoggedMessage{"Bo> after the count", GREEN}));
    EXPECT_EQ(shown[CHAT_PENDING_MOST - 1], (LoggedMessage{"Too much chat: 1 message dropped.", MESSAGE_COLOUR_SUMMARY}));
    EXPECT_EQ(shown[CHAT_PENDING_MOST], (LoggedMessage{"Cy has joined the game.", GREEN}));
    EXPECT_EQ(shown.back(), (LoggedMessage{"Captains: 47 joined.", MESSAGE_COLOUR_SUMMARY}));

    // The game's own messages go ahead of chat that came before them: at its turn it
    // has waited too long, and goes with the count behind it.
    MessageLog::addChatMessage("Bo> early", GREEN);
    MessageLog::addChatMessage("Bo> second", GREEN);
    MessageLog::addUnknownMessage("Unknown server message :'HELLO'", MESSAGE_COLOUR_UNKNOWN);
    for (int i = 0; i < 25; ++i)
        MessageLog::addPlainMessage("You have arrived at Star " + std::to_string(i) + ".");
    MessageLog::addChatMessage("Bo> behind the game's own", GREEN);
    clock.advance(CHAT_WAIT_LIMIT_MS + 1);
    shown = takeMessages();
    ASSERT_EQ(shown.size(), 27u);
    EXPECT_EQ(shown[24], (LoggedMessage{"You have arrived at Star 24.", MESSAGE_COLOUR_PLAIN}));
    EXPECT_EQ(shown[25], (LoggedMessage{"Too much chat: 3 messages dropped.", MESSAGE_COLOUR_SUMMARY}));
    EXPECT_EQ(shown[26], (LoggedMessage{"Too many unknown server messages: 1 dropped.", MESSAGE_COLOUR_SUMMARY}));
    MessageLog::addChatMessage("Bo> fresh", GREEN);
    EXPECT_EQ(takeMessages(), (std::vector<LoggedMessage>{{"Bo> fresh", GREEN}}));
}

// The player's own line goes ahead of the others' chat and the notices, behind the
// game's own messages and the rest of the message being wrapped, and is never dropped
// however long it waits.
TEST_F(MessageLogTest, ThePlayersOwnLineGoesAheadOfTheOthersAndIsNeverDropped)
{
    FakeClock clock;
    MessageLog::addChatMessage("Bo> " + std::string(40, 'b'), GREEN);
    MessageLog::promotePendingMessage();
    EXPECT_EQ(MessageLog::lineText(0), "Bo> " + std::string(29, 'b') + "-");
    for (int i = 0; i < CHAT_PENDING_MOST + 3; ++i)
        MessageLog::addChatMessage("Bo> line " + std::to_string(i), GREEN);
    for (int i = 0; i < 5; ++i)
        MessageLog::addNotice("Cy has left the game.", GREEN, NOTICE_LEFT);
    MessageLog::addOwnChatMessage("Me> first", RED);
    MessageLog::addMessage("You have arrived at Sol.", MESSAGE_COLOUR_PLAIN);
    MessageLog::addOwnChatMessage("Me> second", RED);
    clock.advance(CHAT_WAIT_LIMIT_MS + 1);
    EXPECT_EQ(takeMessages(),
              (std::vector<LoggedMessage>{
                  // The rest of the long line, whose first line the panel already shows.
                  {"  " + std::string(11, 'b'), GREEN},
                  {"You have arrived at Sol.", MESSAGE_COLOUR_PLAIN},
                  {"Me> first", RED},
                  {"Me> second", RED},
                  // Every other chat message waited too long.
                  {"Too much chat: " + std::to_string(CHAT_PENDING_MOST + 3) + " messages dropped.", MESSAGE_COLOUR_SUMMARY},
                  {"Cy has left the game.", GREEN},
                  {"Cy has left the game.", GREEN},
                  {"Cy has left the game.", GREEN},
                  {"Captains: 2 left.", MESSAGE_COLOUR_SUMMARY},
              }));

    // Beyond what the player can have waiting, the own lines wait as the others' chat.
    for (int i = 0; i < OWN_CHAT_PENDING_LIMIT + 2; ++i)
        MessageLog::addOwnChatMessage("Me> " + std::to_string(i), RED);
    MessageLog::addChatMessage("Bo> hi", GREEN);
    clock.advance(CHAT_WAIT_LIMIT_MS + 1);
    const std::vector<LoggedMessage> shown = takeMessages();
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(OWN_CHAT_PENDING_LIMIT + 1));
    EXPECT_EQ(shown[OWN_CHAT_PENDING_LIMIT - 1], (LoggedMessage{"Me> " + std::to_string(OWN_CHAT_PENDING_LIMIT - 1), RED}));
    EXPECT_EQ(shown.back(), (LoggedMessage{"Too much chat: 3 messages dropped.", MESSAGE_COLOUR_SUMMARY}));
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
