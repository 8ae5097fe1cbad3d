// The real server over loopback: welcome, join exchange, relays, version kick, the
// connection limit, the plunder replay, the scripted captains' source addresses, a
// second server on a taken port and the arguments a server is started with.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <fstream>
#include <iterator>
#include <memory>

#include <gtest/gtest.h>

#include "net/config.h"
#include "net/wire.h"
#include "tests/harness/server_harness.h"

namespace {

const int WAIT_MS = 5000;

// Waits until the line is among the unread ones, taking none of them.
void waitSeen(TestClient& client, const std::string& line)
{
    bool seen = pumpUntil(
        [&] {
            for (size_t i = client.lines().size() - client.unread(); i < client.lines().size(); ++i) {
                if (client.lines()[i] == line)
                    return true;
            }
            return false;
        },
        WAIT_MS);
    ASSERT_TRUE(seen) << "never saw " << line;
}

// Sends a chat line and waits for its echo: every line the server relayed to this
// client before the echo has then arrived. Takes nothing.
void sync(JoinedClient& c, const std::string& tag)
{
    ASSERT_TRUE(c.client.sendLine("TALK " + tag));
    waitSeen(c.client, "TALK " + std::to_string(c.id) + " " + tag);
}

// The unread lines, taking them; the countdown's "WAIT" lines are left out.
std::vector<std::string> unreadLines(TestClient& client)
{
    std::vector<std::string> lines;
    while (client.unread() > 0) {
        std::string line = client.nextLine(0);
        if (line.compare(0, 5, "WAIT ") != 0)
            lines.push_back(line);
    }
    return lines;
}

}  // namespace

TEST(ServerJoin, WelcomeIdenSetupAndPlayersInListOrder)
{
    ServerProcess server;
    ASSERT_TRUE(server.started());
    JoinedClient a;
    ASSERT_TRUE(a.join());
    EXPECT_EQ(a.id, 0);
    EXPECT_FALSE(a.name.empty());
    // The setup the joiner gets is the one the server announced at start-up.
    EXPECT_EQ(server.logLinesWith("<< ARTI " + a.gameSetup).size(), 2u);

    // A connection that never joins is listed with its id and a blank.
    TestClient idle;
    ASSERT_TRUE(idle.connect());
    EXPECT_EQ(idle.nextLine(WAIT_MS), "MESG " + welcomeText());

    JoinedClient b;
    ASSERT_TRUE(b.join());
    EXPECT_EQ(b.id, 2);
    EXPECT_NE(b.name, a.name);
    EXPECT_EQ(b.gameSetup, a.gameSetup);
    EXPECT_EQ(b.client.nextLine(WAIT_MS), "PLAY 0 " + a.name);
    EXPECT_EQ(b.client.nextLine(WAIT_MS), "PLAY 1 ");
    EXPECT_EQ(a.client.nextLine(WAIT_MS), "JOIN 2 " + b.name);
    sync(a, "a");
    sync(b, "b");
    EXPECT_EQ(a.client.countUnread("JOIN"), 0u);
    EXPECT_EQ(idle.waitFor("JOIN ", WAIT_MS), "JOIN 2 " + b.name);

    // Log columns: id right-aligned to three, address to seventeen, broadcasts blank.
    // Each connection's records show its own address.
    EXPECT_NE(a.client.sourceAddress(), b.client.sourceAddress());
    EXPECT_EQ(server.logLinesWith(" [ID#  0] " + logAddressColumn(a.client.sourceAddress()) + "  >> CONN ").size(), 1u);
    EXPECT_EQ(server.logLinesWith(" [ID#  2] " + logAddressColumn(b.client.sourceAddress()) + "  >> JOIN 329").size(),
              1u);
    EXPECT_EQ(
        server.logLinesWith(" [ID#  2] " + logAddressColumn(b.client.sourceAddress()) + "  << IDEN 2 " + b.name).size(),
        1u);
    EXPECT_EQ(
        server.logLinesWith(" [ID#  1] " + logAddressColumn(idle.sourceAddress()) + "  << BROA " + welcomeText()).size(),
        1u);
    std::vector<std::string> joinBroadcast = server.logLinesWith("<< JOIN 2 " + b.name);
    ASSERT_EQ(joinBroadcast.size(), 1u);
    EXPECT_EQ(joinBroadcast[0].substr(19), std::string(28, ' ') + " << JOIN 2 " + b.name);
    EXPECT_TRUE(server.logLinesWith("PING").empty());
}

