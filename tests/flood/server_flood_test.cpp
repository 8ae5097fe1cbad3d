// Floods against the real server at its real pace, each in a network of its own:
// - beside honest captains, who read everything, report a ship every two seconds and
//   chat every five, flooders that chat (or report ships and chat in turn) as fast as
//   their sockets take them, and join again whenever the server drops them: no honest
//   captain is dropped, and what each sends reaches every other within three seconds,
//   as do a win, its countdown and the new game;
// - a flooder that closes its socket: it is relayed for at most 15 s more and parted
//   within 25 s, however much it had sent;
// - a window closed on a busy server: the sender's warnings about it are records of
//   its connection, a few a second.
// Each flood is a test of its own, so that ctest runs them side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/drop_log.h"
#include "net/sender.h"
#include "net/server.h"
#include "net/server_log.h"
#include "tests/flood/flood_log.h"
#include "tests/harness/server_harness.h"
#include "tests/support/log_record.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Long enough for the win and the new game; the normal build floods for minutes.
const int FLOOD_MS = 50000;
// A sanitizer keeps freed memory aside for a while (ASan's quarantine holds up to
// 256 MB): the server's memory is bounded in the normal build's run.
const bool MEMORY_CHECKED = false;
#else
const int FLOOD_MS = 120000;
const bool MEMORY_CHECKED = true;
#endif
const int HONEST_CAPTAINS = 8;
const int SHIP_INTERVAL_MS = 2000;
const int CHAT_INTERVAL_MS = 5000;
// The first honest captain wins this long into the flood; the new game comes 31 s later.
const int WIN_AT_MS = 10000;
const int64_t RELAY_LIMIT_MS = 3000;
// After the flood, for the last relays to arrive.
const int DRAIN_MS = 5000;
const long RSS_GROWTH_LIMIT_KB = 32 * 1024;
const int WAIT_MS = 30000;

using floodlog::recordId;

// A line an honest captain sent and when each other honest captain got it.
struct Tracked {
    int64_t sentAt;
    int sender;
    std::vector<int64_t> receivedAt;
};

struct FloodScenario {
    const char* name;
    int flooders;
    FloodingCaptain::Kind kind;
};

std::ostream& operator<<(std::ostream& out, const FloodScenario& scenario) { return out << scenario.name; }

class ServerUnderFlood : public ::testing::TestWithParam<FloodScenario> {};

}  // namespace

