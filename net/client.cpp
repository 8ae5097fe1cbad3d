#include "net/client.h"

#include <string>
#include <vector>

#include "SDL_net.h"
#include "net/config.h"
#include "net/connection.h"
#include "net/payload_reader.h"
#include "net/player_messages.h"
#include "net/wire.h"
#include "world/artifact.h"
#include "world/cargo.h"
#include "world/clues.h"
#include "world/galaxy.h"
#include "world/message_log.h"
#include "world/navigation.h"
#include "world/player.h"
#include "world/players.h"
#include "world/prize.h"
#include "world/util/clock.h"
#include "world/util/log.h"

namespace {

// Never destroyed: sender workers may still hold its link while the program's statics
// are torn down, and its id must not be given back into a destroyed id list.
Connection& g_serverConnection = *new Connection();
// Whether the client is online, and whether the server has told it its id there.
struct ClientSession {
    bool online = false;
    bool localIdKnown = false;
    // The lines handled, and the captain named by the last inactivity kick's notice with
    // that notice's line: the "PART" on the line right after it is that kick's.
    uint64_t linesHandled = 0;
    std::string kickedCaptain;
    uint64_t kickNoticeLine = 0;
};
ClientSession g_session;
ClientSeams g_clientSeams;

// Whether the local ship still waits off the map for the server's first setup: only
// the network set-up parks it at the null star, and every setup or local set-up moves
// it onto a real one.
bool awaitingGameSetup()
{
    const Player* local = localPlayer();
    return local && local->destination().isNull();
}

// A local game on the spot: the ship on a start star, a prize with its announcement,
// the play clock from zero.
void startLocalGameInPlace()
{
    placeLocalPlayerAtStart();
    choosePrize();
    // After both picks, whose descents through the sectors leave their own stars in
    // the list that the information panel counts.
    Galaxy::updateVisibleStars();
    MessageLog::addPlainMessage(prizeAnnouncement());
    resetClock();
}

// Cut to the length of a chat text, so that a long line holds the panel no longer than
// a chat line does.
std::string cutToChatLength(const std::string& text)
{
    return text.size() > TALK_TEXT_MAX ? text.substr(0, TALK_TEXT_MAX) + "..." : text;
}

void handleMesg(const std::string& payload) { MessageLog::addServerText(cutToChatLength(payload), MESSAGE_COLOUR_SERVER); }

// The inactivity kicks of a new game come for up to every other captain at once: they
// are notices, folded like joins and departures, and the captain's "PART" right after
// adds nothing. Every other broadcast is the server's text.
void handleBroa(const std::string& payload)
{
    const std::string kicked = inactivityKickText("");
    if (payload.size() >= kicked.size() && payload.compare(payload.size() - kicked.size(), kicked.size(), kicked) == 0) {
        MessageLog::addNotice(payload, MESSAGE_COLOUR_STATUS, NOTICE_KICKED);
        g_session.kickedCaptain = payload.substr(0, payload.size() - kicked.size());
        g_session.kickNoticeLine = g_session.linesHandled;
    } else {
        MessageLog::addServerText(cutToChatLength(payload), MESSAGE_COLOUR_STATUS);
    }
}

void handlePong(const std::string&) {}

void handlePing(const std::string&)
{
    // An earlier line of the same batch may have closed the connection.
    if (Connection* connection = serverConnection())
        queuePong(*connection, Connection::KEEPALIVE_AHEAD);
}

void handleShip(const std::string& payload) { onShipMessage(payload); }

void handleJoin(const std::string& payload) { onJoinMessage(payload); }

void handlePlay(const std::string& payload) { onPlayMessage(payload); }

void handlePart(const std::string& payload)
{
    const bool afterKickNotice = g_session.kickNoticeLine != 0 && g_session.kickNoticeLine + 1 == g_session.linesHandled;
    onPartMessage(payload, afterKickNotice ? &g_session.kickedCaptain : nullptr);
}

void handleIden(const std::string& payload) { onIdenMessage(payload); }

void handleVict(const std::string& payload) { onVictMessage(payload); }

void handleTalk(const std::string& payload) { onTalkMessage(payload); }

// The prize star is never taken as plundered from the server's word: the local player
// who reaches it wins, and a game with a plundered prize could be won by nobody. Its id
// alone is refused, and named in the refusal; the other ids of the line are kept.
void handlePlun(const std::string& payload)
{
    PayloadReader reader(payload);
    std::vector<int32_t> read;
    do
        read.push_back(reader.integer("star id", 0, MAX_STAR_ID));
    while (!reader.failed() && !reader.atEnd());
    if (reader.failed()) {
        logRefusedMessage(CMD_PLUN, payload, reader.failure());
        return;
    }
    const int32_t prizeId = getPrizeStar().id();
    std::string ids;
    bool prizeRefused = false;
    for (int32_t id : read) {
        if (id == prizeId) {
            prizeRefused = true;
            continue;
        }
        if (!ids.empty())
            ids += ' ';
        ids += std::to_string(id);
    }
    if (prizeRefused)
        logRefusedMessage(CMD_PLUN, std::to_string(prizeId), "star id: the prize star");
    Galaxy::readPlunderedIds(ids);
}

void handleWait(const std::string& payload)
{
    PayloadReader reader(payload);
    const int32_t seconds = reader.integer("seconds", 0, RESTART_DELAY_S);
    reader.expectEnd();
    if (reader.failed()) {
        logRefusedMessage(CMD_WAIT, payload, reader.failure());
        return;
    }
    MessageLog::addMessage("Game will restart in " + std::to_string(seconds) + " seconds.", MESSAGE_COLOUR_STATUS);
}

void handleArti(const std::string& payload)
{
    GameSetup setup;
    if (!readGameSetup(payload, setup)) {
        logRefusedMessage(CMD_ARTI, payload, "not a game setup");
        return;
    }
    if (g_clientSeams.startGame)
        g_clientSeams.startGame(setup);
}

// The kick: offline, and on into a new local game as fresh as one from a new setup,
// so that no clue, cargo, plundered star, trade or dialog of the old game lingers.
void handleKick(const std::string& payload)
{
    disconnect();
    MessageLog::endSession();
    MessageLog::addPlainMessage("You have been kicked from the server (Reason: " + payload + ")");
    MessageLog::addPlainMessage("Switching to single player local game.");
    clearRemotePlayers();
    Player* local = localPlayer();
    if (local)
        local->clearName();
    setPrizeFound(false);

    Navigator::reset();
    if (local)
        local->resetForNewGame();
    clearCargo();
    Galaxy::reset();
    Navigator::markCluesChanged();
    clearInformation();
    if (g_clientSeams.resetForLocalGame)
        g_clientSeams.resetForLocalGame();
    startLocalGameInPlace();

    if (g_clientSeams.connectionEnded)
        g_clientSeams.connectionEnded(CONNECTION_KICKED);
}

typedef void (*ServerMessageHandler)(const std::string& payload);

struct ServerCommand {
    const char* command;
    ServerMessageHandler handler;
};

// Every message the server sends, in one table; a command not in it is reported.
const ServerCommand SERVER_COMMANDS[] = {
    {CMD_MESG, handleMesg}, {CMD_BROA, handleBroa}, {CMD_PONG, handlePong}, {CMD_PING, handlePing},
    {CMD_SHIP, handleShip}, {CMD_JOIN, handleJoin}, {CMD_PLAY, handlePlay}, {CMD_PART, handlePart},
    {CMD_IDEN, handleIden}, {CMD_PLUN, handlePlun}, {CMD_VICT, handleVict}, {CMD_WAIT, handleWait},
    {CMD_ARTI, handleArti}, {CMD_TALK, handleTalk}, {CMD_KICK, handleKick},
};

// The silence rule, or a server that closed the connection: the connection is given
// up, and the game goes on locally.
void giveUpServer(Connection& connection)
{
    connection.writePendingDropSummary();
    if (connection.peerClosed())
        logLine("The server closed the connection");
    else
        logLine("Time since last recv = " + std::to_string(connection.msSinceReceive()));
    const bool setUpLocally = awaitingGameSetup();
    clearRemotePlayers();
    MessageLog::endSession();
    MessageLog::addMessage("Lost Connection to server.  Switching to single player mode.", MESSAGE_COLOUR_STATUS);
    disconnect();
    if (setUpLocally)
        startLocalGameInPlace();
    if (g_clientSeams.connectionEnded)
        g_clientSeams.connectionEnded(CONNECTION_LOST);
}

}  // namespace

