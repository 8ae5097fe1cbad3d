// The server's clock-driven rules: silence, the win countdown, the inactivity kicks
// at a new game and the uptime notices. Most run with the server's clock sped up
// (QUORVEX_SERVER_TIME_SCALE); one countdown runs in real time.
#include <gtest/gtest.h>

#include "tests/harness/server_harness.h"

namespace {

// Bounds for what must come; generous, since a busy machine delays the server's passes.
const int WAIT_MS = 30000;

bool sawEver(const TestClient& client, const std::string& line)
{
    for (const std::string& seen : client.lines()) {
        if (seen == line)
            return true;
    }
    return false;
}

void sendShips(JoinedClient& c, int count, int salt = 0)
{
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(c.client.sendLine("SHIP " + shipPayload(salt + i)));
}

// Waits until the client has received the line at some time.
bool waitSeenEver(TestClient& client, const std::string& line)
{
    return pumpUntil([&] { return sawEver(client, line); }, WAIT_MS);
}

// Waits for "WAIT" 30 .. 5 and the next "ARTI" at the client; the receive time of each,
// relative to `start`, in scaled seconds.
std::vector<double> countdownTimes(TestClient& client, int64_t start, double scale, int timeoutMs)
{
    std::vector<double> times;
    for (int seconds = 30; seconds >= 5; seconds -= 5) {
        bool ok = false;
        std::string line = client.waitFor("WAIT ", timeoutMs, &ok);
        EXPECT_EQ(line, "WAIT " + std::to_string(seconds));
        if (!ok)
            return times;
        times.push_back((client.lineTimes()[client.lines().size() - client.unread() - 1] - start) * scale / 1000.0);
    }
    bool ok = false;
    client.waitFor("ARTI ", timeoutMs, &ok);
    EXPECT_TRUE(ok) << "no new game";
    if (ok)
        times.push_back((client.lineTimes()[client.lines().size() - client.unread() - 1] - start) * scale / 1000.0);
    return times;
}

// slack: how far off a line may be either way; lateSlack, how late besides, since a
// busy machine delays the server's passes but never brings a notice forward.
void expectCountdownTimes(const std::vector<double>& times, double slack, double lateSlack = 0.0)
{
    const double expected[] = {1, 6, 11, 16, 21, 26, 31};
    ASSERT_EQ(times.size(), 7u);
    // The request is taken within a second of the "VICT" and the clock counts whole
    // seconds, so each line may come up to a second early.
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_GE(times[i], expected[i] - 1.0 - slack) << i;
        EXPECT_LE(times[i], expected[i] + slack + lateSlack) << i;
    }
}

}  // namespace

TEST(ServerSilence, SilentConnectionsAreDroppedAndOnlyJoinedOnesAnnounced)
{
    const double scale = 10;
    ServerProcess server(scale);
    ASSERT_TRUE(server.started());
    JoinedClient a, b;
    ASSERT_TRUE(a.join());
    ASSERT_TRUE(b.join());
    TestClient unjoined;
    ASSERT_TRUE(unjoined.connect());
    b.client.setAnswerPings(false);
    unjoined.setAnswerPings(false);
    // b's last line, its JOIN, went out just before this.
    int64_t lastHeard = nowMs();

    bool ok = false;
    EXPECT_EQ(a.client.waitFor("PART ", WAIT_MS, &ok), "PART 1");
    int64_t dropped = nowMs();
    // More than 10,000 scaled ms of silence, and not much more.
    EXPECT_GE((dropped - lastHeard) * scale, 10000 - 1000);
    EXPECT_LE((dropped - lastHeard) * scale, 10000 + 15000);
    EXPECT_TRUE(server.waitForLog(">> DEAD ", WAIT_MS, 2));
    EXPECT_GT(b.client.pingsSeen(), 0);

    // A, who answers the pings, stays far beyond the limit; the unjoined one is not
    // announced.
    pumpClients(static_cast<int>(30000 / scale));
    ASSERT_TRUE(a.client.sendLine("TALK still here"));
    EXPECT_EQ(a.client.waitFor("TALK", WAIT_MS), "TALK 0 still here");
    EXPECT_FALSE(sawEver(a.client, "PART 2"));
    EXPECT_EQ(server.logLinesWith(">> DEAD ").size(), 2u);
}

