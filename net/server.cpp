#include "net/server.h"

#include <dirent.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "net/names.h"
#include "net/payload_reader.h"
#include "net/server_log.h"
#include "net/socket_descriptor.h"
#include "net/wire.h"
#include "world/galaxy.h"
#include "world/prize.h"
#include "world/util/clock.h"
#include "world/util/log.h"

namespace {

int64_t wallClockSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

uint32_t steadyServerTicks()
{
    static const auto start = std::chrono::steady_clock::now();
    auto elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void threadSleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The descriptors this process has open, counted once as the listener opens (those it
// was started with included); where they cannot be listed, the listener's number and
// one, since the system gives out the lowest free number and so every number below it
// is taken.
uint64_t descriptorsOpen(int listener)
{
    DIR* descriptors = opendir("/proc/self/fd");
    if (!descriptors)
        return listener >= 0 ? static_cast<uint64_t>(listener) + 1 : 0;
    uint64_t count = 0;
    while (const dirent* entry = readdir(descriptors))
        count += entry->d_name[0] != '.';
    closedir(descriptors);
    // The listing's own descriptor is no longer open.
    return count > 0 ? count - 1 : 0;
}

// The whole line as queued: command, blank, payload.
size_t lineLength(const std::string& command, const std::string& payload)
{
    return command.size() + 1 + payload.size();
}

// Chunks a connection that is about to be closed may still send: enough for anything
// the out-buffer cap lets wait.
const int CLOSING_FLUSH_LIMIT = static_cast<int>(NET_MAX_QUEUED_BYTES / 64);

// A record of a connection through its address's record limit, after the summary of
// what the limit held back before it. A link's own summary of what its limit held back
// passes (at most one a second per link, and one at its end), so that no count is
// lost. Called on the server's thread and on sender threads.
void writeRecordLimited(AddressRecordLimit& limit, int32_t id, const std::string& address, bool received,
                        const std::string& command, const std::string& text, bool summary)
{
    int due = 0;
    const bool admitted = summary || limit.admit(id, due);
    if (due > 0)
        logLine(formatLogLine(timeStamp(), id, address, false, CMD_WARN, addressRecordSummaryText(due)));
    if (admitted)
        logLine(formatLogLine(timeStamp(), id, address, received, command, text));
}

// The sender's warnings about a connection are records of it, bounded per address.
// They may come after the peer has gone, and after the server: the writer keeps the
// record's columns and the address's limit by value.
void recordSendWarnings(Connection& connection, const std::shared_ptr<AddressRecordLimit>& limit)
{
    const int32_t id = connection.id();
    const std::string address = connection.peerAddressText();
    connection.setSendWarningWriter([id, address, limit](const std::string& warning, bool summary) {
        writeRecordLimited(*limit, id, address, false, CMD_WARN, warning, summary);
    });
}

// The log's one record of a join reply's replay.
std::string replayRecordText(size_t stars)
{
    const size_t lines = (stars + PLUNDER_BATCH_SIZE - 1) / PLUNDER_BATCH_SIZE;
    return "replay of " + std::to_string(stars) + (stars == 1 ? " star in " : " stars in ") + std::to_string(lines) +
           (lines == 1 ? " line" : " lines");
}

// A whole number from 0 to `most` for an option; false for anything else.
bool readOptionValue(const char* text, int most, int& value)
{
    if (!text || !*text)
        return false;
    long long read = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9')
            return false;
        read = read * 10 + (*c - '0');
        if (read > most)
            return false;
    }
    value = static_cast<int>(read);
    return true;
}

}  // namespace

ServerClock realServerClock() { return ServerClock{wallClockSeconds, steadyServerTicks, threadSleepMs}; }

size_t heldConnectionsBound(uint64_t limit, uint64_t inUse)
{
    const uint64_t taken = inUse + DESCRIPTORS_RESERVED;
    const uint64_t half = limit > taken ? (limit - taken) / 2 : 0;
    return static_cast<size_t>(std::max<uint64_t>(1, std::min<uint64_t>(half, HELD_CONNECTIONS_MAX)));
}

ServerPeer::ServerPeer(const Connection& accepted)
    : connection(accepted), chat(CHAT_BURST_LINES, CHAT_LINE_INTERVAL_MS)
{
}

GameServer::GameServer(const AddressLimits& limits)
    : m_port(SERVER_PORT), m_address(), m_listener(nullptr), m_addresses(limits), m_heldMax(HELD_CONNECTIONS_MAX),
      m_restartRequested(false), m_logging(true)
{
    initNetworking();
    CaptainNamePool pool;
    (void)pool;
}

GameServer::~GameServer()
{
    for (ServerPeer& peer : m_peers) {
        peer.connection.close();
        // A copy kept elsewhere must not write through this server once it is gone.
        peer.connection.setDropLineWriter(nullptr);
    }
    m_peers.clear();
    for (LingeringConnection& lingering : m_lingering)
        lingering.connection.close();
    m_lingering.clear();
    if (m_listener)
        SDLNet_TCP_Close(m_listener);
}

bool GameServer::openListener()
{
    SDLNet_ResolveHost(&m_address, nullptr, static_cast<Uint16>(m_port));
    m_listener = SDLNet_TCP_Open(&m_address);
    if (!m_listener)
        return false;
    // The network library's queue of 5 is lengthened on its socket, which a listen
    // again on it does (the kernel caps it at net.core.somaxconn).
    const int listener = listeningDescriptor(m_listener, static_cast<uint16_t>(m_port));
    if (listener < 0 || ::listen(listener, LISTEN_QUEUE_LENGTH) != 0)
        logLine("WARNING!! The listen queue stays at the network library's length: " +
                std::string(listener < 0 ? "no listening socket found" : std::strerror(errno)));
    rlimit limit{};
    const uint64_t inUse = descriptorsOpen(listener);
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0)
        m_heldMax = heldConnectionsBound(static_cast<uint64_t>(limit.rlim_cur), inUse);
    return true;
}

