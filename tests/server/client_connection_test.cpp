// The client's connection against the real `quorvex --server` on loopback, with a
// scripted protocol client as the other captain: connecting, the join exchange, the
// other's ship, chat and findings, leaving, and the version kick into a local game;
// a full server whose every captain the client shows, through departures, arrivals,
// a refused connection and the kicks of a new game. Against a scripted server that
// abuses the protocol: a flood of joins and one of malformed lines; and one that
// closes or resets the connection after its last lines.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/client.h"
#include "net/config.h"
#include "net/connection.h"
#include "net/drop_log.h"
#include "net/player_messages.h"
#include "net/server.h"
#include "net/wire.h"
#include "world/galaxy.h"
#include "world/message_log.h"
#include "world/player.h"
#include "world/players.h"
#include "world/prize.h"
#include "world/util/clock.h"
#include "world/util/log.h"
#include "tests/harness/server_harness.h"
#include "tests/support/messages.h"
#include "tests/support/scripted_server.h"
#include "tests/support/sockets.h"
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

// Ticks that only move when a test says so.
std::atomic<uint32_t> g_fakeTicks{0};
uint32_t fakeTicks() { return g_fakeTicks; }

std::vector<std::string> g_logged;
void collectLog(const std::string& line) { g_logged.push_back(line); }

// The "SHIP " lines waiting in the client's out-buffer.
size_t waitingShipReports()
{
    const std::string& out = serverConnection()->outBuffer();
    size_t count = 0;
    for (size_t start = 0; start < out.size(); start = out.find('\n', start) + 1)
        count += out.compare(start, 5, "SHIP ") == 0;
    return count;
}

