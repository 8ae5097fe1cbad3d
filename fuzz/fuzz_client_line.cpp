// Fuzzes the client's handling of lines from the server, without sockets. The input is
// a series of lines, each handed to the dispatcher as it arrived; a line of the single
// byte 0xff goes online again (after a kick), 0xfe runs one frame of every ship's
// flight. After every step the client's invariants must hold: the other players'
// registry within what a server holds (ids a server hands out, never the local
// player's own once it is known, no more than the others a server has room for), every
// remote ship and its destination at a finite place
// inside the bounds or off the map, and every queued line short enough for one chunk.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "net/client.h"
#include "net/connection.h"
#include "net/payload_reader.h"
#include "net/player_messages.h"
#include "world/galaxy.h"
#include "world/message_log.h"
#include "world/player.h"
#include "world/players.h"
#include "world/prize.h"

namespace {

const unsigned char RECONNECT_SELECTOR = 0xff;
const unsigned char MOVE_SHIPS_SELECTOR = 0xfe;

Player g_fuzzLocalPlayer;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool placeIsSound(const Vec2& v)
{
    if (v == offMapPosition())
        return true;
    return std::isfinite(v.x) && std::isfinite(v.y) && std::fabs(v.x) <= MAX_SHIP_COORDINATE &&
           std::fabs(v.y) <= MAX_SHIP_COORDINATE;
}

void checkInvariants()
{
    check(remotePlayers().size() <= OTHER_CAPTAINS_MAX);
    for (const auto& entry : remotePlayers()) {
        check(entry.first >= 0 && entry.first < MAX_CONNECTIONS);
        check(!localIdKnown() || entry.first != g_fuzzLocalPlayer.id());
        check(placeIsSound(entry.second.position()));
        check(placeIsSound(entry.second.destination().position()));
    }
    check(g_plunderedIds.size() <= PLUNDERED_IDS_LIMIT);
    check(MessageLog::pendingCount() <= MESSAGE_PENDING_LIMIT);
    if (const Connection* connection = serverConnection()) {
        const std::string& out = connection->outBuffer();
        check(out.empty() || out.back() == '\n');
        size_t start = 0;
        for (size_t end = out.find('\n'); end != std::string::npos; end = out.find('\n', start)) {
            check(end - start <= static_cast<size_t>(NET_SEND_CHUNK - 1));
            start = end + 1;
        }
        // At most one report of the local ship waits.
        size_t ships = 0;
        for (size_t at = out.find("SHIP "); at != std::string::npos; at = out.find("SHIP ", at + 1))
            ships += at == 0 || out[at - 1] == '\n';
        check(ships <= 1);
    }
}

// The client application's part of a new network game, as far as the world sees it.
void startGame(const GameSetup& setup)
{
    setPrizeFromSetup(setup);
    setPrizeFound(false);
    placeLocalPlayerAtStart();
    sendShipUpdate(g_fuzzLocalPlayer);
}

void goOnline() { adoptServerConnection(Connection()); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Refusals are logged on standard output; libFuzzer reports on standard error.
    if (!std::freopen("/dev/null", "w", stdout))
        return 0;
    Galaxy::generate();
    setLocalPlayer(&g_fuzzLocalPlayer);
    ClientSeams seams;
    seams.startGame = startGame;
    setClientSeams(seams);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    clearRemotePlayers();
    MessageLog::clear();
    Galaxy::reset();
    g_fuzzLocalPlayer = Player();
    clearWinFlags();
    goOnline();

    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start < input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        const std::string line = input.substr(start, end - start);
        start = end + 1;
        if (line.size() == 1 && static_cast<unsigned char>(line[0]) == RECONNECT_SELECTOR) {
            goOnline();
        } else if (line.size() == 1 && static_cast<unsigned char>(line[0]) == MOVE_SHIPS_SELECTOR) {
            moveAllShips();
        } else {
            handleServerMessage(line);
        }
        checkInvariants();
    }
    disconnect();
    return 0;
}