void GameServer::logMessage(const Connection* connection, bool received, const std::string& command,
                            const std::string& payload)
{
    if (m_logging)
        ::logMessage(connection, received, command, payload);
}

void GameServer::logDrop(const Connection& connection, const std::string& reason)
{
    // Through the link's rate limit and then its address's (the writer set in
    // appendPeer): a peer sending nothing but lines to drop must not flood the log. The
    // summary of what was held back is a record of the link too.
    connection.logReceivedDrop(reason);
}

void GameServer::writeDueAddressSummaries()
{
    m_addresses.takeDueSummaries([this](uint32_t host, int32_t id, int count) {
        if (m_logging)
            logLine(formatLogLine(timeStamp(), id, hostText(host), false, CMD_WARN, addressRecordSummaryText(count)));
    });
}

void GameServer::sendTo(Connection& recipient, const std::string& command, const std::string& payload)
{
    recipient.queueCommand(command, payload);
    logMessage(&recipient, false, command, payload);
}

void GameServer::flushAndEnd(Connection& connection)
{
    // One flush sends one chunk; a connection about to be closed gets everything that
    // was queued before its last line on its way, so that this line really arrives.
    for (int i = 0; i < CLOSING_FLUSH_LIMIT && !connection.outBuffer().empty(); ++i) {
        if (!connection.flush())
            break;
    }
    connection.lingerAfterSending();
    m_lingering.push_back(LingeringConnection{connection, false, 0});
}

void GameServer::closeLingeringConnections()
{
    const uint32_t now = currentTicks();
    // Those that stay move up over those that end, in one sweep: thousands may linger.
    size_t kept = 0;
    for (size_t i = 0; i < m_lingering.size(); ++i) {
        LingeringConnection& lingering = m_lingering[i];
        const SendLink::LingerState state = lingering.connection.discardUntilPeerEnds();
        if (state != SendLink::LINGER_SENDING && !lingering.shutDown) {
            lingering.shutDown = true;
            lingering.since = now;
        }
        if (state == SendLink::LINGER_ENDED ||
            (lingering.shutDown && static_cast<int32_t>(now - lingering.since) >= LINGER_MS)) {
            lingering.connection.close();
            continue;
        }
        if (kept != i)
            m_lingering[kept] = m_lingering[i];
        ++kept;
    }
    m_lingering.erase(m_lingering.begin() + static_cast<std::ptrdiff_t>(kept), m_lingering.end());
}

