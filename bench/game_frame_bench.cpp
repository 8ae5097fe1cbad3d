// Whole game frames of the real client loop on the dummy drivers, with every panel of
// the frame (status bar, cargo hold, chat panel and input line, information panel,
// galaxy view, minimap, radar or the alien dialog view): at rest, while the chat
// scrolls a burst of messages in, while the camera zooms in and out without a pause,
// while the alien dialog types its text, and in the end loop after a win. The menu's
// frames choose a local game first. The clocks are fake, so the limiter's sleep
// costs nothing and the time from one frame's start to the next is the frame's own
// work. Goals: at most 3 ms at rest and with the dialog typing, 10 ms while zooming.
//
//   quorvex_bench --game-frames [frames per phase]
//
// Run it from the build directory, where the assets are.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "SDL.h"
#include "client/app.h"
#include "client/input.h"
#include "client/screens/alien_dialog.h"
#include "client/screens/alien_dialog_view.h"
#include "client/screens/main_menu.h"
#include "client/views/galaxy_view.h"
#include "world/artifact.h"
#include "world/cargo.h"
#include "world/galaxy.h"
#include "world/message_log.h"
#include "world/navigation.h"
#include "world/player.h"
#include "world/prize.h"
#include "world/util/clock.h"

namespace {

uint32_t g_fakeTicks = 0;
uint32_t fakeTicks() { return g_fakeTicks; }
void fakeSleep(uint32_t ms) { g_fakeTicks += ms; }

enum Phase { WARM_UP, SETTLE, REST, SCROLL, ZOOM, TO_ALIENS, DIALOG, TO_PRIZE, END_LOOP, DONE };
const char* const PHASE_NAMES[] = {"warm-up", "settle", "at rest", "chat scrolling", "zooming", "to aliens",
                                   "dialog typing", "to prize", "end loop", "done"};
// The zoom turns back at this depth, where the stars of the deeper levels are made.
const int32_t ZOOM_TURN_DEPTH = 5;
// The dialog starts its text again this often, so that it is always typing.
const int DIALOG_RESTART_FRAMES = 40;

struct Run {
    int framesPerPhase = 300;
    Phase phase = WARM_UP;
    int framesInPhase = 0;
    bool clockInstalled = false;
    bool zoomingIn = true;
    ClientFrameKind lastKind = CLIENT_MENU_FRAME;
    int observed = 0;
    int dialogTyping = 0;
    int zooming = 0;
    int32_t deepest = 0;
    std::chrono::steady_clock::time_point last;
    std::vector<double> samples[DONE + 1];
};
Run g_run;

void next(Phase phase)
{
    g_run.phase = phase;
    g_run.framesInPhase = 0;
}

void pushKey(SDLKey key, Uint16 unicode = 0)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.unicode = unicode;
    SDL_PushEvent(&e);
}

// A level-0 star with aliens and without an artifact, and an artifact they want.
Star alienStar()
{
    for (const Star& star : g_stars)
        if (star.level() == 0 && star.hasAliens() && !star.hasArtifact())
            return star;
    return Star();
}

Artifact wantedBy(AlienRace race)
{
    for (int32_t id = 9;; id += 9)
        if (Artifact(id).race() == race && !isPrize(Artifact(id)))
            return Artifact(id);
}

void confirmDialog()
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_RETURN;
    AlienDialog::handleInput(InputState(e));
}

// The camera kept moving: the next zoom key as soon as the last zoom has settled.
void keepZooming()
{
    Run& r = g_run;
    if (Navigator::isMoving())
        return;
    if (Navigator::zoomDepth() >= ZOOM_TURN_DEPTH)
        r.zoomingIn = false;
    else if (Navigator::zoomDepth() == 0)
        r.zoomingIn = true;
    if (r.zoomingIn)
        pushKey(SDLK_5, '5');
    else
        pushKey(SDLK_BACKSPACE, 8);
}

