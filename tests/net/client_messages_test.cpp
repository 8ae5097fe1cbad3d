// The client's dispatcher without sockets: a table of received lines and their effect
// on the world, a table of hostile lines that are each refused with a log line and
// change nothing, and the kick's way back into a fresh local game.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "net/client.h"
#include "net/connection.h"
#include "net/drop_log.h"
#include "net/player_messages.h"
#include "world/cargo.h"
#include "world/clues.h"
#include "world/galaxy.h"
#include "world/message_log.h"
#include "world/player.h"
#include "world/players.h"
#include "world/prize.h"
#include "world/util/clock.h"
#include "tests/net/net_test_support.h"
#include "tests/support/messages.h"
#include "tests/support/world_reset.h"

using testsupport::LoggedMessage;
using testsupport::takeMessages;

namespace {

// A game setup line that the ARTI case starts a game from. That case reads its first field as the
// prize id 140625, its next two as the prize position and its last as prizeSectorPath[6]. The
// hostile table drops that last field to get a line readGameSetup refuses.
const char* const VALID_SETUP = "140625 -12345.7 2500.5 7 3 9 1 5 5 2";

// What the client seams were asked to do, recorded instead of done. startOnline clears all three,
// so each case of the table test counts from zero.
std::vector<GameSetup> g_startedSetups;
int g_localResets = 0;
std::vector<ConnectionEnd> g_connectionEnds;

// Seam functions installed by startOnline. Each only records its call, so a test can count game
// starts, local resets and connection ends.
void recordStartGame(const GameSetup& setup) { g_startedSetups.push_back(setup); }
void recordLocalReset() { ++g_localResets; }
void recordConnectionEnd(ConnectionEnd end) { g_connectionEnds.push_back(end); }

// The colour a captain's lines are logged in. The id wraps by PLAYER_COLOUR_COUNT, so ids past the
// table reuse its colours.
uint32_t colourOf(int32_t id) { return PLAYER_COLOURS[id % PLAYER_COLOUR_COUNT]; }

// Every part of the world a server line may change, as one comparable text.
std::string describeWorld()
{
    // A snapshot that the hostile-line tests compare before and after each line. Any difference in
    // ships, levels, plunders, flags or queued output counts as a change.
    std::ostringstream out;
    const Player* local = localPlayer();
    out << "local " << local->id() << " '" << local->name() << "' at " << local->position().x << ","
        << local->position().y << "\n";
    // Each remote captain's position, destination and every upgrade level go in, so a SHIP that
    // changed only one level still shows.
    for (const auto& entry : remotePlayers()) {
        const Player& p = entry.second;
        out << "remote " << entry.first << " '" << p.name() << "' at " << p.position().x << "," << p.position().y
            << " to " << p.destination().position().x << "," << p.destination().position().y << " levels";
        for (int i = 0; i < UPGRADE_COUNT; ++i)
            out << " " << p.level(i);
        out << "\n";
    }
    out << "plundered";
    for (int32_t id : g_plunderedIds)
        out << " " << id;
    // The started-setup count is included, so a refused ARTI that still started a game would show
    // as a change.
    out << "\npending " << MessageLog::pendingCount() << " won " << otherPlayerWon() << " found " << isPrizeFound()
        << " setups " << g_startedSetups.size() << "\n";
    const Connection* connection = serverConnection();
    // Without a connection the text reads "offline" rather than an empty buffer. A line that
    // dropped the connection thus differs from one that queued nothing.
    out << "out '" << (connection ? connection->outBuffer() : std::string("offline")) << "'\n";
    return out.str();
}

class ClientMessagesTest : public testsupport::WorldTest {
protected:
    // The world is reset by the base first, then the client is put online, so every test starts
    // connected with nothing queued.
    void SetUp() override
    {
        WorldTest::SetUp();
        startOnline();
    }

    // Online on a connection without a socket: queued lines stay in its out-buffer.
    void startOnline()
    {
        // The fixture's own Player is handed to setLocalPlayer. It lives as long as the test, and
        // tests read it directly after a kick.
        m_local = Player();
        setLocalPlayer(&m_local);
        // The connection has no socket, so whatever the dispatcher queues stays in its out-buffer
        // for the tests to compare.
        adoptServerConnection(Connection());
        ClientSeams seams;
        seams.startGame = recordStartGame;
        seams.resetForLocalGame = recordLocalReset;
        seams.connectionEnded = recordConnectionEnd;
        setClientSeams(seams);
        // The recorders are globals that outlive a test. They are cleared on every start,
        // including the per-case restart in the table test.
        g_startedSetups.clear();
        g_localResets = 0;
        g_connectionEnds.clear();
    }