void setClientSeams(const ClientSeams& seams) { g_clientSeams = seams; }

Connection* serverConnection() { return g_session.online ? &g_serverConnection : nullptr; }

bool localIdKnown() { return g_session.online && g_session.localIdKnown; }

void markLocalIdKnown()
{
    if (g_session.online)
        g_session.localIdKnown = true;
}

void connectToServer()
{
    initNetworking();
    IPaddress address;
    TCPsocket socket = nullptr;
    if (SDLNet_ResolveHost(&address, DEFAULT_SERVER_HOST, static_cast<Uint16>(SERVER_PORT)) == 0)
        socket = SDLNet_TCP_Open(&address);
    if (!socket) {
        g_serverConnection = Connection();
        g_session = ClientSession();
        return;
    }
    adoptServerConnection(Connection(socket));
}

void adoptServerConnection(const Connection& connection)
{
    g_serverConnection = connection;
    g_serverConnection.setOwnsSocket(true);
    g_session = ClientSession();
    g_session.online = true;
}

void disconnect()
{
    if (g_serverConnection.ownsSocket() && g_serverConnection.socket())
        g_serverConnection.closeSocket();
    g_serverConnection = Connection();
    g_session = ClientSession();
}

void leaveServer()
{
    Connection* connection = serverConnection();
    if (!connection)
        return;
    queuePart(*connection);
    // Every flush takes at least one whole line off the buffer or empties it, so this
    // ends; the lines then leave in order on the connection's sender.
    while (!connection->outBuffer().empty() && connection->flush()) {
    }
    connection->setOwnsSocket(false);
    connection->closeAfterSending();
    g_serverConnection = Connection();
    g_session = ClientSession();
}

