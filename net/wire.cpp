#include "net/wire.h"

#include <iomanip>
#include <sstream>

#include "net/connection.h"

WireLine splitServerLine(const std::string& line)
{
    WireLine split;
    if (line.size() >= 4)
        split.command = line.substr(0, 4);
    if (line.size() >= 6)
        split.payload = line.substr(5);
    return split;
}

WireLine splitClientLine(const std::string& line)
{
    WireLine split;
    split.command = line.substr(0, 4);
    if (line.size() >= 6)
        split.payload = line.substr(5);
    return split;
}

std::string protocolVersionText() { return std::to_string(PROTOCOL_VERSION); }

bool isCurrentProtocolVersion(const std::string& joinPayload) { return joinPayload == protocolVersionText(); }

std::string formatShipCoordinate(float value)
{
    std::ostringstream out;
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
    return "Server online for " + std::to_string(noticeCount / 4) + "h" + std::to_string((noticeCount * 15) % 60) +
           "m.";
}

std::string inactivityKickText(const std::string& captainName)
{
    return captainName + " has been kicked for inactivity.";
}

void queueJoin(Connection& connection) { connection.queueCommand(CMD_JOIN, protocolVersionText()); }

void queueShip(Connection& connection, const Vec2& position, const Vec2& destination,
               const int32_t levels[UPGRADE_LEVEL_COUNT])
{
    connection.queueCommand(CMD_SHIP, formatShipPayload(position, destination, levels));
}

void queueTalk(Connection& connection, const std::string& text) { connection.queueCommand(CMD_TALK, text); }

void queuePlunder(Connection& connection, int32_t starId)
{
    connection.queueCommand(CMD_PLUN, std::to_string(starId));
}

void queuePart(Connection& connection) { connection.queueLine(CMD_PART); }

void queueVict(Connection& connection) { connection.queueLine(CMD_VICT); }

void queuePing(Connection& connection) { connection.queueLine(CMD_PING); }

void queuePong(Connection& connection) { connection.queueLine(CMD_PONG); }

void queueMessage(Connection& connection, const std::string& text) { connection.queueCommand(CMD_MESG, text); }

void queueBroadcastText(Connection& connection, const std::string& text)
{
    connection.queueCommand(CMD_BROA, text);
}

void queueIden(Connection& connection, int32_t id, const std::string& captainName)
{
    connection.queueCommand(CMD_IDEN, idPayload(id, captainName));
}

void queueGameSetup(Connection& connection, const std::string& gameSetupText)
{
    connection.queueCommand(CMD_ARTI, gameSetupText);
}

void queuePlay(Connection& connection, int32_t id, const std::string& captainName)
{
    connection.queueCommand(CMD_PLAY, idPayload(id, captainName));
}

void queueKick(Connection& connection, const std::string& reason) { connection.queueCommand(CMD_KICK, reason); }

void queueWait(Connection& connection, int seconds) { connection.queueCommand(CMD_WAIT, std::to_string(seconds)); }
