// What the server counts per source address, in-process: the table's limits on a fake
// clock, the plunder rules they feed (the prize, each star once, an address's plunders
// of a game), and the server's options that set them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "net/address_table.h"
#include "net/names.h"
#include "net/server.h"
#include "tests/support/log_capture.h"
#include "world/galaxy.h"
#include "world/prize.h"
#include "world/util/clock.h"

namespace {

uint32_t g_ticks = 0;
uint32_t fakeTicks() { return g_ticks; }

// The table's time on a fake clock, put back afterwards.
struct AddressTableOnAFakeClock : ::testing::Test {
    TickSource before = nullptr;
    void SetUp() override
    {
        before = tickSource();
        g_ticks = 100000;
        setTickSource(fakeTicks);
    }
    void TearDown() override { setTickSource(before); }
};

const uint32_t HOUSE = 0x0501007f;  // 127.0.1.5
const uint32_t NEIGHBOUR = 0x0601007f;

}  // namespace

// The limits of one address, step by step: its connections at once, then its join
// credit, each refusal naming the limit and the wait; a refused connection takes no
// credit, and another address is never touched.
TEST_F(AddressTableOnAFakeClock, ConnectionsAtOnceAndTheJoinCreditRefuseWithTheLimitAndTheWait)
{
    AddressTable table;
    EXPECT_EQ(hostText(HOUSE), "127.0.1.5");
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(table.admitConnection(HOUSE).admitted) << i;
    AddressAdmission refused = table.admitConnection(HOUSE);
    EXPECT_FALSE(refused.admitted);
    EXPECT_EQ(refused.kickReason, "Too many connections from this address (8 at once); try again once one has closed");
    EXPECT_EQ(refused.message, "This address already has 8 connections to the server, the most it takes from one "
                               "address.  Try again once one of them has closed.");
    EXPECT_TRUE(table.admitConnection(NEIGHBOUR).admitted);

    // Refused while eight are open, three times: no credit taken, so the one that
    // comes after a leave is refused only for the eight taken in at once.
    table.removeConnection(HOUSE, true);
    struct Step {
        uint32_t atMs;
        bool admitted;
        const char* wait;
    };
    const Step steps[] = {
        {0, false, "4 s"}, {1, false, "4 s"}, {1000, false, "3 s"}, {3999, false, "1 s"}, {4000, true, ""},
        {4001, false, "4 s"},
    };
    const uint32_t start = g_ticks;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.atMs);
        g_ticks = start + step.atMs;
        AddressAdmission admission = table.admitConnection(HOUSE);
        EXPECT_EQ(admission.admitted, step.admitted);
        if (step.admitted) {
            table.removeConnection(HOUSE, false);
            continue;
        }
        EXPECT_EQ(admission.kickReason, std::string("Too many connections from this address lately (8 at once, then one "
                                                    "every 4 s); try again in ") +
                                            step.wait);
        EXPECT_EQ(admission.message, std::string("This address has connected too often lately (8 at once, then one "
                                                 "every 4 s).  Try again in ") +
                                         step.wait + ".");
    }
    // Once all have left, and a while later, the whole credit is back.
    for (int i = 0; i < 7; ++i)
        table.removeConnection(HOUSE, true);
    g_ticks = start + 4001 + 8 * 4000;
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(table.admitConnection(HOUSE).admitted) << i;
    EXPECT_FALSE(table.admitConnection(HOUSE).admitted);

    // 0 turns a limit off.
    AddressLimits none;
    none.connections = 0;
    none.joinCredit = 0;
    AddressTable open(none);
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(open.admitConnection(HOUSE).admitted);
}