void observe(ClientFrameKind kind)
{
    Run& r = g_run;
    const auto now = std::chrono::steady_clock::now();
    if (!r.clockInstalled) {
        g_fakeTicks = SDL_GetTicks();
        setTickSource(fakeTicks);
        setSleepFunction(fakeSleep);
        r.clockInstalled = true;
    } else if (kind == r.lastKind && (kind == CLIENT_GAME_FRAME || kind == CLIENT_END_FRAME)) {
        r.samples[r.phase].push_back(std::chrono::duration<double, std::milli>(now - r.last).count());
    }
    const bool menuStarts = kind == CLIENT_MENU_FRAME && (r.observed == 0 || r.lastKind != CLIENT_MENU_FRAME);
    ++r.observed;
    r.lastKind = kind;
    if (kind == CLIENT_MENU_FRAME) {
        // A local game; after the win the menu comes again and the run ends.
        if (menuStarts && r.phase == WARM_UP) {
            if (MainMenu::currentScreen() != SCREEN_MAIN_MENU)
                pushKey(SDLK_RETURN, 13);
            pushKey(SDLK_DOWN);
            pushKey(SDLK_RETURN, 13);
        } else if (menuStarts) {
            std::printf("The menu came back in phase '%s'.\n", PHASE_NAMES[r.phase]);
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
        r.last = std::chrono::steady_clock::now();
        return;
    }
    ++r.framesInPhase;
    Player* player = localPlayer();
    switch (r.phase) {
    case WARM_UP:
        if (r.framesInPhase >= 30)
            next(SETTLE);
        break;
    case SETTLE:
        // The start messages scroll in first, and the galaxy pictures are decoded, as
        // they are in play after the seconds of the menu (the fake clock runs the
        // frames far faster than the worker decodes).
        if (!GalaxyView::imagesDecoded())
            SDL_Delay(1);
        else if (MessageLog::pendingCount() == 0 && r.framesInPhase > 200)
            next(REST);
        break;
    case REST:
        if (r.framesInPhase >= r.framesPerPhase) {
            for (int i = 0; i < r.framesPerPhase / 17 + 2; ++i)
                MessageLog::addPlainMessage("A burst of messages keeps the chat panel scrolling, line " +
                                            std::to_string(i));
            next(SCROLL);
        }
        break;
    case SCROLL:
        if (r.framesInPhase >= r.framesPerPhase) {
            MessageLog::clear();
            next(ZOOM);
        }
        break;
    case ZOOM:
        r.zooming += Navigator::isZooming();
        r.deepest = std::max(r.deepest, Navigator::zoomDepth());
        keepZooming();
        if (r.framesInPhase >= r.framesPerPhase) {
            const Star aliens = alienStar();
            clearCargo();
            addToCargo(wantedBy(aliens.alienRace()));
            player->setDestination(aliens);
            player->setPosition(aliens.position() + Vec2(0.05f, 0.0f));
            next(TO_ALIENS);
        }
        break;
    case TO_ALIENS:
        if (player->isTrading())
            next(DIALOG);
        else if (r.framesInPhase > 100)
            next(DONE);
        break;
    case DIALOG:
        // The offer's seven lines, typed again and again.
        if (r.framesInPhase % DIALOG_RESTART_FRAMES == 1) {
            AlienDialog::reset();
            confirmDialog();
        }
        r.dialogTyping += AlienDialogView::isTextTyping();
        if (r.framesInPhase >= r.framesPerPhase) {
            player->setTrading(false);
            player->setDestination(getPrizeStar());
            player->setPosition(getPrizeStar().position() + Vec2(0.05f, 0.0f));
            next(TO_PRIZE);
        }
        break;
    case TO_PRIZE:
        if (kind == CLIENT_END_FRAME)
            next(END_LOOP);
        else if (r.framesInPhase > 100)
            next(DONE);
        break;
    case END_LOOP:
        if (r.framesInPhase >= r.framesPerPhase)
            next(DONE);
        break;
    case DONE:
        break;
    }
    if (r.phase == DONE) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    r.last = std::chrono::steady_clock::now();
}

void report(Phase phase, const char* goal)
{
    std::vector<double> s = g_run.samples[phase];
    if (s.empty()) {
        std::printf("%-15s no frames\n", PHASE_NAMES[phase]);
        return;
    }
    std::sort(s.begin(), s.end());
    double sum = 0;
    for (double v : s)
        sum += v;
    std::printf("%-15s %5zu frames  mean %6.3f ms  median %6.3f ms  p95 %6.3f ms  max %6.3f ms  %s\n",
                PHASE_NAMES[phase], s.size(), sum / s.size(), s[s.size() / 2], s[s.size() * 95 / 100], s.back(),
                goal);
}

}  // namespace

int runGameFrameScenario(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (argc > 1)
        g_run.framesPerPhase = std::max(2 * DIALOG_RESTART_FRAMES, std::atoi(argv[1]));
    setClientFrameObserver(observe);
    runClient();
    setClientFrameObserver(nullptr);
    std::printf("Work per frame of the client loop (the limiter's sleep excluded):\n");
    report(REST, "(goal: 3 ms)");
    report(SCROLL, "");
    report(ZOOM, "(goal: 10 ms)");
    std::printf("%-15s %5d of its frames zooming, down to depth %d\n", "", g_run.zooming, g_run.deepest);
    report(DIALOG, "(goal: 3 ms)");
    std::printf("%-15s %5d of its frames typing\n", "", g_run.dialogTyping);
    report(END_LOOP, "");
    return g_run.samples[END_LOOP].empty() || g_run.samples[DIALOG].empty() ? 1 : 0;
}
