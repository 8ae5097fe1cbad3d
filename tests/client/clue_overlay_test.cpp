#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "client/panels/clue_overlay.h"
#include "client/screen.h"
#include "client/views/galaxy_view.h"
#include "client/views/navigator.h"
#include "client/views/transform.h"
#include "tests/support/drawing.h"
#include "tests/support/world_reset.h"
#include "world/clues.h"
#include "world/galaxy.h"
#include "world/navigation.h"
#include "world/util/vec2.h"

namespace {

using namespace testsupport;

// A view at rest on a centre and width; the change flag set as after any move.
void viewAt(const Vec2& centre, float width)
{
    g_viewCentre = g_targetViewCentre = centre;
    g_viewWidth = g_targetViewWidth = width;
    g_viewChanged = true;
}

Information clueAt(int32_t type, const Vec2& position, float value1, float value2 = 0.0f)
{
    return Information(type, position, value1, value2);
}

// 480 light years across the view: pixel 240 + x is the galaxy coordinate x.
const float PIXEL_VIEW = 480.0f;

struct Point {
    int x;
    int y;
};

// The overlay on the dummy driver with the window open and no clues; the view is
// the whole galaxy unless a test moves it.
class ClueOverlayTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        m_screen.reset(new TestScreen());
        m_overlay.reset(new ClueOverlay());
    }
    void TearDown() override
    {
        m_overlay.reset();
        m_screen.reset();
        WorldTest::TearDown();
    }

    static uint32_t region(int x, int y) { return pixelAt(ClueOverlay::regionLayer(), x, y); }
    static uint32_t outline(int x, int y) { return pixelAt(ClueOverlay::outlineLayer(), x, y); }
    static int excludedPixels(const SDL_Rect& area)
    {
        return countPixels(ClueOverlay::regionLayer(), area, EXCLUSION_PIXEL);
    }
    static SDL_Rect wholeView() { return rect(0, 0, 480, 480); }

    std::unique_ptr<TestScreen> m_screen;
    std::unique_ptr<ClueOverlay> m_overlay;
};

TEST_F(ClueOverlayTest, WithoutCluesBothLayersStayBlackAndTheViewIsUntouched)
{
    GalaxyView view;
    viewAt(Vec2(0.0f, 0.0f), FULL_VIEW_WIDTH);
    GalaxyView::compose();
    const std::string before = pixelBytes(GalaxyView::surface(), wholeView());
    ClueOverlay::update(false);
    EXPECT_EQ(countPixelsOtherThan(ClueOverlay::regionLayer(), wholeView(), 0), 0);
    EXPECT_EQ(countPixelsOtherThan(ClueOverlay::outlineLayer(), wholeView(), 0), 0);
    EXPECT_EQ(pixelBytes(GalaxyView::surface(), wholeView()), before);
}

