// Abuse of the real server at its real pace, each scenario in a network of its own,
// beside honest captains who play as real clients do (tests/harness HonestCaptain)
// (what comes back again and again from one address is tests/flood/
// server_address_test.cpp's):
// - the server stopped for twelve seconds at a time, longer than its silence limit:
//   nobody is dropped, and what waited arrives within three seconds of running time;
// - plunders that are no star id, and a captain that comes back again and again with
//   more stars than its share: captains who join later get the honest plunders, a
//   replay of every star relayed before, and their whole reply in time;
// - connections that send junk, and connections the full server refuses, some reset
//   before it answers: every line of the log stays a record, a few a second of each.
// Each scenario is a test of its own, so that ctest runs them side by side.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "net/drop_log.h"
#include "net/scrambler.h"
#include "net/server.h"
#include "net/wire.h"
#include "tests/flood/flood_log.h"
#include "tests/flood/flood_play.h"
#include "tests/harness/server_harness.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const int STOPS = 2;
const int PLUNDER_FLOOD_MS = 36000;
#else
const int STOPS = 3;
const int PLUNDER_FLOOD_MS = 56000;
#endif
const int WAIT_MS = 10000;
using namespace floodplay;

// DROP records in full (not the counts of those held back), per connection and second.
std::map<std::string, int> dropsPerConnectionSecond(const std::vector<std::string>& lines)
{
    return floodlog::perConnectionSecond(lines, CMD_DROP, dropSummaryText(0).substr(1));
}

}  // namespace

// The server is stopped (SIGSTOP) for twelve seconds, longer than its silence limit,
// three times (twice under a sanitizer) with some play between, while sixteen honest
// captains play on: nobody is dropped, nothing they send is lost, and everything
// arrives within three seconds of the server's running time after its sending (what
// was sent in a stop, within three seconds of its end).
TEST(ServerUnderAbuse, StoppedForTwelveSecondsAtATimeItDropsNobodyAndCatchesUp)
{
    const int PLAY_MS = 5000;
    const int STOP_MS = 12000;
    ServerProcess server;
    ASSERT_TRUE(server.started());
    HonestCrew crew;
    ASSERT_TRUE(crew.join(16));
    struct Stop {
        int64_t at;
        int64_t endedAt;
    };
    std::vector<Stop> stops;
    play(crew, PLAY_MS);
    for (int i = 0; i < STOPS && !HasFatalFailure(); ++i) {
        const int64_t at = nowMs();
        ASSERT_EQ(kill(server.pid(), SIGSTOP), 0);
        play(crew, STOP_MS);
        ASSERT_EQ(kill(server.pid(), SIGCONT), 0);
        stops.push_back(Stop{at, nowMs()});
        play(crew, PLAY_MS);
    }
    drain(crew);

    // Three seconds of the server's running time: a stop within them adds its length.
    const RelayDeadline deadline = [&](int64_t sentAt) {
        int64_t due = sentAt + RELAY_LIMIT_MS;
        for (const Stop& stop : stops) {
            if (due > stop.at && sentAt < stop.endedAt)
                due += stop.endedAt - std::max(sentAt, stop.at);
        }
        return due;
    };
    const std::vector<RelayLedger::Delivery> deliveries = crew.ledger().deliveries();
    const DeliveryFigures lines = deliveryFigures(deliveries, CHAT_AND_PLUNDERS, deadline);
    const DeliveryFigures ships = deliveryFigures(deliveries, SHIPS, deadline);
    report("chat and plunders", lines.text());
    report("ship reports (that one or a newer)", ships.text());
    EXPECT_EQ(lines.lost, 0u) << lines.worst;
    EXPECT_EQ(lines.late, 0u) << lines.worst;
    EXPECT_EQ(ships.lost, 0u) << ships.worst;
    EXPECT_EQ(ships.late, 0u) << ships.worst;
    EXPECT_TRUE(server.running());
    const std::vector<std::string> log = floodlog::logLines(server);
    report("honest captains dropped", expectCrewKept(log, crew));
    report("log lines that are no record", std::to_string(floodlog::expectEveryLineARecord(log)));
}

