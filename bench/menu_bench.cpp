// The title menu's frame cost on the dummy video driver (goal: at most 2 ms of work
// a frame, typing or at rest, on the screen with the most text), and the client's
// start-up, phase by phase, up to the first menu frame (goal: drawn within 500 ms of
// the start), then the menu frames that run while the galaxy pictures are decoded
// and the first use of those pictures, and last the client's own start-up (runClient)
// to its first menu frame: `quorvex_bench --startup`. The start-up runs
// on the X server named by DISPLAY when there is one (bench/cold_start.sh starts a
// private Xvfb for it), else on the dummy driver.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "SDL.h"
#include "bench/bench_window.h"
#include "client/app.h"
#include "client/fonts.h"
#include "client/input.h"
#include "client/panels/cargo_hold_panel.h"
#include "client/panels/chat_panel.h"
#include "client/panels/clue_overlay.h"
#include "client/panels/info_panel.h"
#include "client/panels/minimap.h"
#include "client/panels/radar.h"
#include "client/panels/status_bar.h"
#include "client/panels/text_entry.h"
#include "client/screen.h"
#include "client/screens/alien_dialog.h"
#include "client/screens/alien_dialog_view.h"
#include "client/screens/main_menu.h"
#include "client/screens/menu_screen.h"
#include "client/sound.h"
#include "client/views/galaxy_view.h"
#include "tests/support/sdl_events.h"
#include "world/galaxy.h"
#include "world/message_log.h"
#include "world/navigation.h"
#include "world/player.h"
#include "world/util/clock.h"

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

struct MenuWindow {
    MenuWindow()
    {
        MainMenu::init();
        menu = new MenuScreen();
    }
    ~MenuWindow()
    {
        delete menu;
    }
    BenchWindow window;
    MenuScreen* menu;
};

// One menu frame's work as the menu loop does it: draw, flip, one input record.
void menuFrame(MenuScreen& menu)
{
    menu.draw();
    Screen::flip();
    InputState input;
    MainMenu::handleInput(input);
}

// Opens a screen through the menu's own inputs: 0 the main menu, 3..6 an
// information screen; -1 stays on the title.
void openScreen(int item)
{
    MainMenu::init();
    if (item < 0)
        return;
    MainMenu::handleInput(InputState::none());
    const SDL_Event select = testsupport::keyDownEvent(SDLK_RETURN);
    const SDL_Event down = testsupport::keyDownEvent(SDLK_KP2);
    MainMenu::handleInput(InputState(select));
    if (item == 0)
        return;
    for (int i = 0; i < item; ++i)
        MainMenu::handleInput(InputState(down));
    MainMenu::handleInput(InputState(select));
}

// A menu frame with its text typed out in full: the main menu (0) and the
// instructions (3, the most text); with the worst frame as a counter.
void BM_MenuFrameTyped(benchmark::State& state)
{
    MenuWindow window;
    openScreen(static_cast<int>(state.range(0)));
    for (int i = 0; i < 100; ++i)
        window.menu->draw();
    double worst = 0.0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        menuFrame(*window.menu);
        worst = std::max(worst, msBetween(start, Clock::now()));
    }
    state.counters["worst_frame_ms"] = worst;
}
BENCHMARK(BM_MenuFrameTyped)->Arg(0)->Arg(3)->Unit(benchmark::kMicrosecond);

// The title while it types: every frame renders a longer start of its lines; the
// typing starts again every 13 frames, outside the timing.
void BM_MenuFrameTypingTitle(benchmark::State& state)
{
    MenuWindow window;
    int frame = 0;
    double worst = 0.0;
    for (auto _ : state) {
        if (frame++ % 13 == 0) {
            state.PauseTiming();
            MainMenu::init();
            state.ResumeTiming();
        }
        const Clock::time_point start = Clock::now();
        menuFrame(*window.menu);
        worst = std::max(worst, msBetween(start, Clock::now()));
    }
    state.counters["worst_frame_ms"] = worst;
}
BENCHMARK(BM_MenuFrameTypingTitle)->Unit(benchmark::kMicrosecond);

// Writes the time of each start-up phase as it ends.
class PhaseLog {
public:
    PhaseLog() : m_start(Clock::now()), m_last(m_start) {}
    void end(const char* phase)
    {
        const Clock::time_point now = Clock::now();
        std::printf("  %-44s %8.1f ms   (at %7.1f ms)\n", phase, msBetween(m_last, now), msBetween(m_start, now));
        std::fflush(stdout);
        m_last = now;
    }
    double sinceStart() const { return msBetween(m_start, Clock::now()); }

private:
    Clock::time_point m_start;
    Clock::time_point m_last;
};

// Settles the viewpoint at a depth on the bulge's path, as zooming there would.
void settleAt(int32_t depth)
{
    SectorPath path;
    for (int32_t i = 0; i < depth; ++i)
        path[i] = 5;
    Galaxy::followSectorPath(SectorPath(), path, depth);
    g_sectorPath = path;
    g_zoomDepth = depth;
    g_viewWidth = g_targetViewWidth = viewWidthAtDepth(depth);
    g_viewCentre = g_targetViewCentre = sectorCentre(path, depth);
    g_viewChanged = true;
}

