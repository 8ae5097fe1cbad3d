#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "client/app.h"
#include "client/game_setup.h"
#include "client/input.h"
#include "client/panels/cargo_hold_panel.h"
#include "client/panels/clue_overlay.h"
#include "client/panels/info_panel.h"
#include "client/panels/minimap.h"
#include "client/panels/text_entry.h"
#include "client/screen.h"
#include "client/screens/alien_dialog.h"
#include "client/screens/main_menu.h"
#include "net/client.h"
#include "tests/support/drawing.h"
#include "tests/support/frame_script.h"
#include "tests/support/messages.h"
#include "tests/support/sdl_events.h"
#include "world/artifact.h"
#include "world/cargo.h"
#include "world/clues.h"
#include "world/galaxy.h"
#include "world/message_log.h"
#include "world/navigation.h"
#include "world/player.h"
#include "world/players.h"
#include "world/prize.h"
#include "world/util/clock.h"

namespace {

using namespace testsupport;

TEST(ProgramEntry, OnlyTheExactServerArgumentSelectsTheServer)
{
    struct Case {
        std::vector<const char*> args;
        bool server;
    };
    const Case cases[] = {
        {{"quorvex"}, false},
        {{"quorvex", "--server"}, true},
        {{"quorvex", "--server", "extra"}, true},
        {{"quorvex", "--Server"}, false},
        {{"quorvex", "--server "}, false},
        {{"quorvex", "--serverx"}, false},
        {{"quorvex", "-server"}, false},
        {{"quorvex", ""}, false},
        {{"quorvex", "x", "--server"}, false},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv;
        for (const char* a : c.args)
            argv.push_back(const_cast<char*>(a));
        EXPECT_EQ(isServerArgument(static_cast<int>(argv.size()), argv.data()), c.server)
            << (argv.size() > 1 ? argv[1] : "(none)");
    }
}

// Counts the frames of each kind of a run.
int framesOf(ClientFrameKind kind)
{
    int n = 0;
    for (ClientFrameKind k : FrameScript::kinds())
        n += k == kind;
    return n;
}

std::vector<std::string> texts(const std::vector<LoggedMessage>& messages)
{
    std::vector<std::string> result;
    for (const LoggedMessage& m : messages)
        result.push_back(m.text);
    return result;
}

// ---- The title menu ----

using MenuLoop = FrameScript;

TEST_F(MenuLoop, EachFrameTakesOneEventAndAWindowCloseEndsTheProgramWithoutASetUp)
{
    // Even with the network mode chosen last, a close in the menu opens no connection:
    // no set-up runs, so no message of one either.
    run([](ClientFrameKind, int) { ADD_FAILURE() << "a game frame ran"; },
        [](int menuFrame) {
            if (menuFrame == 0) {
                MainMenu::setGameMode(GAME_MODE_NETWORK);
                for (int i = 0; i < 4; ++i)
                    pushKey(SDLK_F5);
                pushQuit();
            }
        });
    // Nine events, one a frame: the close came in the ninth frame.
    EXPECT_EQ(framesOf(CLIENT_MENU_FRAME), 9);
    EXPECT_EQ(serverConnection(), nullptr);
    EXPECT_EQ(texts(takeMessages()), std::vector<std::string>{""});
}

TEST_F(MenuLoop, ExitEndsTheProgramWithoutAGame)
{
    menuChoice = ITEM_EXIT;
    run([](ClientFrameKind, int) { ADD_FAILURE() << "a game frame ran"; });
    EXPECT_EQ(MainMenu::gameMode(), GAME_MODE_EXIT);
    EXPECT_EQ(menuLoops(), 1);
    EXPECT_EQ(texts(takeMessages()), std::vector<std::string>{""});
}

TEST_F(MenuLoop, AnInformationScreenLeadsBackToTheMainMenuAndEasyModeStartsRich)
{
    std::vector<int> screens;
    int phase = 0;
    run(
        [&](ClientFrameKind kind, int frame) {
            EXPECT_EQ(kind, CLIENT_GAME_FRAME);
            if (frame == 0) {
                // The set-up has run, and nothing of the frame yet.
                EXPECT_EQ(texts(takeMessages()),
                          (std::vector<std::string>{"", "Welcome to Quorvex!", "", prizeAnnouncement()}));
                const Player* player = localPlayer();
                for (int i = 0; i < UPGRADE_COUNT; ++i)
                    EXPECT_EQ(player->level(i), EASY_MODE_LEVEL) << i;
                EXPECT_FLOAT_EQ(player->fuel(), 400.0f);
                EXPECT_FLOAT_EQ(player->displayedFuel(), 400.0f);
                EXPECT_FLOAT_EQ(player->tankCapacity(), 400.0f);
                EXPECT_FLOAT_EQ(player->cash(), 1000.0f);
                EXPECT_FLOAT_EQ(player->displayedCash(), 1000.0f);
                EXPECT_FALSE(player->destination().isNull());
                EXPECT_EQ(getPlaySeconds(), 0);
                // The whole galaxy in view for the first frame's information panel,
                // not the stars the picks of start star and prize descended through.
                EXPECT_GT(Galaxy::visibleStars().size(), 4000u);
                pushQuit();
            }
        },
        [&](int menuFrame) {
            screens.push_back(MainMenu::currentScreen());
            if (menuFrame == 0) {
                // The title, then the main menu's "Instructions".
                chooseMenuItem(ITEM_INSTRUCTIONS);
                phase = 1;
            } else if (phase == 1 && MainMenu::currentScreen() == SCREEN_INSTRUCTIONS) {
                // Select leads back, then easy mode.
                pushDown(SDLK_RETURN, 13);
                pushDown(SDLK_DOWN);
                pushDown(SDLK_DOWN);
                pushDown(SDLK_RETURN, 13);
                phase = 2;
            }
        });
    EXPECT_EQ(phase, 2);
    EXPECT_EQ(MainMenu::gameMode(), GAME_MODE_EASY);
    EXPECT_EQ(screens.front(), SCREEN_TITLE);
    EXPECT_EQ(screens.back(), SCREEN_MAIN_MENU);
}

// ---- The frame loop ----

using ClientLoop = FrameScript;

TEST_F(ClientLoop, AWonGameEndsOnTheEndScreenAndTheNextStartsFromTheMenuWithNothingLeftOver)
{
    int phase = 0;
    int32_t firstStart = -1;
    run([&](ClientFrameKind kind, int frame) {
        Player* player = localPlayer();
        switch (phase) {
        case 0:
            // The first frame's update announced the start star. The game gathers
            // what a new game must not keep: cargo, a clue, a name, another ship, a
            // spent tank, an open trade, play time.
            if (frame == 1) {
                firstStart = player->destination().id();
                EXPECT_FALSE(isPrizeFound());
                addToCargo(Artifact(1233));
                addInformation(Information(CLUE_WITHIN, player->position(), 5000.0f, 0.0f));
                player->setName("Captain Old");
                remotePlayer(7).setName("Other");
                player->setFuel(1.0f);
                player->setCash(3.0f);
                player->raiseLevel(UPGRADE_RADAR);
                AlienDialog::handleInput(InputState(keyDownEvent(SDLK_RETURN, KMOD_NONE, 13)));
                EXPECT_EQ(AlienDialog::state(), DIALOG_OFFER);
            }
            if (frame == 200) {
                EXPECT_GT(getPlaySeconds(), 4);
                flyToThePrize();
                phase = 1;
            }
            break;
        case 1:
            if (kind == CLIENT_END_FRAME) {
                // The game is over and its win flags are cleared for the next one.
                EXPECT_TRUE(isPrizeFound());
                EXPECT_FALSE(localPlayerWon());
                EXPECT_EQ(player->destination().id(), getPrizeStar().id());
                phase = 2;
            }
            break;
        case 2:
            // The end screen's veil lies over the map (not over the panels), and the
            // chat goes on showing the arrival and the win.
            EXPECT_EQ(kind, CLIENT_END_FRAME);
            {
                int veiled = 0;
                for (int y = 440; y < 470; ++y)
                    for (int x = 440; x < 470; ++x) {
                        const uint32_t rgb = rgbAt(Screen::surface(), x, y);
                        veiled += (rgb & 0xff) >= 0x30 && (rgb >> 16) < 0x20;
                    }
                EXPECT_GT(veiled, 800);
                // The status bar's cash band keeps its green.
                EXPECT_EQ(rgbAt(Screen::surface(), 483, 399) & 0xff00ff, 0u);
            }
            // The captain's name of this game announces the win.
            if (shown("Captain Old has won the game!")) {
                EXPECT_TRUE(shown("You have arrived at " + getPrizeStar().name() + "."));
                pushDown(SDLK_RETURN, 13);
                phase = 3;
            }
            break;
        case 3:
            if (kind == CLIENT_GAME_FRAME) {
                // A local game returns to the menu, and the new game starts from the
                // reset: nothing found, an empty hold, no clues, a fresh ship on a new
                // start star, the clock at zero, no other ships, no name, the dialog at
                // its hail, and a log of the new game's lines alone.
                EXPECT_EQ(menuLoops(), 2);
                EXPECT_FALSE(isPrizeFound());
                EXPECT_TRUE(getCargo().empty());
                EXPECT_TRUE(copyInformationList().empty());
                EXPECT_TRUE(g_plunderedIds.empty());
                EXPECT_FLOAT_EQ(player->fuel(), player->tankCapacity());
                EXPECT_FLOAT_EQ(player->displayedFuel(), player->tankCapacity());
                EXPECT_FLOAT_EQ(player->cash(), START_CASH);
                EXPECT_EQ(player->radarLevel(), 1);
                EXPECT_FALSE(player->isTrading());
                EXPECT_NE(player->destination().id(), getPrizeStar().id());
                EXPECT_EQ(getPlaySeconds(), 0);
                EXPECT_TRUE(remotePlayers().empty());
                EXPECT_EQ(player->name(), "");
                EXPECT_EQ(AlienDialog::state(), DIALOG_HAIL);
                EXPECT_EQ(Navigator::zoomDepth(), 0);
                EXPECT_EQ(MessageLog::lineCount(), 0);
                EXPECT_EQ(texts(takeMessages()),
                          (std::vector<std::string>{"", "Welcome to Quorvex!", "", prizeAnnouncement()}));
                pushQuit();
                phase = 4;
            }
            break;
        default:
            break;
        }
    });
    EXPECT_EQ(phase, 4);
    EXPECT_GE(firstStart, 0);
    EXPECT_EQ(gamesAfterAnEndLoop(), 1);
}

TEST_F(ClientLoop, EscapeAsksPlayGoesOnAfterNoPauseIgnoresACloseAndYesReturnsToTheMenu)
{
    int phase = 0;
    int pausedAt = -1;
    int questionWaits = 0;
    run(
        [&](ClientFrameKind kind, int frame) {
            EXPECT_EQ(kind, CLIENT_GAME_FRAME);
            SDL_Surface* window = Screen::surface();
            switch (phase) {
            case 0:
                if (frame == 2) {
                    // The frame takes Escape, the question the n.
                    pushDown(SDLK_ESCAPE, 27);
                    pushDown(SDLK_n, 'n');
                    phase = 1;
                }
                break;
            case 1:
                // The box as the question left it: the frame white, the inside shaded.
                EXPECT_EQ(pixelAt(window, 90, 190), pixelFor(window, 0xffffffff));
                EXPECT_EQ(pixelAt(window, 389, 289), pixelFor(window, 0xffffffff));
                EXPECT_NE(pixelAt(window, 95, 285), pixelFor(window, 0x000000ff));
                // A window close answers the question too, and play goes on.
                pushDown(SDLK_ESCAPE, 27);
                pushQuit();
                phase = 2;
                break;
            case 2:
                // p pauses; the close that comes while paused is dropped; p again resumes.
                pushDown(SDLK_p, 'p');
                pushQuit();
                pushDown(SDLK_p, 'p');
                pausedAt = frame;
                phase = 3;
                break;
            case 3:
                EXPECT_EQ(frame, pausedAt + 1);
                pushDown(SDLK_m, 'm');
                phase = 4;
                break;
            case 4:
                if (shown("Sound Muted.")) {
                    pushDown(SDLK_m, 'm');
                    phase = 5;
                }
                break;
            case 5:
                if (shown("Sound Unmuted.")) {
                    EXPECT_GT(MessageLog::lineCount(), 0);
                    // The question waits a few passes for its answer this time.
                    pushDown(SDLK_ESCAPE, 27);
                    questionWaits = 0;
                    phase = 6;
                }
                break;
            case 6:
                // y: back to the menu, which starts a new local game.
                EXPECT_EQ(menuLoops(), 2);
                EXPECT_EQ(MessageLog::lineCount(), 0);
                pushQuit();
                phase = 7;
                break;
            default:
                break;
            }
        },
        nullptr,
        [&]() {
            if (phase == 6 && ++questionWaits == 5)
                pushDown(SDLK_y, 'y');
        });
    EXPECT_EQ(phase, 7);
}

// The set-up observer's record of a local game's set-up; it changes the prize.
struct LocalSetupSeen {
    std::vector<GameSetupStage> stages;
    bool withSetup = false;
    int32_t chosenPrize = -1;
};
LocalSetupSeen g_localSetupSeen;
const int32_t OBSERVER_PRIZE_ID = 1233;

void changeThePrize(GameSetupStage stage, const GameSetup* setup)
{
    g_localSetupSeen.stages.push_back(stage);
    g_localSetupSeen.withSetup = setup != nullptr;
    g_localSetupSeen.chosenPrize = getPrizeArtifact().id();
    g_prizeArtifact = Artifact(OBSERVER_PRIZE_ID);
}

TEST_F(ClientLoop, ALocalGamesSetUpObserverComesOnceAfterThePrizesChoiceAndBeforeItsAnnouncement)
{
    g_localSetupSeen = LocalSetupSeen();
    setGameSetupObserver(changeThePrize);
    std::vector<std::string> firstMessages;
    run([&](ClientFrameKind, int frame) {
        if (frame == 0) {
            firstMessages = texts(takeMessages());
            pushQuit();
        }
    });
    setGameSetupObserver(nullptr);
    EXPECT_EQ(g_localSetupSeen.stages, std::vector<GameSetupStage>{SETUP_LOCAL_GAME});
    EXPECT_FALSE(g_localSetupSeen.withSetup);
    EXPECT_GT(g_localSetupSeen.chosenPrize, 0);
    ASSERT_FALSE(firstMessages.empty());
    EXPECT_NE(firstMessages.back().find("'" + Artifact(OBSERVER_PRIZE_ID).name() + "'"), std::string::npos)
        << firstMessages.back();
}

TEST_F(ClientLoop, AWindowCloseInTheEndLoopEndsTheProgramWithoutAnotherGame)
{
    int phase = 0;
    run([&](ClientFrameKind kind, int frame) {
        if (phase == 0 && frame == 1) {
            flyToThePrize();
            phase = 1;
        } else if (phase == 1 && kind == CLIENT_END_FRAME) {
            // Changed clues are taken in by the end loop's frame as by a game frame.
            Navigator::markCluesChanged();
            phase = 2;
        } else if (phase == 2) {
            EXPECT_FALSE(Navigator::cluesChanged());
            pushQuit();
            phase = 3;
        }
    });
    EXPECT_EQ(phase, 3);
    EXPECT_EQ(gamesAfterAnEndLoop(), 0);
    EXPECT_EQ(menuLoops(), 1);
}

TEST_F(ClientLoop, AnotherCaptainsWinEndsTheGameAndAClickLeavesTheEndScreen)
{
    int phase = 0;
    run([&](ClientFrameKind kind, int frame) {
        if (phase == 0 && frame == 1) {
            setOtherPlayerWon();
            phase = 1;
        } else if (phase == 1) {
            EXPECT_EQ(kind, CLIENT_END_FRAME);
            EXPECT_TRUE(isPrizeFound());
            EXPECT_FALSE(otherPlayerWon());
            // The end loop gives no record to the map.
            const int32_t depth = Navigator::zoomDepth();
            pushDown(SDLK_5, '5');
            phase = 2;
            EXPECT_EQ(depth, 0);
        } else if (phase == 2) {
            EXPECT_EQ(kind, CLIENT_END_FRAME);
            EXPECT_EQ(Navigator::zoomDepth(), 0);
            pushClick(SDL_BUTTON_LEFT, 100, 100);
            phase = 3;
        } else if (phase == 3 && kind == CLIENT_GAME_FRAME) {
            pushQuit();
            phase = 4;
        }
    });
    EXPECT_EQ(phase, 4);
    EXPECT_EQ(gamesAfterAnEndLoop(), 1);
    EXPECT_EQ(menuLoops(), 2);
}

TEST_F(ClientLoop, TypedTextTakesOnlyPrintableKeysAndEndsWithReturnOrAWindowClose)
{
    int phase = 0;
    run([&](ClientFrameKind, int frame) {
        if (phase == 0 && frame == 1) {
            pushDown(SDLK_t, 't');
            pushDown(SDLK_h, 'h');
            pushDown(SDLK_i, 'i');
            pushEvent(keyDownEvent(SDLK_j, KMOD_LCTRL, 10));
            pushDown(SDLK_UNKNOWN, 0x010a);
            pushDown(SDLK_m, 'm');
            phase = 1;
        } else if (phase == 1 && frame == 8) {
            // While typing, m is a letter, not the mute key.
            EXPECT_EQ(TextEntry::text(), "him");
            pushDown(SDLK_RETURN, 13);
            phase = 2;
        } else if (phase == 2 && frame == 10) {
            // Offline the line goes nowhere; the entry is empty again and t starts anew.
            EXPECT_EQ(TextEntry::text(), "");
            pushDown(SDLK_t, 't');
            pushDown(SDLK_x, 'x');
            phase = 3;
        } else if (phase == 3 && frame == 13) {
            EXPECT_EQ(TextEntry::text(), "x");
            pushQuit();
            phase = 4;
        }
    });
    EXPECT_EQ(phase, 4);
    EXPECT_TRUE(TextEntry::quitRequested());
}

TEST_F(ClientLoop, ANewClueShowsOnTheMapAndTheMinimapInTheNextFrame)
{
    int phase = 0;
    run([&](ClientFrameKind, int frame) {
        const SDL_Rect wholeMinimap = rect(0, 0, MINIMAP_SIZE, MINIMAP_SIZE);
        if (frame == 2) {
            EXPECT_EQ(countPixelsOtherThan(Minimap::regionLayer(), wholeMinimap, 0), 0);
            // The prize is not within 20,000 light years of the centre: a disc of 32
            // pixels' radius on the minimap, of 96 on the whole-galaxy map.
            addInformation(Information(CLUE_NOT_WITHIN, Vec2(0.0f, 0.0f), 20000.0f, 0.0f));
            Navigator::markCluesChanged();
            phase = 1;
        } else if (phase == 1) {
            EXPECT_FALSE(Navigator::cluesChanged());
            EXPECT_GT(countPixelsOtherThan(Minimap::regionLayer(), wholeMinimap, 0), 3000);
            // The tint over the map's centre, not over its corner.
            const uint32_t centre = rgbAt(Screen::surface(), 240, 240);
            const uint32_t corner = rgbAt(Screen::surface(), 470, 10);
            EXPECT_GT(centre >> 16, 0x20u) << std::hex << centre;
            EXPECT_LT(corner >> 16, 0x20u) << std::hex << corner;
            pushQuit();
            phase = 2;
        }
    });
    EXPECT_EQ(phase, 2);
}

// A level-0 star with aliens of the race and no artifact.
Star alienStar(int race)
{
    for (const Star& star : g_stars)
        if (star.level() == 0 && star.hasAliens() && !star.hasArtifact() && static_cast<int>(star.alienRace()) == race)
            return star;
    return Star();
}

// Pixels of a patch of the map under the dialog's dark-blue veil.
int veiledPixels()
{
    int veiled = 0;
    for (int y = 440; y < 470; ++y)
        for (int x = 10; x < 40; ++x) {
            const uint32_t rgb = rgbAt(Screen::surface(), x, y);
            veiled += (rgb & 0xff) >= 0x30 && (rgb >> 16) < 0x20 && ((rgb >> 8) & 0xff) < 0x20;
        }
    return veiled;
}

TEST_F(ClientLoop, ArrivingAtAliensOpensTheDialogWhichTakesTheInputUntilHomeLeavesIt)
{
    int phase = 0;
    int waited = 0;
    Star aliens;
    run([&](ClientFrameKind kind, int frame) {
        EXPECT_EQ(kind, CLIENT_GAME_FRAME);
        Player* player = localPlayer();
        switch (phase) {
        case 0:
            if (frame == 1) {
                aliens = alienStar(RACE_INDUSTRIALIST);
                ASSERT_FALSE(aliens.isNull());
                player->setDestination(aliens);
                player->setPosition(aliens.position() + Vec2(0.05f, 0.0f));
                phase = 1;
            }
            break;
        case 1:
            // The arrival's update opened the contact; the dialog view is drawn
            // over the map in place of the radar, typing its hail.
            if (player->isTrading() && ++waited == 3) {
                EXPECT_GT(veiledPixels(), 800);
                EXPECT_TRUE(InfoPanel::isDirty());
                // A map key goes to the dialog, which ignores it; select confirms.
                pushDown(SDLK_5, '5');
                pushDown(SDLK_RETURN, 13);
                phase = 2;
            }
            break;
        case 2:
            if (AlienDialog::state() == DIALOG_OFFER) {
                EXPECT_EQ(Navigator::zoomDepth(), 0);
                EXPECT_FLOAT_EQ(Navigator::targetViewWidth(), FULL_VIEW_WIDTH);
                EXPECT_TRUE(player->isTrading());
                pushDown(SDLK_HOME);
                phase = 3;
            }
            break;
        case 3:
            if (!player->isTrading()) {
                // Home left the dialog at its hail; the map has the keys again.
                EXPECT_EQ(AlienDialog::state(), DIALOG_HAIL);
                pushDown(SDLK_5, '5');
                phase = 4;
            }
            break;
        case 4:
            if (Navigator::zoomDepth() == 1) {
                EXPECT_FALSE(player->isTrading());
                pushQuit();
                phase = 5;
            }
            break;
        default:
            break;
        }
        if (frame > 400)
            pushQuit();
    });
    EXPECT_EQ(phase, 5);
}


// Whether the middle of a slot of the cargo hold shows the free slot's grey on the
// screen (to the 5-6-5 layout's precision).
bool freeSlot(int slot)
{
    const uint32_t rgb = rgbAt(Screen::surface(), CARGO_PANEL_X + CARGO_SLOT_WIDTH * slot + 16, CARGO_PANEL_Y + 16);
    const uint32_t grey = CARGO_EMPTY_SLOT_COLOUR >> 8;
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((rgb >> shift) & 0xff) - static_cast<int>((grey >> shift) & 0xff)) > 8)
            return false;
    return true;
}

