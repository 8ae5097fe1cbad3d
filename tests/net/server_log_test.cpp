/*
 * Checks the server's log lines. Each line is a 19-character stamp, then a 28-character column
 * holding the id padded to three places and the parenthesised address right-aligned to 17. Then
 * comes " >> " when the flag is true or " << " when it is false, then the command, a space and the
 * payload. A null connection leaves the column blank, a closed one shows Disconnected, and PING
 * and PONG are not written.
 */
#include "net/server_log.h"

#include <gtest/gtest.h>


#include "net/connection.h"
#include "tests/net/net_test_support.h"

namespace {
// A fixed stamp of the same 19-character shape that timeStamp gives, so whole lines can be
// compared.
const std::string STAMP = "2009/02/06 18:30:05";
}

TEST(ServerLog, ConnectionColumnsHoldTheIdAndTheAddress)
{
    std::string text = formatLogLine(STAMP, 2, "10.0.0.12", true, "SHIP", "1 2");
    EXPECT_EQ(text, STAMP + " [ID#  2]       (10.0.0.12)  >> SHIP 1 2");
    EXPECT_EQ(text.substr(19, 28), " [ID#  2]       (10.0.0.12) ");
    EXPECT_EQ(text.substr(47, 4), " >> ");
    EXPECT_EQ(text.substr(51), "SHIP 1 2");
}

TEST(ServerLog, LinesOfEveryShape)
{
    struct Case {
        std::string line;
        std::string expected;
    };
    // Long values are never cut: a 21-character address widens its column and pushes the arrow
    // right, and id 1234 overflows its three places.
    const Case cases[] = {
        {formatLogLine(STAMP, nullptr, false, "ARTI", "17 1.5 2.5 1234567"),
         STAMP + std::string(28, ' ') + " << ARTI 17 1.5 2.5 1234567"},
        {formatLogLine(STAMP, 0, "127.0.0.1", true, "CONN", ""), STAMP + " [ID#  0]       (127.0.0.1)  >> CONN "},
        {formatLogLine(STAMP, 31, "Disconnected", true, "DEAD", ""), STAMP + " [ID# 31]    (Disconnected)  >> DEAD "},
        {formatLogLine(STAMP, 5, "255.255.255.255", true, "", ""), STAMP + " [ID#  5] (255.255.255.255)  >>  "},
        {formatLogLine(STAMP, 1234, "a-much-longer-address", false, "KICK", "Inactivity"),
         STAMP + " [ID#1234] (a-much-longer-address)  << KICK Inactivity"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.line, c.expected);
}

TEST(ServerLog, PadsOnTheLeftOnlyUpToTheWidth)
{
    EXPECT_EQ(padLeft("7", 3, ' '), "  7");
    EXPECT_EQ(padLeft("123", 3, ' '), "123");
    // Text at or over the width comes back whole, never truncated.
    EXPECT_EQ(padLeft("12345", 3, '0'), "12345");
    EXPECT_EQ(padLeft("", 2, '*'), "**");
}

TEST(ServerLog, StampsLocalTimeToTheSecond)
{
    const std::string shape = "dddd/dd/dd dd:dd:dd";
    std::string stamp = timeStamp();
    ASSERT_EQ(stamp.size(), shape.size()) << stamp;
    for (size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == 'd')
            EXPECT_TRUE(stamp[i] >= '0' && stamp[i] <= '9') << stamp;
        else
            EXPECT_EQ(stamp[i], shape[i]) << stamp;
    }
}

TEST(ServerLog, WritesOneLinePerMessageButNoKeepAlive)
{
    testing::internal::CaptureStdout();
    logMessage(nullptr, true, "PING", "");
    logMessage(nullptr, false, "PONG", "");
    logMessage(nullptr, false, "WAIT", "30");
    std::string output = testing::internal::GetCapturedStdout();
    // Only WAIT is written: 19 for the stamp + 28 for the blank column + 4 for the arrow + 7 for
    // "WAIT 30" + 1 for the newline = 59.
    ASSERT_EQ(output.size(), 19u + 28u + 4u + 7u + 1u) << output;
    EXPECT_EQ(output.substr(19), std::string(28, ' ') + " << WAIT 30\n");
}

using ServerLogConnection = LoopbackTest;

TEST_F(ServerLogConnection, NamesALiveAndAClosedConnection)
{
    int peer = -1;
    Connection connection = openConnection(peer);
    std::string id = std::to_string(connection.id());
    EXPECT_EQ(formatLogLine(STAMP, &connection, true, "JOIN", "329"),
              STAMP + " [ID#" + padLeft(id, 3, ' ') + "]       (127.0.0.1)  >> JOIN 329");
    connection.close();
    EXPECT_EQ(formatLogLine(STAMP, &connection, true, "DEAD", ""),
              STAMP + " [ID#" + padLeft(id, 3, ' ') + "]    (Disconnected)  >> DEAD ");
}
