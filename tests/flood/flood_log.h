// The server's log as the flood tests read it: its lines, a record's connection id and
// message, records counted per connection and second of their stamps, and the checks
// every flood makes of it (every line a printable record, no honest captain's end).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "net/server.h"
#include "net/server_log.h"
#include "net/wire.h"
#include "tests/harness/server_harness.h"
#include "tests/support/log_record.h"

namespace floodlog {

const size_t STAMP_LENGTH = testsupport::LOG_STAMP_LENGTH;

inline std::vector<std::string> logLines(const ServerProcess& server)
{
    std::vector<std::string> lines;
    std::istringstream in(server.log());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The connection id of a record, or -1 for one without a connection.
inline int recordId(const std::string& line)
{
    const size_t hash = line.find("[ID#", STAMP_LENGTH);
    if (hash != STAMP_LENGTH + 1)
        return -1;
    return std::atoi(line.c_str() + hash + 4);
}

// What a record says after its direction mark.
inline std::string recordMessage(const std::string& line)
{
    return line.substr(STAMP_LENGTH + LOG_CONNECTION_COLUMNS + 4);
}

inline bool recordIs(const std::string& line, const std::string& command)
{
    return testsupport::isLogRecord(line) && recordMessage(line).compare(0, command.size() + 1, command + " ") == 0;
}

// Records of a command, but for those that hold `except`, counted per connection and
// second of their stamps. Ids are given again: a connection's records are those of its
// id from its "CONN" record to the next one, and the key names the id, which of its
// connections it was and the second: "ID#4, connection 2, 2024/05/01 10:00:01".
inline std::map<std::string, int> perConnectionSecond(const std::vector<std::string>& lines,
                                                      const std::string& command, const std::string& except)
{
    std::map<int, int> connectionOfId;
    std::map<std::string, int> counts;
    for (const std::string& line : lines) {
        if (!testsupport::isLogRecord(line))
            continue;
        const int id = recordId(line);
        if (recordMessage(line).compare(0, 5, std::string(CMD_CONN) + " ") == 0)
            ++connectionOfId[id];
        if (id >= 0 && recordIs(line, command) && line.find(except) == std::string::npos)
            ++counts["ID#" + std::to_string(id) + ", connection " + std::to_string(connectionOfId[id]) + ", " +
                     line.substr(0, STAMP_LENGTH)];
    }
    return counts;
}

// The most records of any one connection in any one second (0 when none).
inline int mostPerConnectionSecond(const std::map<std::string, int>& counts, std::string* where = nullptr)
{
    int most = 0;
    for (const auto& entry : counts) {
        if (entry.second > most) {
            most = entry.second;
            if (where)
                *where = entry.first;
        }
    }
    return most;
}

// The lines that show a fault, a few of them quoted in the failure, and their count.
class FaultyLines {
public:
    explicit FaultyLines(const char* what) : m_what(what) {}
    void add(const std::string& line)
    {
        if (m_count++ < QUOTED)
            m_quoted += "\n  " + line;
    }
    size_t count() const { return m_count; }
    // Fails unless there were none; their count.
    size_t expectNone() const
    {
        EXPECT_EQ(m_count, 0u) << m_what << ", the first of them:" << m_quoted;
        return m_count;
    }

private:
    static const size_t QUOTED = 5;
    const char* m_what;
    size_t m_count = 0;
    std::string m_quoted;
};

// Every line of the log is one printable record; the count of those that are not.
inline size_t expectEveryLineARecord(const std::vector<std::string>& lines)
{
    FaultyLines others("log lines that are no printable record");
    for (const std::string& line : lines) {
        if (!testsupport::isLogRecord(line) || !testsupport::isPrintableLogRecord(line))
            others.add(line);
    }
    return others.expectNone();
}

// How honest captains were dropped: those that saw their connection end, and the
// records of the log that show an end of one (its "DEAD", a "PART" of its id) or a
// line of one dropped (a "DROP" record of it).
struct HonestEnds {
    size_t closed = 0;
    size_t records = 0;
};

// No honest captain was dropped, and no line of one. The captains have not left, so
// each id's last connection is the captain's.
inline HonestEnds expectNoneDropped(const std::vector<std::string>& lines, const std::vector<int>& ids,
                                    const std::vector<const TestClient*>& clients)
{
    HonestEnds ends;
    for (size_t i = 0; i < clients.size(); ++i) {
        ends.closed += clients[i]->closedByPeer();
        EXPECT_FALSE(clients[i]->closedByPeer()) << "captain " << (i < ids.size() ? ids[i] : -1) << " was dropped";
    }
    // An honest captain's records start at the last "CONN" of its id: an earlier
    // connection may have had the id before it.
    std::map<int, size_t> honestFrom;
    for (int id : ids)
        honestFrom[id] = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        const int id = recordId(lines[i]);
        if (honestFrom.count(id) && testsupport::isLogRecord(lines[i]) &&
            recordMessage(lines[i]) == std::string(CMD_CONN) + " ")
            honestFrom[id] = i;
    }
    const auto honest = [&](int id, size_t at) { return honestFrom.count(id) && at > honestFrom[id]; };
    FaultyLines records("records of honest captains' ends and drops");
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (!testsupport::isLogRecord(line))
            continue;
        const std::string message = recordMessage(line);
        if ((honest(recordId(line), i) && (message == std::string(CMD_DEAD) + " " ||
                                           message.compare(0, 5, std::string(CMD_DROP) + " ") == 0)) ||
            (message.compare(0, 5, std::string(CMD_PART) + " ") == 0 && message.size() > 5 &&
             honest(std::atoi(message.c_str() + 5), i)))
            records.add(line);
    }
    ends.records = records.expectNone();
    return ends;
}

}  // namespace floodlog