void handleServerMessage(const std::string& line)
{
    const WireLine split = splitClientLine(line);
    ++g_session.linesHandled;
    for (const ServerCommand& entry : SERVER_COMMANDS) {
        if (split.command == entry.command) {
            entry.handler(split.payload);
            return;
        }
    }
    MessageLog::addUnknownMessage("Unknown server message :'" + cutToChatLength(line) + "'", MESSAGE_COLOUR_UNKNOWN);
}

NetworkServiceResult serviceServerConnection()
{
    Connection* connection = serverConnection();
    if (!connection)
        return SERVICE_OFFLINE;
    const std::vector<std::string> lines = connection->receiveLines();
    if (!lines.empty())
        connection->markReceived();
    for (const std::string& line : lines) {
        handleServerMessage(line);
        if (!serverConnection())
            return SERVICE_CLOSED;
    }
    // Everything the server sent before it closed has been handled: nothing more comes.
    if (connection->peerClosed()) {
        giveUpServer(*connection);
        return SERVICE_LOST;
    }
    connection->keepAlive(Connection::KEEPALIVE_AHEAD);
    connection->flush();
    if (connection->msSinceReceive() > CONNECTION_LOST_MS) {
        giveUpServer(*connection);
        return SERVICE_LOST;
    }
    return SERVICE_CONNECTED;
}

std::string prizeAnnouncement()
{
    const Artifact prize = getPrizeArtifact();
    const std::vector<std::string>& races = getRaceNames();
    const size_t race = static_cast<size_t>(prize.race());
    return "You are searching for '" + prize.name() + "', a prized " + (race < races.size() ? races[race] : "") +
           " artifact!";
}

void resetClientNetworkState()
{
    disconnect();
    g_clientSeams = ClientSeams();
}