void GameServer::refuse(Connection& connection, const std::string& message, const std::string& kickReason)
{
    connection.queueCommand(CMD_MESG, message);
    connection.queueCommand(CMD_KICK, kickReason);
    // Shut down for writing already, unless the peer had gone and it is closed.
    if (connection.lingerAfterSendingNow())
        m_lingering.push_back(LingeringConnection{connection, true, currentTicks()});
}

void GameServer::acceptWaitingConnections()
{
    // At the bound what waits stays in the system's queue for a later pass.
    int arrived = 0;
    while (arrived < ACCEPTS_PER_PASS_MAX && static_cast<size_t>(openLinkSockets()) < m_heldMax && acceptOne())
        ++arrived;
}

bool GameServer::acceptOne()
{
    if (!m_listener)
        return false;
    TCPsocket socket = SDLNet_TCP_Accept(m_listener);
    if (!socket)
        return false;
    Connection connection(socket);
    const uint32_t host = connection.peerHost();
    if (m_peers.size() >= static_cast<size_t>(MAX_CONNECTIONS)) {
        // A refused connection leaves no record in the log, so its two lines are
        // queued without sendTo; what the sender may say of them is a record.
        recordSendWarnings(connection, m_addresses.recordLimit(host));
        refuse(connection, serverFullText(MAX_CONNECTIONS), KICK_REASON_SERVER_FULL);
        return true;
    }
    const AddressAdmission admission = m_addresses.admitConnection(host);
    if (!admission.admitted) {
        // Refused at little cost: a record, if its address's limit lets one through,
        // the two lines, and the close.
        const std::shared_ptr<AddressRecordLimit> limit = m_addresses.recordLimit(host);
        recordSendWarnings(connection, limit);
        if (m_logging)
            writeRecordLimited(*limit, connection.id(), connection.peerAddressText(), false, CMD_WARN,
                               "refused: " + admission.kickReason, false);
        refuse(connection, admission.message, admission.kickReason);
        return true;
    }
    appendPeer(connection, host);
    Connection& accepted = m_peers.back().connection;
    logMessage(&accepted, true, CMD_CONN, "");
    // The welcome goes out as "MESG", which a client shows as the server's own words,
    // but the log records it as "BROA", the command under which the log lists the
    // server's notices to players; readers of the log look for it there.
    const std::string welcome = welcomeText();
    accepted.queueCommand(CMD_MESG, welcome);
    logMessage(&accepted, false, CMD_BROA, welcome);
    return true;
}

void GameServer::addConnection(const Connection& connection)
{
    const uint32_t host = connection.peerHost();
    m_addresses.addConnection(host);
    appendPeer(connection, host);
}

void GameServer::appendPeer(const Connection& connection, uint32_t host)
{
    ServerPeer peer(connection);
    peer.connection.countActivity(false);
    peer.connection.countActivity(true);
    peer.host = host;
    const std::shared_ptr<AddressRecordLimit> limit = m_addresses.recordLimit(host);
    peer.connection.setDropLineWriter([this, limit](const Connection& link, const std::string& text, bool summary) {
        if (m_logging)
            writeRecordLimited(*limit, link.id(), link.peerAddressText(), true, CMD_DROP, text, summary);
    });
    recordSendWarnings(peer.connection, limit);
    m_peers.push_back(peer);
}

