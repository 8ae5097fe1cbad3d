// A captain who joins a long game learns all of it, and loses nothing while it does,
// against the real server, each captain from a loopback address of its own:
// - chat that fills its sender's share at a joiner whose replay is leaving reaches the
//   joiner whole, and a plunder said behind it comes in the replay, once;
// - a joiner's replay holds every plunder relayed in the game, in the order received,
//   however many a household behind one address took before;
// - with 40,000 plunders kept, a joiner at the real client's pace takes a reply of
//   some ten seconds while a captain chats within the chat rate: it and an observer
//   get every line, and its replay is whole, in order, each star once;
// - a reply of ten thousand plunders beside 31 captains leaves whole, to a joiner that
//   reads as fast as it can and to one at the real client's pace, with what is
//   relayed right after the join amid it; and a joiner that reads slowly and only
//   answers "PING" is not dropped while its reply leaves.
// The reply comes as "IDEN", "ARTI", the "PLAY" lines, then the replayed stars. The
// times are reported; quorvex_bench's --server-replay holds the goals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "net/server.h"
#include "net/wire.h"
#include "tests/flood/flood_log.h"
#include "tests/flood/flood_play.h"
#include "tests/harness/server_harness.h"

using floodplay::report;

namespace {

// Bound of every wait here, far beyond what each takes.
const int WAIT_MS = 120000;

// Captains joined one after another, each from an address of its own unless one is
// given for all of them.
std::vector<std::unique_ptr<JoinedClient>> joinCaptains(int count, const std::string& address = std::string())
{
    std::vector<std::unique_ptr<JoinedClient>> captains;
    for (int i = 0; i < count; ++i) {
        captains.emplace_back(new JoinedClient);
        if (!address.empty())
            captains.back()->client.setSourceAddress(address);
        EXPECT_TRUE(captains.back()->join());
    }
    return captains;
}

std::vector<TestClient*> clientsOf(const std::vector<std::unique_ptr<JoinedClient>>& captains)
{
    std::vector<TestClient*> clients;
    for (const std::unique_ptr<JoinedClient>& captain : captains)
        clients.push_back(&captain->client);
    return clients;
}

}  // namespace

// Captains X and O play, and others have plundered a few thousand stars; J joins, and
// at once X says five chat lines that fill X's share at J, then plunders a star. O
// hears the plunder; J gets the five lines in order and the star in its replay, after
// the others, once; nothing is refused.
TEST(ServerReplay, ChatAndAPlunderSaidWhileAReplayLeavesReachTheJoinerWhole)
{
    ServerProcess server;
    ASSERT_TRUE(server.started());
    std::vector<std::unique_ptr<JoinedClient>> plunderers = joinCaptains(8);
    JoinedClient o, x;
    ASSERT_TRUE(o.join());
    ASSERT_TRUE(x.join());
    ASSERT_FALSE(::testing::Test::HasFailure());
    std::vector<int32_t> heard;
    ASSERT_TRUE(plunderStars(clientsOf(plunderers), o.client, 10000000, 3000, WAIT_MS, &heard));

    JoinedClient j;
    ASSERT_TRUE(j.join());
    // Five lines that X's share at a recipient just holds, and a plunder beyond it.
    const size_t lineBytes = RELAY_SHARE_BYTES / 5;
    const std::string prefix = "TALK " + std::to_string(x.id) + " ";
    const std::string text(lineBytes - prefix.size() - 1, 'x');
    std::string said;
    std::vector<std::string> talks;
    for (int i = 0; i < 5; ++i) {
        const std::string line = text.substr(0, text.size() - 1) + static_cast<char>('a' + i);
        said += "TALK " + line + "\n";
        talks.push_back(prefix + line);
    }
    const int32_t star = 50000000;
    ASSERT_TRUE(x.client.sendText(said + "PLUN " + std::to_string(star) + "\n"));
    heard.push_back(star);

    ASSERT_TRUE(pumpUntil([&] { return o.client.countUnread("PLUN " + std::to_string(star)) > 0; }, WAIT_MS));
    ASSERT_TRUE(pumpUntil(
        [&] {
            const ReceivedJoinReply reply = receivedJoinReply(j.client);
            return reply.stars.size() >= heard.size() && reply.indexAfter(talks.back()) >= 0;
        },
        WAIT_MS));
    const ReceivedJoinReply reply = receivedJoinReply(j.client);
    EXPECT_EQ(reply.stars, heard);
    int before = -1;
    for (const std::string& talk : talks) {
        const int at = reply.indexAfter(talk);
        EXPECT_GT(at, before) << talk;
        before = at;
    }
    EXPECT_TRUE(server.logLinesWith(">> DROP PLUN line not relayed").empty());
    EXPECT_TRUE(server.logLinesWith(">> DROP TALK line not relayed").empty());
}