TEST(ServerCountdown, WaitNoticesThenANewGameAndAFurtherWinRestartsIt)
{
    const double scale = 10;
    ServerProcess server(scale);
    ASSERT_TRUE(server.started());
    JoinedClient a, b;
    ASSERT_TRUE(a.join());
    ASSERT_TRUE(b.join());
    sendShips(a, 2);
    sendShips(b, 2);
    ASSERT_TRUE(a.client.sendLine("PLUN 31250"));
    ASSERT_EQ(b.client.waitFor("PLUN ", WAIT_MS), "PLUN 31250");

    ASSERT_TRUE(a.client.sendLine("VICT"));
    EXPECT_EQ(b.client.waitFor("VICT ", WAIT_MS), "VICT 0");
    EXPECT_EQ(b.client.waitFor("WAIT ", WAIT_MS), "WAIT 30");
    EXPECT_EQ(b.client.waitFor("WAIT ", WAIT_MS), "WAIT 25");
    EXPECT_EQ(b.client.waitFor("WAIT ", WAIT_MS), "WAIT 20");
    // A second win starts the countdown again from 30.
    int64_t secondWin = nowMs();
    ASSERT_TRUE(b.client.sendLine("VICT"));
    EXPECT_EQ(a.client.waitFor("VICT ", WAIT_MS), "VICT 1");
    std::vector<double> times = countdownTimes(a.client, secondWin, scale, WAIT_MS);
    expectCountdownTimes(times, 3.0, 20.0);
    std::string newSetup = a.client.lines()[a.client.lines().size() - a.client.unread() - 1].substr(5);
    EXPECT_FALSE(sawEver(a.client, "WAIT 0"));
    EXPECT_FALSE(sawEver(b.client, "WAIT 0"));

    // The new game starts with an empty plunder list, and a joiner gets its setup.
    JoinedClient c;
    ASSERT_TRUE(c.join());
    EXPECT_EQ(c.gameSetup, newSetup);
    EXPECT_EQ(c.client.nextLine(WAIT_MS).compare(0, 5, "PLAY "), 0);
    EXPECT_EQ(c.client.countUnread("PLUN"), 0u);
    // Both winners had been active: nobody was kicked.
    EXPECT_TRUE(server.logLinesWith("KICK").empty());
}

TEST(ServerCountdown, RealTimeNoticesComeAtOneSixElevenSixteenTwentyOneTwentySixThirtyOne)
{
    ServerProcess server;
    ASSERT_TRUE(server.started());
    JoinedClient a, b;
    ASSERT_TRUE(a.join());
    ASSERT_TRUE(b.join());
    sendShips(a, 2);
    sendShips(b, 2);
    ASSERT_TRUE(waitSeenEver(a.client, "SHIP 1 " + shipPayload(1)));
    int64_t win = nowMs();
    ASSERT_TRUE(a.client.sendLine("VICT"));
    std::vector<double> times = countdownTimes(b.client, win, 1.0, 30000);
    expectCountdownTimes(times, 0.6, 10.0);
}