TEST(ServerJoin, RelaysCarryTheSendersIdAndTheExactPayload)
{
    ServerProcess server;
    ASSERT_TRUE(server.started());
    JoinedClient a, b, c;
    ASSERT_TRUE(a.join());
    ASSERT_TRUE(b.join());
    ASSERT_TRUE(c.join());
    sync(a, "ready");
    sync(b, "ready");
    for (JoinedClient* player : {&a, &b, &c})
        waitSeen(player->client, "TALK 1 ready");
    a.client.skipAll();
    b.client.skipAll();
    c.client.skipAll();

    const std::string ship = "-110000.000 -110000.000 12.500 -3.250 1 0 2 0 0 3";
    ASSERT_TRUE(a.client.sendLine("SHIP " + ship));
    ASSERT_TRUE(a.client.sendLine("TALK hello  there "));
    ASSERT_TRUE(a.client.sendLine("PLUN 4711"));
    ASSERT_TRUE(a.client.sendLine("TALK?fifth"));
    sync(a, "end");
    ASSERT_TRUE(b.client.sendLine("VICT"));
    sync(b, "end");
    sync(c, "end");
    waitSeen(a.client, "TALK 2 end");
    waitSeen(b.client, "TALK 2 end");

    EXPECT_EQ(unreadLines(a.client), (std::vector<std::string>{"TALK 0 hello  there ", "TALK 0 fifth", "TALK 0 end",
                                                               "VICT 1", "TALK 1 end", "TALK 2 end"}));
    EXPECT_EQ(unreadLines(b.client), (std::vector<std::string>{"SHIP 0 " + ship, "TALK 0 hello  there ",
                                                               "PLUN 4711", "TALK 0 fifth", "TALK 0 end",
                                                               "TALK 1 end", "TALK 2 end"}));
    EXPECT_EQ(unreadLines(c.client),
              (std::vector<std::string>{"SHIP 0 " + ship, "TALK 0 hello  there ", "PLUN 4711", "TALK 0 fifth",
                                        "TALK 0 end", "VICT 1", "TALK 1 end", "TALK 2 end"}));

    // "PING" is answered and never logged.
    ASSERT_TRUE(c.client.sendLine("PING"));
    EXPECT_EQ(c.client.waitFor("PONG", WAIT_MS), "PONG");
    EXPECT_TRUE(server.logLinesWith("PING").empty());
    EXPECT_TRUE(server.logLinesWith("PONG").empty());

    // One receive with a ship, a departure and a chat line: the chat is never handled.
    c.client.skipAll();
    a.client.skipAll();
    ASSERT_TRUE(c.client.sendText("SHIP " + ship + "\nPART\nTALK never\n"));
    EXPECT_TRUE(c.client.waitForClose(WAIT_MS));
    EXPECT_EQ(a.client.waitFor("SHIP", WAIT_MS), "SHIP 2 " + ship);
    EXPECT_EQ(a.client.waitFor("PART ", WAIT_MS), "PART 2");
    sync(a, "after");
    EXPECT_TRUE(server.logLinesWith("TALK never").empty());
}

