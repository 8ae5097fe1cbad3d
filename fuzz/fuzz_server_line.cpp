// Fuzzes the dedicated server's handling of received lines, without sockets. The
// input is a series of lines; the first byte of each picks the sending connection
// (0xff starts a new game instead, which runs the inactivity kicks), the rest is the
// line as it arrived. After every step the server's invariants must hold.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "net/names.h"
#include "net/server.h"
#include "world/galaxy.h"
#include "world/prize.h"

namespace {

const size_t FUZZ_CONNECTIONS = 4;
const unsigned char NEW_GAME_SELECTOR = 0xff;

void check(bool condition)
{
    if (!condition)
        std::abort();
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
    size_t plunderBytes = 0;
    for (const std::string& entry : server.plunderList())
        plunderBytes += entry.size() + 1;
    check(plunderBytes <= PLUNDER_LIST_MAX_BYTES);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool galaxyReady = [] {
        Galaxy::generate();
        createGameSetup();
        return true;
    }();
    (void)galaxyReady;

    g_freeCaptainNames.clear();
    GameServer server;
    server.setLogging(false);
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
        if (selector == NEW_GAME_SELECTOR) {
            server.startNewGame();
        } else {
            size_t before = server.connectionCount();
            bool stays = server.handleLine(selector % before, line.substr(1));
            check(stays == (server.connectionCount() == before));
        }
        checkInvariants(server);
    }
    return 0;
}
