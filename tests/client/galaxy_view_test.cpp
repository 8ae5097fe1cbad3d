#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/screen.h"
#include "client/views/galaxy_view.h"
#include "client/views/transform.h"
#include "tests/support/files.h"
#include "tests/support/sdl_events.h"
#include "world/galaxy.h"
#include "world/navigation.h"
#include "world/player.h"
#include "world/players.h"
#include "world/prize.h"
#include "world/util/clock.h"

namespace {

using namespace testsupport;

const Uint16 GRID_PIXEL = 0x39ff;   // 0x3f3fffff in 5-6-5
const Uint16 DIGIT_PIXEL = 0xffff;  // white

Uint16 pixelAt(SDL_Surface* s, int x, int y)
{
    return reinterpret_cast<Uint16*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
}

// A pattern that never produces black, the grid colour or white.
Uint16 patternPixel(int x, int y)
{
    Uint16 v = static_cast<Uint16>((x * 31 + y * 17) % 60000 + 2);
    return v == GRID_PIXEL ? static_cast<Uint16>(v + 1) : v;
}

void saveImage(const std::string& path, int w, int h, Uint16 constant /* 0: the pattern */)
{
    SDL_Surface* s = createSurface16(w, h, SDL_SWSURFACE);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<Uint16*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] =
                constant ? constant : patternPixel(x, y);
    // The loader goes by content, not by the name's extension.
    ASSERT_EQ(SDL_SaveBMP(s, path.c_str()), 0);
    SDL_FreeSurface(s);
}

SectorPath pathOf(std::vector<int32_t> digits)
{
    SectorPath p;
    for (size_t i = 0; i < digits.size(); ++i)
        p[static_cast<int>(i)] = digits[i];
    return p;
}

// Settles the viewpoint on a path at its depth.
void restAt(const SectorPath& path, int32_t depth)
{
    g_zoomDepth = depth;
    g_sectorPath = path;
    g_viewWidth = g_targetViewWidth = viewWidthAtDepth(depth);
    g_viewCentre = g_targetViewCentre = sectorCentre(path, depth);
    g_viewChanged = true;
}

// Each test runs in a directory of its own with the galaxy images it writes, on the
// dummy video driver, with no stars and no players unless it adds them.
class GalaxyViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        initVideo();
        ASSERT_TRUE(m_scratch.enter("quorvex-view", "Sheets"));
        g_stars.clear();
        g_visibleStars.clear();
        for (int32_t& e : g_levelEnd)
            e = 0;
        Navigator::reset();
        clearRemotePlayers();
        setLocalPlayer(nullptr);
        setPrizeFound(false);
    }
    void TearDown() override
    {
        delete m_view;
        setLocalPlayer(nullptr);
        clearRemotePlayers();
        ASSERT_TRUE(m_scratch.leave());
    }

    // Opens the screen and builds the view once the images are written.
    SDL_Surface* build()
    {
        m_screen.reset(new Screen());
        m_view = new GalaxyView();
        return GalaxyView::surface();
    }

    testsupport::ScratchDirectory m_scratch;
    std::unique_ptr<Screen> m_screen;
    GalaxyView* m_view = nullptr;
};

TEST_F(GalaxyViewTest, DepthZeroAtRestShowsExactlyTheWholeGalaxyImage)
{
    saveImage("Sheets/Galaxy480.jpg", 480, 480, 0);
    SDL_Surface* view = build();
    ASSERT_NE(view, nullptr);
    GalaxyView::compose();
    int gridPixels = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 480; ++x) {
            Uint16 p = pixelAt(view, x, y);
            // -16666.666 and 16666.666 truncate to 79 pixels either side of the centre.
            bool onInnerLine = x == 161 || x == 319 || y == 161 || y == 319;
            if (p == GRID_PIXEL) {
                ASSERT_TRUE(onInnerLine) << x << "," << y;
                ++gridPixels;
            } else if (p != DIGIT_PIXEL) {
                ASSERT_EQ(p, patternPixel(x, y)) << x << "," << y;
            }
        }
    }
    // Two inner lines per axis across the whole view; the outer frame maps to 0 and 480.
    EXPECT_EQ(gridPixels, 4 * 480 - 4);
    // Digit 5 sits 10 pixels above and left of the centre cell's bottom-right corner.
    int white = 0;
    for (int y = 310; y < 318; ++y)
        for (int x = 310; x < 318; ++x)
            white += pixelAt(view, x, y) == DIGIT_PIXEL;
    EXPECT_GT(white, 0);
}