void GameServer::pingIdleConnections()
{
    // Ahead of what waits: a peer reading a long reply answers it at once.
    for (size_t i = m_peers.size(); i-- > 0;)
        m_peers[i].connection.keepAlive(Connection::KEEPALIVE_AHEAD);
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

void GameServer::relay(size_t position, bool toSender, const std::string& command, const std::string& payload,
                       RelayWait wait)
{
    logMessage(nullptr, false, command, payload);
    Connection& sender = m_peers[position].connection;
    const int32_t source = sender.id();
    const size_t bytes = lineLength(command, payload) + 1;
    size_t refused = 0;
    for (size_t j = 0; j < m_peers.size(); ++j) {
        if (j == position && !toSender)
            continue;
        Connection& recipient = m_peers[j].connection;
        if (wait == RELAY_NEWEST) {
            recipient.queueLatestFrom(source, command, payload);
            continue;
        }
        if (wait == RELAY_ALWAYS) {
            recipient.queueCommand(command, payload);
            continue;
        }
        if (wait == RELAY_LISTED) {
            // A joiner whose replay is being written gets the star with it.
            if (m_peers[j].replyStage != ServerPeer::REPLY_REPLAYING)
                recipient.queueListItem(command, payload, PLUNDER_BATCH_SIZE);
            continue;
        }
        if (source >= 0 && recipient.waitingBytesFrom(source) + bytes > RELAY_SHARE_BYTES) {
            ++refused;
            continue;
        }
        recipient.queueCommandFrom(source, command, payload);
    }
    if (refused > 0)
        logDrop(sender, command + " line not relayed to " + std::to_string(refused) +
                            (refused == 1 ? " captain who still has" : " captains who still have") +
                            " its earlier lines waiting");
}

void GameServer::removePeer(size_t position, PeerExit exit)
{
    // A replay being written ends here: what the leaving one is still sent (its kick)
    // follows what has gone of it.
    if (m_peers[position].replyStage == ServerPeer::REPLY_REPLAYING)
        endReplay(m_peers[position]);
    Connection leaving = m_peers[position].connection;
    m_addresses.removeConnection(m_peers[position].host, !leaving.name().empty());
    m_peers.erase(m_peers.begin() + static_cast<std::ptrdiff_t>(position));
    // Its relays still waiting elsewhere are no longer its: the next connection given
    // its id starts with its whole share. A flooder's are not delivered at all.
    for (ServerPeer& peer : m_peers) {
        if (exit == EXIT_FLOODED)
            peer.connection.dropLinesFrom(leaving.id());
        else
            peer.connection.forgetSource(leaving.id());
    }
    // What the link's last second held back is counted before the record of its end.
    leaving.writePendingSummaries();
    switch (exit) {
    case EXIT_FLOODED:
        logMessage(&leaving, true, CMD_DROP,
                   "sent more than the server takes for " + std::to_string(FLOOD_DROP_PASSES) +
                       " passes in a row: dropped");
        // fall through
    case EXIT_DROPPED:
        logMessage(&leaving, true, CMD_DEAD, "");
        leaving.close();
        break;
    case EXIT_CLOSED:
        logMessage(&leaving, true, CMD_DEAD, "closed by the peer");
        leaving.close();
        break;
    case EXIT_PARTED:
        leaving.close();
        break;
    case EXIT_KICKED_INACTIVE:
    case EXIT_REFUSED: {
        sendTo(leaving, CMD_KICK, exit == EXIT_REFUSED ? KICK_REASON_SERVER_FULL : KICK_REASON_INACTIVITY);
        flushAndEnd(leaving);
        break;
    }
    }
    // Nothing more of this link is written through the server, which a copy kept
    // elsewhere may outlive.
    leaving.setDropLineWriter(nullptr);
    if (exit == EXIT_REFUSED)
        return;
    releaseCaptainName(leaving.name());
    if (exit == EXIT_KICKED_INACTIVE)
        sendToAll(CMD_BROA, inactivityKickText(leaving.name()));
    const bool dropped = exit == EXIT_DROPPED || exit == EXIT_FLOODED || exit == EXIT_CLOSED;
    if (!dropped || !leaving.name().empty())
        sendToAll(CMD_PART, idPayload(leaving.id()));
}

void GameServer::dropSilentConnections()
{
    for (size_t i = m_peers.size(); i-- > 0;) {
        const int32_t limit = m_peers[i].longReply ? REPLY_SILENCE_MS : SILENCE_TIMEOUT_MS;
        if (m_peers[i].silenceWhenRead > limit)
            removePeer(i, EXIT_DROPPED);
    }
}

void GameServer::flushConnections()
{
    for (size_t i = m_peers.size(); i-- > 0;) {
        ServerPeer& peer = m_peers[i];
        size_t written = 0;
        const Connection::ChunkFiller replay = [this, &peer, &written](size_t room) {
            if (peer.replyStage == ServerPeer::REPLY_REPLAYING)
                continueReplay(peer, room, written);
        };
        if (!peer.connection.flushWhileLinkTakes(LINK_WAITING_MAX_BYTES,
                                                 peer.replyStage == ServerPeer::REPLY_REPLAYING ? replay : nullptr)) {
            removePeer(i, EXIT_DROPPED);
            continue;
        }
        // Not written whole in the pass after its join: a long reply.
        if (peer.replyStage == ServerPeer::REPLY_REPLAYING)
            peer.longReply = true;
    }
}

void GameServer::queueGameSetup(Connection& recipient)
{
    // Stars of the game before must not join a line behind the new setup, nor those of
    // this game one ahead of it.
    recipient.closeList();
    recipient.queueCommand(CMD_ARTI, getGameSetup());
    recipient.closeList();
}

void GameServer::continueReplay(ServerPeer& peer, size_t room, size_t& written)
{
    Connection& joiner = peer.connection;
    std::string batch;
    while (peer.replayNext < m_plunders.size() && written < REPLAY_PASS_MAX_BYTES) {
        const size_t end = std::min(m_plunders.size(), peer.replayNext + PLUNDER_BATCH_SIZE);
        batch.clear();
        for (size_t i = peer.replayNext; i < end; ++i) {
            if (i > peer.replayNext)
                batch += ' ';
            batch += std::to_string(m_plunders[i]);
        }
        const size_t bytes = lineLength(CMD_PLUN, batch) + 1;
        if (bytes > room)
            return;
        joiner.queueCommand(CMD_PLUN, batch);
        room -= bytes;
        written += bytes;
        peer.replayNext = end;
    }
    if (peer.replayNext == m_plunders.size())
        endReplay(peer);
}

void GameServer::endReplay(ServerPeer& peer)
{
    Connection& joiner = peer.connection;
    if (peer.replayNext > 0)
        logMessage(&joiner, false, CMD_PLUN, replayRecordText(peer.replayNext));
    if (!peer.longReply) {
        peer.replyStage = ServerPeer::REPLY_NONE;
        return;
    }
    // Its last lines may still wait to be flushed.
    peer.replyStage = ServerPeer::REPLY_LEAVING;
    peer.replyEndsAt = joiner.flushedBytes() + joiner.queuedBytes();
}

void GameServer::noteReplyTaken(ServerPeer& peer)
{
    if (!peer.longReply)
        return;
    const uint64_t taken = peer.connection.bytesTakenByPeer();
    if (taken > peer.replyTaken) {
        peer.replyTaken = taken;
        peer.connection.markReceived();
    }
    const uint32_t now = currentTicks();
    if (peer.replyStage == ServerPeer::REPLY_LEAVING && taken >= peer.replyEndsAt) {
        peer.replyStage = ServerPeer::REPLY_TAKEN;
        peer.replyTakenTicks = now;
    }
    if (peer.replyStage == ServerPeer::REPLY_TAKEN && static_cast<int32_t>(now - peer.replyTakenTicks) > REPLY_SILENCE_MS) {
        peer.replyStage = ServerPeer::REPLY_NONE;
        peer.longReply = false;
    }
}

void GameServer::kickInactiveConnections()
{
    for (size_t i = m_peers.size(); i-- > 0;) {
        Connection& connection = m_peers[i].connection;
        if (connection.activityAboveOne())
            connection.countActivity(false);
        else
            removePeer(i, EXIT_KICKED_INACTIVE);
    }
}

void GameServer::startNewGame()
{
    kickInactiveConnections();
    // A replay still being written ends here: none of its lines waits (each flush takes
    // what it wrote), so no star of this game comes after the new setup.
    for (ServerPeer& peer : m_peers) {
        if (peer.replyStage == ServerPeer::REPLY_REPLAYING)
            endReplay(peer);
        peer.winRelayed = false;
    }
    m_plunders.clear();
    m_relayedStars.clear();
    m_addresses.newGame();
    createGameSetup();
    logMessage(nullptr, false, CMD_ARTI, getGameSetup());
    for (ServerPeer& peer : m_peers)
        queueGameSetup(peer.connection);
}

void GameServer::processIncoming()
{
    for (size_t i = m_peers.size(); i-- > 0;) {
        ServerPeer& peer = m_peers[i];
        // Its silence as of this look, before the receive: whatever comes from now on,
        // however long the server may stop before it handles it, is no silence. A peer
        // taking its join reply is heard from as it takes it.
        noteReplyTaken(peer);
        const int32_t silence = peer.connection.msSinceReceive();
        // More than this pass takes: lines held over (so nothing is read now), or a
        // receive that took all it could.
        bool overrun = peer.backlog.size() >= MAX_LINES_PER_PASS;
        if (!overrun) {
            for (std::string& line : peer.connection.receiveLines())
                peer.backlog.push_back(std::move(line));
            overrun = peer.connection.lastReceiveFilled();
        }
        bool stays = true;
        size_t handled = 0;
        for (; handled < MAX_LINES_PER_PASS && !m_peers[i].backlog.empty(); ++handled) {
            std::string line = std::move(m_peers[i].backlog.front());
            m_peers[i].backlog.pop_front();
            stays = handleLine(i, line);
            if (!stays)
                break;
        }
        if (!stays)
            continue;
        ServerPeer& served = m_peers[i];
        served.silenceWhenRead = handled > 0 ? 0 : silence;
        overrun = overrun || !served.backlog.empty();
        served.overrunPasses = overrun ? served.overrunPasses + 1 : 0;
        if (served.overrunPasses >= FLOOD_DROP_PASSES)
            removePeer(i, EXIT_FLOODED);
        else if (served.backlog.empty() && served.connection.peerClosed())
            // Everything it sent before its close has been handled: nothing more comes.
            removePeer(i, EXIT_CLOSED);
    }
    writeDueAddressSummaries();
    m_addresses.settleCredits();
}

const GameServer::ReceivedCommand GameServer::RECEIVED_COMMANDS[] = {
    {CMD_PING, &GameServer::handlePing}, {CMD_PONG, &GameServer::handlePong}, {CMD_JOIN, &GameServer::handleJoin},
    {CMD_SHIP, &GameServer::handleShip}, {CMD_PART, &GameServer::handlePart}, {CMD_PLUN, &GameServer::handlePlun},
    {CMD_TALK, &GameServer::handleTalk}, {CMD_VICT, &GameServer::handleVict},
};

bool GameServer::handleLine(size_t position, const std::string& line)
{
    Connection& sender = m_peers[position].connection;
    sender.markReceived();
    WireLine split = splitServerLine(line);
    // A carriage return inside a line could end it early at a peer that reads lines the
    // usual way, so nothing holding one is handled or passed on (a received line never
    // holds "\n").
    const bool holdsReturn = line.find('\r') != std::string::npos;
    // Chat beyond the sender's rate is dropped before it is handled: counted, not
    // logged line by line.
    if (split.command == CMD_TALK && !holdsReturn && !m_peers[position].chat.admit()) {
        logDrop(sender, "TALK line beyond " + std::to_string(CHAT_BURST_LINES) + " at once or " +
                            std::to_string(1000 / CHAT_LINE_INTERVAL_MS) + " a second: not handled");
        return true;
    }
    // A "PART" ends the link: what its last second held back is counted before it.
    if (split.command == CMD_PART && !holdsReturn)
        sender.writePendingDropSummary();
    logMessage(&sender, true, split.command, split.payload);

    if (holdsReturn) {
        logDrop(sender, split.command + " line holding a carriage return: not handled");
        return true;
    }
    for (const ReceivedCommand& entry : RECEIVED_COMMANDS) {
        if (split.command == entry.command)
            return (this->*entry.handler)(position, split.payload, line);
    }
    // Unknown commands, and lines too short to hold one, are only logged (above).
    return true;
}

// The keep-alive's answer, which the log leaves out like every "PING" and "PONG".
bool GameServer::handlePing(size_t position, const std::string&, const std::string&)
{
    queuePong(m_peers[position].connection, Connection::KEEPALIVE_IN_ORDER);
    return true;
}

// The answer to the server's keep-alive: being received was all it had to do.
bool GameServer::handlePong(size_t, const std::string&, const std::string&) { return true; }

bool GameServer::handleShip(size_t position, const std::string& payload, const std::string& line)
{
    Connection& sender = m_peers[position].connection;
    std::string relayed = idPayload(sender.id(), payload);
    if (lineLength(CMD_SHIP, relayed) > MAX_RELAYED_LINE) {
        logDrop(sender, "SHIP line of " + std::to_string(line.size()) + " bytes: too long to relay");
        return true;
    }
    relay(position, false, CMD_SHIP, relayed, RELAY_NEWEST);
    sender.countActivity(true);
    return true;
}

bool GameServer::handlePart(size_t position, const std::string&, const std::string&)
{
    removePeer(position, EXIT_PARTED);
    return false;
}

bool GameServer::handlePlun(size_t position, const std::string& payload, const std::string&)
{
    ServerPeer& peer = m_peers[position];
    // A client sends one star id per taken artifact; each star is relayed once a game,
    // and kept for later joiners.
    PayloadReader reader(payload);
    const int32_t star = reader.integer("star id", 0, MAX_STAR_ID);
    reader.expectEnd();
    if (reader.failed()) {
        logDrop(peer.connection, "PLUN payload that is not one star id (" + reader.failure() + "): not relayed");
        return true;
    }
    // The prize's star is taken only by the winner, whose client sends its PLUN just
    // before its VICT: it is no plunder, and no record, and marking it would let nobody
    // win the game.
    if (star == getPrizeStar().id() || m_relayedStars.count(star) > 0)
        return true;
    if (m_relayedStars.size() >= PLUNDER_GAME_MAX_STARS) {
        logDrop(peer.connection,
                "PLUN beyond the game's " + std::to_string(PLUNDER_GAME_MAX_STARS) + " stars: not kept or relayed");
        return true;
    }
    if (!m_addresses.admitPlunder(peer.host)) {
        logDrop(peer.connection, "PLUN beyond its address's " +
                                     std::to_string(m_addresses.gamePlunderLimit(peer.host)) +
                                     " stars of this game: not kept or relayed");
        return true;
    }
    m_relayedStars.insert(star);
    m_plunders.push_back(star);
    relay(position, false, CMD_PLUN, std::to_string(star), RELAY_LISTED);
    return true;
}

std::vector<std::string> GameServer::plunderList() const
{
    std::vector<std::string> stars;
    stars.reserve(m_plunders.size());
    for (int32_t star : m_plunders)
        stars.push_back(std::to_string(star));
    return stars;
}

bool GameServer::handleTalk(size_t position, const std::string& payload, const std::string&)
{
    relay(position, true, CMD_TALK, idPayload(m_peers[position].connection.id(), payload.substr(0, TALK_TEXT_MAX)));
    return true;
}

bool GameServer::handleVict(size_t position, const std::string&, const std::string&)
{
    Connection& sender = m_peers[position].connection;
    if (sender.name().empty()) {
        logDrop(sender, "VICT from a connection that has not joined");
        return true;
    }
    // One win a game of each captain reaches the others; a repeated one starts the
    // countdown again all the same.
    if (m_peers[position].winRelayed)
        logDrop(sender, "VICT already relayed in this game: countdown restarted, not relayed again");
    else
        relay(position, false, CMD_VICT, idPayload(sender.id()), RELAY_ALWAYS);
    m_peers[position].winRelayed = true;
    m_restartRequested = true;
    return true;
}

bool GameServer::handleJoin(size_t position, const std::string& payload, const std::string&)
{
    Connection& joiner = m_peers[position].connection;
    if (!isCurrentProtocolVersion(payload)) {
        sendTo(joiner, CMD_KICK, versionMismatchReason());
        return true;
    }
    if (!joiner.name().empty()) {
        logDrop(joiner, "JOIN from a connection that has already joined");
        return true;
    }
    std::string name = takeCaptainName();
    if (name.empty()) {
        // Cannot happen with one name per connection; refused rather than left nameless.
        removePeer(position, EXIT_REFUSED);
        return false;
    }
    joiner.setName(name);
    m_addresses.noteJoined(m_peers[position].host);
    const std::string identity = idPayload(joiner.id(), name);
    // What was relayed to it before it joined belongs before its own game setup.
    joiner.closeList();
    sendTo(joiner, CMD_IDEN, identity);
    sendToAllBut(position, CMD_JOIN, identity);
    queueGameSetup(joiner);
    logMessage(&joiner, false, CMD_ARTI, getGameSetup());
    for (size_t j = 0; j < m_peers.size(); ++j) {
        if (j == position)
            continue;
        const Connection& other = m_peers[j].connection;
        sendTo(joiner, CMD_PLAY, idPayload(other.id(), other.name()));
    }
    // The replay follows, written as the joiner's flushes take it; the log has one
    // record of it, once it has been written.
    ServerPeer& peer = m_peers[position];
    peer.replyStage = m_plunders.empty() ? ServerPeer::REPLY_NONE : ServerPeer::REPLY_REPLAYING;
    peer.replayNext = 0;
    peer.longReply = false;
    peer.replyTaken = joiner.bytesTakenByPeer();
    return true;
}

ServerLoop::ServerLoop(GameServer& server, const ServerClock& clock)
    : m_server(server), m_clock(clock), m_previousTicks(tickSource()), m_serverStartTime(0), m_uptimeNoticeCount(0),
      m_restartCountdown(-1), m_restartDeadline(0)
{
    setTickSource(m_clock.ticks);
    m_serverStartTime = m_clock.seconds();
    Galaxy::generate();
    m_restartDeadline = m_clock.seconds() - RESTART_DELAY_S;
    m_server.startNewGame();
}

ServerLoop::~ServerLoop() { setTickSource(m_previousTicks); }

void ServerLoop::runPass()
{
    m_server.acceptWaitingConnections();
    m_server.pingIdleConnections();
    if (static_cast<int64_t>(m_uptimeNoticeCount) * UPTIME_REPORT_MINUTES <=
        (m_clock.seconds() - m_serverStartTime) / 60) {
        m_server.sendToAll(CMD_BROA, uptimeText(m_uptimeNoticeCount));
        ++m_uptimeNoticeCount;
    }
    if (m_server.takeRestartRequest()) {
        m_restartDeadline = m_clock.seconds() + RESTART_DELAY_S;
        m_restartCountdown = RESTART_WAIT_COUNT;
    }
    if (m_restartCountdown >= 0 &&
        (m_restartDeadline - m_clock.seconds()) / RESTART_WAIT_STEP_S < m_restartCountdown) {
        m_server.sendToAll(CMD_WAIT, std::to_string(m_restartCountdown * RESTART_WAIT_STEP_S));
        --m_restartCountdown;
    }
    if (m_restartCountdown >= 0 && m_clock.seconds() > m_restartDeadline) {
        m_server.startNewGame();
        m_restartCountdown = -1;
    }
    m_server.flushConnections();
    m_server.processIncoming();
    m_server.dropSilentConnections();
    m_server.closeLingeringConnections();
}

void serveForever(const ServerClock& clock, const std::function<void()>& afterPass, const AddressLimits& limits)
{
    GameServer server(limits);
    if (!server.openListener()) {
        logLine("Server is already running!");
        std::exit(0);
    }
    ServerLoop loop(server, clock);
    for (;;) {
        loop.runPass();
        if (afterPass)
            afterPass();
        clock.sleep(SERVER_LOOP_SLEEP_MS);
    }
}

void runServer(const AddressLimits& limits) { serveForever(realServerClock(), nullptr, limits); }

std::string serverUsageText()
{
    return "usage: quorvex --server [--per-address N] [--join-credit N] [--join-refill SECONDS] "
           "[--plunders-per-captain N]  (0 turns a limit off)";
}

bool readServerOptions(int argc, char** argv, AddressLimits& limits)
{
    std::string error;
    if (parseServerOptions(argc, argv, limits, error))
        return true;
    std::fprintf(stderr, "quorvex: %s\n%s\n", error.c_str(), serverUsageText().c_str());
    return false;
}

bool parseServerOptions(int argc, char** argv, AddressLimits& limits, std::string& error)
{
    struct Option {
        const char* name;
        int AddressLimits::*field;
        int most;
        const char* what;
    };
    static const Option OPTIONS[] = {
        {"--per-address", &AddressLimits::connections, 1000, "connections at once from one address"},
        {"--join-credit", &AddressLimits::joinCredit, 1000, "connections taken in at once from one address"},
        {"--join-refill", &AddressLimits::joinRefillSeconds, 86400, "seconds for one connection of credit to come back"},
        {"--plunders-per-captain", &AddressLimits::plundersPerCaptain, 100000,
         "plunders a game takes per captain of an address"},
    };
    for (int i = 2; i < argc; ++i) {
        const std::string name = argv[i] ? argv[i] : "";
        const Option* found = nullptr;
        for (const Option& option : OPTIONS) {
            if (name == option.name)
                found = &option;
        }
        if (!found) {
            error = "unknown server option '" + name + "'";
            return false;
        }
        int value = 0;
        if (i + 1 >= argc || !readOptionValue(argv[i + 1], found->most, value)) {
            error = name + " needs a whole number from 0 to " + std::to_string(found->most) + " (" + found->what +
                    ", 0 for no limit)" + (i + 1 < argc ? std::string(", not '") + argv[i + 1] + "'" : std::string());
            return false;
        }
        limits.*(found->field) = value;
        ++i;
    }
    return true;
}
