// A connection that lingers after its last lines (lingerAfterSending): its id is free
// at once, the peer reads those lines and then an end of stream, and what the peer
// sent is read away before the close, so that the close sends no reset.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "net/connection.h"
#include "tests/net/net_test_support.h"

namespace {

bool idInUse(int32_t id)
{
    const std::vector<int32_t>& ids = connectionIdsInUse();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Polls until the lingering connection's peer has ended its side; false after about
// timeoutMs.
bool waitForPeerEnd(Connection& connection, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; ++waited) {
        if (connection.discardUntilPeerEnds() == SendLink::LINGER_ENDED)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return connection.discardUntilPeerEnds() == SendLink::LINGER_ENDED;
}

}  // namespace

using LingerTest = LoopbackTest;

TEST_F(LingerTest, ItsLinesThenAnEndOfStreamReachThePeerAndItsCloseSendsNoReset)
{
    int peer = -1;
    Connection connection = openConnection(peer);
    // Sent before the connection's owner reads anything: closed unread, it would reset.
    ASSERT_TRUE(writeAll(peer, "JOIN 329\n"));
    connection.queueCommand("KICK", "Server Full");
    ASSERT_TRUE(connection.flush());
    const int32_t id = connection.id();
    connection.lingerAfterSending();
    EXPECT_FALSE(idInUse(id));
    EXPECT_EQ(readPlain(peer, 17), "KICK Server Full\n");
    EXPECT_TRUE(waitForEof(peer, 10000));
    // Shut down for writing, its peer still open: it reads the peer's line away and stays.
    EXPECT_EQ(connection.discardUntilPeerEnds(), SendLink::LINGER_OPEN);
    ASSERT_EQ(::shutdown(peer, SHUT_WR), 0);
    EXPECT_TRUE(waitForPeerEnd(connection, 10000));
    connection.close();
    char byte = 0;
    errno = 0;
    EXPECT_EQ(::recv(peer, &byte, 1, 0), 0) << "errno " << errno;
}

TEST_F(LingerTest, WithNothingLeftToSendItIsShutDownForWritingAtOnce)
{
    int peer = -1;
    Connection connection = openConnection(peer);
    connection.lingerAfterSending();
    EXPECT_TRUE(waitForEof(peer, 10000));
    EXPECT_EQ(connection.discardUntilPeerEnds(), SendLink::LINGER_OPEN);
    closePeer(peer);
    EXPECT_TRUE(waitForPeerEnd(connection, 10000));
    connection.close();
}
