// The dedicated server's log on standard output: one line per message sent or
// received (keep-alive lines excepted) and per accepted or dropped connection, in
// fixed columns: time stamp, connection id and peer address, direction, message.
// Lines are written through logLine (world/util/log.h), so the bytes of a peer's text
// that could break a line or drive the operator's terminal appear as "\xHH" codes and
// every record stays one printable line; what is sent on the wire is not touched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Connection;

const int LOG_ID_WIDTH = 3;
const int LOG_ADDRESS_WIDTH = 17;
// Width of the id and address columns: " [ID#", id, "] ", address, " ".
const int LOG_CONNECTION_COLUMNS = 28;
const char* const LOG_RECEIVED_MARK = " >> ";
const char* const LOG_SENT_MARK = " << ";

// Local time as "%Y/%m/%d %H:%M:%S".
std::string timeStamp();
// Fill characters in front of the text until it is at least width long.
std::string padLeft(const std::string& text, size_t width, char fill);
// One log line without its end of line. Without a connection the connection columns
// are blank.
std::string formatLogLine(const std::string& stamp, const Connection* connection, bool received,
                          const std::string& command, const std::string& payload);
// The same from an id and address text directly.
std::string formatLogLine(const std::string& stamp, int32_t id, const std::string& addressText,
                          bool received, const std::string& command, const std::string& payload);
// Writes the line with the current time stamp; "PING" and "PONG" are not written.
void logMessage(const Connection* connection, bool received, const std::string& command,
                const std::string& payload);