// A Cargo upgrade and a sale show in the hold within two frames: the upgrade's new
// slots as grey squares, the sold artifact's slot as a free one again.
TEST_F(ClientLoop, ACargoUpgradeAndASaleShowInTheHoldWithinTwoFrames)
{
    int phase = 0, since = 0;
    run([&](ClientFrameKind, int frame) {
        Player* player = localPlayer();
        ++since;
        switch (phase) {
        case 0:
            if (frame == 2) {
                EXPECT_FALSE(freeSlot(1));  // capacity 1: one slot
                // The start star's artifact, where it has one, was taken on the first
                // frame: the hold starts empty, so that the slots below are known.
                clearCargo();
                player->raiseLevel(UPGRADE_CARGO);
                player->raiseLevel(UPGRADE_CARGO);
                phase = 1;
                since = 0;
            }
            break;
        case 1:
            if (freeSlot(1) && freeSlot(2)) {
                EXPECT_LE(since, 2);
                addToCargo(Artifact(3));
                addToCargo(Artifact(4));
                phase = 2;
                since = 0;
            }
            break;
        case 2:
            if (!freeSlot(1)) {
                EXPECT_FALSE(freeSlot(0));
                // Sold as the shop sells: the cash in, the artifact out.
                player->addCash(static_cast<float>(Artifact(3).price(RACE_ANCIENT)));
                removeFromCargo(Artifact(3));
                phase = 3;
                since = 0;
            }
            break;
        case 3:
            if (freeSlot(1)) {
                EXPECT_LE(since, 2);
                EXPECT_FALSE(freeSlot(0));  // the artifact kept moves up
                EXPECT_FALSE(freeSlot(3));  // beyond the capacity of 3
                pushQuit();
                phase = 4;
            }
            break;
        default:
            break;
        }
        if (since > 5 && phase < 4) {
            ADD_FAILURE() << "phase " << phase << " not shown after " << since << " frames";
            pushQuit();
            phase = 5;
        }
    });
    EXPECT_EQ(phase, 4);
}

}  // namespace
