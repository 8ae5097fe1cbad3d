#include <gtest/gtest.h>

#include "tests/support/messages.h"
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

TEST_F(MessageLogTest, AFloodOfMessagesIsCapped)
{
    testing::internal::CaptureStdout();
    for (int i = 0; i < MESSAGE_PENDING_LIMIT + 10; ++i) {
        MessageLog::addPlainMessage("flood " + std::to_string(i));
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(MessageLog::pendingCount(), MESSAGE_PENDING_LIMIT);
    EXPECT_NE(out.find("flood " + std::to_string(MESSAGE_PENDING_LIMIT)), std::string::npos);
    // Room again once lines have been shown.
    MessageLog::promotePendingMessage();
    MessageLog::addPlainMessage("last");
    EXPECT_EQ(MessageLog::pendingCount(), MESSAGE_PENDING_LIMIT);
    EXPECT_EQ(MessageLog::lineText(0), "flood 0");
}

using testsupport::LoggedMessage;
using testsupport::takeMessages;

// A few notices wait as they are; beyond them they are counted in one line, which
// shows the counts reached when it is shown and keeps its place before later messages.
TEST_F(MessageLogTest, NoticesBeyondAFewWaitingAreCountedInOneLine)
{
    const uint32_t red = 0xfc0000ffu;
    MessageLog::addNotice("Ann has joined the game.", red, NOTICE_JOINED);
    MessageLog::addNotice("Bo is already playing.", red, NOTICE_ALREADY_PLAYING);
    MessageLog::addNotice("Ann has left the game.", red, NOTICE_LEFT);
    for (int i = 0; i < 7; ++i)
        MessageLog::addNotice("Cy has joined the game.", red, NOTICE_JOINED);
    MessageLog::addChatMessage("Bo> hi", red);
    for (int i = 0; i < 5; ++i)
        MessageLog::addNotice("Cy has left the game.", red, NOTICE_LEFT);
    MessageLog::addPlainMessage("At Sol you find 'Orb'!");
    EXPECT_EQ(MessageLog::pendingCount(), NOTICES_WAITING_LIMIT + 3);
    // Once the first notice is out of the way, the next one waits as itself again.
    MessageLog::promotePendingMessage();
    MessageLog::addNotice("Di is already playing.", red, NOTICE_ALREADY_PLAYING);
    MessageLog::addNotice("Ed is already playing.", red, NOTICE_ALREADY_PLAYING);
    EXPECT_EQ(MessageLog::lineText(0), "Ann has joined the game.");
    EXPECT_EQ(takeMessages(), (std::vector<LoggedMessage>{
                                  {"Bo is already playing.", red},
                                  {"Ann has left the game.", red},
                                  {"Captains: 7 joined, 5 left, 1 already playing.", MESSAGE_COLOUR_SUMMARY},
                                  {"Bo> hi", red},
                                  {"At Sol you find 'Orb'!", MESSAGE_COLOUR_PLAIN},
                                  {"Di is already playing.", red},
                              }));

    // A shown count line starts the counting afresh; clearing forgets the counts.
    for (int i = 0; i < NOTICES_WAITING_LIMIT + 2; ++i)
        MessageLog::addNotice("Fay has left the game.", red, NOTICE_LEFT);
    std::vector<LoggedMessage> shown = takeMessages();
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(NOTICES_WAITING_LIMIT + 1));
    EXPECT_EQ(shown.back(), (LoggedMessage{"Captains: 2 left.", MESSAGE_COLOUR_SUMMARY}));
    for (int i = 0; i < NOTICES_WAITING_LIMIT + 2; ++i)
        MessageLog::addNotice("Gus has joined the game.", red, NOTICE_JOINED);
    MessageLog::clear();
    MessageLog::addNotice("Hal has joined the game.", red, NOTICE_JOINED);
    EXPECT_EQ(takeMessages(), (std::vector<LoggedMessage>{{"Hal has joined the game.", red}}));
}

// Chat beyond its limit is dropped and counted; the game's own messages wait on,
// and neither notices nor chat push them out.
TEST_F(MessageLogTest, ChatBeyondItsLimitIsDroppedAndCounted)
{
    const uint32_t green = 0x3fef1fffu;
    for (int i = 0; i < CHAT_PENDING_LIMIT + 5; ++i)
        MessageLog::addChatMessage("Bo> line " + std::to_string(i), green);
    for (int i = 0; i < 50; ++i)
        MessageLog::addNotice("Cy has joined the game.", green, NOTICE_JOINED);
    MessageLog::addMessage("Game will restart in 9 seconds.", MESSAGE_COLOUR_STATUS);
    MessageLog::addChatMessage("Bo> too late", green);
    EXPECT_EQ(MessageLog::pendingCount(), CHAT_PENDING_LIMIT + 1 + NOTICES_WAITING_LIMIT + 1 + 1);

    // Once a chat line is shown there is room for the next, behind what waits.
    MessageLog::promotePendingMessage();
    EXPECT_EQ(MessageLog::lineText(0), "Bo> line 0");
    MessageLog::addChatMessage("Bo> back", green);
    const std::vector<LoggedMessage> shown = takeMessages();
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(CHAT_PENDING_LIMIT - 1 + 1 + NOTICES_WAITING_LIMIT + 3));
    EXPECT_EQ(shown[0], (LoggedMessage{"Bo> line 1", green}));
    EXPECT_EQ(shown[CHAT_PENDING_LIMIT - 2], (LoggedMessage{"Bo> line 11", green}));
    EXPECT_EQ(shown[CHAT_PENDING_LIMIT - 1], (LoggedMessage{"Too much chat: 6 lines dropped.", MESSAGE_COLOUR_SUMMARY}));
    EXPECT_EQ(shown[CHAT_PENDING_LIMIT + NOTICES_WAITING_LIMIT],
              (LoggedMessage{"Captains: 47 joined.", MESSAGE_COLOUR_SUMMARY}));
    EXPECT_EQ(shown[shown.size() - 2], (LoggedMessage{"Game will restart in 9 seconds.", MESSAGE_COLOUR_STATUS}));
    EXPECT_EQ(shown.back(), (LoggedMessage{"Bo> back", green}));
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
