/*
 * Builds and parses the protocol's text lines. Each line is a four-character command, a separator,
 * then the payload. Ship state and ids are formatted into payload text, and fixed server messages
 * are composed here. The queue helpers pass commands to a Connection, and a PONG goes through
 * queueAhead when the caller asks for KEEPALIVE_AHEAD.
 */
#include "net/wire.h"

#include <iomanip>
#include <sstream>

#include "net/connection.h"

WireLine splitServerLine(const std::string& line)
{
    WireLine split;
    // A line shorter than four characters leaves the command empty. A five-character line gives a
    // command and no payload, since the payload starts after the separator at index 4; "TALK hi"
    // gives "TALK" and "hi".
    if (line.size() >= 4)
        split.command = line.substr(0, 4);
    if (line.size() >= 6)
        split.payload = line.substr(5);
    return split;
}

WireLine splitClientLine(const std::string& line)
{
    WireLine split;
    // Unlike splitServerLine, a short line becomes the whole command, so "AB" gives command "AB".
    split.command = line.substr(0, 4);
    if (line.size() >= 6)
        split.payload = line.substr(5);
    return split;
}

std::string protocolVersionText() { return std::to_string(PROTOCOL_VERSION); }

// This is an exact string match, so any other text, including an empty payload, counts as a
// mismatch.
bool isCurrentProtocolVersion(const std::string& joinPayload) { return joinPayload == protocolVersionText(); }

std::string formatShipCoordinate(float value)
{
    std::ostringstream out;
    // The value is widened to double and written with three fixed decimals, so 1.5f becomes
    // "1.500".
    out << std::fixed << std::setprecision(3) << static_cast<double>(value);
    return out.str();
}

std::string formatShipPayload(const Vec2& position, const Vec2& destination,
                              const int32_t levels[UPGRADE_LEVEL_COUNT])
{
    std::string payload = formatShipCoordinate(position.x) + " " + formatShipCoordinate(position.y) + " " +
                          formatShipCoordinate(destination.x) + " " + formatShipCoordinate(destination.y);
    for (int i = 0; i < UPGRADE_LEVEL_COUNT; ++i)
        payload += " " + std::to_string(levels[i]);
    return payload;
}

std::string idPayload(int32_t id, const std::string& rest) { return std::to_string(id) + " " + rest; }

std::string idPayload(int32_t id) { return std::to_string(id); }

std::string welcomeText() { return std::string("Connected to server at ") + DEFAULT_SERVER_HOST + ".  Welcome!"; }

std::string serverFullText(int maxConnections)
{
    return "The server has reached the maximum number of connections (" + std::to_string(maxConnections) + ").";
}

std::string versionMismatchReason()
{
    return std::string("Version Mismatch.  Please download a new version at ") + DOWNLOAD_ADDRESS;
}

std::string uptimeText(int noticeCount)
{
    // Each count is a quarter hour: 9 gives 9/4 = 2 hours and 135 % 60 = 15 minutes, "2h15m.".
    return "Server online for " + std::to_string(noticeCount / 4) + "h" + std::to_string((noticeCount * 15) % 60) +
           "m.";
}

std::string inactivityKickText(const std::string& captainName)
{
    return captainName + " has been kicked for inactivity.";
}

void queueJoin(Connection& connection) { connection.queueCommand(CMD_JOIN, protocolVersionText()); }

void queueTalk(Connection& connection, const std::string& text) { connection.queueCommand(CMD_TALK, text); }

void queuePlunder(Connection& connection, int32_t starId)
{
    connection.queueCommand(CMD_PLUN, std::to_string(starId));
}

void queuePart(Connection& connection) { connection.queueLine(CMD_PART); }

void queueVict(Connection& connection) { connection.queueLine(CMD_VICT); }

void queuePong(Connection& connection, Connection::KeepAlivePlacement placement)
{
    if (placement == Connection::KEEPALIVE_AHEAD)
        connection.queueAhead(CMD_PONG);
    else
        connection.queueLine(CMD_PONG);
}