TEST_F(GalaxyViewTest, DepthThreeAtRestCoversTheViewToItsLastPixel)
{
    // The 4320 picture enlarged three times: 160 image pixels give all 480 columns.
    saveImage("Sheets/Galaxy4320.jpg", 200, 200, 0);
    SDL_Surface* view = build();
    restAt(pathOf({7, 7, 7}), 3);
    GalaxyView::compose();
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 480; ++x) {
            Uint16 p = pixelAt(view, x, y);
            if (p == GRID_PIXEL || p == DIGIT_PIXEL)
                continue;
            ASSERT_EQ(p, patternPixel(x / 3, y / 3)) << x << "," << y;
        }
    }
    EXPECT_EQ(pixelAt(view, 479, 479), patternPixel(159, 159));
}

TEST_F(GalaxyViewTest, DepthsFourAndDeeperHaveABlackBackground)
{
    for (const char* name : {"Galaxy480", "Galaxy1440", "Galaxy4320", "Galaxy12960s"})
        saveImage(std::string("Sheets/") + name + ".jpg", 200, 200, 0x7bef);
    SDL_Surface* view = build();
    // Near the galaxy's north-west corner, where every fixture image has pixels.
    const SectorPath path = pathOf({7, 7, 7, 7, 7, 7, 7});
    for (int32_t depth = 3; depth <= 7; ++depth) {
        restAt(path, depth);
        const Vec2 centre = sectorCentre(path, depth);
        g_stars = {Star(0, 0, 0, 55, centre + Vec2(viewWidthAtDepth(depth) / 8.0f, 0.0f), false, Artifact())};
        Galaxy::updateVisibleStars();
        GalaxyView::compose();
        int black = 0, picture = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 480; ++x) {
                Uint16 p = pixelAt(view, x, y);
                black += p == 0;
                picture += p == 0x7bef;
            }
        }
        if (depth == 3) {
            EXPECT_GT(picture, 400 * 400);  // the control: the image is there at depth 3
            continue;
        }
        EXPECT_EQ(picture, 0) << "depth " << depth;
        EXPECT_GT(black, 470 * 470) << "depth " << depth;
        // The star's dot (a G star: 0xffff7f) lies 60 pixels right of the centre.
        EXPECT_EQ(pixelAt(view, 300, 240), 0xffef) << "depth " << depth;
    }
}

TEST_F(GalaxyViewTest, SectorPictureGrowsIntoPlaceDuringTheZoom)
{
    saveImage("Sheets/Galaxy480.jpg", 480, 480, 0x001f);
    saveImage("Sheets/Galaxy1440.jpg", 1440, 480, 0xf800);
    SDL_Surface* view = build();
    // The zoom into cell 9 has just begun: the north-east sector is a third of the view.
    restAt(SectorPath(), 0);
    g_zoomDepth = 1;
    g_sectorPath = pathOf({9});
    g_targetViewWidth = viewWidthAtDepth(1);
    g_targetViewCentre = sectorCentre(g_sectorPath, 1);
    GalaxyView::compose();
    EXPECT_EQ(pixelAt(view, 330, 10), 0xf800);
    EXPECT_EQ(pixelAt(view, 470, 150), 0xf800);
    EXPECT_EQ(pixelAt(view, 310, 10), 0x001f);
    EXPECT_EQ(pixelAt(view, 330, 170), 0x001f);

    // Zoomed out from the star level to depth 1: the sector picture is enlarged
    // hundreds of times and still fills the view.
    g_viewWidth = viewWidthAtDepth(7);
    g_viewCentre = sectorCentre(pathOf({9, 5, 5, 5, 5, 5, 5}), 7);
    GalaxyView::compose();
    for (int y = 0; y < 480; y += 7)
        for (int x = 0; x < 480; x += 7)
            ASSERT_EQ(pixelAt(view, x, y), 0xf800) << x << "," << y;
}

