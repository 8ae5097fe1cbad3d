// What comes back again and again to the real server, from one address and from
// many, beside honest captains who play as real clients do, each scenario in a network
// of its own and every scripted captain from a loopback address of its own unless it
// shares one on purpose:
// - captains who join and part as fast as the server lets them: each honest captain
//   hears from an address at most its join credit of joins, and none of the honest
//   lines is lost or slow;
// - captains who join, plunder 32 new stars (and the prize's) and part, again and
//   again: of each churning connection at most its address's share is relayed, never
//   the prize, and every honest plunder still is;
// - connections that connect and close as fast as they can: they hold no slot, and
//   every captain joining from elsewhere is in within three seconds;
// - a long game of 31 busy captains, eight of them sharing an address: every plunder
//   relayed, and a late joiner's replay holds them all, in time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "net/address_table.h"
#include "net/scrambler.h"
#include "net/server.h"
#include "net/wire.h"
#include "tests/flood/flood_log.h"
#include "tests/flood/flood_play.h"
#include "tests/harness/server_harness.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const int CHURN_MS = 30000;
const int LONG_GAME_MS = 60000;
#else
const int CHURN_MS = 60000;
const int LONG_GAME_MS = 120000;
#endif
// The most a plunder churn may take to use up its shares (about 5 s here, 15 s under
// a sanitizer on a busy machine).
const int PLUNDER_CHURN_LIMIT_MS = 120000;
// Sessions of each churner that bring no star more show its address's share used up.
const int SESSIONS_BEYOND = 4;
const int CLOSERS_MS = 36000;
const int WAIT_MS = 10000;
// How long a joiner beside the closers may wait for its "IDEN" from its handshake. A
// sanitizer's server, started beside the sanitizer suite's other servers and their
// crews at the busiest moment of a run, has taken five seconds and more: there the
// joiner has to be in within the wait.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const int64_t CLOSERS_JOIN_LIMIT_MS = WAIT_MS;
#else
const int64_t CLOSERS_JOIN_LIMIT_MS = floodplay::RELAY_LIMIT_MS;
#endif
using namespace floodplay;

const AddressLimits DEFAULTS;

// The crew plays on until the joiner's reply is whole (the server has recorded its
// replay, and the joiner has had all of it), bounded; its replay's stars, or -1.
long playUntilReplied(HonestCrew& crew, const HonestCaptain& joiner, const ServerProcess& server)
{
    const int64_t end = nowMs() + WAIT_MS;
    long replayed = -1;
    while (nowMs() < end) {
        replayed = server.replayedStars(joiner.joined().client.sourceAddress());
        if (replayed >= 0 && joiner.joinReply().holds(static_cast<size_t>(replayed)))
            return replayed;
        if (!crew.step())
            return -1;
        pumpClients(1);
    }
    return -1;
}

// The id of a "JOIN id name" or "PART id" line.
int lineId(const std::string& line) { return std::atoi(line.c_str() + 5); }

// The churning captains of a scenario: `count` of them, all from one address or each
// from its own.
std::vector<std::unique_ptr<ChurningCaptain>> churners(int count, bool oneAddress,
                                                       const std::function<std::string(int)>& opening)
{
    const std::string shared = nextSourceAddress();
    std::vector<std::unique_ptr<ChurningCaptain>> made;
    for (int i = 0; i < count; ++i)
        made.emplace_back(new ChurningCaptain(opening, oneAddress ? shared : std::string()));
    return made;
}

