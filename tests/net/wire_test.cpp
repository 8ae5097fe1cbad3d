/*
 * Checks the text protocol's helpers: how server and client split a line into a four-letter
 * command and a payload, the exact text each message writer queues into a connection's out buffer,
 * the version check on JOIN, and the uptime notice. Each writer case runs on a fresh Connection,
 * so its out buffer holds only that case's output.
 */
#include "net/wire.h"

#include <gtest/gtest.h>

#include <functional>

#include "net/connection.h"

TEST(WireSplit, ServerAndClientTakeLinesApartTheirOwnWay)
{
    struct Case {
        std::string line;
        std::string serverCommand;
        std::string clientCommand;
        std::string payload;
    };
    // For lines shorter than four characters the server gives no command while the client keeps
    // what there is. Both take the payload from the sixth character on, so any fifth character
    // ('?' too) works as the separator, and inner and trailing spaces stay.
    const Case cases[] = {
        {"", "", "", ""},
        {"PIN", "", "PIN", ""},
        {"PING", "PING", "PING", ""},
        {"PING ", "PING", "PING", ""},
        {"SHIP x", "SHIP", "SHIP", "x"},
        {"MESG?hi", "MESG", "MESG", "hi"},
        {"TALK 3 hello  there ", "TALK", "TALK", "3 hello  there "},
    };
    for (const Case& c : cases) {
        WireLine server = splitServerLine(c.line);
        WireLine client = splitClientLine(c.line);
        EXPECT_EQ(server.command, c.serverCommand) << "'" << c.line << "'";
        EXPECT_EQ(client.command, c.clientCommand) << "'" << c.line << "'";
        EXPECT_EQ(server.payload, c.payload) << "'" << c.line << "'";
        EXPECT_EQ(client.payload, c.payload) << "'" << c.line << "'";
    }
}

TEST(WireWriters, QueueEveryMessageInItsExactForm)
{
    // Six upgrade levels, written as the last fields of the ship payload.
    const int32_t levels[UPGRADE_LEVEL_COUNT] = {0, 1, 2, 3, 4, 5};
    struct Case {
        std::function<void(Connection&)> write;
        std::string expected;
    };
    // The client's writers; the ship report as the client queues it; the server's
    // texts and payloads as its sends queue them (command, blank, payload).
    const Case cases[] = {
        {[](Connection& c) { queueJoin(c); }, "JOIN 329\n"},
        {[&](Connection& c) {
             // Three decimals: 12.3456 rounds to 12.346, and -0.0004 to -0.000 with its sign kept.
             c.queueLatest(CMD_SHIP, formatShipPayload(Vec2(-110000.0f, -110000.0f), Vec2(12.3456f, -0.0004f), levels));
         },
         "SHIP -110000.000 -110000.000 12.346 -0.000 0 1 2 3 4 5\n"},
        {[](Connection& c) { queueTalk(c, "hello  there"); }, "TALK hello  there\n"},
        {[](Connection& c) { queuePlunder(c, 40213); }, "PLUN 40213\n"},
        {[](Connection& c) { queuePart(c); }, "PART\n"},
        {[](Connection& c) { queueVict(c); }, "VICT\n"},
        {[](Connection& c) { queuePong(c, Connection::KEEPALIVE_IN_ORDER); }, "PONG\n"},
        {[](Connection& c) {
             queueTalk(c, "waiting");
             // KEEPALIVE_AHEAD puts the PONG in front of the TALK that is already queued.
             queuePong(c, Connection::KEEPALIVE_AHEAD);
         },
         "PONG\nTALK waiting\n"},
        {[](Connection& c) { c.queueCommand(CMD_MESG, welcomeText()); },
         std::string("MESG Connected to server at ") + DEFAULT_SERVER_HOST + ".  Welcome!\n"},
        {[](Connection& c) { c.queueCommand(CMD_MESG, serverFullText(32)); },
         "MESG The server has reached the maximum number of connections (32).\n"},
        {[](Connection& c) { c.queueCommand(CMD_KICK, versionMismatchReason()); },
         std::string("KICK Version Mismatch.  Please download a new version at ") + DOWNLOAD_ADDRESS + "\n"},
        {[](Connection& c) { c.queueCommand(CMD_BROA, inactivityKickText("")); },
         "BROA  has been kicked for inactivity.\n"},
        {[](Connection& c) { c.queueCommand(CMD_PLAY, idPayload(7, "")); }, "PLAY 7 \n"},
        {[](Connection& c) { c.queueCommand(CMD_VICT, idPayload(12)); }, "VICT 12\n"},
        {[](Connection& c) { c.queueCommand(CMD_SHIP, idPayload(3, "1.000 2.000")); }, "SHIP 3 1.000 2.000\n"},
    };
    // An empty name leaves a double space after BROA. idPayload with an empty tail keeps a
    // trailing space, while the form without a tail has none.
    for (const Case& c : cases) {
        Connection connection;
        c.write(connection);
        EXPECT_EQ(connection.outBuffer(), c.expected);
    }
}

TEST(WireJoin, OnlyTheExactVersionTextIsAdmitted)
{
    // The payload must equal "329" exactly: no trimming, no leading zero and no numeric reading.
    EXPECT_TRUE(isCurrentProtocolVersion("329"));
    for (const char* payload : {"", "0329", "329 ", " 329", "328", "329.0", "3290"})
        EXPECT_FALSE(isCurrentProtocolVersion(payload)) << "'" << payload << "'";
}

TEST(WireTexts, UptimeNoticesCountFifteenMinutesEach)
{
    // The count is in quarter hours: hours are count / 4 and minutes are (count % 4) * 15,
    // unpadded, so 6 gives 1h30m.
    EXPECT_EQ(uptimeText(0), "Server online for 0h0m.");
    EXPECT_EQ(uptimeText(1), "Server online for 0h15m.");
    EXPECT_EQ(uptimeText(4), "Server online for 1h0m.");
    EXPECT_EQ(uptimeText(6), "Server online for 1h30m.");
}
