// The galaxy view's frame cost on the dummy video driver: a resting view at each
// depth (one blit and the markers), the composition a changed view costs at each
// depth, and a zoom-out from the star level to depth 1 at one level per frame, the
// case where the sector pictures are enlarged hundreds of times.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "SDL.h"
#include "bench/bench_window.h"
#include "client/fonts.h"
#include "client/input.h"
#include "client/screen.h"
#include "client/views/galaxy_view.h"
#include "client/views/navigator.h"
#include "client/views/transform.h"
#include "tests/support/sdl_events.h"
#include "world/galaxy.h"
#include "world/navigation.h"
#include "world/player.h"
#include "world/prize.h"
#include "world/util/clock.h"

namespace {

// Pictures of the right sizes for a run without the generated assets.
void writeStandInImages(const std::string& dir)
{
    const int sizes[GALAXY_IMAGE_COUNT] = {480, 1440, 4320, 1440};
    mkdir((dir + "/Sheets").c_str(), 0755);
    for (int k = 0; k < GALAXY_IMAGE_COUNT; ++k) {
        SDL_Surface* s = createSurface16(sizes[k], sizes[k], SDL_SWSURFACE);
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                reinterpret_cast<Uint16*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] =
                    static_cast<Uint16>((x * 7 + y * 3) | 1);
        SDL_SaveBMP(s, (dir + "/" + (GALAXY_IMAGE_PATHS[k] + 2)).c_str());
        SDL_FreeSurface(s);
    }
}

// The window, the view with its images, the level-0 galaxy and a local ship, as the
// client has them in a game; the working directory's images when it has them.
struct ViewWorld {
    ViewWorld()
    {
        if (g_stars.size() < static_cast<size_t>(LEVEL0_STAR_COUNT))
            Galaxy::generate();
        char cwd[4096];
        const bool haveAssets = access(GALAXY_IMAGE_PATHS[0], R_OK) == 0;
        std::string standIns;
        if (!haveAssets && getcwd(cwd, sizeof cwd)) {
            char pattern[] = "/tmp/quorvex-view-bench-XXXXXX";
            if (mkdtemp(pattern)) {
                standIns = pattern;
                writeStandInImages(standIns);
                if (chdir(standIns.c_str()) != 0)
                    standIns.clear();
            }
        }
        view = new GalaxyView();
        if (!standIns.empty()) {
            if (chdir(cwd) != 0)
                std::printf("could not return to %s\n", cwd);
            std::system(("rm -rf '" + standIns + "'").c_str());
        }
        setLocalPlayer(&player);
        player.setPosition(Vec2(100.0f, 100.0f));
        player.setName("Captain Bench");
        setPrizeFound(false);
        resetFrameClockState();
    }
    ~ViewWorld()
    {
        setLocalPlayer(nullptr);
        delete view;
    }
    BenchWindow window;
    GalaxyView* view;
    Player player;
};

const int32_t BULGE_PATH[7] = {5, 5, 5, 5, 5, 5, 5};

// Settles the camera on the bulge's path at a depth, with the deeper levels made.
void restAt(int32_t depth)
{
    Galaxy::reset();
    Navigator::reset();
    SectorPath path;
    for (int32_t i = 0; i < depth; ++i)
        path[i] = BULGE_PATH[i];
    Galaxy::followSectorPath(SectorPath(), path, depth);
    g_sectorPath = path;
    g_zoomDepth = depth;
    g_viewWidth = g_targetViewWidth = viewWidthAtDepth(depth);
    g_viewCentre = g_targetViewCentre = sectorCentre(path, depth);
    g_viewChanged = true;
    if (depth == MAX_ZOOM_DEPTH)
        Navigator::update();  // settles and selects the cursor star
    g_viewChanged = false;
    g_cluesChanged = false;
}

// A frame of a resting view: the composed picture blitted and the markers drawn.
void BM_ViewFrameAtRest(benchmark::State& state)
{
    ViewWorld world;
    restAt(static_cast<int32_t>(state.range(0)));
    GalaxyView::compose();
    for (auto _ : state) {
        GalaxyView::draw();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ViewFrameAtRest)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

// A frame in which the view changed: the whole picture composed, then drawn.
void BM_ViewFrameComposing(benchmark::State& state)
{
    ViewWorld world;
    restAt(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        g_viewChanged = true;
        GalaxyView::draw();
        benchmark::ClobberMemory();
    }
    g_viewChanged = false;
}
BENCHMARK(BM_ViewFrameComposing)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

// Zooming out from the star level one level per frame: each iteration is one frame
// (the zoom-out command, the camera step, the view's draw); after depth 1 the
// sequence starts again from a settled star level, outside the timing.
void BM_ViewZoomOutFrame(benchmark::State& state)
{
    ViewWorld world;
    const InputState zoomOut(testsupport::keyDownEvent(SDLK_BACKSPACE));
    restAt(MAX_ZOOM_DEPTH);
    double worst = 0.0;
    for (auto _ : state) {
        if (g_zoomDepth <= 1) {
            state.PauseTiming();
            restAt(MAX_ZOOM_DEPTH);
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        Navigator::handleKey(zoomOut);
        GalaxyView::draw();
        Navigator::update();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (ms > worst)
            worst = ms;
    }
    state.counters["worst_frame_ms"] = worst;
}
BENCHMARK(BM_ViewZoomOutFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