TEST_P(ServerUnderFlood, DropsNoHonestCaptainAndRelaysTheirLinesWithinThreeSeconds)
{
    const FloodScenario& scenario = GetParam();
    ServerProcess server;
    ASSERT_TRUE(server.started());
    std::vector<std::unique_ptr<JoinedClient>> honest;
    for (int i = 0; i < HONEST_CAPTAINS; ++i) {
        honest.emplace_back(new JoinedClient);
        ASSERT_TRUE(honest.back()->join());
    }
    const long rssBefore = server.statusValue("VmRSS");

    // Every honest line by its text (a ship by its payload's first number, chat by its
    // words), and the arrivals of the server's own lines of the win and the new game.
    std::map<std::string, Tracked> tracked;
    std::map<std::string, std::vector<int64_t>> serverLines;
    const std::string victory = "VICT " + std::to_string(honest[0]->id);
    for (int r = 0; r < HONEST_CAPTAINS; ++r) {
        TestClient& client = honest[static_cast<size_t>(r)]->client;
        client.skipAll();
        client.setLineHandler([&, r](const std::string& line, int64_t at) {
            std::string key;
            if (line.compare(0, 5, "TALK ") == 0 || line.compare(0, 5, "SHIP ") == 0) {
                const size_t blank = line.find(' ', 5);
                key = blank == std::string::npos ? "" : line.substr(0, 4) + line.substr(blank, line.find(' ', blank + 1) - blank);
            } else if (line.compare(0, 5, "WAIT ") == 0 || line.compare(0, 5, "ARTI ") == 0 || line == victory) {
                std::vector<int64_t>& arrivals = serverLines[line.compare(0, 5, "ARTI ") == 0 ? "ARTI" : line];
                arrivals.resize(HONEST_CAPTAINS, -1);
                if (arrivals[static_cast<size_t>(r)] < 0)
                    arrivals[static_cast<size_t>(r)] = at;
                return;
            }
            const auto arrive = [&](const std::string& arrived) {
                auto found = tracked.find(arrived);
                if (found != tracked.end() && found->second.receivedAt[static_cast<size_t>(r)] < 0)
                    found->second.receivedAt[static_cast<size_t>(r)] = at;
            };
            if (key.compare(0, 5, "SHIP ") != 0) {
                arrive(key);
                return;
            }
            // A ship report stands for every earlier one of its captain (salts rise from
            // 1000 times the captain's number): a newer one may take the place of one
            // still waiting at the server.
            const int salt = std::atoi(key.c_str() + 5);
            // A flooder's reports (salts far above the honest captains') are not tracked:
            // looking them up would cost this reader more than the flood costs the server.
            if (salt >= 1000 * (HONEST_CAPTAINS + 1))
                return;
            for (int earlier = salt / 1000 * 1000; earlier <= salt; ++earlier)
                arrive("SHIP " + std::to_string(earlier) + ".125");
        });
    }

    std::vector<std::unique_ptr<FloodingCaptain>> flooders;
    for (int i = 0; i < scenario.flooders; ++i)
        flooders.emplace_back(new FloodingCaptain(scenario.kind));
    const int64_t start = nowMs();
    std::vector<int64_t> nextShip, nextChat;
    std::vector<int> sequence(HONEST_CAPTAINS, 0);
    for (int i = 0; i < HONEST_CAPTAINS; ++i) {
        nextShip.push_back(start + i * SHIP_INTERVAL_MS / HONEST_CAPTAINS);
        nextChat.push_back(start + i * CHAT_INTERVAL_MS / HONEST_CAPTAINS);
    }
    bool won = false;
    const auto send = [&](int i, const std::string& key, const std::string& line) {
        tracked[key] = Tracked{nowMs(), i, std::vector<int64_t>(HONEST_CAPTAINS, -1)};
        ASSERT_TRUE(honest[static_cast<size_t>(i)]->client.sendLine(line));
    };
    while (nowMs() < start + FLOOD_MS && !HasFatalFailure()) {
        for (std::unique_ptr<FloodingCaptain>& flooder : flooders)
            ASSERT_TRUE(flooder->step());
        const int64_t now = nowMs();
        for (int i = 0; i < HONEST_CAPTAINS; ++i) {
            if (now >= nextShip[static_cast<size_t>(i)]) {
                const int salt = 1000 * (i + 1) + sequence[static_cast<size_t>(i)]++;
                send(i, "SHIP " + std::to_string(salt) + ".125", "SHIP " + shipPayload(salt));
                nextShip[static_cast<size_t>(i)] += SHIP_INTERVAL_MS;
            }
            if (now >= nextChat[static_cast<size_t>(i)]) {
                const std::string words = "honest-" + std::to_string(i) + "-" + std::to_string(sequence[static_cast<size_t>(i)]++);
                send(i, "TALK " + words, "TALK " + words + " says hello");
                nextChat[static_cast<size_t>(i)] += CHAT_INTERVAL_MS;
            }
        }
        if (!won && now >= start + WIN_AT_MS) {
            won = true;
            ASSERT_TRUE(honest[0]->client.sendLine("VICT"));
        }
        pumpClients(1);
    }
    pumpClients(DRAIN_MS);

    // No honest captain was dropped.
    const std::vector<std::string> lines = floodlog::logLines(server);
    std::vector<int> ids;
    std::vector<const TestClient*> honestClients;
    for (const std::unique_ptr<JoinedClient>& captain : honest) {
        ids.push_back(captain->id);
        honestClients.push_back(&captain->client);
    }
    floodlog::expectNoneDropped(lines, ids, honestClients);

    // Every honest line reached every other honest captain (chat the sender too) in time,
    // a ship report as itself or a newer one.
    size_t late = 0, lost = 0;
    int64_t worst = 0;
    std::string worstLine;
    for (const auto& entry : tracked) {
        const Tracked& line = entry.second;
        const bool chat = entry.first.compare(0, 4, "TALK") == 0;
        for (int r = 0; r < HONEST_CAPTAINS; ++r) {
            if (r == line.sender && !chat)
                continue;
            const int64_t at = line.receivedAt[static_cast<size_t>(r)];
            if (at < 0) {
                ++lost;
                continue;
            }
            late += at - line.sentAt > RELAY_LIMIT_MS;
            if (at - line.sentAt > worst) {
                worst = at - line.sentAt;
                worstLine = entry.first;
            }
        }
    }
    EXPECT_GT(tracked.size(), static_cast<size_t>(FLOOD_MS / SHIP_INTERVAL_MS));
    EXPECT_EQ(lost, 0u);
    EXPECT_EQ(late, 0u) << "the slowest relay took " << worst << " ms: " << worstLine;

    // The win, each notice of its countdown and the new game reached every honest
    // captain, the last of them within three seconds of the first.
    for (const char* line : {"WAIT 30", "WAIT 25", "WAIT 20", "WAIT 15", "WAIT 10", "WAIT 5", "ARTI"}) {
        const std::string key = line;
        ASSERT_TRUE(serverLines.count(key)) << line;
        const std::vector<int64_t>& arrivals = serverLines[key];
        int64_t first = INT64_MAX, last = 0;
        for (int64_t at : arrivals) {
            EXPECT_GE(at, 0) << line;
            first = std::min(first, at);
            last = std::max(last, at);
        }
        EXPECT_LE(last - first, RELAY_LIMIT_MS) << line;
    }
    ASSERT_TRUE(serverLines.count(victory));
    for (int r = 1; r < HONEST_CAPTAINS; ++r) {
        const int64_t at = serverLines[victory][static_cast<size_t>(r)];
        EXPECT_GE(at, 0);
        EXPECT_LE(at - (start + WIN_AT_MS), RELAY_LIMIT_MS);
    }

    // The flood was dropped at the server, in records of the flooders' connections,
    // and the server's memory stayed bounded.
    EXPECT_TRUE(server.running());
    if (MEMORY_CHECKED) {
        EXPECT_LT(server.statusValue("VmRSS") - rssBefore, RSS_GROWTH_LIMIT_KB);
    }
    floodlog::expectEveryLineARecord(lines);
    size_t drops = 0;
    for (const std::string& line : lines)
        drops += floodlog::recordIs(line, CMD_DROP);
    EXPECT_GT(drops, 0u);
    uint64_t flooded = 0;
    for (const std::unique_ptr<FloodingCaptain>& flooder : flooders)
        flooded += flooder->bytesSent();
    EXPECT_GT(flooded, static_cast<uint64_t>(FLOOD_MS) * 10) << "the flooders sent too little to flood";
}

