#include "net/server.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "net/names.h"
#include "net/sender.h"
#include "net/server_log.h"
#include "net/wire.h"
#include "world/galaxy.h"
#include "world/prize.h"
#include "world/util/clock.h"
#include "world/util/log.h"

namespace {

// The server's clocks run g_timeScale times faster than real time, from the moment
// runServer starts them; 1 outside tests.
double g_timeScale = 1.0;
std::chrono::steady_clock::time_point g_clockStart = std::chrono::steady_clock::now();
std::time_t g_wallStart = 0;

double scaledMsSinceStart()
{
    std::chrono::duration<double, std::milli> real = std::chrono::steady_clock::now() - g_clockStart;
    return real.count() * g_timeScale;
}

uint32_t serverTicks() { return static_cast<uint32_t>(static_cast<uint64_t>(scaledMsSinceStart())); }

// Whole wall-clock seconds, as the countdown and the uptime notice read them.
int64_t serverSeconds()
{
    if (g_timeScale == 1.0)
        return static_cast<int64_t>(std::time(nullptr));
    return static_cast<int64_t>(g_wallStart) + static_cast<int64_t>(scaledMsSinceStart() / 1000.0);
}

void startServerClock(double scale)
{
    g_timeScale = scale;
    g_clockStart = std::chrono::steady_clock::now();
    g_wallStart = std::time(nullptr);
    setTickSource(serverTicks);
}

void sleepOnePass()
{
    double ms = SERVER_LOOP_SLEEP_MS / g_timeScale;
    if (ms < 1.0)
        ms = 1.0;
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

// The whole line as queued: command, blank, payload.
size_t lineLength(const std::string& command, const std::string& payload)
{
    return command.size() + 1 + payload.size();
}

// Chunks a connection that is about to be closed may still send: enough for anything
// the out-buffer cap lets wait.
const int CLOSING_FLUSH_LIMIT = static_cast<int>(NET_MAX_QUEUED_BYTES / 64);

}  // namespace

std::vector<std::string> plunderReplayBatches(const std::vector<std::string>& entries)
{
    std::vector<std::string> batches;
    std::string batch;
    int inBatch = 0;
    for (const std::string& entry : entries) {
        if (lineLength(CMD_PLUN, entry) > MAX_RELAYED_LINE)
            continue;
        if (inBatch > 0 && (inBatch == PLUNDER_BATCH_SIZE ||
                            lineLength(CMD_PLUN, batch) + 1 + entry.size() > MAX_RELAYED_LINE)) {
            batches.push_back(batch);
            batch.clear();
            inBatch = 0;
        }
        if (inBatch > 0)
            batch += ' ';
        batch += entry;
        ++inBatch;
    }
    if (inBatch > 0)
        batches.push_back(batch);
    return batches;
}

double serverTimeScaleFromEnvironment()
{
    const char* text = std::getenv(SERVER_TIME_SCALE_VARIABLE);
    if (!text || !*text)
        return 1.0;
    char* end = nullptr;
    double scale = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(scale >= 1.0) || scale > SERVER_TIME_SCALE_MAX) {
        logLine(std::string("Ignoring ") + SERVER_TIME_SCALE_VARIABLE + "=" + text +
                ": the time scale must be a number from 1 to 1000");
        return 1.0;
    }
    return scale;
}

bool serverStatsFromEnvironment()
{
    const char* text = std::getenv(SERVER_STATS_VARIABLE);
    return text && *text && std::string(text) != "0";
}

GameServer::GameServer()
    : m_port(SERVER_PORT), m_address(), m_listener(nullptr), m_plunderBytes(0), m_restartRequested(false),
      m_logging(true)
{
    initNetworking();
    CaptainNamePool pool;
    (void)pool;
}

GameServer::~GameServer()
{
    for (ServerPeer& peer : m_peers)
        peer.connection.close();
    m_peers.clear();
    if (m_listener)
        SDLNet_TCP_Close(m_listener);
}