// Three captains join and part again and again, beside sixteen honest captains who
// answer each join with a ship report: every honest captain hears at most an
// address's credit of their joins (eight, then one per four seconds), nobody honest is
// dropped, and of the honest lines none is lost and 99 in 100 arrive within 3 s.
void joinChurn(bool oneAddress)
{
    const int CHURNERS = 3;
    ServerProcess server;
    ASSERT_TRUE(server.started());
    HonestCrew crew;
    ASSERT_TRUE(crew.join(16));
    const std::vector<int> ids = crew.ids();
    const std::set<int> honest(ids.begin(), ids.end());
    // Joins each honest captain heard of captains that are not honest.
    std::map<int, int> notices;
    for (const std::unique_ptr<HonestCaptain>& captain : crew.captains()) {
        HonestCaptain* heard = captain.get();
        heard->setObserver([&notices, &honest, heard](const std::string& line, int64_t) {
            if (line.compare(0, 5, "JOIN ") == 0 && honest.count(lineId(line)) == 0)
                ++notices[heard->id()];
        });
    }
    std::vector<std::unique_ptr<ChurningCaptain>> churning =
        churners(CHURNERS, oneAddress, [](int) { return ChurningCaptain::joinAndPart(); });
    play(crew, CHURN_MS, [&] {
        for (std::unique_ptr<ChurningCaptain>& churner : churning)
            ASSERT_TRUE(churner->step());
    });
    drain(crew);

    int connections = 0, most = 0, fewest = INT32_MAX;
    for (const std::unique_ptr<ChurningCaptain>& churner : churning)
        connections += churner->connections();
    for (int id : ids) {
        most = std::max(most, notices[id]);
        fewest = std::min(fewest, notices[id]);
    }
    const int addresses = oneAddress ? 1 : CHURNERS;
    const int credit = addresses * (DEFAULTS.joinCredit + CHURN_MS / 1000 / DEFAULTS.joinRefillSeconds + 1);
    report("churning connections a second", std::to_string(connections * 1000.0 / CHURN_MS));
    report("join notices an honest captain heard", std::to_string(fewest) + " to " + std::to_string(most) + " in " +
                                                       std::to_string(CHURN_MS / 1000) + " s (credit " +
                                                       std::to_string(credit) + "), " +
                                                       std::to_string(most * 60000.0 / CHURN_MS) + " a minute");
    EXPECT_LE(most, credit);
    // The churn met the limit: the whole burst and most of the refills were heard.
    EXPECT_GE(fewest, addresses * DEFAULTS.joinCredit);
    const std::vector<RelayLedger::Delivery> deliveries = crew.ledger().deliveries();
    const DeliveryFigures lines = deliveryFigures(deliveries, CHAT_AND_PLUNDERS, RELAY_LIMIT_MS);
    const DeliveryFigures ships = deliveryFigures(deliveries, SHIPS, RELAY_LIMIT_MS);
    report("chat and plunders", lines.text());
    report("ship reports (that one or a newer)", ships.text());
    EXPECT_EQ(lines.lost, 0u) << lines.worst;
    EXPECT_LE(lines.p99, RELAY_LIMIT_MS);
    EXPECT_EQ(ships.lost, 0u) << ships.worst;
    EXPECT_LE(ships.p99, RELAY_LIMIT_MS);
    const std::vector<std::string> log = floodlog::logLines(server);
    size_t refusals = 0;
    for (const std::string& line : log)
        refusals += floodlog::recordIs(line, CMD_WARN) && line.find("refused: Too many") != std::string::npos;
    report("refusal records", std::to_string(refusals));
    report("honest captains dropped", expectCrewKept(log, crew));
    report("log lines that are no record", std::to_string(floodlog::expectEveryLineARecord(log)));
}

