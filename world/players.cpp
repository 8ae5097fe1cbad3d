#include "world/players.h"

#include "world/util/log.h"

std::map<int32_t, Player> g_remotePlayers;
const std::vector<std::string> g_upgradeNames = {"Radar", "Comp", "Speed", "Tank", "Drive", "Cargo"};

namespace {
// What a refused id writes to; never drawn, never moved.
Player g_overflowPlayer;
}

std::map<int32_t, Player>& remotePlayers() { return g_remotePlayers; }

Player& remotePlayer(int32_t id)
{
    std::map<int32_t, Player>::iterator it = g_remotePlayers.find(id);
    if (it == g_remotePlayers.end()) {
        if (g_remotePlayers.size() >= REMOTE_PLAYERS_LIMIT) {
            logLine("Too many players: ignoring player " + std::to_string(id));
            g_overflowPlayer = Player();
            g_overflowPlayer.setId(id);
            return g_overflowPlayer;
        }
        it = g_remotePlayers.insert(std::make_pair(id, Player())).first;
    }
    it->second.setId(id);
    return it->second;
}

void removeRemotePlayer(int32_t id) { g_remotePlayers.erase(id); }

void clearRemotePlayers() { g_remotePlayers.clear(); }

void moveAllShips()
{
    for (std::map<int32_t, Player>::iterator it = g_remotePlayers.begin(); it != g_remotePlayers.end(); ++it)
        it->second.travelStep();
    if (Player* local = localPlayer())
        local->travelStep();
}

const std::vector<std::string>& upgradeNames() { return g_upgradeNames; }