TEST(ServerJoin, WrongVersionIsKickedButKeepsItsSocket)
{
    ServerProcess server;
    ASSERT_TRUE(server.started());
    JoinedClient honest;
    ASSERT_TRUE(honest.join());
    const std::string kick =
        std::string("KICK Version Mismatch.  Please download a new version at ") + DOWNLOAD_ADDRESS;
    for (const char* line : {"JOIN 330", "JOIN 0329", "JOIN 329 ", "JOIN ", "JOIN"}) {
        SCOPED_TRACE(line);
        TestClient client;
        ASSERT_TRUE(client.connect());
        client.nextLine(WAIT_MS);
        ASSERT_TRUE(client.sendLine(line));
        EXPECT_EQ(client.nextLine(WAIT_MS), kick);
        // Still open: it answers a ping.
        ASSERT_TRUE(client.sendLine("PING"));
        EXPECT_EQ(client.waitFor("PONG", WAIT_MS), "PONG");
        EXPECT_FALSE(client.closedByPeer());
    }
    sync(honest, "alone");
    EXPECT_EQ(honest.client.countUnread("JOIN"), 0u);
    EXPECT_EQ(server.logLinesWith("<< " + kick).size(), 5u);
}

TEST(ServerJoin, ThirtyThirdConnectionIsRefusedAndAFreedIdIsReused)
{
    ServerProcess server;
    ASSERT_TRUE(server.started());
    // Each from an address of its own, so that the server's total is the limit met.
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int i = 0; i < 32; ++i) {
        clients.emplace_back(new TestClient);
        ASSERT_TRUE(clients.back()->connect());
        ASSERT_EQ(clients.back()->nextLine(WAIT_MS), "MESG " + welcomeText()) << i;
    }
    TestClient refused;
    ASSERT_TRUE(refused.connect());
    EXPECT_EQ(refused.nextLine(WAIT_MS), "MESG The server has reached the maximum number of connections (32).");
    EXPECT_EQ(refused.nextLine(WAIT_MS), "KICK Server Full");
    EXPECT_TRUE(refused.waitForClose(WAIT_MS));
    EXPECT_TRUE(server.logLinesWith("Server Full").empty());

    // Connection 5 joins and leaves; the next one gets id 5.
    ASSERT_TRUE(clients[5]->sendLine("JOIN 329"));
    EXPECT_EQ(clients[5]->waitFor("IDEN ", WAIT_MS).compare(0, 7, "IDEN 5 "), 0);
    ASSERT_TRUE(clients[5]->sendLine("PART"));
    EXPECT_TRUE(clients[5]->waitForClose(WAIT_MS));
    EXPECT_EQ(clients[0]->waitFor("PART ", WAIT_MS), "PART 5");
    JoinedClient next;
    ASSERT_TRUE(next.join());
    EXPECT_EQ(next.id, 5);
    for (auto& client : clients)
        EXPECT_FALSE(client.get() != clients[5].get() && client->closedByPeer());
}

TEST(ServerJoin, PlunderedStarsAreReplayedInBatchesOfTen)
{
    ServerProcess server;
    ASSERT_TRUE(server.started());
    JoinedClient a;
    ASSERT_TRUE(a.join());
    std::string plunders;
    for (int i = 0; i < 12; ++i)
        plunders += "PLUN " + std::to_string(1000 + i) + "\n";
    ASSERT_TRUE(a.client.sendText(plunders));
    sync(a, "plundered");

    JoinedClient b;
    ASSERT_TRUE(b.join());
    EXPECT_EQ(b.client.nextLine(WAIT_MS), "PLAY 0 " + a.name);
    EXPECT_EQ(b.client.nextLine(WAIT_MS), "PLUN 1000 1001 1002 1003 1004 1005 1006 1007 1008 1009");
    EXPECT_EQ(b.client.nextLine(WAIT_MS), "PLUN 1010 1011");
    sync(b, "joined");
}

