/*
 * Turns the server's lines about captains into changes of the local player, the remote registry
 * and the message log. A reader helper parses each payload into a small fields struct with one
 * PayloadReader. For ids that name another captain, a second check refuses the local player's own
 * id once that id is known. Only after both checks does a handler touch any state. Every refusal
 * goes through logRefusedMessage, which uses the server connection's drop log when a connection
 * exists. The two senders queue outgoing lines only while a server connection exists.
 */
#include "net/player_messages.h"

#include <string>

#include "net/client.h"
#include "net/connection.h"
#include "net/payload_reader.h"
#include "net/wire.h"
#include "world/message_log.h"
#include "world/player.h"
#include "world/players.h"
#include "world/prize.h"
#include "world/util/log.h"

namespace {

struct CaptainFields {
    int32_t id = 0;
    std::string name;
};

struct ShipFields {
    int32_t id = 0;
    Vec2 position;
    Vec2 destination;
    // One level per upgrade, in the order of g_upgradeNames.
    int32_t levels[UPGRADE_LEVEL_COUNT] = {};
};

struct TalkFields {
    int32_t id = 0;
    std::string text;
};

// The verdict of a finished read: true when every field passed, else the refusal line.
bool accepted(const PayloadReader& reader, const char* command, const std::string& payload)
{
    // Only the reader's first failure reaches the log, however many fields failed after it.
    if (!reader.failed())
        return true;
    logRefusedMessage(command, payload, reader.failure());
    return false;
}

// The local ship is not among the remote ones: once the server has told the local
// player its id, a line that names that id as another captain's comes only from a
// hostile server, and is refused.
bool otherCaptainsId(const char* command, const std::string& payload, int32_t id)
{
    const Player* local = localPlayer();
    // Passes while there is no local player or its id is still unknown, so lines that arrive
    // before IDEN are not refused on id grounds.
    if (!local || !localIdKnown() || local->id() != id)
        return true;
    logRefusedMessage(command, payload, "id: the local player's own");
    return false;
}

// The record of a captain a line may add: the known one, or a new one while the
// registry has room; null (and the refusal logged) when it has none.
Player* addableCaptain(const char* command, const std::string& payload, int32_t id)
{
    // A known captain is returned even when the registry is full, so updates to existing captains
    // still apply.
    if (Player* known = findRemotePlayer(id))
        return known;
    // Only a new id is counted against the room.
    if (remotePlayers().size() >= OTHER_CAPTAINS_MAX) {
        logRefusedMessage(command, payload,
                          "id: a captain beyond the " + std::to_string(OTHER_CAPTAINS_MAX) + " others a server holds");
        return nullptr;
    }
    return &remotePlayer(id);
}

// A captain the line only speaks of: the stored record, or a nameless stand-in in the
// id's colour, never added.
Player knownOrStandIn(int32_t id)
{
    // Returned by value, so nothing the caller does with the result changes the registry.
    if (const Player* known = findRemotePlayer(id))
        return *known;
    Player standIn;
    standIn.setId(id);
    return standIn;
}

bool readCaptain(const char* command, const std::string& payload, CaptainFields& fields)
{
    PayloadReader reader(payload);
    // Every field is read even after a failure; later reads give 0 or "" and accepted reports the
    // first.
    fields.id = reader.id("id");
    fields.name = reader.name("name");
    return accepted(reader, command, payload);
}

bool readIdAlone(const char* command, const std::string& payload, int32_t& id)
{
    PayloadReader reader(payload);
    id = reader.id("id");
    // Any text after the id fails the payload: the id must be all of it.
    reader.expectEnd();
    // The && stops at a malformed payload, so such a line logs one refusal, not two.
    return accepted(reader, command, payload) && otherCaptainsId(command, payload, id);
}

bool readShip(const std::string& payload, ShipFields& fields)
{
    PayloadReader reader(payload);
    fields.id = reader.id("id");
    fields.position.x = reader.coordinate("x");
    fields.position.y = reader.coordinate("y");
    fields.destination.x = reader.coordinate("destX");
    fields.destination.y = reader.coordinate("destY");
    // The levels follow the four coordinates. A failure is named after its upgrade, and each level
    // must lie within 0..MAX_UPGRADE_LEVEL.
    for (int i = 0; i < UPGRADE_LEVEL_COUNT; ++i)
        fields.levels[i] = reader.integer(g_upgradeNames[static_cast<size_t>(i)].c_str(), 0, MAX_UPGRADE_LEVEL);
    reader.expectEnd();
    return accepted(reader, CMD_SHIP, payload) && otherCaptainsId(CMD_SHIP, payload, fields.id);
}

bool readTalk(const std::string& payload, TalkFields& fields)
{
    PayloadReader reader(payload);
    fields.id = reader.id("id");
    // The text takes the rest, blanks included, so nothing can remain for an expectEnd to catch.
    fields.text = reader.text("text", TALK_TEXT_MAX);
    return accepted(reader, CMD_TALK, payload);
}

}  // namespace