bool GameServer::openListener()
{
    SDLNet_ResolveHost(&m_address, nullptr, static_cast<Uint16>(m_port));
    m_listener = SDLNet_TCP_Open(&m_address);
    return m_listener != nullptr;
}

void GameServer::logMessage(const Connection* connection, bool received, const std::string& command,
                            const std::string& payload)
{
    if (m_logging)
        ::logMessage(connection, received, command, payload);
}

void GameServer::logDrop(const Connection& connection, const std::string& reason)
{
    // Through the link's rate limit: a peer sending nothing but lines to drop must not
    // flood the log. Its receives write the summary of what was held back.
    if (connection.admitDropLine())
        logMessage(&connection, true, CMD_DROP, reason);
}

void GameServer::flushAndCloseAfterSending(Connection& connection)
{
    // One flush sends one chunk; a connection about to be closed gets everything that
    // was queued before its last line on its way, so that this line really arrives.
    for (int i = 0; i < CLOSING_FLUSH_LIMIT && !connection.outBuffer().empty(); ++i) {
        if (!connection.flush())
            break;
    }
    connection.closeAfterSending();
}

Connection* GameServer::acceptConnection()
{
    if (!m_listener)
        return nullptr;
    TCPsocket socket = SDLNet_TCP_Accept(m_listener);
    if (!socket)
        return nullptr;
    Connection connection(socket);
    if (m_peers.size() >= static_cast<size_t>(MAX_CONNECTIONS)) {
        queueMessage(connection, serverFullText(MAX_CONNECTIONS));
        queueKick(connection, KICK_REASON_SERVER_FULL);
        flushAndCloseAfterSending(connection);
        return nullptr;
    }
    addConnection(connection);
    Connection& stored = m_peers.back().connection;
    logMessage(&stored, true, CMD_CONN, "");
    return &stored;
}

void GameServer::addConnection(const Connection& connection)
{
    ServerPeer peer{connection, {}};
    peer.connection.countActivity(false);
    peer.connection.countActivity(true);
    m_peers.push_back(peer);
}

void GameServer::pingIdleConnections()
{
    for (size_t i = m_peers.size(); i-- > 0;)
        m_peers[i].connection.keepAlive();
}

bool GameServer::takeRestartRequest()
{
    bool requested = m_restartRequested;
    m_restartRequested = false;
    return requested;
}

void GameServer::sendToAll(const std::string& command, const std::string& payload)
{
    logMessage(nullptr, false, command, payload);
    for (ServerPeer& peer : m_peers)
        peer.connection.queueCommand(command, payload);
}

void GameServer::sendToAllBut(size_t position, const std::string& command, const std::string& payload)
{
    logMessage(nullptr, false, command, payload);
    for (size_t j = 0; j < m_peers.size(); ++j) {
        if (j != position)
            m_peers[j].connection.queueCommand(command, payload);
    }
}

void GameServer::dropConnection(size_t position)
{
    Connection connection = m_peers[position].connection;
    logMessage(&connection, true, CMD_DEAD, "");
    m_peers.erase(m_peers.begin() + static_cast<std::ptrdiff_t>(position));
    connection.close();
    if (!connection.name().empty()) {
        releaseCaptainName(connection.name());
        sendToAll(CMD_PART, idPayload(connection.id()));
    }
}

void GameServer::dropSilentConnections()
{
    for (size_t i = m_peers.size(); i-- > 0;) {
        if (m_peers[i].connection.msSinceReceive() > SILENCE_TIMEOUT_MS)
            dropConnection(i);
    }
}

void GameServer::flushConnections()
{
    for (size_t i = m_peers.size(); i-- > 0;) {
        if (!m_peers[i].connection.flush())
            dropConnection(i);
    }
}