TEST_F(GalaxyViewTest, FarGridLinesNeverWrapIntoTheView)
{
    SDL_Surface* view = build();
    // Zooming out from the star level to depth 1: the line x = 16666.67 lies 65391
    // pixels right of the centre, which a 16-bit coordinate would take for column 95.
    g_zoomDepth = 1;
    g_sectorPath = pathOf({6});
    g_targetViewWidth = viewWidthAtDepth(1);
    g_targetViewCentre = sectorCentre(g_sectorPath, 1);
    g_viewWidth = viewWidthAtDepth(7);
    g_viewCentre = Vec2(10437.6f, 0.0f);
    GalaxyView::compose();
    int grid = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 480; ++x)
            grid += pixelAt(view, x, y) == GRID_PIXEL;
    EXPECT_EQ(grid, 0);
}

int g_overlayCalls = 0;
void paintOverlay()
{
    ++g_overlayCalls;
    SDL_Rect r = {100, 100, 4, 4};
    SDL_FillRect(GalaxyView::surface(), &r, 0xf800);
}

TEST_F(GalaxyViewTest, OverlayPaintsOnThePictureInEveryFrameBeforeTheBlit)
{
    build();
    SDL_Surface* screen = Screen::surface();
    g_overlayCalls = 0;
    setGalaxyOverlayHook(paintOverlay);
    restAt(SectorPath(), 0);
    GalaxyView::draw();
    g_viewChanged = false;
    g_cluesChanged = false;
    SDL_FillRect(screen, nullptr, 0);
    GalaxyView::draw();  // no recomposition, but the overlay's turn all the same
    setGalaxyOverlayHook(nullptr);
    EXPECT_EQ(g_overlayCalls, 2);
    EXPECT_EQ(pixelAt(screen, 101, 101), 0xf800);
    EXPECT_EQ(pixelAt(screen, 99, 99), pixelAt(GalaxyView::surface(), 99, 99));
}

TEST(MarkerPhase, FallsOneDegreeEveryFiveMilliseconds)
{
    struct Case {
        uint32_t ticks;
        int phase;
    };
    const Case cases[] = {{0, 0}, {4, 338}, {5, 338}, {10, 337}, {905, 158}, {1805, 338}, {0xffffffffu, 0}, {0xfffffffbu, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(markerPhase(c.ticks), c.phase) << c.ticks;
}

TEST_F(GalaxyViewTest, MarkersAtTheViewsEdgeAreClippedOrSkipped)
{
    FakeClock clock;  // phase 0: the ship's pies cover east..south and west..north
    SDL_Surface* view = build();
    ASSERT_NE(view, nullptr);
    SDL_Surface* screen = Screen::surface();
    ASSERT_NE(screen, nullptr);
    restAt(SectorPath(), 0);

    struct Case {
        float x;        // galaxy x at y = 0 (depth 0: pixel 240 + trunc(x * 0.0048))
        int pixel;      // its column
        bool drawn;
    };
    const Case cases[] = {{-50000.0f, 0, false}, {-49895.8f, 1, true}, {49895.8f, 479, true}, {50000.0f, 480, false}};
    for (const Case& c : cases) {
        Player ship;
        ship.setId(3);
        ship.setName("A captain whose name runs on");
        ship.setPosition(Vec2(c.x, 0.0f));
        setLocalPlayer(&ship);
        SDL_FillRect(screen, nullptr, 0);
        GalaxyView::draw();
        // Only the view square changes; the marker shows exactly when it may.
        int shipPixels = 0;
        const Uint16 shipColour = static_cast<Uint16>(SDL_MapRGB(screen->format, 0x1f, 0xbf, 0xdf));
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 800; ++x) {
                Uint16 p = pixelAt(screen, x, y);
                if (x >= 480) {
                    ASSERT_EQ(p, 0) << "spilled at " << x << "," << y;
                }
                shipPixels += p == shipColour;
            }
        }
        EXPECT_EQ(shipPixels > 0, c.drawn) << c.pixel;
        if (c.pixel == 1) {
            // The south-east quarter lies right of the pixel; the hole stays open.
            EXPECT_EQ(pixelAt(screen, 4, 245), shipColour);
            EXPECT_NE(pixelAt(screen, 2, 241), shipColour);
        }
        setLocalPlayer(nullptr);
    }
}

