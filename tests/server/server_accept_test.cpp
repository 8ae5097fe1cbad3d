// The real server's listen queue and its refusals at once: a burst of captains, and a
// captain behind hundreds of connection attempts that are refused, wait in the queue
// for the server's next pass rather than for the system's retries; the server holds
// no more connections at once than its bound on descriptors, leaving the rest in the
// queue, and no refused one longer than the time bound, though their peers never
// close. The connections arrive while
// the server is stopped (SIGSTOP), so that only the system's side of the listener
// (its queue) can complete them; how fast they are taken in is the bench's to measure
// (quorvex_bench --server-burst).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "net/address_table.h"
#include "net/server.h"
#include "net/wire.h"
#include "tests/harness/server_harness.h"

namespace {

const int WAIT_MS = 10000;

typedef std::vector<std::unique_ptr<TestClient>> Clients;

// The system's cap on a listen queue in this network; -1 when it cannot be read.
long listenQueueCap()
{
    std::ifstream in("/proc/sys/net/core/somaxconn");
    long cap = -1;
    in >> cap;
    return in ? cap : -1;
}

// The queue the system keeps for the listener on the port in this network (the Send-Q
// that ss shows for a listening socket); -1 when it cannot be read.
long listenQueueOf(int port)
{
    const std::string command = "ss -Hltn 'sport = :" + std::to_string(port) + "' 2>/dev/null";
    FILE* ss = popen(command.c_str(), "r");
    if (!ss)
        return -1;
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), ss))
        output += buffer;
    pclose(ss);
    // "LISTEN 0 1024 0.0.0.0:2009 0.0.0.0:*"
    std::istringstream fields(output);
    std::string state;
    long waiting = -1, queue = -1;
    if (!(fields >> state >> waiting >> queue) || state != "LISTEN")
        return -1;
    return queue;
}

// Starts every client's connect, all at once; false when one cannot start.
bool startConnects(Clients& clients)
{
    for (std::unique_ptr<TestClient>& client : clients) {
        if (!client->startConnect())
            return false;
    }
    return true;
}

// Waits (bounded) until every client's connect has completed, then tells whether all
// of them are connected.
bool allConnected(Clients& clients)
{
    const bool done = pumpUntil(
        [&] {
            return std::none_of(clients.begin(), clients.end(),
                                [](const std::unique_ptr<TestClient>& client) { return client->connectPending(); });
        },
        WAIT_MS);
    return done && std::all_of(clients.begin(), clients.end(),
                               [](const std::unique_ptr<TestClient>& client) { return client->connected(); });
}

}  // namespace

// 24 captains from addresses of their own connect at once and send their "JOIN" while
// the server is stopped: the listen queue (LISTEN_QUEUE_LENGTH, within the system's
// cap) completes every connect, where the network library's 5 left most of them to the
// system's retries; once the server goes on, every captain has its "IDEN".
TEST(ServerListenQueue, ABurstOfCaptainsWaitsInTheQueueAndEveryOneJoins)
{
    const int CAPTAINS = 24;
    ServerProcess server;
    ASSERT_TRUE(server.started());
    const long cap = listenQueueCap();
    ASSERT_GT(cap, 0);
    EXPECT_EQ(listenQueueOf(TEST_SERVER_PORT), std::min<long>(LISTEN_QUEUE_LENGTH, cap));
    ASSERT_TRUE(server.stop());
    Clients captains;
    for (int i = 0; i < CAPTAINS; ++i)
        captains.emplace_back(new TestClient);
    ASSERT_TRUE(startConnects(captains));
    ASSERT_TRUE(allConnected(captains));
    for (std::unique_ptr<TestClient>& captain : captains)
        ASSERT_TRUE(captain->sendLine("JOIN 329"));
    ASSERT_TRUE(server.resume());
    for (std::unique_ptr<TestClient>& captain : captains)
        EXPECT_FALSE(captain->waitFor("IDEN ", WAIT_MS).empty()) << captain->sourceAddress();
}

// 600 attempts from one address and then a captain from another wait in the queue,
// each with its "JOIN" sent, while a server with the usual soft descriptor limit of
// 1,024 is stopped. Once it goes on: the address's first connections are taken in and
// every other attempt is told its refusal ("MESG", "KICK") and then an end of stream,
// never a reset, though their peers never close; the server holds no more connections
// at once than its bound (about 500 at this limit), the rest waiting in the queue
// until lingering ones have had LINGER_MS; the captain behind them is in; and once
// every refused one has lingered, the server holds only the connections taken in.
TEST(ServerListenQueue, HundredsOfRefusalsAtOnceStayWithinTheBoundAndTheCaptainBehindIsIn)
{
    const int ATTEMPTS = 600;
    const long LIMIT = 1024;
    const int taken = AddressLimits().connections;
    ServerSettings settings;
    settings.descriptorLimit = LIMIT;
    ServerProcess server(settings);
    ASSERT_TRUE(server.started());
    const long baseline = server.openDescriptors();
    ASSERT_GT(baseline, 0);
    const long bound = static_cast<long>(heldConnectionsBound(LIMIT, static_cast<uint64_t>(baseline)));
    ASSERT_LT(bound, ATTEMPTS - taken) << "the attempts must go past the bound";
    ASSERT_TRUE(server.stop());
    const std::string host = nextSourceAddress();
    Clients attempts;
    for (int i = 0; i < ATTEMPTS; ++i)
        attempts.emplace_back(new TestClient(host));
    ASSERT_TRUE(startConnects(attempts));
    ASSERT_TRUE(allConnected(attempts));
    Clients behind;
    behind.emplace_back(new TestClient);
    ASSERT_TRUE(startConnects(behind));
    ASSERT_TRUE(allConnected(behind));
    for (Clients* clients : {&attempts, &behind}) {
        for (std::unique_ptr<TestClient>& client : *clients)
            ASSERT_TRUE(client->sendLine("JOIN 329"));
    }
    ASSERT_TRUE(server.resume());
    long most = 0;
    const auto ended = [&] {
        most = std::max(most, server.openDescriptors());
        return std::count_if(attempts.begin(), attempts.end(),
                             [](const std::unique_ptr<TestClient>& client) { return client->closedByPeer(); });
    };
    // Refused ones end; the connections taken in stay.
    ASSERT_TRUE(pumpUntil([&] { return ended() == ATTEMPTS - taken; }, LINGER_MS + WAIT_MS)) << ended() << " ended";
    EXPECT_FALSE(behind.front()->waitFor("IDEN ", WAIT_MS).empty());
    int told = 0, endOfStream = 0;
    for (const std::unique_ptr<TestClient>& attempt : attempts) {
        if (!attempt->closedByPeer())
            continue;
        const std::vector<std::string>& lines = attempt->lines();
        told += lines.size() == 2 && lines[0].compare(0, 5, "MESG ") == 0 && lines[1].compare(0, 5, "KICK ") == 0;
        endOfStream += !attempt->resetByPeer();
    }
    std::printf("%d refused: %d ended with an end of stream, the rest with a reset; descriptors %ld at the start, "
                "%ld at most (bound %ld connections)\n",
                ATTEMPTS - taken, endOfStream, baseline, most, bound);
    EXPECT_EQ(told, ATTEMPTS - taken);
    EXPECT_EQ(endOfStream, ATTEMPTS - taken);
    EXPECT_LE(most, baseline + bound);
    EXPECT_TRUE(pumpUntil([&] { return server.openDescriptors() <= baseline + taken + 1; }, LINGER_MS + WAIT_MS))
        << server.openDescriptors() << " descriptors, " << baseline << " at the start";
}
