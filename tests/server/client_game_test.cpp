// The whole client loop in a network game, against a server the test plays itself on
// the server's port: the join and the ship waiting off the map, the game the server's
// setup starts, chat, the quit question that keeps the connection alive, a win and
// the next game straight from the end screen, leaving with "PART", quitting without
// it, a kick into a local game, a server that never answers, and one not there.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "client/app.h"
#include "client/panels/text_entry.h"
#include "client/screens/main_menu.h"
#include "net/client.h"
#include "net/connection.h"
#include "net/config.h"
#include "tests/support/frame_script.h"
#include "tests/support/messages.h"
#include "tests/support/scripted_server.h"
#include "tests/support/sdl_events.h"
#include "world/cargo.h"
#include "world/clues.h"
#include "world/galaxy.h"
#include "world/message_log.h"
#include "world/player.h"
#include "world/players.h"
#include "world/prize.h"
#include "world/util/clock.h"

namespace {

using namespace testsupport;

// Far longer than any line takes to arrive, on the busiest machine.
const int LINE_WAIT_MS = 30000;

bool isLoopbackHost()
{
    const std::string host = DEFAULT_SERVER_HOST;
    return host == "localhost" || host == "127.0.0.1";
}

class NetworkGame : public FrameScript {
protected:
    void SetUp() override
    {
        if (!isLoopbackHost())
            GTEST_SKIP() << "the client is built for the server " << DEFAULT_SERVER_HOST;
        FrameScript::SetUp();
        menuChoice = ITEM_NETWORK_GAME;
        m_setup = setupOfARandomPrize(m_prize);
        m_nextSetup = setupOfARandomPrize(m_nextPrize);
    }

    static std::string setupOfARandomPrize(Star& prize)
    {
        SectorPath path;
        prize = Galaxy::pickRandomStar(path, true);
        return writeGameSetup(prize.id(), prize.position(), path);
    }

    void startServer()
    {
        m_server.reset(new ScriptedServer());
        ASSERT_TRUE(m_server->listening());
    }

    // Runs the client; before every game or end frame the server reads what came
    // and, unless told otherwise, sends a line so that the client never finds it
    // silent, and the client's new messages are collected.
    void play(Step step, MenuStep menu = nullptr, QuestionStep question = nullptr)
    {
        run(
            [&](ClientFrameKind kind, int frame) {
                service();
                step(kind, frame);
            },
            menu, question);
        if (m_server)
            m_server->poll();
    }

    void service()
    {
        if (m_server) {
            m_server->poll();
            if (m_keepAwake && m_server->connected())
                m_server->sendLine("PONG");
        }
        m_log.collect();
    }

    bool saw(const std::string& text, uint32_t colour = MESSAGE_COLOUR_PLAIN) const { return m_log.saw(text, colour); }

    // Puts the ship beside the prize star record, bound for it: it arrives this frame.
    void flyTo(const Star& star)
    {
        Player* player = localPlayer();
        player->setDestination(star);
        player->setPosition(star.position() + Vec2(0.05f, 0.0f));
    }

    // A frame that waits for a line from the client: a little real time passes (the
    // line leaves on a sender thread), within a generous bound.
    bool awaitClient()
    {
        SDL_Delay(1);
        const auto now = std::chrono::steady_clock::now();
        if (m_waitStart == std::chrono::steady_clock::time_point())
            m_waitStart = now;
        return now - m_waitStart < std::chrono::milliseconds(LINE_WAIT_MS);
    }
    // The two phases a scripted game opens with, 0 and 1: once the client's "JOIN" has
    // come, the server sends `reply` (lines ending with the game's "ARTI"); then frames
    // go on until the ship has its first destination. True in the first frame of the
    // game that setup started, with phase then 2.
    bool gameStarted(int& phase, const std::string& reply)
    {
        if (phase == 0) {
            if (m_server->count("JOIN") > 0) {
                m_server->send(reply);
                phase = 1;
            }
            EXPECT_TRUE(awaitClient());
            return false;
        }
        if (phase != 1 || localPlayer()->destination().isNull())
            return false;
        phase = 2;
        return true;
    }
    // The end of the client's connection, seen by the server.
    bool awaitPeerClosed()
    {
        for (int i = 0; i < LINE_WAIT_MS / 2 && !m_server->peerClosed(); ++i) {
            SDL_Delay(2);
            m_server->poll();
        }
        return m_server->peerClosed();
    }

