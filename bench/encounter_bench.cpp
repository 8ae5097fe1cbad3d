// A game frame during an alien encounter on the dummy video driver: the galaxy view
// at rest, the information panel's portrait with its moving face, and the dialog
// view typing its text (every line rendered and freed anew each frame) with the
// options below it. Run from the build directory, where the fonts and portraits are.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "SDL.h"
#include "bench/bench_window.h"
#include "client/fonts.h"
#include "client/input.h"
#include "client/panels/info_panel.h"
#include "client/screen.h"
#include "client/screens/alien_dialog.h"
#include "client/screens/alien_dialog_view.h"
#include "client/views/galaxy_view.h"
#include "tests/support/sdl_events.h"
#include "world/cargo.h"
#include "world/galaxy.h"
#include "world/navigation.h"
#include "world/player.h"
#include "world/prize.h"

namespace {

// The window and the encounter's components, the local ship trading at a level-0
// star with aliens of the race and an artifact they want in the hold.
struct EncounterWorld {
    explicit EncounterWorld(int race)
    {
        if (g_stars.size() < static_cast<size_t>(LEVEL0_STAR_COUNT))
            Galaxy::generate();
        Navigator::reset();
        Galaxy::updateVisibleStars();
        setLocalPlayer(&player);
        galaxy = new GalaxyView();
        panel = new InfoPanel();
        view = new AlienDialogView();
        choosePrize();
        for (const Star& star : g_stars)
            if (star.hasAliens() && star.alienRace() == race) {
                player.setDestination(star);
                player.setPosition(star.position());
                break;
            }
        player.setTrading(true);
        clearCargo();
        for (int32_t id = 0; getCargo().size() < 3; id += 9)
            if (Artifact(id).race() == race || getCargo().size() > 0)
                addToCargo(Artifact(id));
        GalaxyView::compose();
        g_viewChanged = false;
        g_cluesChanged = false;
    }
    ~EncounterWorld()
    {
        delete view;
        delete panel;
        delete galaxy;
        clearCargo();
        setLocalPlayer(nullptr);
    }
    BenchWindow window;
    GalaxyView* galaxy;
    InfoPanel* panel;
    AlienDialogView* view;
    Player player;
};

// Frames of the offer (seven lines typing, "No" and "Yes") or of the shop (three
// lines typing, seven options), the dialog restarted before its text is complete
// so that every timed frame types.
void encounterFrames(benchmark::State& state, int race, int confirms, int restartEvery)
{
    EncounterWorld world(race);
    const InputState confirm(testsupport::keyDownEvent(SDLK_RETURN));
    long frames = 0;
    long typing = 0;
    std::vector<double> times;
    auto frame = [&]() {
        if (frames % restartEvery == 0) {
            AlienDialog::reset();
            for (int i = 0; i < confirms; ++i)
                AlienDialog::handleInput(confirm);
        }
        InfoPanel::update();
        GalaxyView::draw();
        Navigator::clearCluesChanged();  // as the frame does after the minimap
        world.view->draw();
        Screen::flip();
        typing += AlienDialogView::isTextTyping();
        ++frames;
    };
    // One round of the dialog first: fonts opened, glyphs cached, as in play.
    for (int i = 0; i < restartEvery; ++i)
        frame();
    typing = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        state.counters["p99_frame_ms"] = times[times.size() * 99 / 100];
        state.counters["worst_frame_ms"] = times.back();
        state.counters["typing_share"] = static_cast<double>(typing) / static_cast<double>(times.size());
    }
}

void BM_EncounterOfferFrame(benchmark::State& state) { encounterFrames(state, RACE_INDUSTRIALIST, 1, 40); }
BENCHMARK(BM_EncounterOfferFrame)->Unit(benchmark::kMicrosecond);

void BM_EncounterShopFrame(benchmark::State& state) { encounterFrames(state, RACE_FUTURIST, 2, 30); }
BENCHMARK(BM_EncounterShopFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