// Captains who join, plunder 32 new stars and the prize's, and part, again and again,
// with the join credit off so that only the plunder share holds them, beside eight
// honest captains; one more captain joins at the end. Of each churning connection's
// stars at most its address's share (1,024 a captain it had joined at once, and one
// session's 32 more) reaches an honest captain, and the share is reached; the prize's
// star never does, nor the joiner's replay; no honest line is lost or late.
void plunderChurn(bool oneAddress, int churnerCount)
{
    const int SESSION_STARS = 32;
    ServerSettings settings;
    settings.arguments = {"--join-credit", "0"};
    ServerProcess server(settings);
    ASSERT_TRUE(server.started());
    HonestCrew crew;
    ASSERT_TRUE(crew.join(8));
    const std::string prize = crew.captains().front()->joined().gameSetup.substr(
        0, crew.captains().front()->joined().gameSetup.find(' '));
    ASSERT_FALSE(prize.empty());
    // The churners' stars, far from the honest captains', and the honest captains' view
    // of them: the churn's star ids each heard, and whether the prize's came.
    int churnStar = 40000000;
    std::map<int, std::set<std::string>> heard;
    bool prizeHeard = false;
    for (const std::unique_ptr<HonestCaptain>& captain : crew.captains()) {
        HonestCaptain* hearer = captain.get();
        hearer->setObserver([&, hearer](const std::string& line, int64_t) {
            if (line.compare(0, 5, "PLUN ") != 0)
                return;
            std::istringstream stars(line.substr(5));
            for (std::string star; stars >> star;) {
                prizeHeard = prizeHeard || star == prize;
                if (std::atoi(star.c_str()) >= 40000000)
                    heard[hearer->id()].insert(star);
            }
        });
    }
    std::vector<std::unique_ptr<ChurningCaptain>> churning = churners(churnerCount, oneAddress, [&](int) {
        std::string lines = "JOIN 329\nPLUN " + prize + "\n";
        for (int i = 0; i < SESSION_STARS; ++i)
            lines += "PLUN " + std::to_string(churnStar++) + "\n";
        return scrambleText(lines + "PART\n");
    });
    // The crew plays and the churners churn until the condition holds (bounded).
    const auto churnUntil = [&](const std::function<bool()>& condition) {
        const int64_t end = nowMs() + PLUNDER_CHURN_LIMIT_MS;
        while (!condition() && nowMs() < end && !::testing::Test::HasFatalFailure()) {
            ASSERT_TRUE(crew.step());
            for (std::unique_ptr<ChurningCaptain>& churner : churning)
                ASSERT_TRUE(churner->step());
            pumpClients(1);
        }
    };
    const int addresses = oneAddress ? 1 : churnerCount;
    const size_t used = static_cast<size_t>(addresses * DEFAULTS.plundersPerCaptain);
    // Until every honest captain has heard a whole share of each address...
    churnUntil([&] {
        for (const std::unique_ptr<HonestCaptain>& captain : crew.captains()) {
            if (heard[captain->id()].size() < used)
                return false;
        }
        return true;
    });
    // ... and on until a few sessions more of every churner bring no star more (an
    // address's share grows with its captains joined at once).
    const int hearer = crew.captains().front()->id();
    const int64_t end = nowMs() + PLUNDER_CHURN_LIMIT_MS;
    for (size_t before = SIZE_MAX;
         heard[hearer].size() != before && nowMs() < end && !::testing::Test::HasFatalFailure();) {
        before = heard[hearer].size();
        std::vector<int> sessionsThen;
        for (const std::unique_ptr<ChurningCaptain>& churner : churning)
            sessionsThen.push_back(churner->connections());
        churnUntil([&] {
            for (size_t i = 0; i < churning.size(); ++i) {
                if (churning[i]->connections() < sessionsThen[i] + SESSIONS_BEYOND)
                    return false;
            }
            return true;
        });
    }
    HonestCaptain* joiner = crew.joinOne();
    ASSERT_NE(joiner, nullptr);
    const long replayed = playUntilReplied(crew, *joiner, server);
    ASSERT_GT(replayed, 0);
    drain(crew);

    int sessions = 0;
    for (const std::unique_ptr<ChurningCaptain>& churner : churning)
        sessions += churner->connections();
    size_t most = 0, fewest = SIZE_MAX;
    for (const std::unique_ptr<HonestCaptain>& captain : crew.captains()) {
        if (captain.get() == joiner)
            continue;
        most = std::max(most, heard[captain->id()].size());
        fewest = std::min(fewest, heard[captain->id()].size());
    }
    const size_t share = static_cast<size_t>(churnerCount) * (DEFAULTS.plundersPerCaptain + SESSION_STARS);
    report("churning sessions", std::to_string(sessions) + ", " + std::to_string(sessions * SESSION_STARS) +
                                    " stars sent");
    report("churn's stars an honest captain heard", std::to_string(fewest) + " to " + std::to_string(most) +
                                                        " (at most " + std::to_string(share) + ")");
    EXPECT_LE(most, share);
    EXPECT_GE(fewest, used);
    EXPECT_FALSE(prizeHeard);
    const JoinReply& reply = joiner->joinReply();
    const std::vector<std::string> replay(reply.replayStars.begin(), reply.replayStars.begin() + replayed);
    EXPECT_EQ(std::find(replay.begin(), replay.end(), prize), replay.end());
    // The replay holds every star relayed in the game.
    const std::set<std::string> inReplay(replay.begin(), replay.end());
    size_t unreplayed = 0;
    for (const std::string& star : heard[hearer])
        unreplayed += inReplay.count(star) == 0;
    EXPECT_EQ(unreplayed, 0u);
    const int64_t replyMs = reply.wholeAt(static_cast<size_t>(replayed)) - joiner->joined().joinSentAt;
    report("the late joiner", "replay of " + std::to_string(replay.size()) + " ids, whole reply in " +
                                  std::to_string(replyMs) + " ms");
    EXPECT_LE(replyMs, RELAY_LIMIT_MS);
    // What is relayed to the joiner waits behind its replay of a full list: of its
    // lines, none may be lost; of everyone else's, none may be late.
    std::vector<RelayLedger::Delivery> toOthers, toJoiner;
    for (const RelayLedger::Delivery& delivery : crew.ledger().deliveries())
        (delivery.recipient == joiner->id() ? toJoiner : toOthers).push_back(delivery);
    const DeliveryFigures honest = deliveryFigures(toOthers, EVERYTHING, RELAY_LIMIT_MS);
    const DeliveryFigures joined = deliveryFigures(toJoiner, EVERYTHING, RELAY_LIMIT_MS);
    report("honest chat, plunders and ships", honest.text());
    report("the same to the late joiner", joined.text());
    EXPECT_EQ(honest.lost, 0u) << honest.worst;
    EXPECT_EQ(honest.late, 0u) << honest.worst;
    EXPECT_EQ(joined.lost, 0u) << joined.worst;
    const std::vector<std::string> log = floodlog::logLines(server);
    report("honest captains dropped", expectCrewKept(log, crew));
    report("log lines that are no record", std::to_string(floodlog::expectEveryLineARecord(log)));
}

}  // namespace

