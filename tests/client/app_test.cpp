#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "client/app.h"
#include "client/input.h"
#include "client/screen.h"
#include "tests/support/sdl_events.h"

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

TEST(ClientLoop, RunsFramesOfOneEventEachUntilTheWindowCloses)
{
    // Opening the window drops earlier events, so they are pushed once it is open.
    // Four key presses and releases before the close: nine events, so at least
    // nine frames of 30 ms or more before the loop sees the close request.
    std::thread feeder([] {
        for (int i = 0; i < 1000 && !Screen::isOpen(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (int i = 0; i < 4; ++i)
            pushKey(SDLK_F5);
        pushQuit();
    });
    auto start = std::chrono::steady_clock::now();
    runClient();
    feeder.join();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(ms, 50 + 9 * 30 - 5);
    EXPECT_LT(ms, 20000);
}

}  // namespace

// ---- The frame loop, driven frame by frame ----
#include <functional>
#include <memory>

#include "client/panels/text_entry.h"
#include "tests/support/drawing.h"
#include "tests/support/world_reset.h"
#include "world/message_log.h"
#include "world/navigation.h"
#include "world/player.h"
#include "world/prize.h"

namespace {

using namespace testsupport;

// Runs the client with a step called at the start of every frame; the play and frame
// clocks are fake from the first frame on, so frames cost no waiting. The step gets
// the frame's kind and its number (0 for the first frame of the run).
class FrameScript : public WorldTest {
protected:
    void run(std::function<void(ClientFrameKind, int)> step)
    {
        s_step = step;
        s_frames = 0;
        s_kinds.clear();
        setClientFrameObserver(observe);
        runClient();
        setClientFrameObserver(nullptr);
        s_clock.reset();
        s_step = nullptr;
    }
    void TearDown() override
    {
        drainEvents();
        WorldTest::TearDown();
    }

    static void pushDown(SDLKey key, uint16_t unicode = 0) { pushEvent(keyDownEvent(key, KMOD_NONE, unicode)); }
    static bool shown(const std::string& text)
    {
        for (int32_t i = 0; i < MessageLog::lineCount(); ++i)
            if (MessageLog::lineText(i) == text)
                return true;
        return false;
    }
    // Game frames after the end loop (a next game was set up).
    static int gamesAfterAnEndLoop()
    {
        int n = 0;
        for (size_t i = 1; i < s_kinds.size(); ++i)
            n += s_kinds[i - 1] == CLIENT_END_FRAME && s_kinds[i] == CLIENT_GAME_FRAME;
        return n;
    }
    // Puts the ship right beside the prize star, bound for it: it arrives in this
    // frame (0.05 light years is less than one frame's flight and, unlike a smaller
    // step, is not lost in the rounding of a position far from the centre).
    static void flyToThePrize()
    {
        Player* player = localPlayer();
        player->setDestination(getPrizeStar());
        player->setPosition(getPrizeStar().position() + Vec2(0.05f, 0.0f));
        ASSERT_TRUE(player->isTravelling());
    }

    static std::vector<ClientFrameKind> s_kinds;

private:
    static void observe(ClientFrameKind kind)
    {
        if (!s_clock) {
            s_clock.reset(new FakeClock());
            s_clock->set(SDL_GetTicks());
        }
        s_kinds.push_back(kind);
        const int frame = s_frames++;
        // A script that lost its way still ends.
        if (frame > 20000) {
            ADD_FAILURE() << "the script did not end the client";
            pushQuit();
            return;
        }
        s_step(kind, frame);
    }

    static std::function<void(ClientFrameKind, int)> s_step;
    static std::unique_ptr<FakeClock> s_clock;
    static int s_frames;
};

std::vector<ClientFrameKind> FrameScript::s_kinds;
std::function<void(ClientFrameKind, int)> FrameScript::s_step;
std::unique_ptr<FakeClock> FrameScript::s_clock;
int FrameScript::s_frames = 0;

TEST_F(FrameScript, ArrivingAtThePrizeWinsShowsTheEndScreenAndReturnStartsTheNextGame)
{
    int phase = 0;
    int32_t firstStart = -1;
    run([&](ClientFrameKind kind, int frame) {
        Player* player = localPlayer();
        switch (phase) {
        case 0:
            // The first frame's update announced the start star; now fly to the prize.
            if (frame == 1) {
                firstStart = player->destination().id();
                EXPECT_FALSE(isPrizeFound());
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
            if (shown("You have won the game!")) {
                EXPECT_TRUE(shown("You have arrived at " + getPrizeStar().name() + "."));
                pushDown(SDLK_RETURN, 13);
                phase = 3;
            }
            break;
        case 3:
            if (kind == CLIENT_GAME_FRAME) {
                // A new game: the log was cleared, nothing is found, a new start star.
                EXPECT_EQ(MessageLog::lineCount(), 0);
                EXPECT_FALSE(isPrizeFound());
                EXPECT_NE(player->destination().id(), getPrizeStar().id());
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

TEST_F(FrameScript, EscapeAsksPlayGoesOnAfterNoPauseIgnoresACloseAndYesStartsANewGame)
{
    int phase = 0;
    int pausedAt = -1;
    run([&](ClientFrameKind kind, int frame) {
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
                pushDown(SDLK_ESCAPE, 27);
                pushDown(SDLK_y, 'y');
                phase = 6;
            }
            break;
        case 6:
            // y: back to the menu, which starts a new local game at once.
            EXPECT_EQ(MessageLog::lineCount(), 0);
            pushQuit();
            phase = 7;
            break;
        default:
            break;
        }
    });
    EXPECT_EQ(phase, 7);
}

TEST_F(FrameScript, AWindowCloseInTheEndLoopEndsTheProgramWithoutAnotherGame)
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
}

TEST_F(FrameScript, AnotherCaptainsWinEndsTheGameAndAClickLeavesTheEndScreen)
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
}

TEST_F(FrameScript, TypedTextTakesOnlyPrintableKeysAndEndsWithReturnOrAWindowClose)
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

}  // namespace