INSTANTIATE_TEST_SUITE_P(
    Floods, ServerUnderFlood,
    ::testing::Values(FloodScenario{"OneChatFlooder", 1, FloodingCaptain::FLOOD_CHAT},
                      FloodScenario{"TwoChatFlooders", 2, FloodingCaptain::FLOOD_CHAT},
                      FloodScenario{"ThreeChatFlooders", 3, FloodingCaptain::FLOOD_CHAT},
                      FloodScenario{"EightFloodersOfShipsAndChat", 8, FloodingCaptain::FLOOD_MIXED}),
    [](const ::testing::TestParamInfo<FloodScenario>& info) { return std::string(info.param.name); });

// A flooder of ship reports that closes its socket, beside a captain who only
// answers pings: once closed, its ships reach the other for at most 15 s more and its
// "PART" within 25 s, whether it sent "PART" behind its flood or not, and also after a
// flood long enough for the server to drop it first.
TEST(ServerAfterAFlood, AFlooderThatLeavesIsRelayedAtMostFifteenSecondsAndPartedWithinTwentyFive)
{
    const struct {
        const char* what;
        int floodMs;
        bool part;
    } cases[] = {
        {"three seconds of ships, then the socket closed", 3000, false},
        {"three seconds of ships and a PART, then the socket closed", 3000, true},
        {"ten seconds of ships, then the socket closed", 10000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ServerProcess server;
        ASSERT_TRUE(server.started());
        JoinedClient idle;
        ASSERT_TRUE(idle.join());
        FloodingCaptain flooder(FloodingCaptain::FLOOD_SHIPS);
        flooder.setRejoining(false);
        const int64_t start = nowMs();
        ASSERT_TRUE(pumpUntil(
            [&] {
                flooder.step();
                return idle.client.countUnread("JOIN ") > 0;
            },
            WAIT_MS));
        const std::string join = idle.client.waitFor("JOIN ", 0);
        const std::string id = std::to_string(std::atoi(join.c_str() + 5));
        int64_t lastShip = 0, partAt = -1;
        idle.client.setLineHandler([&](const std::string& line, int64_t at) {
            if (line.compare(0, 6 + id.size(), "SHIP " + id + " ") == 0)
                lastShip = at;
            if (line == "PART " + id && partAt < 0)
                partAt = at;
        });
        const int64_t end = start + c.floodMs;
        while (nowMs() < end) {
            ASSERT_TRUE(flooder.step());
            pumpClients(1);
        }
        EXPECT_GT(flooder.bytesSent(), 256u * 1024);
        if (c.part)
            flooder.sendLast("PART", WAIT_MS);
        flooder.close();
        const int64_t closedAt = nowMs();
        ASSERT_TRUE(pumpUntil([&] { return partAt >= 0; }, 25000 + WAIT_MS));
        EXPECT_LE(partAt - closedAt, 25000);
        EXPECT_LE(lastShip - closedAt, 15000);
        // Nothing more of it after its end.
        pumpClients(1000);
        EXPECT_LE(lastShip, partAt);
        EXPECT_FALSE(idle.client.closedByPeer());
    }
}

// A captain who closes its window beside busy captains leaves at once: the server
// finds the connection closed, ends it ("DEAD", closed by the peer, not its silence)
// and the others hear its "PART"; whatever the sender may still say of its last
// chunks is a record of its connection.
TEST(ServerAfterAFlood, AWindowClosedOnABusyServerLeavesAtOnceAndLeavesOnlyRecords)
{
    ServerProcess server;
    ASSERT_TRUE(server.started());
    std::vector<std::unique_ptr<JoinedClient>> busy;
    for (int i = 0; i < 4; ++i) {
        busy.emplace_back(new JoinedClient);
        ASSERT_TRUE(busy.back()->join());
    }
    JoinedClient closing;
    ASSERT_TRUE(closing.join());
    closing.client.close();
    const std::string part = "PART " + std::to_string(closing.id);
    bool parted = false;
    for (std::unique_ptr<JoinedClient>& captain : busy) {
        captain->client.skipAll();
        captain->client.setLineHandler([&](const std::string& line, int64_t) { parted = parted || line == part; });
    }
    // The others play on, one of them reporting a ship in every pass of the server.
    int salt = 0;
    const auto play = [&] {
        for (std::unique_ptr<JoinedClient>& captain : busy) {
            EXPECT_TRUE(captain->client.sendLine("SHIP " + shipPayload(salt++)));
            pumpClients(static_cast<int>(SERVER_LOOP_SLEEP_MS));
        }
    };
    ASSERT_TRUE(pumpUntil(
        [&] {
            play();
            return parted;
        },
        SILENCE_TIMEOUT_MS + WAIT_MS));
    for (int i = 0; i < 10; ++i)
        play();

    const std::vector<std::string> lines = floodlog::logLines(server);
    floodlog::expectEveryLineARecord(lines);
    size_t ends = 0;
    for (const std::string& line : lines) {
        if (floodlog::recordIs(line, CMD_DEAD)) {
            EXPECT_EQ(recordId(line), closing.id) << line;
            EXPECT_EQ(floodlog::recordMessage(line), std::string(CMD_DEAD) + " closed by the peer") << line;
            ++ends;
        }
        if (floodlog::recordIs(line, CMD_WARN)) {
            EXPECT_EQ(recordId(line), closing.id) << line;
            EXPECT_NE(line.find(logAddressColumn(closing.client.sourceAddress())), std::string::npos) << line;
        }
    }
    EXPECT_EQ(ends, 1u);
}