void GameServer::kickInactiveConnections()
{
    for (size_t i = m_peers.size(); i-- > 0;) {
        Connection& connection = m_peers[i].connection;
        if (connection.activityAboveOne()) {
            connection.countActivity(false);
            continue;
        }
        queueKick(connection, KICK_REASON_INACTIVITY);
        logMessage(&connection, false, CMD_KICK, KICK_REASON_INACTIVITY);
        Connection kicked = connection;
        m_peers.erase(m_peers.begin() + static_cast<std::ptrdiff_t>(i));
        flushAndCloseAfterSending(kicked);
        releaseCaptainName(kicked.name());
        sendToAll(CMD_BROA, inactivityKickText(kicked.name()));
        sendToAll(CMD_PART, idPayload(kicked.id()));
    }
}

void GameServer::startNewGame()
{
    kickInactiveConnections();
    m_plunderList.clear();
    m_plunderBytes = 0;
    createGameSetup();
    sendToAll(CMD_ARTI, getGameSetup());
}

void GameServer::processIncoming()
{
    for (size_t i = m_peers.size(); i-- > 0;) {
        ServerPeer& peer = m_peers[i];
        if (peer.backlog.size() < MAX_LINES_PER_PASS) {
            for (std::string& line : peer.connection.receiveLines())
                peer.backlog.push_back(std::move(line));
        }
        for (size_t handled = 0; handled < MAX_LINES_PER_PASS && !m_peers[i].backlog.empty(); ++handled) {
            std::string line = std::move(m_peers[i].backlog.front());
            m_peers[i].backlog.pop_front();
            if (!handleLine(i, line))
                break;
        }
    }
}

bool GameServer::handleLine(size_t position, const std::string& line)
{
    Connection& sender = m_peers[position].connection;
    sender.markReceived();
    WireLine split = splitServerLine(line);
    const std::string& command = split.command;
    const std::string& payload = split.payload;
    logMessage(&sender, true, command, payload);

    // A carriage return inside a line could end it early at a peer that reads lines the
    // usual way, so nothing holding one is handled or passed on (a received line never
    // holds "\n").
    if (line.find('\r') != std::string::npos) {
        logDrop(sender, command + " line holding a carriage return: not handled");
        return true;
    }

    if (command == CMD_PING) {
        queuePong(sender);
        logMessage(&sender, false, CMD_PONG, "");
    } else if (command == CMD_JOIN) {
        return handleJoin(position, payload);
    } else if (command == CMD_SHIP) {
        std::string relayed = idPayload(sender.id(), payload);
        if (lineLength(CMD_SHIP, relayed) > MAX_RELAYED_LINE) {
            logDrop(sender, "SHIP line of " + std::to_string(line.size()) + " bytes: too long to relay");
        } else {
            sendToAllBut(position, CMD_SHIP, relayed);
            sender.countActivity(true);
        }
    } else if (command == CMD_PART) {
        Connection leaving = sender;
        m_peers.erase(m_peers.begin() + static_cast<std::ptrdiff_t>(position));
        releaseCaptainName(leaving.name());
        sendToAll(CMD_PART, idPayload(leaving.id()));
        leaving.close();
        return false;
    } else if (command == CMD_PLUN) {
        if (lineLength(CMD_PLUN, payload) > MAX_RELAYED_LINE) {
            logDrop(sender, "PLUN line of " + std::to_string(line.size()) + " bytes: too long to relay");
        } else {
            sendToAllBut(position, CMD_PLUN, payload);
            if (m_plunderBytes + payload.size() + 1 > PLUNDER_LIST_MAX_BYTES) {
                logDrop(sender, "PLUN payload not kept for the replay: the game's plunder list is full");
            } else {
                m_plunderList.push_back(payload);
                m_plunderBytes += payload.size() + 1;
            }
        }
    } else if (command == CMD_TALK) {
        sendToAll(CMD_TALK, idPayload(sender.id(), payload.substr(0, TALK_TEXT_MAX)));
    } else if (command == CMD_VICT) {
        if (sender.name().empty()) {
            logDrop(sender, "VICT from a connection that has not joined");
        } else {
            sendToAllBut(position, CMD_VICT, idPayload(sender.id()));
            m_restartRequested = true;
        }
    }
    return true;
}