// Each kind of clue against the pixels it must shade and those it must leave.
TEST_F(ClueOverlayTest, EachKindOfClueShadesWhereThePrizeCannotBe)
{
    struct Case {
        const char* name;
        Information clue;
        Vec2 centre;
        float width;
        std::vector<Point> shaded;
        std::vector<Point> clear;
    };
    const Vec2 origin(0.0f, 0.0f);
    const float depth1 = viewWidthAtDepth(1);
    const std::vector<Case> cases = {
        // The prize within 100 of the centre: everything farther is shaded.
        {"disc, prize within", clueAt(CLUE_WITHIN, origin, 100.0f), origin, PIXEL_VIEW,
         {{390, 240}, {240, 130}, {5, 5}, {474, 474}}, {{240, 240}, {330, 240}, {240, 150}}},
        // The prize not within 50 of (100, 0): only that disc is shaded.
        {"disc, prize not within", clueAt(CLUE_NOT_WITHIN, Vec2(100.0f, 0.0f), 50.0f), origin, PIXEL_VIEW,
         {{340, 240}, {340, 200}, {380, 240}}, {{240, 240}, {400, 240}, {340, 180}}},
        // Seen from far west, the wedge 0.05 .. 0.8 rad crosses the view along its
        // lower ray only: the part below the line y = (x + 1000) tan 0.05 is shaded.
        {"wedge, one ray", clueAt(CLUE_NOT_IN_DIRECTION, Vec2(-1000.0f, 0.0f), 0.05f, 0.8f), origin, PIXEL_VIEW,
         {{240, 320}, {10, 470}, {470, 470}, {10, 300}}, {{240, 260}, {10, 10}, {470, 10}, {470, 290}}},
        // From the centre, the prize lies east (315 .. 45 degrees): the rest is shaded.
        {"wedge, two rays", clueAt(CLUE_IN_DIRECTION, origin, SECTOR_BOUNDS_4[3], SECTOR_BOUNDS_4[0]), origin,
         PIXEL_VIEW, {{80, 240}, {240, 80}, {240, 400}, {10, 10}}, {{400, 240}, {400, 110}, {400, 300}, {470, 470}}},
        // At depth 1 on the middle sector: the prize in its middle cell.
        {"sector, prize in", clueAt(CLUE_IN_SECTOR, origin, 5500000.0f), origin, depth1,
         {{100, 240}, {240, 100}, {5, 475}, {400, 400}}, {{240, 240}, {165, 165}, {315, 315}}},
        {"sector, prize not in", clueAt(CLUE_NOT_IN_SECTOR, origin, 5500000.0f), origin, depth1,
         {{240, 240}, {165, 165}, {315, 315}}, {{100, 240}, {240, 100}, {5, 475}, {400, 400}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearInformation();
        addInformation(c.clue);
        viewAt(c.centre, c.width);
        ClueOverlay::update(false);
        for (const Point& p : c.shaded)
            EXPECT_EQ(region(p.x, p.y), EXCLUSION_PIXEL) << p.x << "," << p.y;
        for (const Point& p : c.clear)
            EXPECT_EQ(region(p.x, p.y), 0u) << p.x << "," << p.y;
        // A clue that crosses the view is outlined and never fills it.
        EXPECT_GT(countPixels(ClueOverlay::outlineLayer(), wholeView(), OUTLINE_PIXEL), 0);
        EXPECT_LT(excludedPixels(wholeView()), 480 * 480);
    }
}

// A clue that rules out the whole view tints all of it, draws no outline and moves
// to the front of the list; the record before it stays in the list.
TEST_F(ClueOverlayTest, AClueRulingOutTheWholeViewTintsItAllAndMovesToTheFront)
{
    struct Case {
        const char* name;
        Information clue;
        Vec2 centre;
        float width;
    };
    const Vec2 origin(0.0f, 0.0f);
    const std::vector<Case> cases = {
        {"disc holding every corner", clueAt(CLUE_NOT_WITHIN, Vec2(10.0f, -20.0f), 400.0f), origin, PIXEL_VIEW},
        {"disc far away", clueAt(CLUE_WITHIN, Vec2(2000.0f, 0.0f), 500.0f), origin, PIXEL_VIEW},
        {"sector elsewhere", clueAt(CLUE_IN_SECTOR, origin, 7000000.0f), origin, viewWidthAtDepth(1)},
        {"the sector in view", clueAt(CLUE_NOT_IN_SECTOR, origin, 5000000.0f), origin, viewWidthAtDepth(1)},
        {"wedge pointing away", clueAt(CLUE_IN_DIRECTION, Vec2(2000.0f, 0.0f), SECTOR_BOUNDS_4[3],
                                       SECTOR_BOUNDS_4[0]), origin, PIXEL_VIEW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearInformation();
        // A clue far off that shades nothing in view.
        g_informationList.push_back(clueAt(CLUE_NOT_WITHIN, Vec2(40000.0f, 40000.0f), 10.0f));
        g_informationList.push_back(c.clue);
        viewAt(c.centre, c.width);
        ClueOverlay::update(false);
        EXPECT_EQ(excludedPixels(wholeView()), 480 * 480);
        EXPECT_EQ(countPixelsOtherThan(ClueOverlay::outlineLayer(), wholeView(), 0), 0);
        const std::vector<Information> list = copyInformationList();
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].type(), c.clue.type());
        EXPECT_EQ(list[0].value1(), c.clue.value1());
    }
}

// A disc of pixel radius 9999 is a circle; from 10000 on its edge is a straight line.
// With the disc's rightmost point at the view's centre column, a circle leaves the
// pixels just left of the centre in the top row outside (it bends by 2.9 pixels over
// 240 rows), the line takes them in.
TEST_F(ClueOverlayTest, PixelRadius9999IsACircleAnd10000ItsTangent)
{
    viewAt(Vec2(0.0f, 0.0f), PIXEL_VIEW);
    for (float r : {9999.0f, 10000.0f}) {
        clearInformation();
        addInformation(clueAt(CLUE_NOT_WITHIN, Vec2(-r, 0.0f), r));
        ClueOverlay::update(false);
        const bool polygon = r >= 10000.0f;
        EXPECT_EQ(region(238, 0) == EXCLUSION_PIXEL, polygon) << r;
        EXPECT_EQ(region(238, 479) == EXCLUSION_PIXEL, polygon) << r;
        EXPECT_EQ(region(235, 240), EXCLUSION_PIXEL) << r;
        EXPECT_EQ(region(245, 240), 0u) << r;
    }
}

// A radius whose pixel radius is far beyond 32 bits is worked out in double and drawn
// as the tangent: at the star level, the prize within 3e8 of a point 3e8 west of the
// view centre leaves the western half clear.
TEST_F(ClueOverlayTest, AHugeRadiusIsDrawnAsItsTangentNotWrappedIntoACircle)
{
    viewAt(Vec2(0.0f, 0.0f), viewWidthAtDepth(7));
    addInformation(clueAt(CLUE_WITHIN, Vec2(-3.0e8f, 0.0f), 3.0e8f));
    ClueOverlay::update(false);
    EXPECT_EQ(region(100, 240), 0u);
    EXPECT_EQ(region(100, 10), 0u);
    EXPECT_EQ(region(400, 240), EXCLUSION_PIXEL);
    EXPECT_EQ(region(400, 470), EXCLUSION_PIXEL);
}

// Seen from beyond the view's top-right corner, a wedge whose lower ray runs exactly
// through the bottom-right corner crosses edges three times and needs nine polygon
// points: all of them are drawn, and the wedge covers the view but for the corner
// cut off beyond its upper ray.
TEST_F(ClueOverlayTest, ATwoRayWedgeNeedingMoreThanEightPointsIsDrawnWhole)
{
    viewAt(Vec2(0.0f, 0.0f), PIXEL_VIEW);
    const Vec2 apex(480.0f, -480.0f);
    const float s = (Vec2(240.0f, 240.0f) - apex).angle();  // through the bottom-right corner
    const float e = 2.6f;
    addInformation(clueAt(CLUE_NOT_IN_DIRECTION, apex, s, e));
    ClueOverlay::update(false);
    const double ex = std::cos(static_cast<double>(e)), ey = std::sin(static_cast<double>(e));
    int wrong = 0, shaded = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 480; ++x) {
            // Signed distance from the upper ray's line: positive inside the wedge.
            const double dx = x - 240 + 0.5 - apex.x, dy = y - 240 + 0.5 - apex.y;
            const double side = dx * ey - dy * ex;
            if (std::fabs(side) <= 2.0)
                continue;
            const bool excluded = region(x, y) == EXCLUSION_PIXEL;
            wrong += excluded != (side > 0.0);
            shaded += excluded;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(shaded, 480 * 400);
}

// Panning from the middle sector at depth 1 to its eastern neighbour: the sector's
// eastern edge crosses the view, and a sector clue shades exactly the side of it
// where the prize cannot be, in every frame of the pan. A centre inside the sector
// is not enough to count the view as inside it.
TEST_F(ClueOverlayTest, PanningAcrossASectorEdgeShadesEachSideOfItFrameByFrame)
{
    const float w = viewWidthAtDepth(1);
    const float edge = viewWidthAtDepth(1) / 2.0f;  // the middle sector's eastern edge
    for (int32_t type : {CLUE_IN_SECTOR, CLUE_NOT_IN_SECTOR}) {
        SCOPED_TRACE(type);
        const bool prizeIn = type == CLUE_IN_SECTOR;
        clearInformation();
        g_informationList.push_back(clueAt(CLUE_NOT_WITHIN, Vec2(-40000.0f, 40000.0f), 10.0f));
        g_informationList.push_back(clueAt(type, Vec2(0.0f, 0.0f), 5000000.0f));
        Navigator::reset();
        g_zoomDepth = 1;
        g_sectorPath[0] = 5;
        viewAt(Vec2(0.0f, 0.0f), w);
        g_sectorPath[0] = 6;
        g_targetViewCentre = Vec2(w, 0.0f);
        int framesAcross = 0;
        for (int frame = 0; frame < 500 && Navigator::viewChanged(); ++frame) {
            const std::vector<Information> order = copyInformationList();
            ClueOverlay::update(false);
            const float c = Navigator::viewCentre().x;
            int column = 0, unused = 0;
            Vec2(edge - c, 0.0f).toScreen(column, unused, w);
            if (column >= 4 && column <= 476) {
                ++framesAcross;
                for (int y : {2, 240, 477}) {
                    EXPECT_EQ(region(column - 3, y) == EXCLUSION_PIXEL, !prizeIn) << "frame " << frame;
                    EXPECT_EQ(region(column + 3, y) == EXCLUSION_PIXEL, prizeIn) << "frame " << frame;
                }
                // A view reaching across the edge is never taken as wholly inside
                // or outside: the list keeps its order.
                EXPECT_EQ(copyInformationList()[0].type(), order[0].type()) << "frame " << frame;
            }
            Navigator::update();
        }
        EXPECT_FALSE(Navigator::viewChanged());
        EXPECT_GT(framesAcross, 5);
        // Settled on the neighbour, the sector only touches the view: the prize-in
        // clue rules out the whole view and comes first; the other shades nothing.
        clearInformation();
        g_informationList.push_back(clueAt(CLUE_NOT_WITHIN, Vec2(-40000.0f, 40000.0f), 10.0f));
        g_informationList.push_back(clueAt(type, Vec2(0.0f, 0.0f), 5000000.0f));
        g_viewChanged = true;
        ClueOverlay::update(false);
        EXPECT_EQ(excludedPixels(wholeView()), prizeIn ? 480 * 480 : 0);
        EXPECT_EQ(copyInformationList()[0].type() == type, prizeIn);
    }
}

// Zoomed into a corner cell of a sector, the view lies inside it up to the last
// bits of the summed centres, and a not-in-sector clue rules all of it out.
TEST_F(ClueOverlayTest, AViewZoomedIntoASectorsCornerCellLiesInsideIt)
{
    for (int32_t digit : {1, 3, 7, 9}) {
        SCOPED_TRACE(digit);
        SectorPath path;
        path[0] = 6;
        path[1] = digit;
        clearInformation();
        g_informationList.push_back(clueAt(CLUE_NOT_WITHIN, Vec2(-40000.0f, 40000.0f), 10.0f));
        g_informationList.push_back(clueAt(CLUE_NOT_IN_SECTOR, Vec2(0.0f, 0.0f), 6000000.0f));
        viewAt(sectorCentre(path, 2), viewWidthAtDepth(2));
        ClueOverlay::update(false);
        EXPECT_EQ(excludedPixels(wholeView()), 480 * 480);
        EXPECT_EQ(copyInformationList()[0].type(), CLUE_NOT_IN_SECTOR);
    }
}

// The outline lies on the red side of the border, one pixel wide, and not along the
// galaxy view's own edges.
TEST_F(ClueOverlayTest, TheOutlineRunsOnTheRedSideAndNotAlongTheViewsEdges)
{
    viewAt(Vec2(0.0f, 0.0f), PIXEL_VIEW);
    // The western half ruled out (a disc so large its edge is a straight line).
    addInformation(clueAt(CLUE_NOT_WITHIN, Vec2(-1.0e6f, 0.0f), 1.0e6f));
    ClueOverlay::update(false);
    int outlined = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 480; ++x) {
            const bool red = region(x, y) == EXCLUSION_PIXEL;
            const bool blackNeighbour = (x < 479 && region(x + 1, y) == 0) || (x > 0 && region(x - 1, y) == 0) ||
                                        (y < 479 && region(x, y + 1) == 0) || (y > 0 && region(x, y - 1) == 0);
            const uint32_t o = outline(x, y);
            ASSERT_TRUE(o == 0 || o == OUTLINE_PIXEL);
            EXPECT_EQ(o == OUTLINE_PIXEL, red && blackNeighbour) << x << "," << y;
            outlined += o == OUTLINE_PIXEL;
        }
    }
    EXPECT_EQ(outlined, 480);  // one column, along the border only
    EXPECT_EQ(countPixels(ClueOverlay::outlineLayer(), rect(0, 0, 1, 480), OUTLINE_PIXEL), 0);
}