// A household of eight behind one address plunders 2,600 stars, then a captain of
// another address 100 more: a captain who joins then is replayed all 2,700, in the
// order the server took them, and the log has one record of the replay.
TEST(ServerReplay, AJoinersReplayHoldsEveryPlunderOfTheGameInTheOrderReceived)
{
    ServerProcess server;
    ASSERT_TRUE(server.started());
    std::vector<std::unique_ptr<JoinedClient>> household = joinCaptains(8, nextSourceAddress());
    std::vector<std::unique_ptr<JoinedClient>> neighbour = joinCaptains(1);
    JoinedClient observer;
    ASSERT_TRUE(observer.join());
    ASSERT_FALSE(::testing::Test::HasFailure());
    std::vector<int32_t> heard;
    ASSERT_TRUE(plunderStars(clientsOf(household), observer.client, 10000000, 2600, WAIT_MS, &heard));
    ASSERT_TRUE(plunderStars(clientsOf(neighbour), observer.client, 20000000, 100, WAIT_MS, &heard));

    JoinedClient joiner;
    ASSERT_TRUE(joiner.join());
    ASSERT_TRUE(pumpUntil([&] { return receivedJoinReply(joiner.client).stars.size() >= heard.size(); }, WAIT_MS));
    const ReceivedJoinReply reply = receivedJoinReply(joiner.client);
    EXPECT_EQ(reply.stars, heard);
    EXPECT_EQ(reply.plays.size(), 10u);
    report("the joiner", "replay of " + std::to_string(reply.stars.size()) + " stars, whole reply in " +
                             std::to_string(reply.lastStarAt - joiner.joinSentAt) + " ms");
    ASSERT_TRUE(server.waitForLog(" << PLUN replay of 2700 stars", WAIT_MS));
    const std::string column = logAddressColumn(joiner.client.sourceAddress());
    size_t replayRecords = 0, plunderLinesToJoiner = 0;
    for (const std::string& line : server.logLinesWith(" << PLUN ")) {
        if (line.find(column) == std::string::npos)
            continue;
        if (line.find(" << PLUN replay of 2700 stars in 270 lines") != std::string::npos)
            ++replayRecords;
        else
            ++plunderLinesToJoiner;
    }
    EXPECT_EQ(replayRecords, 1u);
    EXPECT_EQ(plunderLinesToJoiner, 0u);
}

// Ten thousand plunders kept and 31 captains: a joiner that reads as fast as it can,
// then one at the real client's pace (a receive of 1 KB every 30 ms frame), each get
// the whole reply and, amid its replay, the chat and ship report relayed right after
// their join; the plunder said then comes in the replay. Then, with thirty thousand kept, one that reads at
// part of the client's pace and sends nothing but its answers to "PING" takes a reply
// that lasts longer than the silence limit, and is not dropped.
TEST(ServerReplay, ATenThousandPlunderReplyLeavesWholeAndNoJoinerIsDroppedWhileItLeaves)
{
    ServerSettings settings;
    settings.arguments = {"--plunders-per-captain", "2048"};
    ServerProcess server(settings);
    ASSERT_TRUE(server.started());
    std::vector<std::unique_ptr<JoinedClient>> plunderers = joinCaptains(29);
    JoinedClient o, x;
    ASSERT_TRUE(o.join());
    ASSERT_TRUE(x.join());
    ASSERT_FALSE(::testing::Test::HasFailure());
    std::vector<int32_t> heard;
    ASSERT_TRUE(plunderStars(clientsOf(plunderers), o.client, 10000000, 10000, WAIT_MS, &heard));
    o.client.skipAll();

    struct Reader {
        const char* what;
        size_t paceBytes;
        int paceMs;
    };
    const Reader readers[] = {{"a fast reader", 0, 0}, {"a reader at the client's pace", 1024, 30},
                              {"a reader at part of that pace", 1024, 50}};
    int round = 0;
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.what);
        if (reader.paceMs > 30) {
            ASSERT_TRUE(plunderStars(clientsOf(plunderers), o.client, 40000000, 20000, WAIT_MS, &heard));
            o.client.skipAll();
        }
        JoinedClient j;
        j.client.setReadPace(reader.paceBytes, reader.paceMs);
        ASSERT_TRUE(j.join());
        // Right after the join: X chats, plunders and flies.
        const std::string talk = "TALK " + std::to_string(x.id) + " welcome " + std::to_string(round);
        const std::string plunder = "PLUN " + std::to_string(30000000 + round);
        const std::string ship = "SHIP " + std::to_string(x.id) + " " + shipPayload(round);
        ASSERT_TRUE(x.client.sendText("TALK welcome " + std::to_string(round) + "\n" + plunder + "\nSHIP " +
                                      shipPayload(round) + "\n"));
        const int64_t relayedAt = nowMs();
        // X's plunder is the game's now, carried by the replay.
        heard.push_back(30000000 + round);
        StarCounter stars;
        ASSERT_TRUE(pumpUntil(
            [&] {
                return j.client.closedByPeer() ||
                       (stars.count(j.client) >= heard.size() && receivedJoinReply(j.client).indexAfter(ship) >= 0);
            },
            WAIT_MS));
        EXPECT_FALSE(j.client.closedByPeer());
        const ReceivedJoinReply reply = receivedJoinReply(j.client);
        EXPECT_EQ(reply.stars, heard);
        EXPECT_EQ(reply.plays.size(), 31u);
        const int talkAt = reply.indexAfter(talk), shipAt = reply.indexAfter(ship);
        EXPECT_GE(talkAt, 0);
        EXPECT_GE(shipAt, 0);
        if (talkAt >= 0 && shipAt >= 0) {
            const int64_t last = std::max(reply.afterTimes[talkAt], reply.afterTimes[shipAt]);
            report(reader.what, "replay of " + std::to_string(reply.stars.size()) + " stars, whole reply " +
                                    std::to_string(reply.lastStarAt - j.joinSentAt) + " ms after its JOIN; what " +
                                    "was relayed right after it came " + std::to_string(last - relayedAt) +
                                    " ms after it was sent");
        }
        ASSERT_TRUE(j.client.sendLine("PART"));
        const std::string part = "PART " + std::to_string(j.id);
        ASSERT_TRUE(pumpUntil([&] { return o.client.countUnread(part) > 0; }, WAIT_MS));
        o.client.skipAll();
        ++round;
    }
    // Nobody was dropped meanwhile.
    EXPECT_TRUE(server.logLinesWith(" >> DEAD ").empty());
    floodlog::expectEveryLineARecord(floodlog::logLines(server));
}

