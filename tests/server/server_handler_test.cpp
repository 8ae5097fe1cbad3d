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
        const std::string before = out(1);
        ASSERT_TRUE(server.handleLine(0, std::string("PLUN ") + c.payload));
        if (c.kept)
            kept.push_back(c.payload);
        EXPECT_EQ(server.plunderList(), kept);
        EXPECT_EQ(out(1), before + (c.kept ? std::string("PLUN ") + c.payload + "\n" : ""));
        EXPECT_EQ(out(2), out(1));
        EXPECT_EQ(capture.linesWith(">> DROP PLUN payload that is not one star id").size(), c.dropRecord ? 1u : 0u);
    }
    EXPECT_EQ(out(0), "");
}

// However often one comes back, and however much it sends, every connection finds
// room for its share of plunders in the list kept for joiners: a full list makes way
// with the newest entry of one that has gone, or of one beyond its share. What does
// not fit is still relayed, without a record.
TEST_F(ServerLineHandling, EveryConnectionKeepsItsShareOfAFullPlunderList)
{
    int32_t next = 0;
    const auto plunder = [&](size_t position, size_t count) {
        for (size_t i = 0; i < count; ++i)
            EXPECT_TRUE(server.handleLine(position, "PLUN " + std::to_string(next++)));
    };
    // One connection fills the list alone; beyond it, its plunders are relayed only.
    const std::string firstRelays = out(1);
    plunder(0, PLUNDER_LIST_MAX_STARS + 5);
    ASSERT_EQ(server.plunderList().size(), PLUNDER_LIST_MAX_STARS);
    EXPECT_EQ(server.plunderList().back(), std::to_string(PLUNDER_LIST_MAX_STARS - 1));
    EXPECT_NE(out(1).find("PLUN " + std::to_string(PLUNDER_LIST_MAX_STARS + 4) + "\n", firstRelays.size()),
              std::string::npos);

    // Another still gets its whole share in, in place of the first one's newest.
    server.setLogging(true);
    testsupport::LogCapture capture;
    const std::string relayedBefore = out(2);
    plunder(1, PLUNDER_SHARE_STARS);
    std::vector<std::string> list = server.plunderList();
    ASSERT_EQ(list.size(), PLUNDER_LIST_MAX_STARS);
    EXPECT_EQ(list[PLUNDER_LIST_MAX_STARS - PLUNDER_SHARE_STARS - 1],
              std::to_string(PLUNDER_LIST_MAX_STARS - PLUNDER_SHARE_STARS - 1));
    EXPECT_EQ(list.back(), std::to_string(next - 1));
    EXPECT_TRUE(capture.linesWith(">> DROP").empty());
    EXPECT_EQ(out(2).size() - relayedBefore.size(), PLUNDER_SHARE_STARS * std::string("PLUN 2601\n").size());
    // One more is beyond its share: not kept, but relayed all the same.
    const std::string relayedThen = out(2);
    plunder(1, 1);
    EXPECT_EQ(server.plunderList(), list);
    EXPECT_EQ(out(2), relayedThen + "PLUN " + std::to_string(next - 1) + "\n");
    EXPECT_TRUE(capture.linesWith(">> DROP").empty());

    // The first one goes and comes back, again and again, filling the list each time:
    // it makes way for itself, and the second one's plunders and the oldest stay.
    size_t churner = 0;
    for (int round = 0; round < 3; ++round) {
        ASSERT_FALSE(server.handleLine(churner, "PART"));
        server.addConnection(Connection());
        churner = server.connectionCount() - 1;
        plunder(churner, PLUNDER_LIST_MAX_STARS);
        const std::vector<std::string> now = server.plunderList();
        ASSERT_EQ(now.size(), PLUNDER_LIST_MAX_STARS);
        for (size_t i = 0; i < PLUNDER_SHARE_STARS; ++i)
            EXPECT_NE(std::find(now.begin(), now.end(), list[PLUNDER_LIST_MAX_STARS - 1 - i]), now.end());
        EXPECT_EQ(now.front(), "0");
    }
    // The second one leaves too (it is first in the list now): a newcomer's share takes
    // the newest of those gone, and the churner's present share stays.
    const std::vector<std::string> before = server.plunderList();
    ASSERT_FALSE(server.handleLine(0, "PART"));
    server.addConnection(Connection());
    plunder(server.connectionCount() - 1, PLUNDER_SHARE_STARS);
    const std::vector<std::string> after = server.plunderList();
    ASSERT_EQ(after.size(), PLUNDER_LIST_MAX_STARS);
    EXPECT_EQ(after.front(), "0");
    for (size_t i = 0; i < PLUNDER_SHARE_STARS; ++i) {
        EXPECT_EQ(std::find(after.begin(), after.end(), list[PLUNDER_LIST_MAX_STARS - 1 - i]), after.end());
        EXPECT_NE(std::find(after.begin(), after.end(), before[before.size() - 1 - i]), after.end());
    }
    server.setLogging(false);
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