TEST(ServerPerAddress, JoinChurnFromOneAddressHearsOnlyItsCredit) { joinChurn(true); }

TEST(ServerPerAddress, JoinChurnFromThreeAddressesHearsOnlyTheirCredits) { joinChurn(false); }

TEST(ServerPerAddress, PlunderChurnFromOneAddressRelaysOnlyItsShare) { plunderChurn(true, 3); }

TEST(ServerPerAddress, PlunderChurnFromEightAddressesRelaysOnlyTheirShares) { plunderChurn(false, 8); }

// Eight connections from one address connect and close as fast as they can; captains
// join from addresses of their own, one every two seconds, beside them. A closed
// connection leaves in the pass that finds it closed ("DEAD", closed by the peer), so
// the closers hold no slot: every joiner is in (its "IDEN") within three seconds of
// its handshake completing (CLOSERS_JOIN_LIMIT_MS), and none is refused. The wait is timed from the handshake,
// when the joiner waits in the server's accept queue: a server held off the processor
// for long enough lets the closers fill that queue, and then the system drops a
// joiner's connection request and sends it again a second or three later, which no
// work of the server's decides (the time from the connect call is reported).
TEST(ServerPerAddress, ConnectionsThatCloseAtOnceHoldNoSlot)
{
    const int CLOSERS = 8;
    const int JOIN_INTERVAL_MS = 2000;
    const int JOINERS = CLOSERS_MS / JOIN_INTERVAL_MS;
    ServerProcess server;
    ASSERT_TRUE(server.started());
    std::vector<std::unique_ptr<ChurningCaptain>> closers = churners(CLOSERS, true, [](int) { return std::string(); });
    std::vector<JoiningCaptain> joiners(JOINERS);
    const int64_t start = nowMs();
    size_t started = 0;
    while (!allSettled(joiners, started) && nowMs() < start + CLOSERS_MS + WAIT_MS && !HasFatalFailure()) {
        const int64_t now = nowMs();
        for (std::unique_ptr<ChurningCaptain>& closer : closers) {
            ASSERT_TRUE(closer->step());
            if (closer->opened())
                closer->leave(false);
        }
        if (started < joiners.size() && now >= start + static_cast<int64_t>(started) * JOIN_INTERVAL_MS) {
            ASSERT_TRUE(joiners[started++].start());
        }
        for (size_t i = 0; i < started; ++i)
            joiners[i].step();
        pumpClients(1);
    }
    for (const JoiningCaptain& joiner : joiners) {
        EXPECT_EQ(joiner.kick, "");
        EXPECT_GE(joiner.idenAt, 0);
    }
    const JoinTimes times = joinTimes(joiners);
    int closed = 0;
    for (const std::unique_ptr<ChurningCaptain>& closer : closers)
        closed += closer->connections();
    const std::vector<std::string> log = floodlog::logLines(server);
    size_t deadClosed = 0;
    for (const std::string& line : log)
        deadClosed += floodlog::recordIs(line, CMD_DEAD) && line.find("closed by the peer") != std::string::npos;
    report("closing connections", std::to_string(closed) + " (" + std::to_string(closed * 1000.0 / CLOSERS_MS) +
                                      " a second), " + std::to_string(deadClosed) + " ended as closed by the peer");
    report("joiners in", times.text(JOINERS));
    EXPECT_LE(times.slowestFromHandshake, CLOSERS_JOIN_LIMIT_MS);
    EXPECT_GT(deadClosed, 0u);
    report("log lines that are no record", std::to_string(floodlog::expectEveryLineARecord(log)));
}