    // Returns "offline" when there is no connection. An expected "" therefore also proves the
    // connection survived the line.
    std::string outBuffer() const { return serverConnection() ? serverConnection()->outBuffer() : "offline"; }

    Player m_local;
};

// One row of the received-line table. It holds a trace label, the lines fed in order, the log
// messages expected in the order takeMessages returns them, and the exact out-buffer afterwards.
// The optional check runs last; nullptr means there is none.
struct ReceivedCase {
    const char* what;
    std::vector<std::string> lines;
    std::vector<LoggedMessage> messages;
    std::string out;
    std::function<void()> check;
};

TEST_F(ClientMessagesTest, EachReceivedLineHasItsEffect)
{
    // In the VICT and kick rows, the expected order differs from the arrival order. The win notice
    // and a message line come ahead of earlier "already playing" notices. In the burst row, the
    // seventh line's notice is logged as a count, not by name.
    const std::vector<ReceivedCase> cases = {
        {"MESG to the log in light grey", {"MESG Connected.  Welcome!"},
         {{"Connected.  Welcome!", MESSAGE_COLOUR_SERVER}}, "", nullptr},
        {"MESG without payload: an empty line", {"MESG"}, {{"", MESSAGE_COLOUR_SERVER}}, "", nullptr},
        {"the fifth character is not looked at", {"MESG?hi"}, {{"hi", MESSAGE_COLOUR_SERVER}}, "", nullptr},
        {"BROA in light red", {"BROA Server online for 0h15m."},
         {{"Server online for 0h15m.", MESSAGE_COLOUR_STATUS}}, "", nullptr},
        {"WAIT counts down", {"WAIT 25"}, {{"Game will restart in 25 seconds.", MESSAGE_COLOUR_STATUS}}, "", nullptr},
        {"PING is answered", {"PING"}, {}, "PONG\n", nullptr},
        {"PONG does nothing", {"PONG"}, {}, "", nullptr},
        {"an unknown command is reported", {"HELLO WORLD"},
         {{"Unknown server message :'HELLO WORLD'", MESSAGE_COLOUR_UNKNOWN}}, "", nullptr},
        {"a line shorter than a command too", {"PI"},
         {{"Unknown server message :'PI'", MESSAGE_COLOUR_UNKNOWN}}, "", nullptr},
        {"commands are case-sensitive", {"ping"},
         {{"Unknown server message :'ping'", MESSAGE_COLOUR_UNKNOWN}}, "", nullptr},
        {"a long unknown line is quoted to the length of a chat text", {std::string(200, 'Z')},
         {{"Unknown server message :'" + std::string(TALK_TEXT_MAX, 'Z') + "...'", MESSAGE_COLOUR_UNKNOWN}}, "",
         nullptr},
        {"IDEN names the local captain, a name of three words",
         {"IDEN 3 Van der Berg"},
         {{"You are Captain Van der Berg.", colourOf(3)}},
         "",
         [] {
             // IDEN must not list the local captain among the remote players.
             EXPECT_EQ(localPlayer()->id(), 3);
             EXPECT_EQ(localPlayer()->name(), "Van der Berg");
             EXPECT_TRUE(remotePlayers().empty());
         }},
        {"PLAY names another captain", {"PLAY 4 Smith"}, {{"Smith is already playing.", colourOf(4)}}, "",
         [] { EXPECT_EQ(remotePlayer(4).name(), "Smith"); }},
        {"PLAY of a connection that never joined", {"PLAY 5 "}, {{" is already playing.", colourOf(5)}}, "",
         [] { EXPECT_EQ(remotePlayers().count(5), 1u); }},
        {"JOIN first tells the newcomer where this ship is",
         {"JOIN 17 Jones"},
         {{"Jones has joined the game.", colourOf(17)}},
         "SHIP 0.000 0.000 0.000 0.000 1 1 1 1 1 1\n",
         [] { EXPECT_EQ(remotePlayer(17).name(), "Jones"); }},
        {"SHIP moves another ship and sets its levels",
         {"SHIP 7 1.500 -2.250 10.000 20.000 1 10 2 3 4 5"},
         {},
         "",
         [] {
             // The SHIP fields are the id, the position x and y, the destination x and y, then one
             // level per upgrade in order.
             const Player& p = remotePlayer(7);
             EXPECT_EQ(p.position(), Vec2(1.5f, -2.25f));
             EXPECT_EQ(p.destination().position(), Vec2(10.0f, 20.0f));
             // For the levels "1 10 2 3 4 5", index 0 is 1, index 1 is 10, and every later index i
             // holds i.
             for (int i = 0; i < UPGRADE_COUNT; ++i)
                 EXPECT_EQ(p.level(i), i == 0 ? 1 : i == 1 ? 10 : i) << i;
         }},
        {"SHIP of a ship parked off the map",
         {"SHIP 7 -110000.000 -110000.000 -110000.000 -110000.000 1 1 1 1 1 1"},
         {},
         "",
         [] { EXPECT_EQ(remotePlayer(7).position(), offMapPosition()); }},
        {"VICT: another captain won, the game's own message ahead of the notice",
         {"PLAY 4 Smith", "VICT 4"},
         {{"Smith has won the game!", colourOf(4)}, {"Smith is already playing.", colourOf(4)}},
         "",
         [] {
             // A VICT from another captain sets both flags: the game is lost to it, and the prize
             // counts as found.
             EXPECT_TRUE(otherPlayerWon());
             EXPECT_TRUE(isPrizeFound());
         }},
        {"TALK with the own id speaks as the local captain",
         {"IDEN 3 Bob", "TALK 3 hi there"},
         {{"You are Captain Bob.", colourOf(3)}, {"Bob> hi there", colourOf(3)}},
         "",
         [] { EXPECT_TRUE(remotePlayers().empty()); }},
        {"TALK from an id never announced: shown, but no captain added", {"TALK 9 hello"},
         {{"> hello", colourOf(9)}}, "", [] { EXPECT_TRUE(remotePlayers().empty()); }},
        {"VICT of an id never announced adds no captain", {"VICT 9"}, {{" has won the game!", colourOf(9)}}, "",
         [] { EXPECT_TRUE(remotePlayers().empty()); }},
        {"IDEN takes the local ship out of the others", {"SHIP 6 1.000 2.000 3.000 4.000 1 1 1 1 1 1", "IDEN 6 Bob"},
         {{"You are Captain Bob.", colourOf(6)}}, "", [] { EXPECT_TRUE(remotePlayers().empty()); }},
        {"PART removes the captain",
         {"PLAY 4 Smith", "PART 4"},
         {{"Smith is already playing.", colourOf(4)}, {"Smith has left the game.", colourOf(4)}},
         "",
         [] { EXPECT_TRUE(remotePlayers().empty()); }},
        {"PART of an unknown id", {"PART 12"}, {{" has left the game.", colourOf(12)}}, "",
         [] { EXPECT_TRUE(remotePlayers().empty()); }},
        {"PLUN, relayed and replayed, each star once", {"PLUN 15625", "PLUN 31250 46875", "PLUN 46875 15625"}, {}, "",
         [] { EXPECT_EQ(g_plunderedIds, (std::vector<int32_t>{15625, 31250, 46875})); }},
        {"a burst of notices: in the order they came among the chat, beyond a few waiting counted",
         {"PLAY 1 Ann", "PLAY 2 Bo", "PLAY 4 Cy", "PLAY 5 Di", "PART 5", "TALK 1 hi", "PLAY 6 Ed"},
         {{"Ann is already playing.", colourOf(1)},
          {"Bo is already playing.", colourOf(2)},
          {"Cy is already playing.", colourOf(4)},
          {"Di is already playing.", colourOf(5)},
          {"Di has left the game.", colourOf(5)},
          {"Ann> hi", colourOf(1)},
          {"Captains: 1 already playing.", MESSAGE_COLOUR_SUMMARY}},
         "",
         [] { EXPECT_EQ(remotePlayer(6).name(), "Ed"); }},
        {"an inactivity kick is one departure: the captain's PART right after its notice adds no line",
         {"PLAY 1 Ann", "PLAY 2 Bo", "BROA Ann has been kicked for inactivity.", "PART 1",
          "BROA Bo has been kicked for inactivity.", "MESG news", "PART 2"},
         {{"news", MESSAGE_COLOUR_SERVER},
          {"Ann is already playing.", colourOf(1)},
          {"Bo is already playing.", colourOf(2)},
          {"Ann has been kicked for inactivity.", MESSAGE_COLOUR_STATUS},
          {"Bo has been kicked for inactivity.", MESSAGE_COLOUR_STATUS},
          {"Bo has left the game.", colourOf(2)}},
         "",
         [] { EXPECT_TRUE(remotePlayers().empty()); }},
        {"a PART right after another captain's kick is a departure",
         {"PLAY 1 Ann", "PLAY 2 Bo", "BROA Ann has been kicked for inactivity.", "PART 2"},
         {{"Ann is already playing.", colourOf(1)},
          {"Bo is already playing.", colourOf(2)},
          {"Ann has been kicked for inactivity.", MESSAGE_COLOUR_STATUS},
          {"Bo has left the game.", colourOf(2)}},
         "",
         [] { EXPECT_EQ(remotePlayers().size(), 1u); }},
        {"ARTI starts a game from the setup",
         {std::string("ARTI ") + VALID_SETUP},
         {},
         "",
         [] {
             // This is an ASSERT so that the indexing below never runs on an empty vector.
             ASSERT_EQ(g_startedSetups.size(), 1u);
             EXPECT_EQ(g_startedSetups[0].prizeId, 140625);
             EXPECT_EQ(g_startedSetups[0].prizePosition, Vec2(-12345.7f, 2500.5f));
             // Index 6 of the sector path comes from the setup's last field, "2".
             EXPECT_EQ(g_startedSetups[0].prizeSectorPath[6], 2);
         }},
    };
    // Every case starts from a reset world and a fresh connection, so no row sees another's
    // captains, plunders, messages or queued output.
    for (const ReceivedCase& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::resetWorld();
        startOnline();
        for (const std::string& line : c.lines)
            handleServerMessage(line);
        // takeMessages also empties the log, so the next case compares only its own messages.
        EXPECT_EQ(takeMessages(), c.messages);
        // The exact out-buffer: "" means nothing was queued, "PONG\n" is the PING answer, and a
        // SHIP line is what a JOIN queues.
        EXPECT_EQ(outBuffer(), c.out);
        if (c.check)
            c.check();
    }
}

TEST_F(ClientMessagesTest, HostileLinesAreDroppedWithALogLineAndTouchNothing)
{
    // Six level fields, appended to the SHIP lines whose fault lies elsewhere.
    const std::string levels = " 1 1 1 1 1 1";
    const std::vector<std::string> lines = {
        "SHIP -1 1.000 2.000 3.000 4.000" + levels,                  // negative id
        "SHIP 32 1.000 2.000 3.000 4.000" + levels,                  // an id no server hands out
        "SHIP 99999999999 1.000 2.000 3.000 4.000" + levels,         // beyond any 32-bit id
        "SHIP 7 nan 2.000 3.000 4.000" + levels,                     // NaN
        "SHIP 7 1.000 -inf 3.000 4.000" + levels,                    // infinite
        "SHIP 7 1.000 2.000 1e39 4.000" + levels,                    // exponent notation, overflowing
        "SHIP 7 1.000 2.000 3.000 250000.000" + levels,              // huge
        "SHIP 7 1.5x 2.000 3.000 4.000" + levels,                    // malformed number
        "SHIP 7 0x10 2.000 3.000 4.000" + levels,                    // hexadecimal
        "SHIP 7 1.000  2.000 3.000 4.000" + levels,                  // doubled blank
        "SHIP 7 1.000 2.000 3.000 4.000 1 1 1 1 1",                  // a level missing
        "SHIP 7 1.000 2.000 3.000 4.000" + levels + " 9",            // a field too many
        "SHIP 7 1.000 2.000 3.000 4.000 11 1 1 1 1 1",               // no such level
        "SHIP 7 1.000 2.000 3.000 4.000 1 1 -1 1 1 1",               // negative level
        "SHIP",                                                      // nothing at all
        "IDEN 3 " + std::string(33, 'n'),                            // overlong name
        "IDEN -3 Bob",                                               // negative own id
        "PLAY 4 Bad\x01Name",                                        // control byte in a name
        "JOIN x Jones",                                              // malformed id: no SHIP either
        "JOIN 32 Jones",                                             // an id no server hands out
        "PLAY 2000 Jones",
        "VICT",                                                      // no id
        "VICT 7 8",                                                  // more than the id
        "PART abc",                                                  // malformed id
        "PART 7.5",                                                  // not a whole number
        "TALK 7 " + std::string(121, 't'),                           // longer than a chat line
        "TALK -7 hi",                                                // negative id
        "PLUN",                                                      // no star
        "PLUN 15625 abc",                                            // one bad id spoils the line
        "PLUN 15625  31250",                                         // empty word
        "PLUN 78125000",                                             // beyond the galaxy's ids
        "WAIT 25x",                                                  // malformed seconds
        "WAIT 999",                                                  // more than a countdown has
        "ARTI 140625 -12345.7 2500.5 7 3 9 1 5 5",                   // a setup readGameSetup refuses
        "ARTI 140625 nan 2500.5 7 3 9 1 5 5 2",
        "ARTI",
        // The local player's own id as another captain's: no ghost of the local ship.
        "SHIP 3 1.000 2.000 3.000 4.000" + levels,
        "PLAY 3 Me",
        "JOIN 3 Me",
        "VICT 3",
        "PART 3",
    };
    // Own id 3 is known from here on, so the five id-3 lines at the end of the table are refused
    // as the local player's own.
    handleServerMessage("IDEN 3 Me");
    // Another captain whose state must survive every refused line.
    handleServerMessage("PLAY 7 Other");
    handleServerMessage("SHIP 7 5.000 6.000 7.000 8.000 2 3 4 5 6 7");
    // Setup messages are discarded, so the final empty check covers only the refused lines.
    takeMessages();
    const std::string before = describeWorld();
    // A second between lines: each is written in full, none held back by the rate limit.
    g_testTicks = 10000;
    setTickSource(testTicks);
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        g_testTicks += DROP_LOG_WINDOW_MS;
        // Output is captured per line, so each line must print its own refusal.
        testing::internal::CaptureStdout();
        handleServerMessage(line);
        const std::string printed = testing::internal::GetCapturedStdout();
        // Only the refusal's prefix is checked here; the exact reason text is covered by later
        // tests.
        EXPECT_NE(printed.find("Dropped server message '"), std::string::npos) << printed;
        // The out-buffer is part of the snapshot. A refused "JOIN x Jones" must therefore queue no
        // SHIP for the newcomer either.
        EXPECT_EQ(describeWorld(), before);
    }
    // Clears the test clock set above before the checks that follow.
    setTickSource(nullptr);
    // A refusal goes to standard output only, never to the game's message log.
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_EQ(remotePlayer(7).name(), "Other");
}