// Beside eight honest captains: a captain who sends, just slower than the server reads,
// "PLUN" lines that are no star id (junk, and many ids at once), and one that comes
// back again and again with 128 new stars each time (its first eight comings, which
// its join credit takes at once, are past its address's plunders of the game). Honest
// captains join later, twice, and one more captain chats a burst while the last
// joiner's reply is still on its way. Each joiner's reply comes whole within three
// seconds of its "JOIN", with a replay of valid star ids that holds every honest
// plunder sent before (or the plunder reaches it as a relay); no junk is relayed; what
// is kept out is a DROP record of its sender, a few a second in full; the burst's
// relay, where refused to the one joiner, says so in the singular; nobody honest is
// dropped, and all honest lines arrive within three seconds.
TEST(ServerUnderAbuse, PlunderFloodsLeaveLaterJoinersAWholeReplayOfValidStarsInTime)
{
    const int JOINER_COUNT = 2;
    const int64_t JUNK_INTERVAL_MS = 60;
    const int CHURN_STARS = 128;
    const int64_t HOLD_MS = 3000;
    const int BURST_LINES = 6;
    ServerProcess server;
    ASSERT_TRUE(server.started());
    HonestCrew crew;
    ASSERT_TRUE(crew.join(8));
    JoinedClient junk, speaker;
    ASSERT_TRUE(junk.join());
    ASSERT_TRUE(speaker.join());
    junk.client.skipAll();
    junk.client.setLineHandler([](const std::string&, int64_t) {});
    // The newest ship salt the speaker has of each captain.
    std::map<int, int> shipsHeard;
    speaker.client.skipAll();
    speaker.client.setLineHandler([&shipsHeard](const std::string& line, int64_t) {
        int id = -1, salt = -1;
        if (std::sscanf(line.c_str(), "SHIP %d %d.", &id, &salt) == 2)
            shipsHeard[id] = std::max(shipsHeard[id], salt);
    });
    // Star ids of the flooders, far from the honest captains'.
    int churnStar = 40000000, junkStar = 60000000;
    ChurningCaptain plunderer([&](int) {
        std::string lines = "JOIN 329\n";
        for (int i = 0; i < CHURN_STARS; ++i)
            lines += "PLUN " + std::to_string(churnStar++) + "\n";
        return scrambleText(lines + "PART\n");
    });
    // Relayed plunders an honest captain got that were not one star id.
    size_t junkRelays = 0;
    const auto watch = [&](HonestCaptain& captain) {
        captain.setObserver([&junkRelays, &captain](const std::string& line, int64_t) {
            if (line.compare(0, 5, "PLUN ") != 0 || !captain.joinReply().playsDone)
                return;
            // Relays waiting at one captain share a line: each of its ids a star's.
            std::istringstream stars(line.substr(5));
            size_t count = 0;
            for (std::string star; stars >> star; ++count)
                junkRelays += !isStarIdText(star);
            junkRelays += count == 0 || count > static_cast<size_t>(PLUNDER_BATCH_SIZE) ||
                          line.find("  ") != std::string::npos || line.back() == ' ';
        });
    };
    for (const std::unique_ptr<HonestCaptain>& captain : crew.captains())
        watch(*captain);

    std::vector<HonestCaptain*> joiners;
    int64_t nextJunk = 0;
    // The salts of the honest captains' answers to the last joiner's "JOIN"; the burst
    // goes once the speaker has had them all, when they no longer wait anywhere but at
    // the joiner, behind its reply.
    std::map<int, int> answers;
    bool burstSent = false;
    int junkLines = 0;
    const int64_t start = nowMs();
    const auto joinTime = [&](size_t joiner) {
        return start + static_cast<int64_t>(joiner + 1) * PLUNDER_FLOOD_MS / (JOINER_COUNT + 1);
    };
    // The returning captain is held back around the last join (its own join replies
    // are long too), so that the last joiner is the one captain with a long reply
    // waiting when the burst comes.
    const int64_t holdFrom = joinTime(JOINER_COUNT - 1) - HOLD_MS;
    int64_t holdUntil = INT64_MAX;
    play(crew, PLUNDER_FLOOD_MS, [&] {
        const int64_t now = nowMs();
        if (now < holdFrom || now >= holdUntil) {
            ASSERT_TRUE(plunderer.step());
        }
        if (now >= nextJunk) {
            std::string payload;
            if (junkLines++ % 2 == 0) {
                payload = std::string(480, 'z');
            } else {
                while (payload.size() < 470)
                    payload += std::to_string(junkStar++) + " ";
            }
            ASSERT_TRUE(junk.client.sendLine("PLUN " + payload));
            nextJunk = now + JUNK_INTERVAL_MS;
        }
        if (joiners.size() < static_cast<size_t>(JOINER_COUNT) && now >= joinTime(joiners.size())) {
            HonestCaptain* joiner = crew.joinOne();
            ASSERT_NE(joiner, nullptr);
            watch(*joiner);
            joiners.push_back(joiner);
            if (joiners.size() == static_cast<size_t>(JOINER_COUNT)) {
                for (const std::unique_ptr<HonestCaptain>& captain : crew.captains()) {
                    if (captain.get() != joiner)
                        answers[captain->id()] = captain->nextShipSalt();
                }
            }
        }
        const bool answered = std::all_of(answers.begin(), answers.end(), [&](const std::pair<const int, int>& answer) {
            return shipsHeard[answer.first] >= answer.second;
        });
        if (!answers.empty() && answered && !burstSent) {
            for (int i = 0; i < BURST_LINES; ++i)
                ASSERT_TRUE(speaker.client.sendLine("TALK " + std::string(100, static_cast<char>('a' + i))));
            burstSent = true;
            holdUntil = now + HOLD_MS;
        }
    });
    drain(crew);
    ASSERT_EQ(joiners.size(), static_cast<size_t>(JOINER_COUNT));
    EXPECT_TRUE(burstSent);

    for (HonestCaptain* joiner : joiners) {
        SCOPED_TRACE("the captain who joined " + std::to_string(joiner->joinedAt() - start) + " ms in");
        const JoinReply& reply = joiner->joinReply();
        const long replayed = server.replayedStars(joiner->client().sourceAddress());
        ASSERT_GT(replayed, 0);
        ASSERT_TRUE(reply.holds(static_cast<size_t>(replayed)));
        const std::vector<std::string> replay(reply.replayStars.begin(), reply.replayStars.begin() + replayed);
        const int64_t replyMs = reply.wholeAt(static_cast<size_t>(replayed)) - joiner->joined().joinSentAt;
        size_t notStars = 0;
        for (const std::string& star : replay)
            notStars += !isStarIdText(star);
        // Every honest plunder sent before the join: in the replay, or relayed in time.
        size_t missing = 0;
        std::string firstMissing;
        for (const RelayLedger::Delivery& plunder : crew.ledger().arrivalsAt(joiner->id(), RelayLedger::PLUNDER)) {
            if (plunder.sentAt >= joiner->joinedAt())
                continue;
            const std::string star = plunder.what.substr(5);
            const bool inReplay = std::find(replay.begin(), replay.end(), star) != replay.end();
            if (!inReplay && (plunder.receivedAt < 0 || plunder.receivedAt - plunder.sentAt > RELAY_LIMIT_MS)) {
                if (missing++ == 0)
                    firstMissing = plunder.what;
            }
        }
        report("joiner at " + std::to_string(joiner->joinedAt() - start) + " ms",
               "reply " + std::to_string(replyMs) + " ms, replay of " + std::to_string(replay.size()) +
                   " ids (" + std::to_string(notStars) + " no star id), " + std::to_string(missing) +
                   " honest plunders missing");
        EXPECT_LE(replyMs, RELAY_LIMIT_MS);
        EXPECT_LE(replay.size(), PLUNDER_GAME_MAX_STARS);
        EXPECT_EQ(notStars, 0u);
        EXPECT_EQ(missing, 0u) << firstMissing;
    }
    EXPECT_EQ(junkRelays, 0u);
    report("relayed plunders that were no star id", std::to_string(junkRelays));

    const std::vector<RelayLedger::Delivery> deliveries = crew.ledger().deliveries();
    const DeliveryFigures honest = deliveryFigures(deliveries, EVERYTHING, RELAY_LIMIT_MS);
    report("honest chat, plunders and ships", honest.text());
    EXPECT_EQ(honest.lost, 0u) << honest.worst;
    EXPECT_EQ(honest.late, 0u) << honest.worst;

    // The flooders' plunders kept out are DROP records of theirs, a few a second in full.
    const std::vector<std::string> log = floodlog::logLines(server);
    size_t junkDrops = 0, churnDrops = 0, singular = 0;
    floodlog::FaultyLines misworded("refusals to one captain worded for many");
    for (const std::string& line : log) {
        if (!floodlog::recordIs(line, CMD_DROP))
            continue;
        const int id = floodlog::recordId(line);
        const std::string message = floodlog::recordMessage(line);
        junkDrops += id == junk.id && message.find("PLUN") != std::string::npos;
        // Honest captains send no plunder to keep out (a DROP record of theirs fails
        // below): the others are the returning captain's.
        churnDrops += id != junk.id && id != speaker.id && message.find("PLUN") != std::string::npos;
        if (message.find("not relayed to 1 captain ") != std::string::npos) {
            if (message.find("not relayed to 1 captain who still has its earlier lines waiting") == std::string::npos)
                misworded.add(line);
            singular += id == speaker.id;
        }
    }
    std::string where;
    const int most = floodlog::mostPerConnectionSecond(dropsPerConnectionSecond(log), &where);
    report("DROP records", std::to_string(junkDrops) + " of the junk's plunders, " + std::to_string(churnDrops) +
                               " of the returning captain's, " + std::to_string(singular) +
                               " refusals of the burst to one joiner, " + std::to_string(misworded.count()) +
                               " refusals to one captain worded for many; at most " + std::to_string(most) +
                               " in full a second (" + where + ")");
    EXPECT_GT(junkDrops, 0u);
    EXPECT_GT(churnDrops, 0u);
    misworded.expectNone();
    EXPECT_LE(most, 2 * DROP_LOG_BURST) << where;
    report("honest captains dropped", expectCrewKept(log, crew));
    report("log lines that are no record", std::to_string(floodlog::expectEveryLineARecord(log)));
}