bool GameServer::handleJoin(size_t position, const std::string& payload)
{
    Connection& joiner = m_peers[position].connection;
    if (!isCurrentProtocolVersion(payload)) {
        std::string reason = versionMismatchReason();
        queueKick(joiner, reason);
        logMessage(&joiner, false, CMD_KICK, reason);
        return true;
    }
    if (!joiner.name().empty()) {
        logDrop(joiner, "JOIN from a connection that has already joined");
        return true;
    }
    std::string name = takeCaptainName();
    if (name.empty()) {
        // Cannot happen with one name per connection; refused rather than left nameless.
        queueKick(joiner, KICK_REASON_SERVER_FULL);
        logMessage(&joiner, false, CMD_KICK, KICK_REASON_SERVER_FULL);
        Connection refused = joiner;
        m_peers.erase(m_peers.begin() + static_cast<std::ptrdiff_t>(position));
        flushAndCloseAfterSending(refused);
        return false;
    }
    joiner.setName(name);
    std::string identity = idPayload(joiner.id(), name);
    queueIden(joiner, joiner.id(), name);
    logMessage(&joiner, false, CMD_IDEN, identity);
    sendToAllBut(position, CMD_JOIN, identity);
    std::string setup = getGameSetup();
    queueGameSetup(joiner, setup);
    logMessage(&joiner, false, CMD_ARTI, setup);
    for (const std::string& batch : plunderReplayBatches(m_plunderList)) {
        joiner.queueCommand(CMD_PLUN, batch);
        logMessage(&joiner, false, CMD_PLUN, batch);
    }
    for (size_t j = 0; j < m_peers.size(); ++j) {
        if (j == position)
            continue;
        const Connection& other = m_peers[j].connection;
        std::string play = idPayload(other.id(), other.name());
        queuePlay(joiner, other.id(), other.name());
        logMessage(&joiner, false, CMD_PLAY, play);
    }
    return true;
}

void runServer()
{
    startServerClock(serverTimeScaleFromEnvironment());
    GameServer server;
    if (!server.openListener()) {
        logLine("Server is already running!");
        std::exit(0);
    }
    int uptimeNoticeCount = 0;
    int64_t serverStartTime = serverSeconds();
    Galaxy::generate();
    int restartCountdown = -1;
    int64_t restartDeadline = serverSeconds() - RESTART_DELAY_S;
    server.startNewGame();
    bool logStats = serverStatsFromEnvironment();
    uint32_t nextStatsTicks = currentTicks();

    for (;;) {
        if (Connection* accepted = server.acceptConnection()) {
            std::string welcome = welcomeText();
            queueMessage(*accepted, welcome);
            server.logMessage(accepted, false, CMD_BROA, welcome);
        }
        server.pingIdleConnections();
        if (static_cast<int64_t>(uptimeNoticeCount) * UPTIME_REPORT_MINUTES <= (serverSeconds() - serverStartTime) / 60) {
            server.sendToAll(CMD_BROA, uptimeText(uptimeNoticeCount));
            ++uptimeNoticeCount;
        }
        if (server.takeRestartRequest()) {
            restartDeadline = serverSeconds() + RESTART_DELAY_S;
            restartCountdown = RESTART_WAIT_COUNT;
        }
        if (restartCountdown >= 0 && (restartDeadline - serverSeconds()) / RESTART_WAIT_STEP_S < restartCountdown) {
            server.sendToAll(CMD_WAIT, std::to_string(restartCountdown * RESTART_WAIT_STEP_S));
            --restartCountdown;
        }
        if (restartCountdown >= 0 && serverSeconds() > restartDeadline) {
            server.startNewGame();
            restartCountdown = -1;
        }
        server.flushConnections();
        server.processIncoming();
        server.dropSilentConnections();
        if (logStats && static_cast<int32_t>(currentTicks() - nextStatsTicks) >= 0) {
            logLine(senderCountersText());
            nextStatsTicks = currentTicks() + SERVER_STATS_INTERVAL_MS;
        }
        sleepOnePass();
    }
}