// The server sees each scripted captain's own address, a shared one where a test gives
// one, and the same one again when a captain comes back.
TEST(ServerJoin, ScriptedCaptainsConnectFromTheirOwnAddressesOrASharedOneAndKeepItWhenTheyComeBack)
{
    ServerProcess server;
    ASSERT_TRUE(server.started());
    TestClient own, other;
    TestClient household("127.5.0.1"), sibling;
    sibling.setSourceAddress("127.5.0.1");
    ChurningCaptain churner([](int) { return ChurningCaptain::joinAndPart(); });
    EXPECT_NE(own.sourceAddress(), other.sourceAddress());
    for (const TestClient* client : {&own, &other}) {
        EXPECT_EQ(client->sourceAddress().compare(0, 6, "127.1."), 0) << client->sourceAddress();
        EXPECT_NE(client->sourceAddress(), churner.sourceAddress());
    }
    for (TestClient* client : {&own, &other, &household, &sibling}) {
        ASSERT_TRUE(client->connect());
        EXPECT_EQ(client->nextLine(WAIT_MS), "MESG " + welcomeText());
    }
    // It joins and parts three times, each connection ended by the server.
    ASSERT_TRUE(pumpUntil(
        [&] {
            if (churner.connections() == 3 && churner.client().closedByPeer())
                return true;
            EXPECT_TRUE(churner.step());
            return false;
        },
        WAIT_MS));

    const auto accepted = [&](const std::string& address) {
        return server.logLinesWith(logAddressColumn(address) + "  >> CONN ").size();
    };
    EXPECT_EQ(accepted(own.sourceAddress()), 1u);
    EXPECT_EQ(accepted(other.sourceAddress()), 1u);
    EXPECT_EQ(accepted("127.5.0.1"), 2u);
    EXPECT_EQ(accepted(churner.sourceAddress()), 3u);
    EXPECT_EQ(server.logLinesWith("(127.0.0.1)").size(), 0u);
}

TEST(ServerProcessStart, SecondServerOnATakenPortSaysSoAndExitsWithZero)
{
    ServerProcess server;
    ASSERT_TRUE(server.started());
    char pattern[] = "/tmp/quorvex-second-server-XXXXXX";
    int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    pid_t pid = fork();
    if (pid == 0) {
        // The server must not outlive this process, whatever becomes of it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(fd, STDOUT_FILENO);
        execl(QUORVEX_BINARY, "quorvex", "--server", static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(fd);
    int status = -1;
    pid_t done = 0;
    for (int i = 0; i < 200 && done == 0; ++i) {
        done = waitpid(pid, &status, WNOHANG);
        if (done == 0)
            usleep(50 * 1000);
    }
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the second server did not stop";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    FILE* out = std::fopen(pattern, "r");
    ASSERT_NE(out, nullptr);
    char buffer[256] = {};
    size_t n = std::fread(buffer, 1, sizeof(buffer) - 1, out);
    std::fclose(out);
    unlink(pattern);
    EXPECT_EQ(std::string(buffer, n), "Server is already running!\n");
    // The first one still serves.
    JoinedClient client;
    EXPECT_TRUE(client.join());
}

// Arguments asked for follow "--server", whichever program the settings start.
TEST(ServerProcessStart, ArgumentsAfterServerReachTheShippedAndTheTestProgram)
{
    for (bool stats : {false, true}) {
        ServerSettings settings;
        settings.stats = stats;
        settings.arguments = {"--per-address", "0"};
        ServerProcess server(settings);
        ASSERT_TRUE(server.started());
        EXPECT_EQ(server.program(), stats ? QUORVEX_TEST_PROGRAM : QUORVEX_BINARY);
        std::ifstream in("/proc/" + std::to_string(server.pid()) + "/cmdline", std::ios::binary);
        const std::string commandLine((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const char nul = '\0';
        EXPECT_EQ(commandLine, std::string("quorvex") + nul + "--server" + nul + "--per-address" + nul + "0" + nul)
            << stats;
        JoinedClient client;
        EXPECT_TRUE(client.join());
    }
}
