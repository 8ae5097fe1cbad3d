#include "net/player_messages.h"

#include <string>

#include "net/client.h"
#include "net/connection.h"
#include "net/payload_reader.h"
#include "net/server.h"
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
    int32_t levels[UPGRADE_LEVEL_COUNT] = {};
};

struct TalkFields {
    int32_t id = 0;
    std::string text;
};

// The verdict of a finished read: true when every field passed, else the refusal line.
bool accepted(const PayloadReader& reader, const char* command, const std::string& payload)
{
    if (!reader.failed())
        return true;
    logRefusedMessage(command, payload, reader.failure());
    return false;
}

bool readCaptain(const char* command, const std::string& payload, CaptainFields& fields)
{
    PayloadReader reader(payload);
    fields.id = reader.id("id");
    fields.name = reader.name("name");
    return accepted(reader, command, payload);
}

bool readIdAlone(const char* command, const std::string& payload, int32_t& id)
{
    PayloadReader reader(payload);
    id = reader.id("id");
    reader.expectEnd();
    return accepted(reader, command, payload);
}

bool readShip(const std::string& payload, ShipFields& fields)
{
    PayloadReader reader(payload);
    fields.id = reader.id("id");
    fields.position.x = reader.coordinate("x");
    fields.position.y = reader.coordinate("y");
    fields.destination.x = reader.coordinate("destX");
    fields.destination.y = reader.coordinate("destY");
    for (int i = 0; i < UPGRADE_LEVEL_COUNT; ++i)
        fields.levels[i] = reader.integer(g_upgradeNames[static_cast<size_t>(i)].c_str(), 0, MAX_UPGRADE_LEVEL);
    reader.expectEnd();
    return accepted(reader, CMD_SHIP, payload);
}

bool readTalk(const std::string& payload, TalkFields& fields)
{
    PayloadReader reader(payload);
    fields.id = reader.id("id");
    fields.text = reader.text("text", TALK_TEXT_MAX);
    return accepted(reader, CMD_TALK, payload);
}

}  // namespace

void logRefusedMessage(const std::string& command, const std::string& payload, const std::string& reason)
{
    logLine("Dropped server message '" + command + " " + payload + "' (" + reason + ")");
}

bool onIdenMessage(const std::string& payload)
{
    CaptainFields fields;
    if (!readCaptain(CMD_IDEN, payload, fields))
        return false;
    Player* local = localPlayer();
    if (!local) {
        logRefusedMessage(CMD_IDEN, payload, "no local player");
        return false;
    }
    local->setId(fields.id);
    local->setName(fields.name);
    MessageLog::addMessage("You are Captain " + fields.name + ".", local->colour());
    return true;
}

bool onPlayMessage(const std::string& payload)
{
    CaptainFields fields;
    if (!readCaptain(CMD_PLAY, payload, fields))
        return false;
    Player& player = remotePlayer(fields.id);
    player.setName(fields.name);
    MessageLog::addMessage(fields.name + " is already playing.", player.colour());
    return true;
}

bool onJoinMessage(const std::string& payload)
{
    CaptainFields fields;
    if (!readCaptain(CMD_JOIN, payload, fields))
        return false;
    if (Player* local = localPlayer())
        sendShipUpdate(*local);
    Player& player = remotePlayer(fields.id);
    player.setName(fields.name);
    MessageLog::addMessage(fields.name + " has joined the game.", player.colour());
    return true;
}

bool onShipMessage(const std::string& payload)
{
    ShipFields fields;
    if (!readShip(payload, fields))
        return false;
    Player& player = remotePlayer(fields.id);
    player.setPosition(fields.position);
    player.setDestinationPosition(fields.destination);
    for (int i = 0; i < UPGRADE_LEVEL_COUNT; ++i)
        player.setLevel(i, fields.levels[i]);
    return true;
}

bool onVictMessage(const std::string& payload)
{
    int32_t id = 0;
    if (!readIdAlone(CMD_VICT, payload, id))
        return false;
    setOtherPlayerWon();
    Player& winner = remotePlayer(id);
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
    const Player& speaker = local && local->id() == fields.id ? *local : remotePlayer(fields.id);
    MessageLog::addMessage(speaker.name() + "> " + fields.text, speaker.colour());
    return true;
}

bool onPartMessage(const std::string& payload)
{
    int32_t id = 0;
    if (!readIdAlone(CMD_PART, payload, id))
        return false;
    const Player& leaver = remotePlayer(id);
    MessageLog::addMessage(leaver.name() + " has left the game.", leaver.colour());
    removeRemotePlayer(id);
    return true;
}

void sendShipUpdate(Player& player)
{
    int32_t levels[UPGRADE_LEVEL_COUNT];
    for (int i = 0; i < UPGRADE_LEVEL_COUNT; ++i)
        levels[i] = player.level(i);
    const std::string payload = formatShipPayload(player.position(), player.destination().position(), levels);
    if (Connection* connection = serverConnection())
        connection->queueCommand(CMD_SHIP, payload);
}

void sendPlunderMessage(int32_t starId)
{
    if (Connection* connection = serverConnection())
        queuePlunder(*connection, starId);
}