size_t indexOfFirst(const std::vector<std::string>& lines, const std::string& prefix)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].compare(0, prefix.size(), prefix) == 0)
            return i;
    return lines.size();
}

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
    // Opens the connection to the server, queues the join and parks the local ship, as
    // a network game's start does; false when no connection could be opened.
    bool connectAndJoin()
    {
        connectToServer();
        if (!serverConnection())
            return false;
        queueJoin(*serverConnection());
        placeLocalPlayerNowhere();
        return true;
    }

    bool serviceUntil(const std::function<bool()>& condition, int timeoutMs = WAIT_MS)
    {
        return pumpUntil(
            [&] {
                serviceServerConnection();
                for (const LoggedMessage& m : testsupport::takeMessages())
                    m_messages.push_back(m);
                return condition();
            },
            timeoutMs);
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
    ASSERT_TRUE(connectAndJoin());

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

// A full server and the client as one of its 32 players: every other captain is
// shown with its name, and only those, through departures and arrivals while full, a
// 33rd connection refused, and the inactivity kicks of a new game; no id reaches
// MAX_CONNECTIONS.
TEST_F(ClientConnection, EveryCaptainOfAFullServerIsShownThroughLeavesJoinsAndKicks)
{
    // The real server at its real pace: a faster clock would shorten the silence limit
    // too, which a busy machine's slow passes of this process could then outlast.
    ServerProcess server;
    ASSERT_TRUE(server.started());
    ASSERT_TRUE(connectAndJoin());
    ASSERT_TRUE(serviceUntil([&] { return !g_setups.empty() && localIdKnown(); }));

    std::map<int32_t, std::unique_ptr<TestClient>> captains;
    std::map<int32_t, std::string> expected;
    // Joins a captain while the client's service runs; its ship reported or not.
    const auto join = [&](bool reportShip) {
        std::unique_ptr<TestClient> captain(new TestClient);
        EXPECT_TRUE(captain->connect());
        EXPECT_TRUE(captain->sendLine("JOIN " + protocolVersionText()));
        std::string iden;
        EXPECT_TRUE(serviceUntil([&] {
            for (const std::string& line : captain->lines())
                if (line.compare(0, 5, "IDEN ") == 0)
                    iden = line;
            return !iden.empty();
        }));
        ASSERT_FALSE(iden.empty());
        const size_t blank = iden.find(' ', 5);
        const int32_t id = std::atoi(iden.substr(5, blank - 5).c_str());
        EXPECT_GE(id, 0);
        EXPECT_LT(id, MAX_CONNECTIONS);
        if (reportShip) {
            EXPECT_TRUE(captain->sendLine("SHIP " + shipPayload(id)));
        }
        expected[id] = iden.substr(blank + 1);
        captains[id] = std::move(captain);
    };
    const auto shown = [&] {
        if (remotePlayers().size() != expected.size())
            return false;
        for (const auto& entry : expected) {
            const Player* player = findRemotePlayer(entry.first);
            if (!player || player->name() != entry.second)
                return false;
        }
        return true;
    };

    for (int i = 0; i < MAX_CONNECTIONS - 1; ++i)
        join(i % 2 == 0);
    ASSERT_EQ(expected.size(), OTHER_CAPTAINS_MAX);
    EXPECT_TRUE(serviceUntil(shown));

    // Full: a 33rd connection is refused, and nobody new appears.
    TestClient refused;
    ASSERT_TRUE(refused.connect());
    refused.sendLine("JOIN " + protocolVersionText());
    EXPECT_TRUE(serviceUntil([&] { return refused.closedByPeer(); }));
    EXPECT_EQ(refused.countUnread("KICK " + std::string(KICK_REASON_SERVER_FULL)), 1u);
    EXPECT_TRUE(shown());

    // Captains leave and others take their places at once, the server full again each
    // time.
    for (int32_t leaving : {3, 17, 30}) {
        ASSERT_EQ(captains.count(leaving), 1u);
        captains[leaving]->sendLine("PART");
        captains[leaving]->close();
        captains.erase(leaving);
        expected.erase(leaving);
        // Until the server has handled the departure it is still full.
        EXPECT_TRUE(serviceUntil([&] { return findRemotePlayer(leaving) == nullptr; }));
        join(true);
    }
    EXPECT_TRUE(serviceUntil(shown));

    // A win starts a new game, which kicks the captains that never reported a ship.
    captains.begin()->second->sendLine("VICT");
    EXPECT_TRUE(serviceUntil([&] {
        for (auto it = captains.begin(); it != captains.end();) {
            if (it->second->closedByPeer()) {
                expected.erase(it->first);
                it = captains.erase(it);
            } else {
                ++it;
            }
        }
        return g_setups.size() == 2 && shown();
    }, RESTART_DELAY_S * 1000 + WAIT_MS));
    EXPECT_LT(expected.size(), OTHER_CAPTAINS_MAX);
    EXPECT_GT(expected.size(), 0u);
    // The kicked captains' places are taken again.
    while (expected.size() < OTHER_CAPTAINS_MAX)
        join(true);
    EXPECT_TRUE(serviceUntil(shown));
    for (const auto& entry : remotePlayers())
        EXPECT_LT(entry.first, MAX_CONNECTIONS);
    EXPECT_NE(serverConnection(), nullptr);
    EXPECT_TRUE(g_ends.empty());
}

// A scripted server that plays the protocol against the client, frame by frame on a
// clock the test moves 30 ms a frame.
class ClientAgainstScriptedServer : public ClientConnection {
protected:
    void SetUp() override
    {
        ClientConnection::SetUp();
        if (IsSkipped())
            return;
        g_fakeTicks = 100000;
        setTickSource(fakeTicks);
        m_server.reset(new testsupport::ScriptedServer());
        ASSERT_TRUE(m_server->listening());
        connectToScriptedServer();
        if (HasFatalFailure())
            return;
        placeLocalPlayerAtStart();
    }
    void TearDown() override
    {
        disconnect();
        m_server.reset();
        setLogSink(nullptr);
        setTickSource(nullptr);
        ClientConnection::TearDown();
    }

    // Connects the client and waits, bounded, until the scripted server has taken it.
    void connectToScriptedServer()
    {
        connectToServer();
        ASSERT_NE(serverConnection(), nullptr);
        for (int i = 0; i < 5000 && !m_server->connected(); ++i) {
            m_server->poll();
            SDL_Delay(1);
        }
        ASSERT_TRUE(m_server->connected());
    }

    void frame(uint32_t ms = 30)
    {
        g_fakeTicks += ms;
        serviceServerConnection();
        m_server->poll();
        for (const LoggedMessage& m : testsupport::takeMessages())
            m_messages.push_back(m);
    }

    std::unique_ptr<testsupport::ScriptedServer> m_server;
};

// 5,000 joins would each have the client answer with its ship: one report waits at
// a time, and the keep-alive lines pass a long out-buffer of chat, whose order holds.
TEST_F(ClientAgainstScriptedServer, AFloodOfJoinsLeavesOneShipReportWaitingAndTheKeepAliveGoesFirst)
{
    const int JOINS = 5000;
    const int TALKS = 600;
    for (int i = 0; i < TALKS; ++i)
        queueTalk(*serverConnection(), "chat " + std::to_string(i) + " " + std::string(90, 'c'));
    ASSERT_TRUE(m_server->sendLine("IDEN 31 Me"));
    int sent = 0;
    bool pinged = false;
    for (int frames = 0; frames < 20000; ++frames) {
        if (sent < JOINS && (sent != JOINS / 2 || pinged)) {
            std::string lines;
            for (int i = 0; i < 50; ++i, ++sent) {
                lines += "JOIN " + std::to_string(sent % 31) + " Captain" + std::to_string(sent) + "\n";
                if (sent == 1000)
                    lines += "PING\n";
            }
            // The joins are notices, which a flood of them folds into counts: a
            // message of the server's own tells when the client has read this far.
            if (sent == JOINS / 2 || sent == JOINS)
                lines += "MESG read " + std::to_string(sent) + "\n";
            ASSERT_TRUE(m_server->send(lines));
        }
        frame();
        ASSERT_LE(waitingShipReports(), 1u);
        // Halfway, once the joins sent so far are read, the server falls silent long
        // enough for the client's own ping.
        if (!pinged && sent == JOINS / 2 && sawMessage("read " + std::to_string(sent), MESSAGE_COLOUR_SERVER)) {
            frame(KEEPALIVE_SILENCE_MS + 1);
            pinged = true;
            continue;
        }
        if (sent == JOINS && m_server->count("TALK ") == static_cast<size_t>(TALKS) &&
            serverConnection()->outBuffer().empty() && !serverConnection()->sendInProgress() &&
            serverConnection()->pendingSendBytes() == 0)
            break;
        if (sent == JOINS)
            SDL_Delay(1);
    }
    ASSERT_TRUE(pinged) << sent << " " << m_messages.size() << " " << (m_messages.empty() ? "" : m_messages.back().text);
    ASSERT_NE(serverConnection(), nullptr);
    EXPECT_TRUE(sawMessage("read " + std::to_string(JOINS), MESSAGE_COLOUR_SERVER));
    const std::vector<std::string>& lines = m_server->lines();
    ASSERT_EQ(m_server->count("TALK "), static_cast<size_t>(TALKS));
    // The chat in its order; the keep-alive lines went out before the chat had.
    std::vector<std::string> talks;
    for (const std::string& line : lines)
        if (line.compare(0, 5, "TALK ") == 0)
            talks.push_back(line);
    for (int i = 0; i < TALKS; ++i)
        EXPECT_EQ(talks[static_cast<size_t>(i)].compare(0, 11 + std::to_string(i).size(), "TALK chat " + std::to_string(i) + " "), 0);
    const size_t lastTalk = indexOfFirst(lines, "TALK chat " + std::to_string(TALKS - 1) + " ");
    EXPECT_LT(indexOfFirst(lines, "PONG"), lastTalk);
    EXPECT_LT(indexOfFirst(lines, "PING"), lastTalk);
    // Far fewer reports than joins, and the last one carries the ship's state.
    EXPECT_GE(m_server->count("SHIP "), 1u);
    EXPECT_LT(m_server->count("SHIP "), 1000u);
    std::string lastShip;
    for (const std::string& line : lines)
        if (line.compare(0, 5, "SHIP ") == 0)
            lastShip = line;
    int32_t levels[UPGRADE_LEVEL_COUNT];
    for (int i = 0; i < UPGRADE_LEVEL_COUNT; ++i)
        levels[i] = m_local.level(i);
    EXPECT_EQ(lastShip, "SHIP " + formatShipPayload(m_local.position(), m_local.destination().position(), levels));
    EXPECT_EQ(remotePlayers().size(), OTHER_CAPTAINS_MAX);
}

// A few thousand malformed lines write a handful of drop lines a second and one
// summary a second, which together count every dropped line.
TEST_F(ClientAgainstScriptedServer, AFloodOfMalformedLinesWritesABoundedLog)
{
    const int LINES = 3000;
    setLogSink(collectLog);
    g_logged.clear();
    int sent = 0;
    int frames = 0;
    for (int batch = 0; sent < LINES; ++batch) {
        std::string lines;
        for (int i = 0; i < 30 && sent < LINES; ++i, ++sent) {
            switch (sent % 4) {
            case 0: lines += "SHIP 7 nan 1.000 2.000 3.000 1 1 1 1 1 1\n"; break;
            case 1: lines += "JOIN 99 Ghost\n"; break;
            case 2: lines += std::string(NET_MAX_LINE + 1, 'x') + "\n"; break;
            default: lines += "PLUN abc\n"; break;
            }
        }
        // Each batch is read before the next is sent: its closing line shows it.
        const std::string mark = "batch " + std::to_string(batch);
        ASSERT_TRUE(m_server->send(lines + "MESG " + mark + "\n"));
        for (int i = 0; i < 10000 && !sawMessage(mark, MESSAGE_COLOUR_SERVER); ++i, ++frames)
            frame();
        ASSERT_TRUE(sawMessage(mark, MESSAGE_COLOUR_SERVER));
    }
    frame(DROP_LOG_WINDOW_MS);
    frame();
    setLogSink(nullptr);
    ASSERT_NE(serverConnection(), nullptr);

    size_t dropLines = 0;
    long summed = 0;
    size_t summaries = 0;
    for (const std::string& line : g_logged) {
        if (line.compare(0, 24, "Dropped server message '") == 0 || line.compare(0, 33, "WARNING!! Dropped a received line") == 0)
            ++dropLines;
        const size_t at = line.find(" more received lines dropped in the last second");
        if (at != std::string::npos) {
            ++summaries;
            summed += std::atol(line.substr(0, at).c_str());
        }
    }
    const double seconds = frames * 30 / 1000.0 + 2;
    EXPECT_LE(dropLines, static_cast<size_t>(DROP_LOG_BURST * seconds));
    EXPECT_LE(summaries, static_cast<size_t>(seconds));
    EXPECT_EQ(static_cast<long>(dropLines) + summed, LINES);
    EXPECT_TRUE(remotePlayers().empty());
}

// A server that closes the connection, or resets it, right after its last lines: the
// lines are handled, and then, in the next frame, the player reads that the connection
// is lost and the game goes on locally, long before the silence would tell.
TEST_F(ClientAgainstScriptedServer, AServerThatClosesOrResetsIsGivenUpOnceItsLastLinesAreHandled)
{
    const bool resets[] = {false, true};
    for (bool reset : resets) {
        SCOPED_TRACE(reset ? "reset" : "closed");
        if (!serverConnection()) {
            connectToScriptedServer();
            ASSERT_FALSE(HasFatalFailure());
        }
        g_ends.clear();
        m_messages.clear();
        ASSERT_TRUE(m_server->send("MESG last words\nTALK 7 farewell\n"));
        if (reset)
            m_server->resetClient();
        else
            m_server->dropClient();
        testing::internal::CaptureStdout();
        int frames = 0;
        while (serverConnection() && frames < 10) {
            // What the server sent, and its end, have reached the client's socket.
            ASSERT_TRUE(testsupport::waitReadable(serverConnection()->socket(), WAIT_MS));
            frame();
            ++frames;
        }
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(serverConnection(), nullptr);
        EXPECT_LE(frames, 2);
        EXPECT_EQ(g_ends, std::vector<ConnectionEnd>{CONNECTION_LOST});
        EXPECT_NE(printed.find("The server closed the connection"), std::string::npos) << printed;
        const std::vector<LoggedMessage> expected = {
            {"last words", MESSAGE_COLOUR_SERVER},
            {"> farewell", colourOf(7)},
            {"Lost Connection to server.  Switching to single player mode.", MESSAGE_COLOUR_STATUS},
        };
        EXPECT_EQ(m_messages, expected);
    }
}

// A burst of malformed lines and then the connection's end, all inside one second:
// the drop lines the burst held back are summed up before the connection goes,
// however it goes, and before the line that records the end.
TEST_F(ClientAgainstScriptedServer, ABurstBeforeTheConnectionEndsIsSummedUpBeforeTheEnd)
{
    enum End { KICKED, LEAVING, SILENT_SERVER };
    struct Case {
        const char* name;
        End end;
        // The line that records the end on standard output, "" for none.
        std::string endLine;
    };
    const Case cases[] = {
        {"kicked", KICKED, ""},
        {"leaving", LEAVING, ""},
        {"silent server", SILENT_SERVER, "Time since last recv = "},
    };
    const int BAD_LINES = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!serverConnection()) {
            connectToScriptedServer();
            ASSERT_FALSE(HasFatalFailure());
        }
        setLogSink(collectLog);
        g_logged.clear();
        std::string burst;
        for (int i = 0; i < BAD_LINES; ++i)
            burst += "PLUN bad" + std::to_string(i) + "\n";
        const std::string mark = std::string("burst read, ") + c.name;
        ASSERT_TRUE(m_server->send(burst + "MESG " + mark + "\n"));
        // The clock stands still while the burst is read: all of it in one second.
        for (int i = 0; i < 10000 && !sawMessage(mark, MESSAGE_COLOUR_SERVER); ++i)
            frame(0);
        ASSERT_TRUE(sawMessage(mark, MESSAGE_COLOUR_SERVER));
        // The client's own lines: a sender's warning about a chunk that a close cut
        // short (the keep-alive of the silent case) is another thread's.
        const auto ownLines = [] {
            std::vector<std::string> own;
            for (const std::string& line : g_logged)
                if (line.compare(0, 10, "WARNING!! ") != 0)
                    own.push_back(line);
            return own;
        };
        ASSERT_EQ(ownLines().size(), static_cast<size_t>(DROP_LOG_BURST));
        switch (c.end) {
        case KICKED:
            ASSERT_TRUE(m_server->send("KICK Inactivity\n"));
            for (int i = 0; i < 10000 && serverConnection(); ++i)
                frame(0);
            break;
        case LEAVING: leaveServer(); break;
        case SILENT_SERVER: frame(CONNECTION_LOST_MS + 1); break;
        }
        setLogSink(nullptr);
        EXPECT_EQ(serverConnection(), nullptr);
        const std::vector<std::string> own = ownLines();
        std::string logged;
        for (const std::string& line : g_logged)
            logged += line + "\n";
        ASSERT_EQ(own.size(), static_cast<size_t>(DROP_LOG_BURST + 1 + (c.endLine.empty() ? 0 : 1))) << logged;
        EXPECT_EQ(own[DROP_LOG_BURST - 1].compare(0, 29, "Dropped server message 'PLUN "), 0);
        EXPECT_EQ(own[DROP_LOG_BURST], dropSummaryText(BAD_LINES - DROP_LOG_BURST));
        if (!c.endLine.empty()) {
            EXPECT_EQ(own.back().compare(0, c.endLine.size(), c.endLine), 0) << own.back();
        }
        // A new server for the next case, once this one has let the port go.
        m_server.reset();
        m_server.reset(new testsupport::ScriptedServer());
        ASSERT_TRUE(m_server->listening());
    }
}

}  // namespace