TEST_F(ClientMessagesTest, AnEmptyNameInTheIdentityKeepsTheOwnIdRefused)
{
    // An empty name still makes the id known. The lines below must be refused as the local
    // player's own id.
    handleServerMessage("IDEN 3 ");
    ASSERT_TRUE(localIdKnown());
    takeMessages();
    testing::internal::CaptureStdout();
    // Each line would otherwise add, move, crown or remove a captain 3, or queue a SHIP for a
    // JOIN.
    for (const char* line : {"SHIP 3 1.000 2.000 3.000 4.000 1 1 1 1 1 1", "PLAY 3 Me", "JOIN 3 Me", "VICT 3", "PART 3"})
        handleServerMessage(line);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("'PART 3' (id: the local player's own)"), std::string::npos) << printed;
    EXPECT_TRUE(remotePlayers().empty());
    EXPECT_TRUE(takeMessages().empty());
    // The refused JOIN queued no ship report.
    EXPECT_EQ(outBuffer(), "");
    // A new connection has not been told its id yet: id 3 is another captain's there.
    adoptServerConnection(Connection());
    EXPECT_FALSE(localIdKnown());
    handleServerMessage("PLAY 3 Smith");
    EXPECT_EQ(remotePlayers().count(3), 1u);
}

TEST_F(ClientMessagesTest, NoCaptainBeyondWhatAServerHoldsIsAdded)
{
    // Before its "IDEN" the client cannot tell its own id from the others: a hostile
    // server could name every id a server hands out, one more than there are others.
    for (int32_t id = 0; id < MAX_CONNECTIONS - 1; ++id)
        handleServerMessage("PLAY " + std::to_string(id) + " C" + std::to_string(id));
    // Ids 0 up to MAX_CONNECTIONS - 2 have filled the other captains' table to OTHER_CAPTAINS_MAX.
    // Id 31 is valid, yet one over, as the refusal text below states.
    ASSERT_EQ(remotePlayers().size(), OTHER_CAPTAINS_MAX);
    takeMessages();
    const std::string before = describeWorld();
    // Each line would add a captain. Every one must print the capacity reason and leave the
    // snapshot as it was.
    for (const char* line : {"PLAY 31 Extra", "JOIN 31 Extra", "SHIP 31 1.000 2.000 3.000 4.000 1 1 1 1 1 1"}) {
        SCOPED_TRACE(line);
        testing::internal::CaptureStdout();
        handleServerMessage(line);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find("(id: a captain beyond the 31 others a server holds)"), std::string::npos) << printed;
        EXPECT_EQ(describeWorld(), before);
    }
    EXPECT_TRUE(takeMessages().empty());

    // Known captains are still followed, and a place freed by a departure is taken again.
    handleServerMessage("SHIP 5 1.000 2.000 3.000 4.000 1 1 1 1 1 1");
    // A full table still takes position updates for captains it already holds.
    EXPECT_EQ(remotePlayers().at(5).position(), Vec2(1.0f, 2.0f));
    // The departure frees a place, so the JOIN that was refused above is now accepted. The count
    // returns to the maximum.
    handleServerMessage("PART 5");
    handleServerMessage("JOIN 31 Extra");
    EXPECT_EQ(remotePlayers().at(31).name(), "Extra");
    EXPECT_EQ(remotePlayers().size(), OTHER_CAPTAINS_MAX);
}

