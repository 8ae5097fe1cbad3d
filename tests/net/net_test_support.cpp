/*
 * Provides a tick counter that tests move by hand, and a loopback fixture that keeps every
 * accepted peer descriptor in m_peers. TearDown closes each of them and then waits for the sender
 * threads.
 */
#include "tests/net/net_test_support.h"

#include <algorithm>

#include "net/scrambler.h"
#include "net/sender.h"
#include "world/util/clock.h"

std::atomic<uint32_t> g_testTicks(0);
std::atomic<uint32_t> g_testTickStep(0);

uint32_t testTicks() { return g_testTicks.load(); }

// fetch_add returns the old value, so adding the step again gives the new one: ticks 100 with step
// 5 return 105 and leave 105.
uint32_t steppingTestTicks() { return g_testTicks.fetch_add(g_testTickStep.load()) + g_testTickStep.load(); }

void LoopbackTest::SetUp() { ASSERT_TRUE(m_loopback.ready()); }

void LoopbackTest::TearDown()
{
    for (int& peer : m_peers)
        closeFd(peer);
    EXPECT_TRUE(waitForSenders(10000));
    // Resets the tick source, so tests that install a test clock need not undo it.
    setTickSource(nullptr);
}

Connection LoopbackTest::openConnection(int& peer)
{
    TCPsocket socket = m_loopback.connect(peer);
    // EXPECT rather than ASSERT because this returns a value; on failure the Connection gets a
    // null socket.
    EXPECT_NE(socket, nullptr);
    // Kept even when -1; closeFd ignores negative descriptors.
    m_peers.push_back(peer);
    return Connection(socket);
}

void LoopbackTest::closePeer(int& peer)
{
    // The list holds copies, so the matching entry is cleared to keep TearDown from closing this
    // number again.
    for (int& held : m_peers)
        if (held == peer)
            held = -1;
    closeFd(peer);
}

std::string LoopbackTest::readPlain(int peer, size_t count, int timeoutMs)
{
    return unscrambleText(readBytes(peer, count, timeoutMs));
}

std::vector<std::string> LoopbackTest::receiveOnce(Connection& connection, int timeoutMs)
{
    TCPsocket socket = connection.socket();
    // A null socket or no data within the timeout gives an empty result without calling
    // receiveLines.
    if (!socket || !testsupport::waitReadable(socket, timeoutMs))
        return {};
    return connection.receiveLines();
}

std::vector<std::string> LoopbackTest::receiveThrough(Connection& connection, const std::string& last,
                                                      int timeoutMs)
{
    std::vector<std::string> all;
    for (int round = 0; round < 1000; ++round) {
        TCPsocket socket = connection.socket();
        if (!socket || !testsupport::waitReadable(socket, timeoutMs))
            break;
        std::vector<std::string> lines = connection.receiveLines();
        all.insert(all.end(), lines.begin(), lines.end());
        // Stops after the batch that holds `last`, so lines after it in that batch are kept too.
        if (std::find(lines.begin(), lines.end(), last) != lines.end())
            break;
    }
    return all;
}