// Every join credit the options take works as written, however large the burst and
// however long the refill (a thousand a day is more milliseconds than 32 bits hold):
// the burst at once, then one a refill, and the whole burst back once all of it has
// refilled, the 32-bit ticks wrapping many times meanwhile.
TEST_F(AddressTableOnAFakeClock, EveryJoinCreditTheOptionsTakeWorksAsWritten)
{
    struct Case {
        int credit;
        int refillSeconds;
    };
    const Case cases[] = {{1, 1}, {8, 4}, {1000, 1}, {1, 86400}, {100, 86400}, {1000, 4300}, {1000, 86400}};
    const uint32_t HOUR_MS = 3600 * 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.credit) + " at once, then one every " + std::to_string(c.refillSeconds) + " s");
        AddressLimits limits;
        limits.connections = 0;
        limits.joinCredit = c.credit;
        limits.joinRefillSeconds = c.refillSeconds;
        AddressTable table(limits);
        const auto admitBurst = [&]() {
            for (int i = 0; i < c.credit; ++i) {
                ASSERT_TRUE(table.admitConnection(HOUSE).admitted) << i;
                table.removeConnection(HOUSE, false);
            }
            AddressAdmission refused = table.admitConnection(HOUSE);
            ASSERT_FALSE(refused.admitted);
            EXPECT_EQ(refused.message, "This address has connected too often lately (" + std::to_string(c.credit) +
                                           " at once, then one every " + std::to_string(c.refillSeconds) +
                                           " s).  Try again in " + std::to_string(c.refillSeconds) + " s.");
        };
        admitBurst();
        const uint32_t refillMs = static_cast<uint32_t>(c.refillSeconds) * 1000;
        g_ticks += refillMs - 1;
        EXPECT_FALSE(table.admitConnection(HOUSE).admitted);
        g_ticks += 1;
        ASSERT_TRUE(table.admitConnection(HOUSE).admitted);
        table.removeConnection(HOUSE, false);
        EXPECT_FALSE(table.admitConnection(HOUSE).admitted);
        // The whole burst's refill, an hour at a time as the server's passes see it.
        const uint64_t wholeMs = static_cast<uint64_t>(c.credit) * refillMs;
        for (uint64_t passed = 0; passed < wholeMs; passed += HOUR_MS) {
            g_ticks += static_cast<uint32_t>(std::min<uint64_t>(HOUR_MS, wholeMs - passed));
            table.settleCredits();
        }
        admitBurst();
    }
}

// A game's plunders of an address: so many for each captain it has had joined at once,
// one that has not joined counting as one; parting and coming back gains nothing, and
// a new game starts the count again from those joined then.
TEST_F(AddressTableOnAFakeClock, GamePlunderLimitIsPerCaptainJoinedAtOnceAndComingBackGainsNothing)
{
    AddressLimits limits;
    limits.plundersPerCaptain = 3;
    AddressTable table(limits);
    const auto admitted = [&](int count) {
        int passed = 0;
        for (int i = 0; i < count; ++i)
            passed += table.admitPlunder(HOUSE);
        return passed;
    };
    table.addConnection(HOUSE);
    EXPECT_EQ(table.gamePlunderLimit(HOUSE), 3u);
    EXPECT_EQ(admitted(4), 3);
    table.noteJoined(HOUSE);
    EXPECT_EQ(admitted(1), 0);
    table.addConnection(HOUSE);
    table.noteJoined(HOUSE);
    EXPECT_EQ(table.gamePlunderLimit(HOUSE), 6u);
    EXPECT_EQ(admitted(4), 3);
    // Both leave, one comes back and joins, again and again.
    for (int round = 0; round < 3; ++round) {
        table.removeConnection(HOUSE, true);
        table.removeConnection(HOUSE, true);
        table.addConnection(HOUSE);
        table.noteJoined(HOUSE);
        table.addConnection(HOUSE);
        EXPECT_EQ(admitted(1), 0) << round;
    }
    EXPECT_EQ(table.gamePlunderLimit(NEIGHBOUR), 3u);
    table.newGame();
    EXPECT_EQ(table.gamePlunderLimit(HOUSE), 3u);
    EXPECT_EQ(admitted(4), 3);

    limits.plundersPerCaptain = 0;
    AddressTable unlimited(limits);
    EXPECT_EQ(unlimited.gamePlunderLimit(HOUSE), 0u);
    for (int i = 0; i < 5000; ++i)
        ASSERT_TRUE(unlimited.admitPlunder(HOUSE));
}

// However many addresses come, the table stays within its bound, and an address with
// open connections keeps its count through it all.
TEST_F(AddressTableOnAFakeClock, StaysBoundedAndKeepsEveryAddressThatHasAConnection)
{
    AddressTable table;
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(table.admitConnection(HOUSE).admitted);
    for (uint32_t i = 0; i < ADDRESS_TABLE_MAX_ENTRIES + 500; ++i) {
        const uint32_t host = 0x0000027f + (i << 16);
        ASSERT_TRUE(table.admitConnection(host).admitted);
        table.removeConnection(host, false);
        ASSERT_LE(table.size(), ADDRESS_TABLE_MAX_ENTRIES);
    }
    EXPECT_FALSE(table.admitConnection(HOUSE).admitted);
    // Once the credits are back, a new game leaves only what still counts.
    g_ticks += 8 * 4000;
    table.newGame();
    EXPECT_EQ(table.size(), 1u);
}