TEST(ServerInactivity, NewGameKicksThoseWhoSentTooFewShips)
{
    const double scale = 10;
    ServerProcess server(scale);
    ASSERT_TRUE(server.started());
    JoinedClient active, idle, once;
    ASSERT_TRUE(active.join());
    ASSERT_TRUE(idle.join());
    TestClient unjoined;
    ASSERT_TRUE(unjoined.connect());
    ASSERT_TRUE(once.join());
    sendShips(active, 2);
    sendShips(once, 1);
    ASSERT_TRUE(waitSeenEver(idle.client, "SHIP 0 " + shipPayload(1)));
    ASSERT_TRUE(waitSeenEver(idle.client, "SHIP 3 " + shipPayload(0)));

    ASSERT_TRUE(active.client.sendLine("VICT"));
    bool ok = false;
    active.client.waitFor("ARTI ", 2 * WAIT_MS, &ok);
    ASSERT_TRUE(ok);
    // Everyone with one received "SHIP" or none (counting from the accept) is gone.
    EXPECT_TRUE(idle.client.waitForClose(WAIT_MS));
    EXPECT_TRUE(sawEver(idle.client, "KICK Inactivity"));
    EXPECT_TRUE(unjoined.waitForClose(WAIT_MS));
    EXPECT_TRUE(sawEver(unjoined, "KICK Inactivity"));
    for (JoinedClient* stayer : {&active, &once}) {
        EXPECT_TRUE(sawEver(stayer->client, "BROA " + idle.name + " has been kicked for inactivity."));
        EXPECT_TRUE(sawEver(stayer->client, "PART " + std::to_string(idle.id)));
        EXPECT_TRUE(sawEver(stayer->client, "BROA  has been kicked for inactivity."));
        EXPECT_TRUE(sawEver(stayer->client, "PART 2"));
        EXPECT_FALSE(stayer->client.closedByPeer());
    }
    EXPECT_EQ(server.logLinesWith("<< KICK Inactivity").size(), 2u);

    // Next game: the formerly active one sends only the ship its client sends on
    // "ARTI" and is kicked; one who joins during the game and does the same stays.
    sendShips(active, 1, 10);
    sendShips(once, 2, 10);
    JoinedClient late;
    ASSERT_TRUE(late.join());
    sendShips(late, 1, 10);
    ASSERT_TRUE(waitSeenEver(once.client, "SHIP 0 " + shipPayload(10)));
    ASSERT_TRUE(waitSeenEver(once.client, "SHIP " + std::to_string(late.id) + " " + shipPayload(10)));
    // The late joiner sees the second of those ships only if it was accepted before
    // the server read it; the server's own log says it was handled either way.
    ASSERT_TRUE(server.waitForLog("<< SHIP 3 " + shipPayload(11), WAIT_MS, 1));
    once.client.skipAll();
    ASSERT_TRUE(once.client.sendLine("VICT"));
    once.client.waitFor("ARTI ", 2 * WAIT_MS, &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(active.client.waitForClose(WAIT_MS));
    EXPECT_TRUE(sawEver(active.client, "KICK Inactivity"));
    EXPECT_FALSE(late.client.closedByPeer());
    EXPECT_FALSE(once.client.closedByPeer());
    EXPECT_TRUE(sawEver(once.client, "PART " + std::to_string(active.id)));
    EXPECT_TRUE(server.waitForLog("<< KICK Inactivity", WAIT_MS, 3));
    pumpClients(200);
    EXPECT_EQ(server.logLinesWith("<< KICK Inactivity").size(), 3u);
}

TEST(ServerUptime, NoticesCountQuartersOfAnHourFromStartWithBlankConnectionColumns)
{
    ServerProcess server(1000);
    ASSERT_TRUE(server.started());
    ASSERT_TRUE(server.waitForLog("Server online for 1h30m.", 20000));
    const char* texts[] = {"0h0m.", "0h15m.", "0h30m.", "0h45m.", "1h0m.", "1h15m.", "1h30m."};
    std::string log = server.log();
    size_t at = 0;
    for (const char* text : texts) {
        std::string line = std::string(28, ' ') + " << BROA Server online for " + text + "\n";
        size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << text;
        at = found;
    }
    EXPECT_EQ(server.logLinesWith("<< ARTI ").size(), 1u);
    EXPECT_LT(log.find("<< ARTI "), log.find("<< BROA Server online for 0h0m."));
}
