/*
 * Holds remote ships in a map keyed by server id: remotePlayer creates a record on demand,
 * findRemotePlayer only looks one up, and moveAllShips advances every ship by one frame.
 */
#include "world/players.h"

std::map<int32_t, Player> g_remotePlayers;
const std::vector<std::string> g_upgradeNames = {"Radar", "Comp", "Speed", "Tank", "Drive", "Cargo"};

std::map<int32_t, Player>& remotePlayers() { return g_remotePlayers; }

Player& remotePlayer(int32_t id)
{
    std::map<int32_t, Player>::iterator it = g_remotePlayers.find(id);
    if (it == g_remotePlayers.end())
        it = g_remotePlayers.insert(std::make_pair(id, Player())).first;
    it->second.setId(id);
    return it->second;
}

Player* findRemotePlayer(int32_t id)
{
    std::map<int32_t, Player>::iterator it = g_remotePlayers.find(id);
    return it == g_remotePlayers.end() ? nullptr : &it->second;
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
