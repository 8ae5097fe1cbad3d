// The other players of a network game, one ship record per server id (the local
// player is not among them), the movement of every ship once per frame, and the
// display names of the six upgrades.
//
// The registry takes any id it is given: the network's handlers admit only ids a
// server can hand out, and no captain beyond what a server can hold, before they add
// one, so that a stream of made-up ids cannot grow it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "world/player.h"

// In ascending id order. A stored record stays where it is while its entry exists.
extern std::map<int32_t, Player> g_remotePlayers;
// "Radar", "Comp", "Speed", "Tank", "Drive", "Cargo", indexed by Upgrade.
extern const std::vector<std::string> g_upgradeNames;

std::map<int32_t, Player>& remotePlayers();
// The stored player of that id, created (as a new Player) if absent; its id field is
// set in every call.
Player& remotePlayer(int32_t id);
// The stored player of that id, or null; never creates one.
Player* findRemotePlayer(int32_t id);
void removeRemotePlayer(int32_t id);
void clearRemotePlayers();
// The travel step of every remote ship in id order, then of the local one.
void moveAllShips();
const std::vector<std::string>& upgradeNames();