// A long game: 31 captains, 23 from addresses of their own and eight sharing one (a
// household), each plundering a new star every two seconds. Every plunder reaches
// every other captain within three seconds, and a captain who joins at the end gets
// every one of them in its replay, its whole reply within three seconds.
TEST(ServerPerAddress, ALongBusyGameRelaysEveryPlunderAndReplaysThemAll)
{
    const int OWN = 23;
    const int HOUSEHOLD = 8;
    ServerProcess server;
    ASSERT_TRUE(server.started());
    HonestCrew crew;
    crew.setPlunderInterval(2000);
    ASSERT_TRUE(crew.join(OWN));
    const std::string household = nextSourceAddress();
    for (int i = 0; i < HOUSEHOLD; ++i)
        ASSERT_NE(crew.joinOne(household), nullptr);
    play(crew, LONG_GAME_MS);
    crew.setPlundering(false);
    drain(crew);
    HonestCaptain* joiner = crew.joinOne();
    ASSERT_NE(joiner, nullptr);
    const long replayed = playUntilReplied(crew, *joiner, server);
    ASSERT_GT(replayed, 0);
    drain(crew);

    const std::vector<RelayLedger::Delivery> deliveries = crew.ledger().deliveries();
    const DeliveryFigures plunders = deliveryFigures(deliveries, {RelayLedger::PLUNDER}, RELAY_LIMIT_MS);
    const DeliveryFigures all = deliveryFigures(deliveries, EVERYTHING, RELAY_LIMIT_MS);
    std::set<std::string> sent;
    for (const RelayLedger::Delivery& delivery : deliveries) {
        if (delivery.kind == RelayLedger::PLUNDER)
            sent.insert(delivery.what.substr(5));
    }
    const JoinReply& reply = joiner->joinReply();
    const std::set<std::string> inReplay(reply.replayStars.begin(), reply.replayStars.begin() + replayed);
    size_t missing = 0;
    for (const std::string& star : sent)
        missing += inReplay.count(star) == 0;
    const int64_t replyMs = reply.wholeAt(static_cast<size_t>(replayed)) - joiner->joined().joinSentAt;
    report("plunders", std::to_string(sent.size()) + " sent; relays " + plunders.text());
    report("honest chat, plunders and ships", all.text());
    report("the late joiner", "replay of " + std::to_string(inReplay.size()) + " ids, " +
                                  std::to_string(missing) + " plunders missing, whole reply in " +
                                  std::to_string(replyMs) + " ms");
    // A busy game: at least half the plunders the captains' pace makes.
    EXPECT_GE(sent.size(), static_cast<size_t>((OWN + HOUSEHOLD) * LONG_GAME_MS / 2000 / 2));
    EXPECT_EQ(plunders.lost, 0u) << plunders.worst;
    EXPECT_EQ(plunders.late, 0u) << plunders.worst;
    EXPECT_EQ(all.lost, 0u) << all.worst;
    EXPECT_LE(all.p99, RELAY_LIMIT_MS);
    EXPECT_EQ(missing, 0u);
    EXPECT_LE(replyMs, RELAY_LIMIT_MS);
    const std::vector<std::string> log = floodlog::logLines(server);
    report("honest captains dropped", expectCrewKept(log, crew));
}