// Whatever a server says, the prize star stays unplundered, so that the captain who
// reaches it wins; the other ids of the line are kept, and the refusal names the
// prize's id alone.
TEST_F(ClientMessagesTest, APlunderOfThePrizeStarIsRefused)
{
    // The prize is set from the valid setup, so star 140625 is the prize for the PLUN lines below.
    GameSetup setup;
    ASSERT_TRUE(readGameSetup(VALID_SETUP, setup));
    setPrizeFromSetup(setup);
    const Star prize = getPrizeStar();
    ASSERT_EQ(prize.id(), 140625);
    testing::internal::CaptureStdout();
    // The prize id stands between two others. Both other ids must still be plundered, and only the
    // prize id is refused.
    handleServerMessage("PLUN 15625 140625 31250");
    handleServerMessage("PLUN 140625");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_plunderedIds, (std::vector<int32_t>{15625, 31250}));
    EXPECT_FALSE(Galaxy::isPlundered(prize));
    // The output must match exactly. Both lines print the same quoted text, because the refusal
    // quotes "PLUN" with the prize's id alone, not the whole received line.
    EXPECT_EQ(printed, "Dropped server message 'PLUN 140625' (star id: the prize star)\n"
                       "Dropped server message 'PLUN 140625' (star id: the prize star)\n");
}

