// The wire messages between client and dedicated server: command texts, the fixed
// texts and payload layouts, the writers that queue each message on a connection and
// the two ways of splitting a received line (the server's and the client's).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/config.h"
#include "world/util/vec2.h"

class Connection;

const int PROTOCOL_VERSION = 329;
const int SERVER_PORT = 2009;
// Players a dedicated server takes at once; a further connection is refused. The
// server gives each connection the smallest id free in its process, and frees it at
// once when the connection leaves, is dropped, kicked or refused; so an accepted
// player's id is always below MAX_CONNECTIONS, and the client, one of them, knows at
// most MAX_CONNECTIONS - 1 other captains.
const int MAX_CONNECTIONS = 32;
const int PLUNDER_BATCH_SIZE = 10;
const int UPGRADE_LEVEL_COUNT = 6;

const char* const CMD_MESG = "MESG";
const char* const CMD_BROA = "BROA";
const char* const CMD_PONG = "PONG";
const char* const CMD_PING = "PING";
const char* const CMD_SHIP = "SHIP";
const char* const CMD_JOIN = "JOIN";
const char* const CMD_PLAY = "PLAY";
const char* const CMD_PART = "PART";
const char* const CMD_IDEN = "IDEN";
const char* const CMD_PLUN = "PLUN";
const char* const CMD_VICT = "VICT";
const char* const CMD_WAIT = "WAIT";
const char* const CMD_ARTI = "ARTI";
const char* const CMD_TALK = "TALK";
const char* const CMD_KICK = "KICK";
// Only in the server's log: an accepted and a dropped connection.
const char* const CMD_CONN = "CONN";
const char* const CMD_DEAD = "DEAD";

const char* const KICK_REASON_INACTIVITY = "Inactivity";
const char* const KICK_REASON_SERVER_FULL = "Server Full";

// A received line taken apart.
struct WireLine {
    std::string command;
    std::string payload;
};

// Server: command = first four characters when there are at least four, else "";
// payload = from the sixth character on when there are at least six, else "".
WireLine splitServerLine(const std::string& line);
// Client: command = first four characters (the whole line when shorter); payload as above.
WireLine splitClientLine(const std::string& line);

// "329".
std::string protocolVersionText();
// A "JOIN" payload the server admits: exactly the version text, nothing more or less.
bool isCurrentProtocolVersion(const std::string& joinPayload);
// A coordinate as the ship payload writes it: fixed, three decimals.
std::string formatShipCoordinate(float value);
// x y destX destY L0 .. L5 (Radar, Comp, Speed, Tank, Drive, Cargo).
std::string formatShipPayload(const Vec2& position, const Vec2& destination,
                              const int32_t levels[UPGRADE_LEVEL_COUNT]);
// The id in decimal, one blank, the rest (a relayed payload or a captain name; an
// empty rest leaves the id and the blank).
std::string idPayload(int32_t id, const std::string& rest);
// The id alone.
std::string idPayload(int32_t id);

// Server texts.
std::string welcomeText();
std::string serverFullText(int maxConnections);
std::string versionMismatchReason();
// "Server online for <count / 4>h<(count * 15) mod 60>m." for the notice count given.
std::string uptimeText(int noticeCount);
std::string inactivityKickText(const std::string& captainName);

// Client writers, queued on the client's connection.
void queueJoin(Connection& connection);
void queueShip(Connection& connection, const Vec2& position, const Vec2& destination,
               const int32_t levels[UPGRADE_LEVEL_COUNT]);
void queueTalk(Connection& connection, const std::string& text);
void queuePlunder(Connection& connection, int32_t starId);
void queuePart(Connection& connection);
void queueVict(Connection& connection);
void queuePing(Connection& connection);
void queuePong(Connection& connection);

// Server writers, queued on one connection.
void queueMessage(Connection& connection, const std::string& text);
void queueBroadcastText(Connection& connection, const std::string& text);
void queueIden(Connection& connection, int32_t id, const std::string& captainName);
void queueGameSetup(Connection& connection, const std::string& gameSetupText);
void queuePlay(Connection& connection, int32_t id, const std::string& captainName);
void queueKick(Connection& connection, const std::string& reason);
void queueWait(Connection& connection, int seconds);
