// The handlers that turn the server's messages about captains into changes of the
// local player, of the other players' registry and into lines of the message log, and
// the two writers of the local ship's state ("SHIP") and of a taken artifact ("PLUN").
//
// Every handler reads its whole payload with one PayloadReader and applies it only
// when every field passed: a refused payload gets a log line on standard output
// (rate-limited while online) and changes nothing at all, least of all another
// player's record. A line about a captain is written in that captain's colour, in the
// log's class for it: the identity and a win are the game's own, a chat line the
// player's own or another captain's chat, "PLAY", "JOIN" and "PART" notices.
//
// Only "PLAY", "JOIN" and "SHIP" add a captain to the registry, and only while it
// holds fewer than OTHER_CAPTAINS_MAX; the other lines about a captain never add one.
// Once the server has told the local player its id, a line naming that id as another
// captain's is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "net/wire.h"

// A server holds MAX_CONNECTIONS players and the local one is among them.
const std::size_t OTHER_CAPTAINS_MAX = MAX_CONNECTIONS - 1;

class Player;

// "id name": the local player takes both; "You are Captain <name>." in its new colour.
// A record of that id among the other captains goes: it is the local ship's.
bool onIdenMessage(const std::string& payload);
// "id name": names that remote player; "<name> is already playing.".
bool onPlayMessage(const std::string& payload);
// "id name": first queues the local ship's state, so that the newcomer learns where
// this ship is; then names the remote player; "<name> has joined the game.".
bool onJoinMessage(const std::string& payload);
// "id x y destX destY" and the six levels (Radar, Comp, Speed, Tank, Drive, Cargo):
// the remote ship's position, its destination's position and its levels.
bool onShipMessage(const std::string& payload);
// "id": another captain won; "<name> has won the game!"; the prize counts as found.
bool onVictMessage(const std::string& payload);
// "id text": "<name>> <text>" in the speaker's colour; the local player speaks when the
// id is its own (the server echoes chat to its sender), and its line is the player's
// own chat, which the log never drops.
bool onTalkMessage(const std::string& payload);
// "id": "<name> has left the game." and the remote player is removed. Right after the
// inactivity kick's notice of a captain (kickedCaptain, its name; the server sends the
// two together) that captain's "PART" only removes it: the kick told the departure.
bool onPartMessage(const std::string& payload, const std::string* kickedCaptain);

// Queues the player's "SHIP" while connected, as the latest of its kind: a report still
// waiting in the out-buffer is brought up to date instead of a second being queued.
// Offline it does nothing. Fits the navigator's ship-update seam (setShipUpdateSender).
void sendShipUpdate(Player& player);
// Queues "PLUN" with the star id while connected. Fits the world's plunder notice
// (Galaxy::setPlunderNotice).
void sendPlunderMessage(int32_t starId);

// The log line of a received message that was refused, with the reason; while online
// through the connection's rate limit (Connection::logReceivedDrop).
void logRefusedMessage(const std::string& command, const std::string& payload, const std::string& reason);
