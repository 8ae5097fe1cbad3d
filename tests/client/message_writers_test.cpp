// Every writer of the message log and the class of each message it writes, as the
// log's header lists them: the world's, the client loop's, the dispatcher's and the
// players' handlers', each made to write by its own way in.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "client/app.h"
#include "client/game_setup.h"
#include "client/screens/main_menu.h"
#include "net/client.h"
#include "net/connection.h"
#include "tests/support/frame_script.h"
#include "tests/support/scripted_server.h"
#include "tests/support/sdl_events.h"
#include "tests/support/stars.h"
#include "world/cargo.h"
#include "world/galaxy.h"
#include "world/message_log.h"
#include "world/player.h"
#include "world/prize.h"
#include "world/star.h"

namespace {

using namespace testsupport;

// One message as the log observer saw it, compared by text and class.
struct Written {
    std::string text;
    MessageClass messageClass;
    bool operator==(const Written& other) const
    {
        return text == other.text && messageClass == other.messageClass;
    }
};

// Lets gtest print a Written in failures. NAMES has MESSAGE_CLASS_COUNT entries in MessageClass
// order, so it has to follow any change to that enum.
std::ostream& operator<<(std::ostream& out, const Written& w)
{
    static const char* const NAMES[MESSAGE_CLASS_COUNT] = {"game", "server", "own chat", "chat", "unknown", "notice"};
    return out << "'" << w.text << "' " << NAMES[w.messageClass];
}

// Filled by recordWritten while it is set as the message observer, and cleared before each case.
std::vector<Written> g_written;
void recordWritten(const std::string& text, MessageClass messageClass) { g_written.push_back({text, messageClass}); }

// Short name for the class most writers use.
const MessageClass GAME = MESSAGE_CLASS_GAME;

class MessageWriters : public FrameScript {
protected:
    // The arrival and find texts as a player's arrival writes them, built from the star so they
    // match whichever star a case uses.
    static std::string arrival(const Star& star) { return "You have arrived at " + star.name() + "."; }
    static std::string find(const Star& star)
    {
        return "At " + star.name() + " you find '" + star.artifact().name() + "'!";
    }
    // Online on a connection without a socket: the dispatcher as the server drives it.
    void online(const std::vector<std::string>& lines)
    {
        // Each line is fed to handleServerMessage in order, as if read from the server.
        adoptServerConnection(Connection());
        for (const std::string& line : lines)
            handleServerMessage(line);
    }
    // The whole client until the script quits it; the star its ship starts at kept.
    void runClientWith(int choice, const std::vector<std::vector<SDLKey>>& keysByFrame)
    {
        // menuChoice tells the fixture which menu item the run chooses.
        menuChoice = choice;
        run([&](ClientFrameKind, int frame) {
            // The ship's destination at the first frame is the start star, whose arrival message
            // the expected lists name.
            if (frame == 0)
                m_startStar = localPlayer()->destination();
            // Frame n pushes the keys listed at index n, passing each symbol also as the 16-bit
            // second value; every frame past the list pushes a quit, which ends the run.
            if (frame < static_cast<int>(keysByFrame.size())) {
                for (SDLKey key : keysByFrame[static_cast<size_t>(frame)])
                    pushDown(key, static_cast<uint16_t>(key));
            } else {
                pushQuit();
            }
        });
    }