// 20 captains plunder 40,000 stars; J joins and reads at the real client's pace, and its
// reply takes some ten seconds. Meanwhile X says a line of 110 characters every 1.5 s,
// within the chat rate: J and the observer O each get all eight, J's replay is whole,
// in order, each star once, after "IDEN", "ARTI" and the "PLAY" lines, and no relay
// to J is refused.
TEST(ServerReplay, AJoinerAtTheClientsPaceLosesNoChatWhileAFortyThousandStarReplyLeaves)
{
    const int STARS = 40000;
    const int LINES = 8;
    const int LINE_INTERVAL_MS = 1500;
    ServerSettings settings;
    settings.arguments = {"--plunders-per-captain", "2048"};
    ServerProcess server(settings);
    ASSERT_TRUE(server.started());
    std::vector<std::unique_ptr<JoinedClient>> plunderers = joinCaptains(20);
    JoinedClient o, x;
    ASSERT_TRUE(o.join());
    ASSERT_TRUE(x.join());
    ASSERT_FALSE(::testing::Test::HasFailure());
    std::vector<int32_t> heard;
    ASSERT_TRUE(plunderStars(clientsOf(plunderers), o.client, 10000000, STARS, WAIT_MS, &heard));
    o.client.skipAll();
    for (const std::unique_ptr<JoinedClient>& plunderer : plunderers)
        plunderer->client.setLineHandler([](const std::string&, int64_t) {});

    JoinedClient j;
    j.client.setReadPace(1024, 30);
    ASSERT_TRUE(j.join());
    std::vector<std::string> talks;
    int64_t nextLineAt = nowMs();
    StarCounter stars;
    const auto heardAll = [&](const TestClient& client) {
        for (const std::string& talk : talks) {
            if (std::find(client.lines().begin(), client.lines().end(), talk) == client.lines().end())
                return false;
        }
        return &client != &j.client || stars.count(client) >= heard.size();
    };
    ASSERT_TRUE(pumpUntil(
        [&] {
            if (talks.size() < static_cast<size_t>(LINES) && nowMs() >= nextLineAt) {
                std::string text = "line " + std::to_string(talks.size()) + " ";
                text += std::string(110 - text.size(), 'c');
                EXPECT_TRUE(x.client.sendLine("TALK " + text));
                talks.push_back("TALK " + std::to_string(x.id) + " " + text);
                nextLineAt += LINE_INTERVAL_MS;
            }
            return j.client.closedByPeer() ||
                   (talks.size() == static_cast<size_t>(LINES) && heardAll(j.client) && heardAll(o.client));
        },
        WAIT_MS));
    ASSERT_FALSE(j.client.closedByPeer());
    const ReceivedJoinReply reply = receivedJoinReply(j.client);
    EXPECT_EQ(reply.stars, heard);
    EXPECT_EQ(reply.plays.size(), 22u);
    ASSERT_FALSE(j.client.lines().empty());
    EXPECT_EQ(j.client.lines()[1].compare(0, 5, "IDEN "), 0);
    EXPECT_EQ(j.client.lines()[2].compare(0, 5, "ARTI "), 0);
    int talkAt = -1;
    for (const std::string& talk : talks) {
        const int at = reply.indexAfter(talk);
        EXPECT_GT(at, talkAt) << talk;
        talkAt = at;
    }
    report("the joiner at the client's pace", "replay of " + std::to_string(reply.stars.size()) +
                                                  " stars, whole reply " +
                                                  std::to_string(reply.lastStarAt - j.joinSentAt) +
                                                  " ms after its JOIN; all " + std::to_string(LINES) +
                                                  " chat lines came");
    EXPECT_TRUE(server.logLinesWith(">> DROP TALK line not relayed").empty());
    EXPECT_TRUE(server.logLinesWith(" >> DEAD ").empty());
}