// A captain's name is drawn once into a picture of its own: a new name or colour must
// show at once, and the picture goes with the captain.
TEST_F(GalaxyViewTest, ANamesPictureFollowsRenamesAndRecoloursAndLeavesWithTheCaptain)
{
    FakeClock clock;
    build();
    SDL_Surface* screen = Screen::surface();
    restAt(SectorPath(), 0);
    auto namePixels = [&](uint32_t rgba) {  // the name's place right of a ship at (240, 240)
        const Uint16 colour = static_cast<Uint16>(
            SDL_MapRGB(screen->format, static_cast<Uint8>(rgba >> 24), static_cast<Uint8>(rgba >> 16),
                       static_cast<Uint8>(rgba >> 8)));
        int n = 0;
        for (int y = 230; y < 240; ++y)
            for (int x = 250; x < 360; ++x)
                n += pixelAt(screen, x, y) == colour;
        return n;
    };
    Player captain;
    captain.setId(3);
    captain.setName("I");
    captain.setPosition(Vec2(0.0f, 0.0f));
    remotePlayers()[3] = captain;
    GalaxyView::draw();
    const int one = namePixels(PLAYER_COLOURS[3]);
    ASSERT_GT(one, 0);
    EXPECT_EQ(GalaxyView::nameLabelCount(), 1u);

    remotePlayers()[3].setName("IIII");
    GalaxyView::draw();
    EXPECT_EQ(namePixels(PLAYER_COLOURS[3]), 4 * one);

    remotePlayers()[3].setId(4);  // the colour goes by id
    GalaxyView::draw();
    EXPECT_EQ(namePixels(PLAYER_COLOURS[3]), 0);
    EXPECT_EQ(namePixels(PLAYER_COLOURS[4]), 4 * one);

    remotePlayers()[3].clearName();
    GalaxyView::draw();
    EXPECT_EQ(namePixels(PLAYER_COLOURS[4]), 0);
    EXPECT_EQ(GalaxyView::nameLabelCount(), 0u);

    remotePlayers()[3].setName("IIII");
    remotePlayers()[5] = captain;
    remotePlayers()[5].setPosition(offMapPosition());  // not on the map, still known
    GalaxyView::draw();
    EXPECT_EQ(GalaxyView::nameLabelCount(), 2u);
    remotePlayers().erase(3);
    GalaxyView::draw();
    EXPECT_EQ(namePixels(PLAYER_COLOURS[4]), 0);
    EXPECT_EQ(GalaxyView::nameLabelCount(), 1u);
    clearRemotePlayers();
    GalaxyView::draw();
    EXPECT_EQ(GalaxyView::nameLabelCount(), 0u);
}

TEST_F(GalaxyViewTest, CursorAfterTheZoomAndPrizeOnlyOnceFound)
{
    FakeClock clock;
    build();
    SDL_Surface* screen = Screen::surface();
    const SectorPath path = pathOf({5, 5, 5, 5, 5, 5, 5});
    restAt(path, 7);
    g_cursorPosition = Vec2(0.0f, 0.0f);
    const Uint16 green = static_cast<Uint16>(SDL_MapRGB(screen->format, 0x3f, 0xff, 0x3f));
    auto count = [&](Uint16 colour) {
        int n = 0;
        for (int y = 220; y < 260; ++y)
            for (int x = 220; x < 260; ++x)
                n += pixelAt(screen, x, y) == colour;
        return n;
    };

    g_viewWidth = viewWidthAtDepth(7) * 1.01f;  // still zooming
    GalaxyView::draw();
    EXPECT_EQ(count(green), 0);
    g_viewWidth = g_targetViewWidth;
    g_viewCentre = Vec2(0.5f, 0.0f);  // panning goes on
    GalaxyView::draw();
    EXPECT_GT(count(green), 0);

    g_prizeStar.setPosition(Vec2(0.0f, 0.0f));
    g_viewChanged = true;
    g_zoomDepth = 6;
    setPrizeFound(false);
    GalaxyView::draw();
    EXPECT_EQ(count(0xffff), 0);
    setPrizeFound(true);
    GalaxyView::draw();
    EXPECT_GT(count(0xffff), 0);
}

}  // namespace