    // The local player, rebuilt for each case and set as the client's local player.
    Player m_local;
    Star m_startStar;
};

// One writer under test: a label for failures, the action that makes it write, and what it should
// have written.
struct WriterCase {
    const char* writer;
    std::function<void()> write;
    // What the writer wrote, known once it has written (names of stars and prizes).
    std::function<std::vector<Written>()> expected;
};

TEST_F(MessageWriters, EachWriterWritesItsClass)
{
    // Two stars carrying an artifact; the one built with true is where the aliens case arrives.
    const Star artifactStar = starWithArtifact(false);
    const Star alienStar = starWithArtifact(true);
    std::unique_ptr<ScriptedServer> server;
    const std::vector<WriterCase> cases = {
        {"Player::update, an arrival and its find", [&] { arriveAt(m_local, artifactStar); },
         [&] { return std::vector<Written>{{arrival(artifactStar), GAME}, {find(artifactStar), GAME}}; }},
        {"Player::update, the aliens' star with a full hold",
         [&] {
             // Filling the hold with the first star's artifact makes the alien star's find end in
             // the full-hold message before the aliens one.
             addToCargo(artifactStar.artifact());
             arriveAt(m_local, alienStar);
         },
         [&] {
             return std::vector<Written>{{arrival(alienStar), GAME},
                                         {find(alienStar), GAME},
                                         {"Your cargo hold is full!", GAME},
                                         {"You have found aliens at " + alienStar.name() + ".", GAME}};
         }},
        {"Player::checkArtifactAtStar, the local win",
         [&] {
             // Making the arrival star and its artifact the prize turns the arrival into a win,
             // written in place of the find.
             g_prizeStar = artifactStar;
             g_prizeArtifact = artifactStar.artifact();
             arriveAt(m_local, artifactStar);
         },
         [&] { return std::vector<Written>{{arrival(artifactStar), GAME}, {"You have won the game!", GAME}}; }},
        {"Player::checkArtifactAtStar, the local win of a named captain",
         [&] {
             g_prizeStar = artifactStar;
             g_prizeArtifact = artifactStar.artifact();
             // With a name set, the win names the captain instead of "You".
             m_local.setName("Kirk");
             arriveAt(m_local, artifactStar);
         },
         [&] { return std::vector<Written>{{arrival(artifactStar), GAME}, {"Kirk has won the game!", GAME}}; }},
        {"moveCursorStar, a star without its data",
         [] {
             Star star = g_stars[1];
             // Points the north neighbour at g_stars.size(), one past the last star, so the move
             // finds no star data; capturing stdout keeps its console output out of the test log.
             star.setNeighbour(SLOT_NORTH, static_cast<int32_t>(g_stars.size()));
             testing::internal::CaptureStdout();
             moveCursorStar(star, SLOT_NORTH);
             testing::internal::GetCapturedStdout();
         },
         [] {
             return std::vector<Written>{{"You found the Babababa Bug", GAME},
                                         {"Try to reproduce what you just did.", GAME}};
         }},
        {"the client loop, a local game, sound muted and unmuted",
         [&] { runClientWith(ITEM_LOCAL_GAME, {{SDLK_m}, {SDLK_m}}); },
         [&] {
             // m pressed on frames 0 and 1 toggles the sound twice; the messages before it are the
             // game start's, ending with the arrival at the start star.
             return std::vector<Written>{{"", GAME},
                                         {"Welcome to Quorvex!", GAME},
                                         {"", GAME},
                                         {prizeAnnouncement(), GAME},
                                         {arrival(m_startStar), GAME},
                                         {"Sound Muted.", GAME},
                                         {"Sound Unmuted.", GAME}};
         }},
        {"the client loop, a network game without a server", [&] { runClientWith(ITEM_NETWORK_GAME, {}); },
         [&] {
             // With no server listening, the client writes the connect failure and then starts a
             // local game.
             return std::vector<Written>{{"", GAME},
                                         {"Unable to connect to server.  Switching to single player mode.", GAME},
                                         {"", GAME},
                                         {prizeAnnouncement(), GAME},
                                         {arrival(m_startStar), GAME}};
         }},
        {"the client loop, a network game, pause refused",
         [&] {
             // With a listening scripted server, the client writes only the connecting notice
             // before the pause refusal. The server is dropped before the next case.
             server.reset(new ScriptedServer());
             ASSERT_TRUE(server->listening());
             runClientWith(ITEM_NETWORK_GAME, {{SDLK_p}});
             server.reset();
         },
         [] {
             return std::vector<Written>{
                 {"", GAME}, {"Connecting to server...", GAME}, {"Pause not available in Network Game.", GAME}};
         }},
        {"applyGameSetup", [] { ASSERT_TRUE(applyGameSetup("140625 -12345.7 2500.5 7 3 9 1 5 5 2")); },
         [] { return std::vector<Written>{{prizeAnnouncement(), GAME}}; }},
        {"the dispatcher: the server's texts and the countdown",
         [&] {
             // MESG and BROA lines become server texts without their tags, but the kick broadcast
             // comes out as a notice. WAIT 25 becomes the countdown, and an unknown tag is quoted
             // whole.
             online({"MESG Connected.  Welcome!", "BROA Server online for 0h15m.",
                     "BROA Ann has been kicked for inactivity.", "WAIT 25", "HELLO WORLD"});
         },
         [] {
             return std::vector<Written>{{"Connected.  Welcome!", MESSAGE_CLASS_SERVER},
                                         {"Server online for 0h15m.", MESSAGE_CLASS_SERVER},
                                         {"Ann has been kicked for inactivity.", MESSAGE_CLASS_NOTICE},
                                         {"Game will restart in 25 seconds.", GAME},
                                         {"Unknown server message :'HELLO WORLD'", MESSAGE_CLASS_UNKNOWN}};
         }},
        {"the dispatcher: a kick while chat waits", [&] { online({"TALK 4 hi", "KICK Inactivity"}); },
         [] {
             // A chat line from player 4, who has no name in this case, shows as "> hi". The kick
             // then reports it as one waiting message before falling back to a local game.
             return std::vector<Written>{{"> hi", MESSAGE_CLASS_CHAT},
                                         {"Not shown: 1 waiting message.", GAME},
                                         {"You have been kicked from the server (Reason: Inactivity)", GAME},
                                         {"Switching to single player local game.", GAME},
                                         {prizeAnnouncement(), GAME}};
         }},
        {"the network service: the server given up",
         [&] {
             // The fake clock is advanced just past CONNECTION_LOST_MS, so the service call gives
             // up on the server. The expected list has no arrival after the fallback, since the
             // player was placed nowhere.
             FakeClock clock;
             online({});
             placeLocalPlayerNowhere();
             clock.advance(CONNECTION_LOST_MS + 1);
             testing::internal::CaptureStdout();
             EXPECT_EQ(serviceServerConnection(), SERVICE_LOST);
             testing::internal::GetCapturedStdout();
         },
         [] {
             return std::vector<Written>{{"Lost Connection to server.  Switching to single player mode.", GAME},
                                         {prizeAnnouncement(), GAME}};
         }},
        {"the players' handlers",
         [&] {
             // IDEN makes player 3 the local captain, so TALK from 3 is own chat and TALK from 4
             // is another's. PLAY, JOIN and PART are notices, and VICT is a game message.
             online({"IDEN 3 Kirk", "PLAY 4 Smith", "JOIN 17 Jones", "TALK 3 mine", "TALK 4 theirs", "VICT 4",
                     "PART 4"});
         },
         [] {
             return std::vector<Written>{{"You are Captain Kirk.", GAME},
                                         {"Smith is already playing.", MESSAGE_CLASS_NOTICE},
                                         {"Jones has joined the game.", MESSAGE_CLASS_NOTICE},
                                         {"Kirk> mine", MESSAGE_CLASS_OWN_CHAT},
                                         {"Smith> theirs", MESSAGE_CLASS_CHAT},
                                         {"Smith has won the game!", GAME},
                                         {"Smith has left the game.", MESSAGE_CLASS_NOTICE}};
         }},
    };
    for (const WriterCase& c : cases) {
        SCOPED_TRACE(c.writer);
        // Every case starts from a reset world and a fresh local player, so cases do not depend on
        // one another's order.
        resetWorld();
        m_local = Player();
        setLocalPlayer(&m_local);
        g_written.clear();
        setMessageObserver(recordWritten);
        c.write();
        // The observer is removed before expected() runs. expected() builds its list only after
        // the write, so names fixed during it, such as m_startStar, are known.
        setMessageObserver(nullptr);
        EXPECT_EQ(g_written, c.expected());
    }
}

}  // namespace