namespace {

// The server's handlers on connections without sockets (all of one address, 0), on
// the level-0 galaxy with a game set up, the clock standing still.
struct ServerPlunders : AddressTableOnAFakeClock {
    std::vector<std::string> savedNames = g_freeCaptainNames;
    std::unique_ptr<GameServer> server;

    void start(const AddressLimits& limits)
    {
        Galaxy::generate();
        server.reset(new GameServer(limits));
        server->setLogging(false);
        server->startNewGame();
        for (int i = 0; i < 3; ++i)
            server->addConnection(Connection());
    }
    void TearDown() override
    {
        server.reset();
        g_freeCaptainNames = savedNames;
        AddressTableOnAFakeClock::TearDown();
    }
    std::string out(size_t position) { return server->connection(position).outBuffer(); }
    // The star ids relayed to the connection since the out-buffer held `before`.
    std::string relayedSince(size_t position, const std::string& before) { return out(position).substr(before.size()); }
};

}  // namespace

// The prize's star is no plunder: the winner's own client sends it before its VICT,
// and a hostile one could send it to hide the prize. Neither kept, relayed nor
// recorded; the VICT ends the game as ever.
TEST_F(ServerPlunders, ThePrizeStarIsNeitherRelayedNorKeptNorRecorded)
{
    start(AddressLimits());
    ASSERT_TRUE(server->handleLine(0, "JOIN 329"));
    server->setLogging(true);
    testsupport::LogCapture capture;
    const std::string before = out(1);
    const int32_t prize = getPrizeStar().id();
    ASSERT_GE(prize, 0);
    ASSERT_TRUE(server->handleLine(0, "PLUN " + std::to_string(prize)));
    EXPECT_EQ(out(1), before);
    EXPECT_TRUE(server->plunderList().empty());
    EXPECT_TRUE(capture.linesWith(">> DROP").empty());
    ASSERT_TRUE(server->handleLine(0, "VICT"));
    EXPECT_TRUE(server->restartRequested());
    EXPECT_EQ(relayedSince(1, before), "VICT " + std::to_string(server->connection(0).id()) + "\n");
}

// Each star is relayed once a game and kept for joiners, however many there are; the
// next game takes it again. Stars waiting at a recipient share lines of ten.
TEST_F(ServerPlunders, EachStarIsRelayedAndKeptOnceAGame)
{
    AddressLimits limits;
    limits.plundersPerCaptain = 0;
    start(limits);
    const int32_t prize = getPrizeStar().id();
    const size_t KEPT = 5000;
    std::vector<std::string> taken;
    for (int32_t star = 0; taken.size() < KEPT; ++star) {
        if (star == prize)
            continue;
        ASSERT_TRUE(server->handleLine(0, "PLUN " + std::to_string(star)));
        taken.push_back(std::to_string(star));
    }
    EXPECT_EQ(server->plunderList(), taken);
    std::string expected;
    for (size_t i = 0; i < taken.size(); ++i)
        expected += (i % PLUNDER_BATCH_SIZE == 0 ? "PLUN " : " ") + taken[i] +
                    (i % PLUNDER_BATCH_SIZE == PLUNDER_BATCH_SIZE - 1 ? "\n" : "");
    EXPECT_EQ(out(1), expected);
    const std::string before = out(1);
    for (const std::string& again : {taken.front(), taken[KEPT / 2], taken.back()})
        ASSERT_TRUE(server->handleLine(2, "PLUN " + again));
    EXPECT_EQ(out(1), before);
    EXPECT_EQ(server->plunderList().size(), KEPT);
    // Active enough to stay through the new game's kicks.
    for (size_t i = 0; i < server->connectionCount(); ++i) {
        server->connection(i).countActivity(true);
        server->connection(i).countActivity(true);
    }
    server->startNewGame();
    EXPECT_TRUE(server->plunderList().empty());
    ASSERT_TRUE(server->handleLine(2, "PLUN " + taken.back()));
    EXPECT_EQ(relayedSince(1, before), std::string("ARTI ") + getGameSetup() + "\nPLUN " + taken.back() + "\n");
}

