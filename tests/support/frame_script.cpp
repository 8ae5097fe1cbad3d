/*
 * Drives runClient through a frame observer that FrameScript::run installs for the length of one
 * run. Every frame goes to observe, which appends the frame's kind to the file-wide g_script and
 * then dispatches it. Menu frames go to the menu step or to an automatic menu choice,
 * quit-question waits go to the question step, and all other frames go to step. The fake clock is
 * created on the first observed frame. The recorded kinds outlive the run, so gamesAfterAnEndLoop,
 * menuLoops and kinds can read them afterwards.
 */
#include "tests/support/frame_script.h"

#include <gtest/gtest.h>

#include <memory>

#include "client/screens/main_menu.h"
#include "tests/support/sdl_events.h"
#include "world/message_log.h"
#include "world/player.h"
#include "world/prize.h"

namespace testsupport {

namespace {

// A script that has not ended the client by then has lost its way.
const int FRAME_LIMIT = 20000;

// State of the current run: its callbacks, its counters and every observed frame kind. It is reset
// at the start of each run.
struct Script {
    FrameScript::Step step;
    FrameScript::MenuStep menuStep;
    FrameScript::QuestionStep questionStep;
    int menuChoice = ITEM_LOCAL_GAME;
    int frames = 0;
    int menuFrames = 0;
    int observed = 0;
    std::unique_ptr<FakeClock> clock;
    std::vector<ClientFrameKind> kinds;
};
Script g_script;

void observe(ClientFrameKind kind)
{
    Script& s = g_script;
    if (!s.clock) {
        s.clock.reset(new FakeClock());
        s.clock->set(SDL_GetTicks());
    }
    // True on the first frame of each menu loop, that is, when the frame before it was not a menu
    // frame.
    const bool menuStarts = kind == CLIENT_MENU_FRAME && (s.kinds.empty() || s.kinds.back() != CLIENT_MENU_FRAME);
    s.kinds.push_back(kind);
    // Past the limit, the failure is added once, and a quit is pushed on every later frame until
    // the client ends.
    if (++s.observed > FRAME_LIMIT) {
        if (s.observed == FRAME_LIMIT + 1)
            ADD_FAILURE() << "the script did not end the client";
        pushQuit();
        return;
    }
    switch (kind) {
    case CLIENT_MENU_FRAME:
        if (s.menuStep)
            s.menuStep(s.menuFrames);
        else if (menuStarts)
            FrameScript::chooseMenuItem(s.menuChoice);
        ++s.menuFrames;
        break;
    case CLIENT_QUESTION_WAIT:
        if (s.questionStep)
            s.questionStep();
        break;
    default:
        // frames counts only the frames passed to step, so the first game frame is 0.
        s.step(kind, s.frames++);
        break;
    }
}

}  // namespace

void FrameScript::run(Step step, MenuStep menuStep, QuestionStep questionStep)
{
    // Assigning a fresh Script drops any clock and kinds left by an earlier run.
    g_script = Script();
    g_script.step = step;
    g_script.menuStep = menuStep;
    g_script.questionStep = questionStep;
    // Copied from the fixture's member, so a test can change it before calling run.
    g_script.menuChoice = menuChoice;
    setClientFrameObserver(observe);
    runClient();
    setClientFrameObserver(nullptr);
    // Destroying the clock clears the fake tick and sleep seams. kinds is kept for the accessors.
    g_script.clock.reset();
    g_script.step = nullptr;
    g_script.menuStep = nullptr;
    g_script.questionStep = nullptr;
}

void FrameScript::TearDown()
{
    drainEvents();
    WorldTest::TearDown();
}

void FrameScript::chooseMenuItem(int item)
{
    // Off the main menu, for example on the title screen, one Return is queued first to reach it.
    if (MainMenu::currentScreen() != SCREEN_MAIN_MENU)
        pushDown(SDLK_RETURN, 13);
    for (int i = 0; i < item; ++i)
        pushDown(SDLK_DOWN);
    pushDown(SDLK_RETURN, 13);
}

void FrameScript::pushDown(SDLKey key, uint16_t unicode) { pushKeyDown(key, KMOD_NONE, unicode); }

bool FrameScript::shown(const std::string& text)
{
    for (int32_t i = 0; i < MessageLog::lineCount(); ++i)
        if (MessageLog::lineText(i) == text)
            return true;
    return false;
}

int FrameScript::gamesAfterAnEndLoop()
{
    int n = 0;
    ClientFrameKind last = CLIENT_MENU_FRAME;
    // Menu frames and question waits are skipped. Example: Game, End, Menu, Game counts 1. last
    // starts as a menu frame, so the run's first game frame never counts.
    for (ClientFrameKind kind : g_script.kinds) {
        if (kind == CLIENT_MENU_FRAME || kind == CLIENT_QUESTION_WAIT)
            continue;
        n += last == CLIENT_END_FRAME && kind == CLIENT_GAME_FRAME;
        last = kind;
    }
    return n;
}

int FrameScript::menuLoops()
{
    int n = 0;
    for (size_t i = 0; i < g_script.kinds.size(); ++i)
        n += g_script.kinds[i] == CLIENT_MENU_FRAME && (i == 0 || g_script.kinds[i - 1] != CLIENT_MENU_FRAME);
    return n;
}

const std::vector<ClientFrameKind>& FrameScript::kinds() { return g_script.kinds; }

void FrameScript::flyToThePrize()
{
    Player* player = localPlayer();
    player->setDestination(getPrizeStar());
    player->setPosition(getPrizeStar().position() + Vec2(0.05f, 0.0f));
    // ASSERT_TRUE returns from this function when it fails, and the failure is recorded against
    // the test.
    ASSERT_TRUE(player->isTravelling());
}

}  // namespace testsupport