TEST_F(ClientMessagesTest, TheRefusalLineNamesTheFieldAndEscapesWhatTheServerSent)
{
    testing::internal::CaptureStdout();
    // The escape byte in the y field must come out as the four characters \x1b, not as a raw
    // control byte. The reason names y, the first field that fails.
    handleServerMessage("SHIP 7 1.000 nan\x1b[2J 3.000 4.000 1 1 1 1 1 1");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed,
              "Dropped server message 'SHIP 7 1.000 nan\\x1b[2J 3.000 4.000 1 1 1 1 1 1' (y: not a plain number)\n");
}

TEST_F(ClientMessagesTest, WritersQueueOnlyWhileConnected)
{
    // A ship parked off the map with no destination. The expected line shows the destination
    // written as the same off-map coordinates, with every level at 1.
    m_local.setPosition(Vec2(-110000.0f, -110000.0f));
    m_local.setDestination(makeNullStar());
    sendShipUpdate(m_local);
    sendPlunderMessage(15625);
    // Both writers queue, in call order, while the connection exists.
    EXPECT_EQ(outBuffer(), "SHIP -110000.000 -110000.000 -110000.000 -110000.000 1 1 1 1 1 1\nPLUN 15625\n");

    // After disconnect, the writers and a PING answer queue nothing and create no new connection.
    disconnect();
    EXPECT_EQ(serverConnection(), nullptr);
    sendShipUpdate(m_local);
    sendPlunderMessage(15625);
    handleServerMessage("PING");
    EXPECT_EQ(serverConnection(), nullptr);
    // A connection that never had a socket is gone after disconnect all the same.
    disconnect();
    // A second disconnect, with no connection left, keeps it null.
    EXPECT_EQ(serverConnection(), nullptr);
}

