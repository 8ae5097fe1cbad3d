// The client's connection against the real `quorvex --server` on loopback, with a
// scripted protocol client as the other captain: connecting, the join exchange, the
// other's ship, chat and findings, leaving, and the version kick into a local game.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "net/client.h"
#include "net/config.h"
#include "net/connection.h"
#include "net/player_messages.h"
#include "net/wire.h"
#include "world/galaxy.h"
#include "world/message_log.h"
#include "world/player.h"
#include "world/players.h"
#include "world/prize.h"
#include "tests/harness/server_harness.h"
#include "tests/support/messages.h"
#include "tests/support/world_reset.h"

using testsupport::LoggedMessage;

namespace {

const int WAIT_MS = 10000;

std::vector<GameSetup> g_setups;
std::vector<ConnectionEnd> g_ends;

// What the client application does with a setup, as far as the network sees it.
void startGame(const GameSetup& setup)
{
    g_setups.push_back(setup);
    setPrizeFromSetup(setup);
    setPrizeFound(false);
    placeLocalPlayerAtStart();
    sendShipUpdate(*localPlayer());
}

void connectionEnded(ConnectionEnd end) { g_ends.push_back(end); }

bool isLoopbackHost()
{
    const std::string host = DEFAULT_SERVER_HOST;
    return host == "localhost" || host == "127.0.0.1";
}

uint32_t colourOf(int32_t id) { return PLAYER_COLOURS[id % PLAYER_COLOUR_COUNT]; }

class ClientConnection : public testsupport::WorldTest {
protected:
    void SetUp() override
    {
        if (!isLoopbackHost())
            GTEST_SKIP() << "the client is built for the server " << DEFAULT_SERVER_HOST;
        WorldTest::SetUp();
        setLocalPlayer(&m_local);
        g_setups.clear();
        g_ends.clear();
        ClientSeams seams;
        seams.startGame = startGame;
        seams.connectionEnded = connectionEnded;
        setClientSeams(seams);
    }

    // Runs the client's network service frame by frame, and the scripted clients, until
    // the condition holds; the client's messages are collected meanwhile.
    bool serviceUntil(const std::function<bool()>& condition)
    {
        return pumpUntil(
            [&] {
                serviceServerConnection();
                for (const LoggedMessage& m : testsupport::takeMessages())
                    m_messages.push_back(m);
                return condition();
            },
            WAIT_MS);
    }

    bool sawMessage(const std::string& text, uint32_t colour) const
    {
        for (const LoggedMessage& m : m_messages)
            if (m.text == text && m.colour == colour)
                return true;
        return false;
    }

    Player m_local;
    std::vector<LoggedMessage> m_messages;
};

TEST_F(ClientConnection, WithoutAServerTheClientStaysOffline)
{
    connectToServer();
    EXPECT_EQ(serverConnection(), nullptr);
    EXPECT_EQ(serviceServerConnection(), SERVICE_OFFLINE);
    disconnect();
    EXPECT_EQ(serverConnection(), nullptr);
}

TEST_F(ClientConnection, JoinsSeesTheOtherCaptainChatsAndLeaves)
{
    ServerProcess server;
    ASSERT_TRUE(server.started());
    connectToServer();
    ASSERT_NE(serverConnection(), nullptr);
    queueJoin(*serverConnection());
    placeLocalPlayerNowhere();

    ASSERT_TRUE(serviceUntil([&] { return !g_setups.empty() && !m_local.name().empty(); }));
    EXPECT_TRUE(sawMessage(welcomeText(), MESSAGE_COLOUR_SERVER));
    const int32_t ownId = m_local.id();
    EXPECT_TRUE(sawMessage("You are Captain " + m_local.name() + ".", m_local.colour()));
    EXPECT_EQ(g_setups[0].prizeId, getPrizeArtifact().id());
    EXPECT_FALSE(m_local.destination().isNull());

    JoinedClient other;
    ASSERT_TRUE(other.join());
    bool ok = false;
    other.client.waitFor("PLAY " + std::to_string(ownId) + " " + m_local.name(), WAIT_MS, &ok);
    EXPECT_TRUE(ok);
    // The join reaches the client, which answers with its ship.
    ASSERT_TRUE(serviceUntil([&] { return sawMessage(other.name + " has joined the game.", colourOf(other.id)); }));
    other.client.waitFor("SHIP " + std::to_string(ownId) + " ", WAIT_MS, &ok);
    EXPECT_TRUE(ok);

    ASSERT_TRUE(other.client.sendLine("SHIP " + shipPayload(3)));
    ASSERT_TRUE(other.client.sendLine("TALK hello there"));
    ASSERT_TRUE(other.client.sendLine("PLUN 15625"));
    ASSERT_TRUE(serviceUntil([&] { return sawMessage(other.name + "> hello there", colourOf(other.id)); }));
    ASSERT_TRUE(serviceUntil([&] { return !g_plunderedIds.empty(); }));
    EXPECT_EQ(g_plunderedIds, std::vector<int32_t>{15625});
    ASSERT_EQ(remotePlayers().count(other.id), 1u);
    EXPECT_EQ(remotePlayer(other.id).position(), Vec2(3.125f, -3.5f));
    EXPECT_EQ(remotePlayer(other.id).name(), other.name);

    // The client's lines leave with the flush of its next service.
    queueTalk(*serverConnection(), "and hello to you");
    const std::string echo = "TALK " + std::to_string(ownId) + " and hello to you";
    EXPECT_TRUE(serviceUntil([&] { return other.client.countUnread(echo) > 0; }));

    leaveServer();
    EXPECT_EQ(serverConnection(), nullptr);
    other.client.waitFor("PART " + std::to_string(ownId), WAIT_MS, &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(g_ends.empty());
}

TEST_F(ClientConnection, AVersionKickSendsTheClientIntoALocalGame)
{
    ServerProcess server;
    ASSERT_TRUE(server.started());
    connectToServer();
    ASSERT_NE(serverConnection(), nullptr);
    serverConnection()->queueCommand(CMD_JOIN, "328");
    placeLocalPlayerNowhere();

    ASSERT_TRUE(serviceUntil([] { return serverConnection() == nullptr; }));
    EXPECT_TRUE(sawMessage("You have been kicked from the server (Reason: " + versionMismatchReason() + ")",
                           MESSAGE_COLOUR_PLAIN));
    EXPECT_TRUE(sawMessage("Switching to single player local game.", MESSAGE_COLOUR_PLAIN));
    EXPECT_TRUE(sawMessage(prizeAnnouncement(), MESSAGE_COLOUR_PLAIN));
    EXPECT_EQ(g_ends, std::vector<ConnectionEnd>{CONNECTION_KICKED});
    EXPECT_TRUE(g_setups.empty());
    EXPECT_FALSE(m_local.destination().isNull());
    EXPECT_FALSE(isPrizeFound());
}

}  // namespace
