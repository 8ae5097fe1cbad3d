// Fuzzes the dedicated server's handling of received lines, without sockets. The
// input is a series of lines; the first byte of each picks the sending connection
// (0xff starts a new game instead, which runs the inactivity kicks; 0xfe has every
// connection flush a chunk, as a pass does), the rest is the line as it arrived.
// After every step the server's invariants must hold, and every line the step wrote
// to the log must be one printable record.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "net/names.h"
#include "net/server.h"
#include "tests/support/log_record.h"
#include "world/galaxy.h"
#include "world/prize.h"
#include "world/util/clock.h"
#include "world/util/log.h"

namespace {

const size_t FUZZ_CONNECTIONS = 4;
const unsigned char NEW_GAME_SELECTOR = 0xff;
const unsigned char FLUSH_SELECTOR = 0xfe;

// The clock stands still, so that what the rate limits let through depends on the
// input alone.
uint32_t frozenTicks() { return 1000; }

// The log lines written during the current step, taken from the log's sink seam.
std::vector<std::string> g_stepLog;

void keepLogLine(const std::string& line) { g_stepLog.push_back(line); }

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkStepLog()
{
    for (const std::string& line : g_stepLog)
        check(testsupport::isPrintableLogRecord(line));
    g_stepLog.clear();
}

void checkInvariants(GameServer& server)
{
    check(server.connectionCount() <= FUZZ_CONNECTIONS);
    std::set<std::string> names;
    for (size_t i = 0; i < server.connectionCount(); ++i) {
        Connection& connection = server.connection(i);
        if (!connection.name().empty())
            check(names.insert(connection.name()).second);
        const std::string& out = connection.outBuffer();
        check(out.empty() || out.back() == '\n');
        size_t start = 0;
        for (size_t end = out.find('\n'); end != std::string::npos; end = out.find('\n', start)) {
            check(end - start <= MAX_RELAYED_LINE);
            start = end + 1;
        }
    }
    check(server.plunderList().size() <= PLUNDER_GAME_MAX_STARS);
    // The prize's star is never taken as a plunder: that would let nobody win. Each star
    // is kept once.
    const std::string prize = std::to_string(getPrizeStar().id());
    std::set<std::string> kept;
    for (const std::string& star : server.plunderList()) {
        check(star != prize);
        check(kept.insert(star).second);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool galaxyReady = [] {
        setTickSource(frozenTicks);
        Galaxy::generate();
        createGameSetup();
        setLogSink(keepLogLine);
        return true;
    }();
    (void)galaxyReady;

    g_freeCaptainNames.clear();
    g_stepLog.clear();
    GameServer server;
    for (size_t i = 0; i < FUZZ_CONNECTIONS; ++i)
        server.addConnection(Connection());

    std::string input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start < input.size() && server.connectionCount() > 0) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        std::string line = input.substr(start, end - start);
        start = end + 1;
        if (line.empty())
            continue;
        unsigned char selector = static_cast<unsigned char>(line[0]);
        // Every step but a keep-alive writes at least one log line.
        bool logs = true;
        if (selector == NEW_GAME_SELECTOR) {
            server.startNewGame();
        } else if (selector == FLUSH_SELECTOR) {
            // Without a socket a flush reports false, but takes its chunk all the same.
            for (size_t i = 0; i < server.connectionCount(); ++i)
                server.connection(i).flush();
            logs = false;
        } else {
            size_t before = server.connectionCount();
            std::string received = line.substr(1);
            bool stays = server.handleLine(selector % before, received);
            check(stays == (server.connectionCount() == before));
            logs = received.compare(0, 4, "PING") != 0 && received.compare(0, 4, "PONG") != 0;
        }
        checkInvariants(server);
        check(!logs || !g_stepLog.empty());
        checkStepLog();
    }
    return 0;
}