// Overlapping clues make one red region with one outline round the union.
TEST_F(ClueOverlayTest, OverlappingCluesShareOneRegionAndOneOutline)
{
    viewAt(Vec2(0.0f, 0.0f), PIXEL_VIEW);
    addInformation(clueAt(CLUE_NOT_WITHIN, Vec2(-50.0f, 0.0f), 80.0f));
    addInformation(clueAt(CLUE_NOT_WITHIN, Vec2(50.0f, 0.0f), 80.0f));
    ASSERT_EQ(copyInformationList().size(), 2u);
    ClueOverlay::update(false);
    // The western circle's eastern point lies inside the eastern disc: no outline.
    EXPECT_EQ(region(240 + 29, 240), EXCLUSION_PIXEL);
    EXPECT_EQ(outline(240 + 29, 240), 0u);
    EXPECT_EQ(outline(240, 240), 0u);
    // Along the middle row the union is one run, outlined at its two ends only.
    std::vector<int> outlined;
    for (int x = 0; x < 480; ++x)
        if (outline(x, 240) == OUTLINE_PIXEL)
            outlined.push_back(x);
    ASSERT_EQ(outlined.size(), 2u);
    EXPECT_EQ(excludedPixels(rect(0, 240, 480, 1)), outlined[1] - outlined[0] + 1);
    EXPECT_NEAR(outlined[0], 240 - 50 - 80, 1);
    EXPECT_NEAR(outlined[1], 240 + 50 + 80, 1);
}