    std::unique_ptr<ScriptedServer> m_server;
    std::chrono::steady_clock::time_point m_waitStart;
    bool m_keepAwake = true;
    MessageRecorder m_log;
    Star m_prize;
    Star m_nextPrize;
    std::string m_setup;
    std::string m_nextSetup;
};

TEST_F(NetworkGame, TheShipWaitsOffTheMapUntilTheSetupThenChatsAndTheQuitQuestionKeepsTheLineAlive)
{
    startServer();
    int phase = 0;
    int waited = 0;
    play(
        [&](ClientFrameKind kind, int frame) {
            EXPECT_EQ(kind, CLIENT_GAME_FRAME);
            Player* player = localPlayer();
            switch (phase) {
            case 0:
                // Joined with the protocol version; no prize of its own, the ship parked.
                if (frame == 0) {
                    EXPECT_TRUE(saw("Connecting to server...", MESSAGE_COLOUR_STATUS));
                    EXPECT_FALSE(saw("Welcome to Quorvex!"));
                    EXPECT_NE(serverConnection(), nullptr);
                }
                EXPECT_TRUE(player->destination().isNull());
                EXPECT_EQ(player->position(), offMapPosition());
                EXPECT_EQ(getPrizeArtifact().id(), -1);
                if (m_server->count("JOIN") > 0) {
                    EXPECT_EQ(m_server->lines().front(), "JOIN 329");
                    // Frames go on while the server is slow with its setup.
                    if (++waited == 20) {
                        m_server->send("IDEN 3 Captain Test\nARTI " + m_setup + "\n");
                        phase = 1;
                    }
                }
                ASSERT_TRUE(awaitClient());
                break;
            case 1:
                if (!player->destination().isNull()) {
                    // The server's game: its prize, a start star, the ship's place told.
                    EXPECT_EQ(getPrizeArtifact().id(), m_prize.id());
                    GameSetup setup;
                    ASSERT_TRUE(readGameSetup(m_setup, setup));
                    EXPECT_EQ(getPrizeStar().position(), setup.prizePosition);
                    EXPECT_EQ(player->name(), "Captain Test");
                    EXPECT_TRUE(saw(prizeAnnouncement()));
                    EXPECT_EQ(getPlaySeconds(), 0);
                    // No pause in a network game; a chat line goes to the server.
                    pushDown(SDLK_p, 'p');
                    pushDown(SDLK_t, 't');
                    pushDown(SDLK_h, 'h');
                    pushDown(SDLK_i, 'i');
                    pushDown(SDLK_RETURN, 13);
                    phase = 2;
                }
                break;
            case 2:
                if (m_server->count("TALK") > 0 && m_server->count("SHIP ") > 0) {
                    EXPECT_EQ(m_server->first("TALK"), "TALK hi");
                    EXPECT_TRUE(saw("Pause not available in Network Game."));
                    // The question: the server pings while the player thinks.
                    m_keepAwake = false;
                    pushDown(SDLK_ESCAPE, 27);
                    phase = 3;
                }
                ASSERT_TRUE(awaitClient());
                break;
            case 4:
                // n: play goes on, still connected; a window close quits.
                EXPECT_NE(serverConnection(), nullptr);
                EXPECT_EQ(menuLoops(), 1);
                pushQuit();
                phase = 5;
                break;
            default:
                break;
            }
        },
        nullptr,
        [&]() {
            ASSERT_EQ(phase, 3);
            m_server->poll();
            if (m_server->count("PONG") > 0) {
                pushDown(SDLK_n, 'n');
                m_keepAwake = true;
                phase = 4;
            } else {
                ASSERT_TRUE(awaitClient());
                m_server->sendLine("PING");
            }
        });
    EXPECT_EQ(phase, 5);
    // Quitting says no goodbye; the connection simply closes.
    EXPECT_TRUE(awaitPeerClosed());
    EXPECT_EQ(m_server->count("PART"), 0u);
    EXPECT_EQ(m_server->count("JOIN"), 1u);
}

TEST_F(NetworkGame, AWinSendsVictOnceTheNextSetupStartsTheNextGameAndLeavingSaysPart)
{
    startServer();
    int phase = 0;
    int endFrames = 0;
    int32_t firstGamePrize = -1;
    play(
        [&](ClientFrameKind kind, int) {
            switch (phase) {
            case 0:
            case 1:
                if (gameStarted(phase, "ARTI " + m_setup + "\n")) {
                    firstGamePrize = getPrizeArtifact().id();
                    flyTo(m_prize);
                }
                break;
            case 2:
                if (kind == CLIENT_END_FRAME && m_server->count("VICT") > 0)
                    phase = 3;
                ASSERT_TRUE(awaitClient());
                break;
            case 3:
                // Once only, however long the end screen shows; Return leaves nothing
                // behind in a network game: the end screen waits for the next setup.
                EXPECT_EQ(kind, CLIENT_END_FRAME);
                if (++endFrames == 30) {
                    EXPECT_EQ(m_server->count("VICT"), 1u);
                    EXPECT_EQ(m_server->first("VICT"), "VICT");
                    m_server->sendLine("ARTI " + m_nextSetup);
                    phase = 4;
                }
                break;
            case 4:
                if (kind == CLIENT_GAME_FRAME) {
                    // The next game, without the menu and without a new join.
                    EXPECT_EQ(menuLoops(), 1);
                    EXPECT_EQ(gamesAfterAnEndLoop(), 1);
                    EXPECT_EQ(getPrizeArtifact().id(), m_nextPrize.id());
                    EXPECT_NE(getPrizeArtifact().id(), firstGamePrize);
                    EXPECT_FALSE(isPrizeFound());
                    EXPECT_FALSE(localPlayer()->destination().isNull());
                    pushDown(SDLK_ESCAPE, 27);
                    pushDown(SDLK_y, 'y');
                    phase = 5;
                }
                break;
            default:
                break;
            }
        },
        [&](int) {
            // The first menu chooses the network game; the second comes after y.
            if (menuLoops() == 1 && MainMenu::currentScreen() == SCREEN_TITLE) {
                chooseMenuItem(ITEM_NETWORK_GAME);
            } else if (menuLoops() == 2 && phase == 5) {
                EXPECT_EQ(serverConnection(), nullptr);
                pushQuit();
                phase = 6;
            }
        });
    EXPECT_EQ(phase, 6);
    EXPECT_TRUE(awaitPeerClosed());
    EXPECT_EQ(m_server->count("PART"), 1u);
    EXPECT_EQ(m_server->lines().back(), "PART");
    EXPECT_EQ(m_server->count("JOIN"), 1u);
}

TEST_F(NetworkGame, AKickEndsTheNetworkGameInAFreshLocalOneThatReturnsToTheMenu)
{
    startServer();
    int phase = 0;
    play(
        [&](ClientFrameKind kind, int) {
            Player* player = localPlayer();
            switch (phase) {
            case 0:
            case 1:
                if (gameStarted(phase, "IDEN 5 Captain Kicked\nARTI " + m_setup + "\n")) {
                    addToCargo(Artifact(9));
                    addInformation(Information(CLUE_NOT_WITHIN, Vec2(0.0f, 0.0f), 100.0f, 0.0f));
                    player->setFuel(3.0f);
                    remotePlayer(2).setName("Other");
                    m_server->sendLine("KICK Inactivity");
                }
                break;
            case 2:
                if (serverConnection() == nullptr) {
                    EXPECT_TRUE(saw("You have been kicked from the server (Reason: Inactivity)"));
                    EXPECT_TRUE(saw("Switching to single player local game."));
                    EXPECT_EQ(MainMenu::gameMode(), GAME_MODE_LOCAL);
                    // The hold holds at most what the new start star had.
                    for (const Artifact& carried : getCargo())
                        EXPECT_EQ(carried.id(), player->destination().id());
                    EXPECT_TRUE(copyInformationList().empty());
                    EXPECT_TRUE(remotePlayers().empty());
                    EXPECT_FLOAT_EQ(player->fuel(), player->tankCapacity());
                    EXPECT_EQ(player->name(), "");
                    EXPECT_FALSE(player->destination().isNull());
                    EXPECT_GE(getPrizeArtifact().id(), 0);
                    EXPECT_FALSE(isPrizeFound());
                    // Offline now: p pauses, and p again goes on.
                    m_log.clear();
                    pushDown(SDLK_p, 'p');
                    pushDown(SDLK_p, 'p');
                    phase = 3;
                }
                break;
            case 3:
                EXPECT_FALSE(saw("Pause not available in Network Game."));
                flyToThePrize();
                phase = 4;
                break;
            case 4:
                if (kind == CLIENT_END_FRAME) {
                    EXPECT_EQ(m_server->count("VICT"), 0u);
                    pushDown(SDLK_RETURN, 13);
                    phase = 5;
                }
                break;
            default:
                break;
            }
        },
        [&](int) {
            if (menuLoops() == 1 && MainMenu::currentScreen() == SCREEN_TITLE) {
                chooseMenuItem(ITEM_NETWORK_GAME);
            } else if (menuLoops() == 2 && phase == 5) {
                // A local game, though it began on the server, returns to the menu.
                pushQuit();
                phase = 6;
            }
        });
    EXPECT_EQ(phase, 6);
    EXPECT_EQ(m_server->count("PART"), 0u);
}

TEST_F(NetworkGame, AKickOnTheEndScreenGoesStraightIntoTheLocalGameItChose)
{
    startServer();
    int phase = 0;
    int32_t kickPrize = -1;
    play([&](ClientFrameKind kind, int) {
        switch (phase) {
        case 0:
        case 1:
            if (gameStarted(phase, "ARTI " + m_setup + "\n"))
                flyTo(m_prize);
            break;
        case 2:
            if (kind == CLIENT_END_FRAME) {
                m_server->sendLine("KICK Server Full");
                m_log.clear();
                phase = 3;
            }
            break;
        case 3:
            if (kind == CLIENT_GAME_FRAME) {
                // No menu, no second prize: the kick's game, set up as a local one.
                EXPECT_EQ(menuLoops(), 1);
                EXPECT_EQ(serverConnection(), nullptr);
                EXPECT_EQ(MainMenu::gameMode(), GAME_MODE_LOCAL);
                EXPECT_FALSE(isPrizeFound());
                EXPECT_FALSE(localPlayer()->destination().isNull());
                kickPrize = getPrizeArtifact().id();
                EXPECT_GE(kickPrize, 0);
                EXPECT_TRUE(saw("You have been kicked from the server (Reason: Server Full)"));
                EXPECT_TRUE(saw("Welcome to Quorvex!"));
                int announcements = 0;
                for (const LoggedMessage& m : m_log.messages())
                    announcements += m.text.compare(0, 21, "You are searching for") == 0;
                EXPECT_EQ(announcements, 1);
                EXPECT_TRUE(saw(prizeAnnouncement()));
                phase = 4;
            }
            break;
        case 4:
            // A local game now: p pauses (and p again goes on), and nothing more is sent.
            m_log.clear();
            pushDown(SDLK_p, 'p');
            pushDown(SDLK_p, 'p');
            phase = 5;
            break;
        case 5:
            EXPECT_FALSE(saw("Pause not available in Network Game."));
            EXPECT_EQ(getPrizeArtifact().id(), kickPrize);
            pushQuit();
            phase = 6;
            break;
        default:
            break;
        }
    });
    EXPECT_EQ(phase, 6);
    EXPECT_EQ(m_server->count("PART"), 0u);
}

TEST_F(NetworkGame, AServerSilentBeforeItsSetupIsGivenUpAndTheGameGoesOnLocally)
{
    startServer();
    m_keepAwake = false;
    m_server->setAnswerPings(false);
    int phase = 0;
    // Past the silence that makes the client ping, well before it gives the server up.
    const int pingArrivedFrame = (KEEPALIVE_SILENCE_MS + CONNECTION_LOST_MS) / 2 / FRAME_MS;
    play([&](ClientFrameKind, int frame) {
        Player* player = localPlayer();
        if (phase == 0 && frame == pingArrivedFrame) {
            // The ping leaves on a sender thread: the fake clock waits for it to arrive,
            // since giving up drops a chunk still waiting.
            for (int i = 0; i < LINE_WAIT_MS / 2 && m_server->count("PING") == 0; ++i) {
                SDL_Delay(2);
                m_server->poll();
            }
        }
        if (phase == 0 && serverConnection() == nullptr) {
            // More than 15 s of the fake clock without a line.
            EXPECT_GT(frame, CONNECTION_LOST_MS / FRAME_MS);
            EXPECT_TRUE(saw("Lost Connection to server.  Switching to single player mode.", MESSAGE_COLOUR_STATUS));
            EXPECT_TRUE(saw(prizeAnnouncement()));
            EXPECT_EQ(MainMenu::gameMode(), GAME_MODE_LOCAL);
            EXPECT_FALSE(player->destination().isNull());
            EXPECT_GE(getPrizeArtifact().id(), 0);
            EXPECT_GT(m_server->count("PING"), 0u);
            m_log.clear();
            pushDown(SDLK_p, 'p');
            pushDown(SDLK_p, 'p');
            phase = 1;
        } else if (phase == 1) {
            EXPECT_FALSE(saw("Pause not available in Network Game."));
            pushQuit();
            phase = 2;
        } else if (phase == 0) {
            EXPECT_TRUE(player->destination().isNull());
        }
    });
    EXPECT_EQ(phase, 2);
}

TEST_F(NetworkGame, WithoutAServerTheNetworkGameIsALocalOneWithItsOwnPrizeAndClock)
{
    int phase = 0;
    // Three seconds of the menu first, which the play clock must not count.
    const MenuStep slowMenu = [](int menuFrame) {
        if (menuFrame == 100)
            chooseMenuItem(ITEM_NETWORK_GAME);
    };
    play([&](ClientFrameKind, int frame) {
        if (frame == 0) {
            EXPECT_EQ(serverConnection(), nullptr);
            EXPECT_EQ(MainMenu::gameMode(), GAME_MODE_LOCAL);
            const std::vector<LoggedMessage> expected = {
                {"", MESSAGE_COLOUR_PLAIN},
                {"Unable to connect to server.  Switching to single player mode.", MESSAGE_COLOUR_STATUS},
                {"", MESSAGE_COLOUR_PLAIN},
                {prizeAnnouncement(), MESSAGE_COLOUR_PLAIN},
            };
            EXPECT_EQ(m_log.messages(), expected);
            EXPECT_FALSE(localPlayer()->destination().isNull());
            EXPECT_EQ(getPlaySeconds(), 0);
            pushQuit();
            phase = 1;
        }
    }, slowMenu);
    EXPECT_EQ(phase, 1);
}

}  // namespace
