/*
 * Builds and writes the server's per-message log lines: timeStamp and padLeft supply the time and
 * the fixed-width columns, and the formatLogLine overload taking a Connection either hands its id
 * and peer address to the other overload or blanks those columns. logMessage drops PING and PONG
 * before any formatting, then passes the finished line to logLine.
 */
#include "net/server_log.h"

#include <ctime>

#include "net/connection.h"
#include "world/util/log.h"

std::string timeStamp()
{
    std::time_t now = std::time(nullptr);
    std::tm local;
    // localtime_r fills this local tm rather than a shared static one, so concurrent callers
    // cannot overwrite each other's result.
    localtime_r(&now, &local);
    char buffer[80];
    size_t length = std::strftime(buffer, sizeof(buffer), "%Y/%m/%d %H:%M:%S", &local);
    return std::string(buffer, length);
}

std::string padLeft(const std::string& text, size_t width, char fill)
{
    if (text.size() >= width)
        return text;
    // Longer text is returned whole, never cut: id 7 at width 3 becomes "  7", while id 1234 stays
    // "1234" and pushes the later columns right.
    return std::string(width - text.size(), fill) + text;
}

namespace {

std::string directionAndMessage(bool received, const std::string& command, const std::string& payload)
{
    return std::string(received ? LOG_RECEIVED_MARK : LOG_SENT_MARK) + command + " " + payload;
}

}  // namespace

std::string formatLogLine(const std::string& stamp, int32_t id, const std::string& addressText, bool received,
                          const std::string& command, const std::string& payload)
{
    return stamp + " [ID#" + padLeft(std::to_string(id), LOG_ID_WIDTH, ' ') + "] " +
           padLeft("(" + addressText + ")", LOG_ADDRESS_WIDTH, ' ') + " " +
           directionAndMessage(received, command, payload);
}

std::string formatLogLine(const std::string& stamp, const Connection* connection, bool received,
                          const std::string& command, const std::string& payload)
{
    if (connection)
        return formatLogLine(stamp, connection->id(), connection->peerAddressText(), received, command, payload);
    return stamp + std::string(LOG_CONNECTION_COLUMNS, ' ') + directionAndMessage(received, command, payload);
}

void logMessage(const Connection* connection, bool received, const std::string& command,
                const std::string& payload)
{
    if (command == "PING" || command == "PONG")
        return;
    logLine(formatLogLine(timeStamp(), connection, received, command, payload));
}