// On the galaxy view, the tint meets a freshly composed picture exactly once: in the
// frames where the view or the clues changed, never in a frame at rest.
TEST_F(ClueOverlayTest, TheGalaxyViewIsTintedOncePerComposition)
{
    GalaxyView view;
    setGalaxyOverlayHook(ClueOverlay::updateForGalaxyView);
    viewAt(Vec2(0.0f, 0.0f), FULL_VIEW_WIDTH);
    GalaxyView::compose();
    const std::string plain = pixelBytes(GalaxyView::surface(), wholeView());
    const uint32_t plainCentre = rgbAt(GalaxyView::surface(), 240, 240);
    const uint32_t plainCorner = rgbAt(GalaxyView::surface(), 5, 5);
    // What the region layer blitted with its alpha and colour key would make of it.
    SDL_Surface* expected = createSurface16(480, 480, SDL_SWSURFACE);
    ASSERT_EQ(SDL_BlitSurface(GalaxyView::surface(), nullptr, expected, nullptr), 0);

    addInformation(clueAt(CLUE_NOT_WITHIN, Vec2(0.0f, 0.0f), 20000.0f));
    GalaxyView::draw();  // the view changed
    g_viewChanged = false;
    const std::string tinted = pixelBytes(GalaxyView::surface(), wholeView());
    EXPECT_NE(tinted, plain);
    // Exactly that, outline aside.
    ASSERT_EQ(SDL_BlitSurface(ClueOverlay::regionLayer(), nullptr, expected, nullptr), 0);
    int differing = 0, outlined = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 480; ++x) {
            if (pixelAt(ClueOverlay::outlineLayer(), x, y) == OUTLINE_PIXEL) {
                outlined += pixelAt(GalaxyView::surface(), x, y) == OUTLINE_PIXEL;
                continue;
            }
            differing += pixelAt(GalaxyView::surface(), x, y) != pixelAt(expected, x, y);
        }
    }
    SDL_FreeSurface(expected);
    EXPECT_EQ(differing, 0);
    EXPECT_GT(outlined, 100);
    EXPECT_NE(rgbAt(GalaxyView::surface(), 240, 240), plainCentre);
    EXPECT_EQ(rgbAt(GalaxyView::surface(), 5, 5), plainCorner);

    for (int frame = 0; frame < 3; ++frame)
        GalaxyView::draw();
    EXPECT_EQ(pixelBytes(GalaxyView::surface(), wholeView()), tinted);

    Navigator::markCluesChanged();
    GalaxyView::draw();
    Navigator::clearCluesChanged();
    EXPECT_EQ(pixelBytes(GalaxyView::surface(), wholeView()), tinted);
}

}  // namespace