void logRefusedMessage(const std::string& command, const std::string& payload, const std::string& reason)
{
    // For example, command "SHIP" with payload "3 x" gives "Dropped server message 'SHIP 3 x' (x:
    // not a plain number)".
    const std::string text = "Dropped server message '" + command + " " + payload + "' (" + reason + ")";
    if (const Connection* connection = serverConnection())
        connection->logReceivedDrop(text);
    else
        logLine(text);
}

bool onIdenMessage(const std::string& payload)
{
    CaptainFields fields;
    // IDEN skips otherCaptainsId: its id is meant to be the local player's own.
    if (!readCaptain(CMD_IDEN, payload, fields))
        return false;
    Player* local = localPlayer();
    if (!local) {
        logRefusedMessage(CMD_IDEN, payload, "no local player");
        return false;
    }
    // The id is set before markLocalIdKnown. From then on, otherCaptainsId refuses other lines
    // that name it, and any remote record under that id is dropped.
    local->setId(fields.id);
    local->setName(fields.name);
    markLocalIdKnown();
    removeRemotePlayer(fields.id);
    MessageLog::addMessage("You are Captain " + fields.name + ".", local->colour());
    return true;
}

bool onPlayMessage(const std::string& payload)
{
    CaptainFields fields;
    // The own-id check runs only after a clean read, so the registry is looked up only for a
    // parsed id.
    if (!readCaptain(CMD_PLAY, payload, fields) || !otherCaptainsId(CMD_PLAY, payload, fields.id))
        return false;
    Player* player = addableCaptain(CMD_PLAY, payload, fields.id);
    if (!player)
        return false;
    // The name is set only after room was found, so a refused captain leaves no record.
    player->setName(fields.name);
    MessageLog::addNotice(fields.name + " is already playing.", player->colour(), NOTICE_ALREADY_PLAYING);
    return true;
}

bool onJoinMessage(const std::string& payload)
{
    CaptainFields fields;
    if (!readCaptain(CMD_JOIN, payload, fields) || !otherCaptainsId(CMD_JOIN, payload, fields.id))
        return false;
    Player* player = addableCaptain(CMD_JOIN, payload, fields.id);
    if (!player)
        return false;
    if (Player* local = localPlayer())
        sendShipUpdate(*local);
    player->setName(fields.name);
    MessageLog::addNotice(fields.name + " has joined the game.", player->colour(), NOTICE_JOINED);
    return true;
}

bool onShipMessage(const std::string& payload)
{
    ShipFields fields;
    if (!readShip(payload, fields))
        return false;
    Player* player = addableCaptain(CMD_SHIP, payload, fields.id);
    if (!player)
        return false;
    // Every field had passed before this point, so a refused SHIP never moves a ship partway.
    player->setPosition(fields.position);
    player->setDestinationPosition(fields.destination);
    for (int i = 0; i < UPGRADE_LEVEL_COUNT; ++i)
        player->setLevel(i, fields.levels[i]);
    return true;
}

bool onVictMessage(const std::string& payload)
{
    int32_t id = 0;
    if (!readIdAlone(CMD_VICT, payload, id))
        return false;
    // readIdAlone already refused the local id, so only another captain's VICT gets here.
    setOtherPlayerWon();
    const Player winner = knownOrStandIn(id);
    MessageLog::addMessage(winner.name() + " has won the game!", winner.colour());
    setPrizeFound(true);
    return true;
}

bool onTalkMessage(const std::string& payload)
{
    TalkFields fields;
    if (!readTalk(payload, fields))
        return false;
    Player* local = localPlayer();
    // readTalk does not refuse the own id, because chat echoed back to its sender carries it.
    if (local && localIdKnown() && local->id() == fields.id) {
        MessageLog::addOwnChatMessage(local->name() + "> " + fields.text, local->colour());
        return true;
    }
    const Player speaker = knownOrStandIn(fields.id);
    MessageLog::addChatMessage(speaker.name() + "> " + fields.text, speaker.colour());
    return true;
}

bool onPartMessage(const std::string& payload, const std::string* kickedCaptain)
{
    int32_t id = 0;
    if (!readIdAlone(CMD_PART, payload, id))
        return false;
    // leaver is a copy taken before removeRemotePlayer, so its name and colour survive the
    // removal.
    const Player leaver = knownOrStandIn(id);
    // The notice is skipped only when a kick notice was given and named this same captain.
    if (!kickedCaptain || *kickedCaptain != leaver.name())
        MessageLog::addNotice(leaver.name() + " has left the game.", leaver.colour(), NOTICE_LEFT);
    removeRemotePlayer(id);
    return true;
}

void sendShipUpdate(Player& player)
{
    // The levels are copied from the player in upgrade-index order for the wire formatter.
    int32_t levels[UPGRADE_LEVEL_COUNT];
    for (int i = 0; i < UPGRADE_LEVEL_COUNT; ++i)
        levels[i] = player.level(i);
    const std::string payload = formatShipPayload(player.position(), player.destination().position(), levels);
    // Offline there is no connection, so nothing is queued and nothing is kept for later.
    if (Connection* connection = serverConnection())
        connection->queueLatest(CMD_SHIP, payload);
}

void sendPlunderMessage(int32_t starId)
{
    // Offline the plunder is not sent.
    if (Connection* connection = serverConnection())
        queuePlunder(*connection, starId);
}
