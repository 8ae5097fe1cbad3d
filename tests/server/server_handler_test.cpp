// The server's line handling in-process, on connections without sockets: what is
// queued where, for the cases a black-box client cannot set up or see.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "net/drop_log.h"
#include "net/names.h"
#include "net/server.h"
#include "tests/support/log_capture.h"

namespace {

// Every connection here is one without an address: the address share of plunders is
// off, and has tests of its own.
AddressLimits withoutPlunderShare()
{
    AddressLimits limits;
    limits.plundersPerCaptain = 0;
    return limits;
}

struct ServerLineHandling : ::testing::Test {
    GameServer server{withoutPlunderShare()};
    std::vector<std::string> savedNames;

    void SetUp() override
    {
        savedNames = g_freeCaptainNames;
        server.setLogging(false);
        for (int i = 0; i < 3; ++i)
            server.addConnection(Connection());
    }
    void TearDown() override { g_freeCaptainNames = savedNames; }

    std::string out(size_t position) { return server.connection(position).outBuffer(); }
};

// The star ids of the "PLUN" lines in an out-buffer, in order.
std::vector<std::string> plunderedIn(const std::string& out)
{
    std::vector<std::string> stars;
    for (size_t at = 0; (at = out.find("PLUN ", at)) != std::string::npos;) {
        const size_t end = out.find('\n', at);
        std::string ids = out.substr(at + 5, end - at - 5) + " ";
        for (size_t blank; (blank = ids.find(' ')) != std::string::npos; ids.erase(0, blank + 1))
            stars.push_back(ids.substr(0, blank));
        at = end;
    }
    return stars;
}

}  // namespace

TEST_F(ServerLineHandling, JoinWithAnEmptyPoolIsRefusedAndRemovesOnlyTheJoiner)
{
    g_freeCaptainNames.clear();
    EXPECT_FALSE(server.handleLine(1, "JOIN 329"));
    ASSERT_EQ(server.connectionCount(), 2u);
    EXPECT_EQ(out(0), "");
    EXPECT_EQ(out(1), "");
}

TEST_F(ServerLineHandling, WinsCountOnlyFromJoinedConnections)
{
    EXPECT_TRUE(server.handleLine(2, "VICT"));
    EXPECT_FALSE(server.restartRequested());
    EXPECT_EQ(out(0), "");

    ASSERT_TRUE(server.handleLine(2, "JOIN 329"));
    ASSERT_TRUE(server.handleLine(2, "VICT"));
    EXPECT_TRUE(server.restartRequested());
    EXPECT_NE(out(0).find("VICT -1\n"), std::string::npos);
}

TEST_F(ServerLineHandling, SecondJoinTakesNoFurtherName)
{
    size_t free = g_freeCaptainNames.size();
    ASSERT_TRUE(server.handleLine(0, "JOIN 329"));
    std::string name = server.connection(0).name();
    std::string othersBefore = out(1);
    ASSERT_TRUE(server.handleLine(0, "JOIN 329"));
    EXPECT_EQ(server.connection(0).name(), name);
    EXPECT_EQ(g_freeCaptainNames.size(), free - 1);
    EXPECT_EQ(out(1), othersBefore);
}

// Plunders as clients send them: one star id. Only those are kept and relayed, each
// star once; anything else is a drop record of the sender and reaches nobody.
TEST_F(ServerLineHandling, PlundersAreKeptAndRelayedOnlyAsOneStarIdEachStarOnce)
{
    server.setLogging(true);
    testsupport::LogCapture capture;
    struct Case {
        const char* payload;
        bool kept;
        bool dropRecord;
    };
    const Case cases[] = {
        {"31250", true, false},
        {"0", true, false},
        {"78124999", true, false},
        // Already taken: nothing new to keep or tell, and nothing wrong with it.
        {"31250", false, false},
        {"", false, true},
        {"7 8", false, true},
        {"78125000", false, true},
        {"-1", false, true},
        {"12x", false, true},
    };
    std::vector<std::string> kept;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("PLUN '") + c.payload + "'");
        capture.clear();
        ASSERT_TRUE(server.handleLine(0, std::string("PLUN ") + c.payload));
        if (c.kept)
            kept.push_back(c.payload);
        EXPECT_EQ(server.plunderList(), kept);
        // Waiting at each recipient in one line.
        EXPECT_EQ(plunderedIn(out(1)), kept);
        EXPECT_EQ(out(1).find('\n'), out(1).size() - 1);
        EXPECT_EQ(out(2), out(1));
        EXPECT_EQ(capture.linesWith(">> DROP PLUN payload that is not one star id").size(), c.dropRecord ? 1u : 0u);
    }
    EXPECT_EQ(out(0), "");
}

// A copy of a peer's connection kept elsewhere may outlive the server that removed the
// peer: what it writes later (the summary of drops it still counts) no longer goes
// through the server, but as a plain line.
TEST(ServerPeerRemoval, ACopyOfARemovedPeerWritesNothingThroughTheServerOnceItIsGone)
{
    std::unique_ptr<GameServer> server(new GameServer);
    server->setLogging(false);
    server->addConnection(Connection());
    Connection copy = server->connection(0);
    ASSERT_FALSE(server->handleLine(0, "PART"));
    ASSERT_EQ(server->connectionCount(), 0u);
    server.reset();

    testsupport::LogCapture capture;
    for (int i = 0; i < DROP_LOG_BURST + 3; ++i)
        copy.logReceivedDrop("late drop");
    copy.close();
    const std::vector<std::string> lines = capture.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), dropSummaryText(3));
}
