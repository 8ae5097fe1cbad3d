// The server's line handling in-process, on connections without sockets: what is
// queued where, for the cases a black-box client cannot set up or see.
#include <gtest/gtest.h>

#include <memory>

#include "net/drop_log.h"
#include "net/names.h"
#include "net/server.h"
#include "tests/support/log_capture.h"

namespace {

struct ServerLineHandling : ::testing::Test {
    GameServer server;
    std::vector<std::string> savedNames;

    void SetUp() override
    {
        savedNames = g_freeCaptainNames;
        server.setLogging(false);
        for (int i = 0; i < 3; ++i)
            server.addConnection(Connection());
    }
    void TearDown() override { g_freeCaptainNames = savedNames; }

    const std::string& out(size_t position) { return server.connection(position).outBuffer(); }
};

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

TEST_F(ServerLineHandling, PlunderListStopsGrowingAtItsCapButRelaysGoOn)
{
    std::string payload(400, '7');
    size_t kept = 0;
    for (int i = 0; i < 400; ++i) {
        ASSERT_TRUE(server.handleLine(0, "PLUN " + payload));
        kept = server.plunderList().size();
    }
    EXPECT_EQ(kept, PLUNDER_LIST_MAX_BYTES / (payload.size() + 1));
    size_t relayed = 0;
    for (size_t at = out(1).find("PLUN "); at != std::string::npos; at = out(1).find("PLUN ", at + 1))
        ++relayed;
    EXPECT_EQ(relayed, 400u);
}

TEST(PlunderReplay, BatchesHoldTenEntriesAndFitOneChunk)
{
    auto ids = [](int count, size_t width) {
        std::vector<std::string> entries;
        for (int i = 0; i < count; ++i) {
            std::string id = std::to_string(i);
            entries.push_back(std::string(width > id.size() ? width - id.size() : 0, '9') + id);
        }
        return entries;
    };
    struct Case {
        int count;
        size_t width;
        std::vector<size_t> batchSizes;
    };
    const Case cases[] = {
        {0, 4, {}},
        {12, 4, {10, 2}},
        {25, 8, {10, 10, 5}},
        // "PLUN " and five entries of 100 with their blanks is 509 bytes; a sixth does not fit.
        {11, 100, {5, 5, 1}},
        // An entry of 506 bytes makes a line of 511 on its own.
        {2, 506, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " of " + std::to_string(c.width));
        std::vector<std::string> entries = ids(c.count, c.width);
        std::vector<std::string> batches = plunderReplayBatches(entries);
        ASSERT_EQ(batches.size(), c.batchSizes.size());
        size_t next = 0;
        for (size_t b = 0; b < batches.size(); ++b) {
            std::string joined;
            for (size_t k = 0; k < c.batchSizes[b]; ++k)
                joined += (k ? " " : "") + entries[next++];
            EXPECT_EQ(batches[b], joined);
            EXPECT_LE(batches[b].size() + 5, MAX_RELAYED_LINE);
        }
    }
    // An entry that could never fit is left out of the replay.
    EXPECT_EQ(plunderReplayBatches({std::string(507, '1'), "42"}), std::vector<std::string>{"42"});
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