// An address's plunders of a game, at the wire: what is beyond it is a drop record and
// reaches nobody, however often its captain comes back. The records are bounded per
// address: six drops by new connections, five written in full.
TEST_F(ServerPlunders, AnAddressGetsItsPlundersOfAGameHoweverOftenItsCaptainComesBack)
{
    AddressLimits limits;
    limits.plundersPerCaptain = 3;
    start(limits);
    size_t churner = 2;
    ASSERT_TRUE(server->handleLine(churner, "JOIN 329"));
    server->setLogging(true);
    testsupport::LogCapture capture;
    int32_t star = 1000;
    const std::string before = out(0);
    std::string expected;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 3; ++i, ++star) {
            ASSERT_TRUE(server->handleLine(churner, "PLUN " + std::to_string(star)));
            if (round == 0)
                expected += (i == 0 ? "PLUN " : " ") + std::to_string(star) + (i == 2 ? "\n" : "");
        }
        ASSERT_FALSE(server->handleLine(churner, "PART"));
        server->addConnection(Connection());
        churner = server->connectionCount() - 1;
        ASSERT_TRUE(server->handleLine(churner, "JOIN 329"));
    }
    // The relays wait in one plunder line, past the notices of the churner's comings
    // and goings.
    std::string relayed;
    for (size_t at = before.size(); (at = out(0).find("PLUN ", at)) != std::string::npos; at = out(0).find('\n', at))
        relayed += out(0).substr(at, out(0).find('\n', at) + 1 - at);
    EXPECT_EQ(relayed, expected);
    EXPECT_EQ(capture.linesWith(">> DROP PLUN beyond its address's 3 stars of this game: not kept or relayed").size(),
              5u);
    EXPECT_EQ(server->plunderList().size(), 3u);
}

// The options after "--server": every limit by name, 0 for none; anything unknown or
// unreadable is an error that names the option.
TEST(ServerOptions, EachLimitByNameAndEveryBadValueNamed)
{
    struct Case {
        std::vector<const char*> arguments;
        bool ok;
        const char* error;
    };
    const Case cases[] = {
        {{}, true, ""},
        {{"--per-address", "3", "--join-credit", "0", "--join-refill", "10", "--plunders-per-captain", "50"}, true, ""},
        {{"--per-address", "0"}, true, ""},
        {{"--per-address"}, false, "--per-address needs a whole number from 0 to 1000 (connections at once from one "
                                   "address, 0 for no limit)"},
        {{"--join-credit", "-1"}, false, "--join-credit needs a whole number from 0 to 1000 (connections taken in "
                                         "at once from one address, 0 for no limit), not '-1'"},
        {{"--join-refill", "4s"}, false, "--join-refill needs a whole number from 0 to 86400 (seconds for one "
                                         "connection of credit to come back, 0 for no limit), not '4s'"},
        {{"--plunders-per-captain", "99999999999999999999"}, false,
         "--plunders-per-captain needs a whole number from 0 to 100000 (plunders a game takes per captain of an "
         "address, 0 for no limit), not '99999999999999999999'"},
        {{"--per-address", ""}, false,
         "--per-address needs a whole number from 0 to 1000 (connections at once from one address, 0 for no "
         "limit), not ''"},
        {{"--verbose"}, false, "unknown server option '--verbose'"},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv = {const_cast<char*>("quorvex"), const_cast<char*>("--server")};
        for (const char* argument : c.arguments)
            argv.push_back(const_cast<char*>(argument));
        AddressLimits limits;
        std::string error;
        SCOPED_TRACE(c.arguments.empty() ? "" : c.arguments[0]);
        EXPECT_EQ(parseServerOptions(static_cast<int>(argv.size()), argv.data(), limits, error), c.ok);
        EXPECT_EQ(error, c.error);
        if (c.arguments.size() == 8) {
            EXPECT_EQ(limits.connections, 3);
            EXPECT_EQ(limits.joinCredit, 0);
            EXPECT_EQ(limits.joinRefillSeconds, 10);
            EXPECT_EQ(limits.plundersPerCaptain, 50);
        }
    }
    AddressLimits defaults;
    EXPECT_EQ(defaults.connections, 8);
    EXPECT_EQ(defaults.joinCredit, 8);
    EXPECT_EQ(defaults.joinRefillSeconds, 4);
    EXPECT_EQ(defaults.plundersPerCaptain, 1024);
}