TEST_F(ClientMessagesTest, AKickStartsALocalGameAsFreshAsANewSetup)
{
    // A game under way on the end screen: clues, cargo, plundered stars, a trade, names.
    handleServerMessage("IDEN 5 Bob");
    // A game in progress is built up here. Each piece is checked after the kick to show that it
    // was cleared.
    handleServerMessage("PLAY 2 Smith");
    handleServerMessage("SHIP 2 1.000 2.000 3.000 4.000 1 1 1 1 1 1");
    handleServerMessage("PLUN 15625 31250");
    addToCargo(Artifact(9));
    addInformation(Information(CLUE_WITHIN, Vec2(1.0f, 2.0f), 500.0f, 0.0f));
    m_local.setTrading(true);
    m_local.setLevel(UPGRADE_SPEED, 7);
    setPrizeFound(true);
    // Messages from setting up the game are discarded, so exactly the kick's three messages
    // remain.
    takeMessages();

    // The text after "KICK " is the reason, quoted in the first message.
    handleServerMessage("KICK Server Full");

    EXPECT_EQ(serverConnection(), nullptr);
    const std::vector<LoggedMessage> messages = takeMessages();
    // In order: the kick with its reason, the switch notice, then the new game's prize
    // announcement.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0],
              (LoggedMessage{"You have been kicked from the server (Reason: Server Full)", MESSAGE_COLOUR_PLAIN}));
    EXPECT_EQ(messages[1], (LoggedMessage{"Switching to single player local game.", MESSAGE_COLOUR_PLAIN}));
    EXPECT_EQ(messages[2], (LoggedMessage{prizeAnnouncement(), MESSAGE_COLOUR_PLAIN}));
    EXPECT_NE(messages[2].text.find("You are searching for 'The "), std::string::npos);

    EXPECT_TRUE(remotePlayers().empty());
    // The kick clears the local name but keeps id 5 and the colour that id gives.
    EXPECT_EQ(m_local.name(), "");
    EXPECT_EQ(m_local.id(), 5);
    EXPECT_EQ(m_local.colour(), colourOf(5));
    EXPECT_TRUE(getCargo().empty());
    EXPECT_TRUE(copyInformationList().empty());
    EXPECT_TRUE(g_plunderedIds.empty());
    EXPECT_FALSE(m_local.isTrading());
    // The speed upgrade set to 7 above is back at level 1.
    EXPECT_EQ(m_local.level(UPGRADE_SPEED), 1);
    // A new prize, the ship on a start star.
    EXPECT_FALSE(isPrizeFound());
    // A fresh prize has been chosen. The ship sits on its destination star, which is the start of
    // the new local game.
    EXPECT_GE(getPrizeArtifact().id(), 0);
    EXPECT_TRUE(isPrize(getPrizeStar().artifact()));
    EXPECT_FALSE(m_local.destination().isNull());
    EXPECT_EQ(m_local.position(), m_local.destination().position());
    // The whole galaxy in view, not the stars the picks descended through.
    EXPECT_GT(Galaxy::visibleStars().size(), 4000u);
    // The kick goes through the seams: one local reset, and one connection end recorded as
    // CONNECTION_KICKED.
    EXPECT_EQ(g_localResets, 1);
    EXPECT_EQ(g_connectionEnds, std::vector<ConnectionEnd>{CONNECTION_KICKED});
}

}  // namespace