// Beside four honest captains: connections that send lines holding a zero byte, lines
// longer than NET_MAX_LINE, lines holding "\r", lines shorter than a command and raw
// random bytes, coming back whenever the server drops them; idle connections that
// fill the server; and connections it refuses as full, some of them reset before it
// answers. The refused ones get "MESG" and "KICK" and are closed; every line of the
// log is a record (the dropped lines DROP records of their connections, a few a second
// in full; the sender's warnings about a reset connection WARN records); the honest
// captains are not dropped and their lines arrive within three seconds.
TEST(ServerUnderAbuse, JunkAndRefusedConnectionsLeaveOnlyRecordsAndDropNoHonestCaptain)
{
    const int JUNK_MS = 30000;
    const int64_t JUNK_INTERVAL_MS = 50;
    ServerProcess server;
    ASSERT_TRUE(server.started());
    HonestCrew crew;
    ASSERT_TRUE(crew.join(4));

    std::mt19937 random(2009);
    const struct {
        const char* what;
        // The text of its DROP records; empty for junk that is not dropped as such.
        const char* dropped;
        std::function<std::string()> bytes;
    } kinds[] = {
        {"lines holding a zero byte", "zero byte",
         [] { return scrambleBytes(std::string("TALK zero\0byte\nSHIP \0\n", 22)); }},
        {"overlong lines", "longer than 1023 bytes",
         [] { return scrambleText("TALK " + std::string(NET_MAX_LINE + 200, 'x') + "\n"); }},
        {"lines holding a carriage return", "carriage return",
         [] { return scrambleText("TALK split\rhere\nSHIP 1\r2\nPLUN 7\r\n"); }},
        {"short lines", "", [] { return scrambleText("AB\nX\n\nABC\nTAL\n"); }},
        {"random bytes", "",
         [&random] {
             std::string bytes(512, '\0');
             for (char& byte : bytes)
                 byte = static_cast<char>(random() & 0xff);
             return bytes;
         }},
    };
    std::vector<std::unique_ptr<ChurningCaptain>> junk;
    for (size_t i = 0; i < sizeof(kinds) / sizeof(kinds[0]); ++i)
        junk.emplace_back(new ChurningCaptain([](int) { return std::string(); }));
    ASSERT_TRUE(pumpUntil(
        [&] {
            bool up = true;
            for (std::unique_ptr<ChurningCaptain>& connection : junk)
                up = connection->step() && connection->opened() && up;
            return up;
        },
        WAIT_MS));
    // Idle connections (they answer pings) fill the server; each is in once welcomed.
    std::vector<std::unique_ptr<TestClient>> idle;
    while (crew.captains().size() + junk.size() + idle.size() < static_cast<size_t>(MAX_CONNECTIONS)) {
        idle.emplace_back(new TestClient);
        ASSERT_TRUE(idle.back()->connect());
    }
    ASSERT_TRUE(pumpUntil(
        [&] {
            for (std::unique_ptr<TestClient>& client : idle) {
                if (client->lines().empty())
                    return false;
            }
            return true;
        },
        WAIT_MS));
    {
        SCOPED_TRACE("a connection to the full server");
        TestClient refused;
        ASSERT_TRUE(refused.connect());
        EXPECT_EQ(refused.nextLine(WAIT_MS), "MESG " + serverFullText(MAX_CONNECTIONS));
        EXPECT_EQ(refused.nextLine(WAIT_MS), std::string("KICK ") + KICK_REASON_SERVER_FULL);
        EXPECT_TRUE(refused.waitForClose(WAIT_MS));
    }

    // Further connections the full server refuses: two reset as soon as they are up,
    // before it answers, one that waits to be closed.
    std::vector<std::unique_ptr<ChurningCaptain>> refused;
    for (int i = 0; i < 3; ++i)
        refused.emplace_back(new ChurningCaptain([](int) { return std::string(); }));
    std::vector<int64_t> nextJunk(junk.size(), 0);
    play(crew, JUNK_MS, [&] {
        const int64_t now = nowMs();
        for (size_t i = 0; i < junk.size(); ++i) {
            ASSERT_TRUE(junk[i]->step());
            if (junk[i]->opened() && now >= nextJunk[i]) {
                junk[i]->sendNow(kinds[i].bytes());
                nextJunk[i] = now + JUNK_INTERVAL_MS;
            }
        }
        for (size_t i = 0; i < refused.size(); ++i) {
            ASSERT_TRUE(refused[i]->step());
            if (i < 2 && refused[i]->opened())
                refused[i]->leave(true);
        }
    });
    drain(crew);

    const std::vector<RelayLedger::Delivery> deliveries = crew.ledger().deliveries();
    const DeliveryFigures honest = deliveryFigures(deliveries, EVERYTHING, RELAY_LIMIT_MS);
    report("honest chat, plunders and ships", honest.text());
    EXPECT_EQ(honest.lost, 0u) << honest.worst;
    EXPECT_EQ(honest.late, 0u) << honest.worst;
    const std::vector<std::string> log = floodlog::logLines(server);
    report("honest captains dropped", expectCrewKept(log, crew));
    size_t bare = 0, warnings = 0;
    for (const std::string& line : log) {
        bare += line.find("WARNING!! Dropped a received line") != std::string::npos;
        warnings += floodlog::recordIs(line, CMD_WARN);
    }
    int refusals = 0;
    for (const std::unique_ptr<ChurningCaptain>& connection : refused)
        refusals += connection->connections();
    report("log lines that are no record", std::to_string(floodlog::expectEveryLineARecord(log)) + " (" +
                                               std::to_string(bare) + " bare warnings of dropped lines)");
    report("refused connections", std::to_string(refusals) + ", WARN records " + std::to_string(warnings));
    for (const auto& kind : kinds) {
        if (*kind.dropped == '\0')
            continue;
        size_t records = 0;
        for (const std::string& line : log)
            records += floodlog::recordIs(line, CMD_DROP) && line.find(kind.dropped) != std::string::npos;
        report(std::string("DROP records of ") + kind.what, std::to_string(records));
        EXPECT_GT(records, 0u) << kind.what;
    }
    std::string where;
    const int most = floodlog::mostPerConnectionSecond(dropsPerConnectionSecond(log), &where);
    report("DROP records in full a second, at most", std::to_string(most) + " (" + where + ")");
    EXPECT_LE(most, 2 * DROP_LOG_BURST) << where;
    EXPECT_GT(warnings, 0u) << "no warning of the sender about a reset connection";
}
