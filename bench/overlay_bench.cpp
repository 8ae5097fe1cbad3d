// The map overlays' frame cost on the dummy video driver, with 20 clues held: the
// clue overlay's repaint for the galaxy view (alone, and in a frame that recomposes
// the view), the minimap's full rebuild and its frame at rest, the radar's frame at
// levels 1, 5 and 9, a frame at rest with the view, the minimap and the radar, and
// the frame in which a new clue arrives (view and minimap both rebuilt). Run from
// the build directory, where the images and fonts are; without them the pictures
// are black and the figures a little low.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "SDL.h"
#include "bench/bench_window.h"
#include "client/fonts.h"
#include "client/panels/clue_overlay.h"
#include "client/panels/minimap.h"
#include "client/panels/radar.h"
#include "client/screen.h"
#include "client/views/galaxy_view.h"
#include "client/views/navigator.h"
#include "world/clues.h"
#include "world/galaxy.h"
#include "world/navigation.h"
#include "world/player.h"
#include "world/prize.h"
#include "world/util/clock.h"
#include "world/util/random.h"

namespace {

// Twenty clues of every kind, each crossing the whole-galaxy view, as three races'
// trades at scattered stars would give them.
std::vector<Information> twentyClues()
{
    std::vector<Information> clues;
    const Vec2 from[5] = {Vec2(-30000.0f, 5000.0f), Vec2(20000.0f, -25000.0f), Vec2(5000.0f, 30000.0f),
                          Vec2(-15000.0f, -20000.0f), Vec2(35000.0f, 15000.0f)};
    const float sectors[5] = {7000000.0f, 3100000.0f, 5500000.0f, 9630000.0f, 1470000.0f};
    for (int i = 0; i < 5; ++i) {
        clues.push_back(Information(CLUE_NOT_WITHIN, from[i], 8000.0f + 3000.0f * i, 0.0f));
        clues.push_back(Information(CLUE_WITHIN, from[i], 45000.0f + 5000.0f * i, 0.0f));
        const float a = 0.9f * i;
        clues.push_back(Information(i % 2 ? CLUE_IN_DIRECTION : CLUE_NOT_IN_DIRECTION, from[i], lowerBoundary4(a),
                                    upperBoundary4(a)));
        clues.push_back(Information(i % 2 ? CLUE_IN_SECTOR : CLUE_NOT_IN_SECTOR, from[i], sectors[i], 0.0f));
    }
    return clues;
}

// A fixed draw for the start star and the prize, so that every run sees the same view.
const int32_t BENCH_RANDOM_SEED = 20090;

// The window and every component the overlays work with, as the client builds them,
// a local ship at a start star, a prize and the twenty clues.
struct OverlayWorld {
    OverlayWorld()
    {
        setLocalPlayer(&player);
        view = new GalaxyView();
        radar = new Radar();
        overlay = new ClueOverlay();
        if (g_stars.size() < static_cast<size_t>(LEVEL0_STAR_COUNT))
            Galaxy::generate();
        minimap = new Minimap();
        setGalaxyOverlayHook(ClueOverlay::updateForGalaxyView);
        Galaxy::reset();
        Navigator::reset();
        g_randomSeed = BENCH_RANDOM_SEED;
        placeLocalPlayerAtStart();
        choosePrize();
        g_informationList = twentyClues();
        resetFrameClockState();
    }
    ~OverlayWorld()
    {
        setGalaxyOverlayHook(nullptr);
        clearInformation();
        delete minimap;
        delete overlay;
        delete radar;
        delete view;
        setLocalPlayer(nullptr);
    }
    // Settles the camera on the ship's path at a depth, the deeper levels made; at
    // the star level the cursor lands on the ship's star.
    void restAt(int32_t depth)
    {
        Galaxy::reset();
        SectorPath path;
        for (int32_t i = 0; i < depth; ++i)
            path[i] = player.sectorPath()[i];
        Galaxy::followSectorPath(SectorPath(), path, depth);
        g_sectorPath = path;
        g_zoomDepth = depth;
        g_viewWidth = g_targetViewWidth = viewWidthAtDepth(depth);
        g_viewCentre = g_targetViewCentre = sectorCentre(path, depth);
        g_viewChanged = true;
        if (depth == MAX_ZOOM_DEPTH)
            Navigator::update();
        // One full frame builds everything; then the view rests.
        g_cluesChanged = true;
        GalaxyView::draw();
        Minimap::draw();
        g_cluesChanged = false;
        g_viewChanged = false;
        g_informationList = twentyClues();
    }
    BenchWindow window;
    Player player;
    GalaxyView* view;
    Radar* radar;
    ClueOverlay* overlay;
    Minimap* minimap;
};

// The overlay repainted for the galaxy view with the twenty clues (the view having
// changed), at the whole galaxy (every clue crosses it) and deeper.
void BM_OverlayRecompose20Clues(benchmark::State& state)
{
    OverlayWorld world;
    world.restAt(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        g_informationList = twentyClues();
        g_viewChanged = true;
        ClueOverlay::update(false);
        benchmark::ClobberMemory();
    }
    g_viewChanged = false;
}
BENCHMARK(BM_OverlayRecompose20Clues)->Arg(0)->Arg(3)->Arg(7)->Unit(benchmark::kMicrosecond);

// A galaxy-view frame that recomposes the picture and the overlay with twenty clues.
void BM_ViewFrameRecomposingWith20Clues(benchmark::State& state)
{
    OverlayWorld world;
    world.restAt(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        g_informationList = twentyClues();
        g_viewChanged = true;
        GalaxyView::draw();
        benchmark::ClobberMemory();
    }
    g_viewChanged = false;
}
BENCHMARK(BM_ViewFrameRecomposingWith20Clues)->Arg(0)->Arg(3)->Arg(7)->Unit(benchmark::kMicrosecond);

// The minimap rebuilt: base picture with its 5,000 stars, the overlay at its scale
// with twenty clues, markers, boxes and the blit.
void BM_MinimapFullRebuild20Clues(benchmark::State& state)
{
    OverlayWorld world;
    world.restAt(0);
    for (auto _ : state) {
        g_informationList = twentyClues();
        g_cluesChanged = true;
        Minimap::draw();
        benchmark::ClobberMemory();
    }
    g_cluesChanged = false;
}
BENCHMARK(BM_MinimapFullRebuild20Clues)->Unit(benchmark::kMicrosecond);

void BM_MinimapFrameAtRest(benchmark::State& state)
{
    OverlayWorld world;
    world.restAt(0);
    for (auto _ : state) {
        Minimap::draw();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MinimapFrameAtRest)->Unit(benchmark::kMicrosecond);

// One radar frame at the star level, at levels 1 (sweep), 5 (aimed wedge) and 9
// (pulse ring, every artifact and alien in view marked).
void BM_RadarFrame(benchmark::State& state)
{
    OverlayWorld world;
    world.restAt(MAX_ZOOM_DEPTH);
    world.player.setLevel(UPGRADE_RADAR, static_cast<int32_t>(state.range(0)));
    const std::vector<Star> artifacts = Galaxy::visibleArtifactStars();
    if (!artifacts.empty())
        g_cursorPosition = artifacts[0].position();
    for (auto _ : state) {
        world.radar->draw();
        benchmark::ClobberMemory();
    }
    state.counters["visible_stars"] = static_cast<double>(Galaxy::visibleStars().size());
}
BENCHMARK(BM_RadarFrame)->Arg(1)->Arg(5)->Arg(9)->Unit(benchmark::kMicrosecond);

// A frame at rest with the overlays over the galaxy view: the view (whose overlay
// hook does nothing at rest), the minimap, then the radar, as the game loop draws
// them; at the star level the radar is on (level 5), at depth 0 it is off.
void BM_FrameAtRestWithOverlays(benchmark::State& state)
{
    OverlayWorld world;
    world.restAt(static_cast<int32_t>(state.range(0)));
    world.player.setLevel(UPGRADE_RADAR, 5);
    const std::vector<Star> artifacts = Galaxy::visibleArtifactStars();
    if (!artifacts.empty())
        g_cursorPosition = artifacts[0].position();
    for (auto _ : state) {
        GalaxyView::draw();
        Minimap::draw();
        Navigator::clearCluesChanged();
        world.radar->draw();
        Navigator::clearCluesChanged();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameAtRestWithOverlays)->Arg(0)->Arg(7)->Unit(benchmark::kMicrosecond);

// The frame in which a new clue arrives: the view recomposed with its overlay and
// the minimap rebuilt with its own, twenty clues held.
void BM_FrameCluesChanged20Clues(benchmark::State& state)
{
    OverlayWorld world;
    world.restAt(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        g_informationList = twentyClues();
        Navigator::markCluesChanged();
        GalaxyView::draw();
        Minimap::draw();
        Navigator::clearCluesChanged();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameCluesChanged20Clues)->Arg(0)->Arg(7)->Unit(benchmark::kMicrosecond);

}  // namespace