Clock::time_point g_clientStart;
double g_firstMenuFrameAt = -1.0;
double g_secondMenuFrameAt = -1.0;

// The start of the client's first menu frame (its start-up done) and of its second
// (the first drawn, flipped and its limiter's wait over); then a window close.
void observeFirstMenuFrames(ClientFrameKind kind)
{
    if (kind != CLIENT_MENU_FRAME)
        return;
    const double at = msBetween(g_clientStart, Clock::now());
    if (g_firstMenuFrameAt < 0.0) {
        g_firstMenuFrameAt = at;
        return;
    }
    if (g_secondMenuFrameAt < 0.0) {
        g_secondMenuFrameAt = at;
        testsupport::pushQuit();
    }
}

}  // namespace

// The client's start-up in its order, phase by phase, then the menu frames until the
// galaxy pictures are in (bounded: at most the title's 201 frames of menu); then the
// client's own start-up up to its first menu frame.
int runStartupScenario(int, char**)
{
    if (!std::getenv("DISPLAY"))
        setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const char* video = std::getenv("SDL_VIDEODRIVER");
    std::printf("Start-up phases (%s video, %s audio):\n", video ? video : "x11", std::getenv("SDL_AUDIODRIVER"));
    PhaseLog log;
    useSdlClock(true);
    SDL_Init(SDL_INIT_NOPARACHUTE);
    log.end("SDL start");
    {
        Navigator navigator;
        log.end("navigator");
        FontManager::init();
        log.end("font init");
        SoundManager sound;
        log.end("sound (audio opened, sounds and music loaded)");
        Screen screen;
        log.end("screen (the window)");
        Player player;
        setLocalPlayer(&player);
        log.end("local player");
        StatusBar statusBar;
        CargoHoldPanel cargoHold;
        ChatPanel chat;
        InfoPanel infoPanel;
        MessageLog messageLog;
        AlienDialog alienDialog;
        log.end("status bar, cargo, chat, information panel");
        GalaxyView view;
        log.end("galaxy view (files read, decoding begun)");
        Radar radar;
        AlienDialogView dialogView;
        ClueOverlay clueOverlay;
        setGalaxyOverlayHook(ClueOverlay::updateForGalaxyView);
        TextEntry textEntry;
        log.end("radar, dialog view, clue overlay, chat entry");
        Galaxy::generate();
        log.end("galaxy generation (level 0)");
        Minimap minimap;
        log.end("minimap");
        SDL_WM_SetCaption("Quorvex", "Quorvex");
        SDL_EnableKeyRepeat(500, 30);
        SDL_EnableUNICODE(1);
        log.end("caption, key repeat, Unicode");
        MainMenu::init();
        MenuScreen menu;
        log.end("menu (init, menu screen)");
        SoundManager::updateMusic();
        menuFrame(menu);
        log.end("first menu frame (drawn and flipped)");
        const double firstFrameAt = log.sinceStart();

        // The menu runs on while the pictures are decoded.
        int frames = 1;
        double worstWork = 0.0, totalWork = 0.0;
        limitFrameRate();
        while (!GalaxyView::imagesDecoded() && frames < 201) {
            const Clock::time_point start = Clock::now();
            SoundManager::updateMusic();
            menuFrame(menu);
            const double work = msBetween(start, Clock::now());
            worstWork = std::max(worstWork, work);
            totalWork += work;
            ++frames;
            limitFrameRate();
        }
        char what[128];
        std::snprintf(what, sizeof what, "menu frames until the pictures are in (%d)", frames);
        log.end(what);
        const double decodedAt = log.sinceStart();
        std::printf("  menu frame work meanwhile: mean %.2f ms, worst %.2f ms\n", totalWork / frames, worstWork);

        // The first use of every picture: depths 0 to 3 composed, which takes them
        // over; the stars of each depth are made beforehand, outside the timing.
        double worstCompose = 0.0;
        for (int32_t depth = 0; depth <= 3; ++depth) {
            settleAt(depth);
            const Clock::time_point start = Clock::now();
            GalaxyView::compose();
            worstCompose = std::max(worstCompose, msBetween(start, Clock::now()));
        }
        log.end("first compositions at depths 0 to 3");
        std::printf("  slowest of them (the pictures taken over): %.2f ms\n", worstCompose);
        std::printf("First menu frame at %.1f ms (goal: 500 ms); pictures decoded at %.1f ms.\n", firstFrameAt,
                    decodedAt);
        setGalaxyOverlayHook(nullptr);
        setLocalPlayer(nullptr);
    }
    SDL_Quit();
    useSdlClock(false);

    // The same start-up as the client itself runs it, up to its first menu frame.
    g_clientStart = Clock::now();
    setClientFrameObserver(observeFirstMenuFrames);
    runClient();
    setClientFrameObserver(nullptr);
    std::printf("The client itself: start-up done at %.1f ms, first menu frame drawn and flipped by %.1f ms "
                "(goal: 500 ms).\n",
                g_firstMenuFrameAt, g_secondMenuFrameAt);
    return 0;
}
