// The client's network service over a loopback socket whose far end the test plays:
// a ping answered in the same flush, nothing dispatched after a kick, the silence rule
// on a test clock, and a departure whose lines all go out before the close.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/client.h"
#include "net/connection.h"
#include "net/scrambler.h"
#include "world/galaxy.h"
#include "world/message_log.h"
#include "world/player.h"
#include "world/players.h"
#include "world/prize.h"
#include "world/util/clock.h"
#include "tests/net/net_test_support.h"
#include "tests/support/messages.h"
#include "tests/support/world_reset.h"

using testsupport::LoggedMessage;
using testsupport::takeMessages;

namespace {

std::vector<ConnectionEnd> g_connectionEnds;

void recordConnectionEnd(ConnectionEnd end) { g_connectionEnds.push_back(end); }

class ClientService : public LoopbackTest {
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        testsupport::resetWorld();
        setLocalPlayer(&m_local);
        g_connectionEnds.clear();
        ClientSeams seams;
        seams.connectionEnded = recordConnectionEnd;
        setClientSeams(seams);
    }

    void TearDown() override
    {
        testsupport::resetWorld();
        LoopbackTest::TearDown();
    }

    // The client goes online on a fresh loopback socket; m_peer is the server's end.
    void goOnline() { adoptServerConnection(openConnection(m_peer)); }

    // The server's end sends plain lines; the client's socket has them to read after.
    void serverSends(const std::string& lines)
    {
        ASSERT_TRUE(writeAll(m_peer, scrambleText(lines)));
        ASSERT_TRUE(testsupport::waitReadable(serverConnection()->socket(), 5000));
    }

    Player m_local;
    int m_peer = -1;
};

TEST_F(ClientService, APingIsAnsweredInTheSameFlush)
{
    goOnline();
    serverSends("PING\n");
    EXPECT_EQ(serviceServerConnection(), SERVICE_CONNECTED);
    EXPECT_EQ(readPlain(m_peer, 5), "PONG\n");
    EXPECT_EQ(serverConnection()->outBuffer(), "");
}

TEST_F(ClientService, NothingAfterAKickInTheSameReceiveIsDispatched)
{
    goOnline();
    serverSends("MESG before\nKICK Inactivity\nTALK 1 ghost\nPING\nARTI 140625 -12345.7 2500.5 7 3 9 1 5 5 2\n");
    EXPECT_EQ(serviceServerConnection(), SERVICE_CLOSED);
    EXPECT_EQ(serverConnection(), nullptr);
    EXPECT_EQ(serviceServerConnection(), SERVICE_OFFLINE);

    const std::vector<LoggedMessage> messages = takeMessages();
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].text, "before");
    EXPECT_EQ(messages[1].text, "You have been kicked from the server (Reason: Inactivity)");
    EXPECT_EQ(messages[2].text, "Switching to single player local game.");
    EXPECT_EQ(messages[3].text, prizeAnnouncement());
    EXPECT_TRUE(remotePlayers().empty());
    EXPECT_EQ(g_connectionEnds, std::vector<ConnectionEnd>{CONNECTION_KICKED});
    // No "PONG" went out: the socket was closed with nothing sent.
    EXPECT_EQ(readBytes(m_peer, 1, 5000), "");
}

TEST_F(ClientService, ASilentServerIsGivenUpAfterFifteenSecondsAndAWaitingShipGetsALocalGame)
{
    g_testTicks = 50000;
    setTickSource(testTicks);
    goOnline();
    placeLocalPlayerNowhere();
    setPrizeFound(false);

    g_testTicks = 50000 + CONNECTION_LOST_MS;
    EXPECT_EQ(serviceServerConnection(), SERVICE_CONNECTED);
    EXPECT_TRUE(takeMessages().empty());

    g_testTicks = 50000 + CONNECTION_LOST_MS + 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(serviceServerConnection(), SERVICE_LOST);
    // (The sender may also report the last ping it could not send any more.)
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Time since last recv = 15001\n"), std::string::npos) << printed;

    EXPECT_EQ(serverConnection(), nullptr);
    EXPECT_EQ(g_connectionEnds, std::vector<ConnectionEnd>{CONNECTION_LOST});
    const std::vector<LoggedMessage> messages = takeMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], (LoggedMessage{"Lost Connection to server.  Switching to single player mode.",
                                          MESSAGE_COLOUR_STATUS}));
    EXPECT_EQ(messages[1], (LoggedMessage{prizeAnnouncement(), MESSAGE_COLOUR_PLAIN}));
    // The ship no longer waits off the map, and there is a prize to find.
    EXPECT_FALSE(m_local.destination().isNull());
    EXPECT_EQ(m_local.position(), m_local.destination().position());
    EXPECT_FALSE(isPrizeFound());
    EXPECT_GE(getPrizeArtifact().id(), 0);
}

TEST_F(ClientService, AGameUnderWayGoesOnWithItsShipAndPrizeWhenTheServerFallsSilent)
{
    g_testTicks = 50000;
    setTickSource(testTicks);
    goOnline();
    placeLocalPlayerAtStart();
    choosePrize();
    const Star start = m_local.destination();
    const int32_t prize = getPrizeArtifact().id();
    // A line refreshes the receive stamp: the silence counts from the last one.
    g_testTicks = 60000;
    serverSends("PLAY 4 Smith\n");
    EXPECT_EQ(serviceServerConnection(), SERVICE_CONNECTED);
    takeMessages();
    g_testTicks = 60000 + CONNECTION_LOST_MS;
    EXPECT_EQ(serviceServerConnection(), SERVICE_CONNECTED);

    g_testTicks = 60000 + CONNECTION_LOST_MS + 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(serviceServerConnection(), SERVICE_LOST);
    testing::internal::GetCapturedStdout();
    const std::vector<LoggedMessage> messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Lost Connection to server.  Switching to single player mode.");
    EXPECT_TRUE(remotePlayers().empty());
    EXPECT_EQ(m_local.destination().id(), start.id());
    EXPECT_EQ(getPrizeArtifact().id(), prize);
}

TEST_F(ClientService, LeavingSendsEveryQueuedLineThenPartBeforeTheClose)
{
    goOnline();
    std::string expected;
    for (int i = 0; i < 20; ++i) {
        const std::string text = "line " + std::to_string(i) + " " + std::string(90, 'x');
        serverConnection()->queueCommand("TALK", text);
        expected += "TALK " + text + "\n";
    }
    expected += "PART\n";
    leaveServer();
    EXPECT_EQ(serverConnection(), nullptr);
    EXPECT_EQ(readPlain(m_peer, expected.size(), 5000), expected);
    EXPECT_TRUE(waitForEof(m_peer, 5000));
    // Offline there is nobody to leave.
    leaveServer();
    EXPECT_EQ(serverConnection(), nullptr);
}

}  // namespace
