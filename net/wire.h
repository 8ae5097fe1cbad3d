// The wire messages between client and dedicated server: command texts, the constants
// both ends rely on, the fixed texts and payload layouts, the client's writers that
// queue its messages on a connection, and the two ways of splitting a received line
// (the server's and the client's). The client's side of the protocol needs nothing of
// the server beyond this file.
//
// Each line has one writer: the client's lines the writers below (its ship report
// goes through Connection::queueLatest, the keep-alive "PING" through
// Connection::keepAlive); the server's lines its own sends (GameServer::sendTo and
// sendToAll), which log them as they queue them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/config.h"
#include "net/connection.h"
#include "world/util/vec2.h"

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
// Seconds from a win to the next game; the countdown's "WAIT" never names more.
const int RESTART_DELAY_S = 30;
// Chat text is cut to what a client can type before the server relays it, and a
// client takes no longer chat text.
const size_t TALK_TEXT_MAX = 120;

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
void queueTalk(Connection& connection, const std::string& text);
void queuePlunder(Connection& connection, int32_t starId);
void queuePart(Connection& connection);
void queueVict(Connection& connection);
// The answer to a "PING", on both ends: the client's goes ahead of what waits, the
// server's in order.
void queuePong(Connection& connection, Connection::KeepAlivePlacement placement);
