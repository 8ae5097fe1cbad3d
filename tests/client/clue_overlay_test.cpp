#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/panels/clue_overlay.h"
#include "client/panels/minimap.h"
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

// The middle of what a pixel of PIXEL_VIEW shows, in galaxy units from the centre:
// the view truncates toward zero, so pixel 240 + k holds [k, k + 1] right of the
// centre, [k - 1, k] left of it, and pixel 240 the doubled [-1, 1].
double viewPixelCentre(int pixel)
{
    const int k = pixel - 240;
    return k > 0 ? k + 0.5 : (k < 0 ? k - 0.5 : 0.0);
}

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
        {"sector touching only the far corner", clueAt(CLUE_IN_SECTOR, origin, 3000000.0f), origin,
         viewWidthAtDepth(1)},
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

// A disc's edge is its circle at every radius, however large: with the disc's
// rightmost point at the view's centre, the circle bends away by 2.9 pixels over 240
// rows, and the top row's pixels just left of the centre stay clear while those a
// little farther in are ruled out.
TEST_F(ClueOverlayTest, ADiscIsDrawnAsItsCircleAtEveryRadius)
{
    viewAt(Vec2(0.0f, 0.0f), PIXEL_VIEW);
    for (float r : {9999.0f, 10000.0f, 100000.0f}) {
        clearInformation();
        addInformation(clueAt(CLUE_NOT_WITHIN, Vec2(-r, 0.0f), r));
        ClueOverlay::update(false);
        const bool bent = r < 100000.0f;  // 0.3 pixels at the largest
        EXPECT_EQ(region(238, 0) == EXCLUSION_PIXEL, !bent) << r;
        EXPECT_EQ(region(238, 479) == EXCLUSION_PIXEL, !bent) << r;
        EXPECT_EQ(region(235, 0), EXCLUSION_PIXEL) << r;
        EXPECT_EQ(region(235, 240), EXCLUSION_PIXEL) << r;
        EXPECT_EQ(region(241, 240), 0u) << r;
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
    const double sx = std::cos(static_cast<double>(s)), sy = std::sin(static_cast<double>(s));
    int wrong = 0, shaded = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 480; ++x) {
            // Signed distance from the upper ray's line: positive inside the wedge.
            const double dx = viewPixelCentre(x) - apex.x, dy = viewPixelCentre(y) - apex.y;
            const double side = dx * ey - dy * ex;
            // Pixels along either ray are the edge's own (the lower one grazes the
            // corner pixel).
            if (std::fabs(side) <= 2.0 || std::fabs(dx * sy - dy * sx) <= 2.0)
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
        // Settled on the neighbour, the sector only touches the view's area, but the
        // view's first column shows the pixel of ground beyond its west edge, which
        // is the sector's: the prize-in clue leaves that column clear (and the next,
        // whose ground touches the sector's edge), tints the rest and rules out less
        // than the whole view; the other shades nothing.
        clearInformation();
        g_informationList.push_back(clueAt(CLUE_NOT_WITHIN, Vec2(-40000.0f, 40000.0f), 10.0f));
        g_informationList.push_back(clueAt(type, Vec2(0.0f, 0.0f), 5000000.0f));
        g_viewChanged = true;
        ClueOverlay::update(false);
        EXPECT_EQ(excludedPixels(rect(0, 0, 1, 480)), 0);
        EXPECT_EQ(excludedPixels(rect(2, 0, 478, 480)), prizeIn ? 478 * 480 : 0);
        EXPECT_EQ(copyInformationList()[0].type(), CLUE_NOT_WITHIN);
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
    // The union reaches from -130 to 130; the outermost pixels wholly inside it hold
    // [-129, -128] and [128, 129].
    EXPECT_EQ(outlined[0], 240 - 128);
    EXPECT_EQ(outlined[1], 240 + 128);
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


// Where the prize may lie by one clue, as the clue engine means it: within the disc
// (distance below the radius) or not, inside the wedge (angleInArc) or not, inside
// the sector's square or not.
bool prizeMayLie(const Information& clue, const Vec2& q)
{
    const Vec2 p = clue.position();
    switch (clue.type()) {
    case CLUE_WITHIN: return (q - p).length() <= clue.value1();
    case CLUE_NOT_WITHIN: return (q - p).length() >= clue.value1();
    case CLUE_IN_DIRECTION:
    case CLUE_NOT_IN_DIRECTION: {
        const bool in = angleInArc((q - p).angle(), clue.value1(), clue.value2());
        return in == (clue.type() == CLUE_IN_DIRECTION);
    }
    case CLUE_IN_SECTOR:
    case CLUE_NOT_IN_SECTOR: {
        SectorPath path;
        int n = 0;
        for (int32_t code = static_cast<int32_t>(clue.value1()), div = 1000000; n < 7 && code / div % 10 != 0;
             div /= 10, ++n)
            path[n] = code / div % 10;
        const Vec2 c = sectorCentre(path, n);
        const float half = viewWidthAtDepth(n) / 2.0f;
        const bool in = std::fabs(q.x - c.x) < half && std::fabs(q.y - c.y) < half;
        return in == (clue.type() == CLUE_IN_SECTOR);
    }
    default: return true;
    }
}

// One painting target: the galaxy view on an area, or the minimap.
struct Target {
    const char* name;
    bool minimap;
    Vec2 centre;
    float width;
};

// Paints one clue for the target and gives the pixel the target shows a point at.
class OnePainting {
public:
    OnePainting(const Target& t, const Information& clue) : m_target(t)
    {
        clearInformation();
        addInformation(clue);
        if (!t.minimap)
            viewAt(t.centre, t.width);
        ClueOverlay::update(t.minimap);
    }
    // False when the target does not show the point.
    bool pixelOf(const Vec2& q, int& x, int& y) const
    {
        if (m_target.minimap)
            return minimapPixel(q, x, y);
        (q - m_target.centre).toScreen(x, y, m_target.width);
        return x >= 0 && x < 480 && y >= 0 && y < 480;
    }
    int size() const { return m_target.minimap ? 160 : 480; }

private:
    Target m_target;
};

// The prize's own pixel is never tinted by a clue it fulfils: prizes placed just
// inside what each clue allows, all round its edge, on the galaxy view at depths 0
// to 2 and on the minimap. Discs smaller than a pixel leave the pixels they touch
// clear and rule out everything else.
TEST_F(ClueOverlayTest, ThePrizesPixelIsNeverTintedByAClueItFulfils)
{
    const Vec2 spot(12345.6f, -2345.6f);  // no pixel or sector edge of its own
    SectorPath sectorPath;
    sectorPath[0] = 5;  // the sector at depth 2 that holds the spot
    sectorPath[1] = 6;
    const Vec2 sector = sectorCentre(sectorPath, 2);
    const float sectorHalf = viewWidthAtDepth(2) / 2.0f;
    const std::vector<Target> targets = {
        {"view at depth 0", false, Vec2(0.0f, 0.0f), viewWidthAtDepth(0)},
        {"view at depth 1", false, spot + Vec2(1234.5f, -987.6f), viewWidthAtDepth(1)},
        {"view at depth 2", false, spot + Vec2(-321.0f, 456.7f), viewWidthAtDepth(2)},
        {"minimap", true, Vec2(0.0f, 0.0f), FULL_VIEW_WIDTH},
    };
    struct Case {
        const char* name;
        Information clue;
        // A prize position on the allowed side of the edge, for a step 0..63 round it.
        std::function<Vec2(int)> prize;
    };
    const double turn = 2.0 * 3.14159265358979;
    auto onCircle = [spot, turn](float r) {
        return [spot, r, turn](int i) {
            const double a = turn * i / 64.0;
            return spot + Vec2(static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)));
        };
    };
    // Along the wedge's rays from the apex, a hair's breadth to the allowed side.
    auto alongRays = [spot](float s, float e, float side) {
        return [spot, s, e, side](int i) {
            const double t = (i % 2 == 0 ? s : e) + (i % 2 == 0 ? side : -side);
            const double d = 30.0 + 400.0 * (i / 2);
            return spot + Vec2(static_cast<float>(d * std::cos(t)), static_cast<float>(d * std::sin(t)));
        };
    };
    // Along the sector's four edges, 0.02 light years to the allowed side.
    auto alongEdges = [sector, sectorHalf](float side) {
        return [sector, sectorHalf, side](int i) {
            const float along = sectorHalf * (i / 4 / 8.0f - 1.0f) * 0.999f;
            const float across = sectorHalf + side;
            switch (i % 4) {
            case 0: return sector + Vec2(across, along);
            case 1: return sector + Vec2(-across, along);
            case 2: return sector + Vec2(along, across);
            default: return sector + Vec2(along, -across);
            }
        };
    };
    const float s = SECTOR_BOUNDS_8[1], e = SECTOR_BOUNDS_8[2];
    const std::vector<Case> cases = {
        {"within a tenth of a depth-0 pixel", clueAt(CLUE_WITHIN, spot, 20.0f), onCircle(19.99f)},
        {"within half a minimap pixel", clueAt(CLUE_WITHIN, spot, 300.0f), onCircle(299.9f)},
        {"within a few pixels, on the rim", clueAt(CLUE_WITHIN, spot, 1500.0f), onCircle(1499.9f)},
        {"not within a few pixels, on the rim", clueAt(CLUE_NOT_WITHIN, spot, 1500.0f), onCircle(1500.1f)},
        {"not within a sub-pixel disc", clueAt(CLUE_NOT_WITHIN, spot, 20.0f), onCircle(20.01f)},
        {"in a wedge, by its rays", clueAt(CLUE_IN_DIRECTION, spot, s, e), alongRays(s, e, 1e-3f)},
        {"not in a wedge, by its rays", clueAt(CLUE_NOT_IN_DIRECTION, spot, s, e), alongRays(s, e, -1e-3f)},
        {"in a sector, by its edges", clueAt(CLUE_IN_SECTOR, spot, 5600000.0f), alongEdges(-0.02f)},
        {"not in a sector, by its edges", clueAt(CLUE_NOT_IN_SECTOR, spot, 5600000.0f), alongEdges(0.02f)},
    };
    for (const Target& t : targets) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(t.name) + ", " + c.name);
            const OnePainting painting(t, c.clue);
            int shown = 0;
            for (int i = 0; i < 64; ++i) {
                const Vec2 prize = c.prize(i);
                ASSERT_TRUE(prizeMayLie(c.clue, prize)) << i;
                int x = 0, y = 0;
                if (!painting.pixelOf(prize, x, y))
                    continue;
                ++shown;
                EXPECT_EQ(region(x, y), 0u) << "prize " << i << " at pixel " << x << "," << y;
            }
            EXPECT_GT(shown, 0);
        }
        // The small disc rules out all but the few pixels it touches (at most 3 x 3
        // where it spans two pixels, at depth 2).
        const OnePainting tiny(t, clueAt(CLUE_WITHIN, spot, 20.0f));
        int x = 0, y = 0;
        if (tiny.pixelOf(spot, x, y)) {
            const int size = tiny.size();
            EXPECT_GE(excludedPixels(rect(0, 0, size, size)), size * size - 9) << t.name;
        }
    }
}

// Away from the shapes' edges the pictures are what the clues say: every pixel all
// of whose ground, and that of its neighbours, lies on one side of the clue is tinted
// exactly when that side is ruled out; only the pixels along the edges are left to
// the rounding.
TEST_F(ClueOverlayTest, AwayFromTheEdgesEveryPixelShowsTheClue)
{
    const Vec2 spot(12345.6f, -2345.6f);
    const std::vector<Target> targets = {
        {"view at depth 0", false, Vec2(0.0f, 0.0f), viewWidthAtDepth(0)},
        {"view at depth 2", false, spot + Vec2(-321.0f, 456.7f), viewWidthAtDepth(2)},
        {"minimap", true, Vec2(0.0f, 0.0f), FULL_VIEW_WIDTH},
    };
    const std::vector<Information> clues = {
        clueAt(CLUE_WITHIN, spot, 30000.0f),
        clueAt(CLUE_NOT_WITHIN, spot + Vec2(-500.0f, 300.0f), 2500.0f),
        clueAt(CLUE_IN_DIRECTION, spot, SECTOR_BOUNDS_4[1], SECTOR_BOUNDS_4[2]),
        clueAt(CLUE_NOT_IN_DIRECTION, spot + Vec2(3000.0f, 0.0f), SECTOR_BOUNDS_8[5], SECTOR_BOUNDS_8[6]),
        clueAt(CLUE_IN_SECTOR, spot, 6000000.0f),
        clueAt(CLUE_NOT_IN_SECTOR, spot, 6230000.0f),
    };
    for (const Target& t : targets) {
        for (const Information& clue : clues) {
            SCOPED_TRACE(std::string(t.name) + ", type " + std::to_string(clue.type()));
            const OnePainting painting(t, clue);
            const int size = painting.size();
            // Per pixel: 1 where all sampled ground is allowed, 2 where all is ruled
            // out, 3 where both occur; four samples a view pixel on each axis.
            std::vector<int> verdict(static_cast<size_t>(size * size), 0);
            for (int j = 0; j < 1920; ++j) {
                for (int i = 0; i < 1920; ++i) {
                    const Vec2 q = t.centre + Vec2(t.width * ((i + 0.5f) / 1920.0f - 0.5f),
                                                   t.width * ((j + 0.5f) / 1920.0f - 0.5f));
                    int x = 0, y = 0;
                    if (painting.pixelOf(q, x, y))
                        verdict[static_cast<size_t>(y * size + x)] |= prizeMayLie(clue, q) ? 1 : 2;
                }
            }
            int away = 0, wrong = 0;
            for (int y = 1; y + 1 < size; ++y) {
                for (int x = 1; x + 1 < size; ++x) {
                    const int v = verdict[static_cast<size_t>(y * size + x)];
                    bool uniform = v == 1 || v == 2;
                    for (int dy = -1; dy <= 1 && uniform; ++dy)
                        for (int dx = -1; dx <= 1 && uniform; ++dx)
                            uniform = verdict[static_cast<size_t>((y + dy) * size + x + dx)] == v;
                    if (!uniform)
                        continue;
                    ++away;
                    wrong += (region(x, y) == EXCLUSION_PIXEL) != (v == 2);
                }
            }
            EXPECT_EQ(wrong, 0);
            EXPECT_GT(away, size * size / 2);
        }
    }
}

// The depth-d sector that holds a point: at each depth the cell of the sector above
// it that the point lies in.
SectorPath sectorPathOf(const Vec2& q, int d)
{
    SectorPath path;
    for (int level = 1; level <= d; ++level) {
        const Vec2 c = sectorCentre(path, level - 1);
        const float half = viewWidthAtDepth(level) / 2.0f;
        const int column = q.x < c.x - half ? 0 : (q.x > c.x + half ? 2 : 1);
        const int row = q.y < c.y - half ? 7 : (q.y > c.y + half ? 1 : 4);
        path[level - 1] = row + column;
    }
    return path;
}

// The closed range of galaxy coordinates one pixel of the target shows on one axis:
// a view pixel what viewPixelCentre's comment says, a minimap pixel the three view
// pixels of the whole galaxy it reduces.
void pixelGround(const Target& t, double centre, int pixel, double& lo, double& hi)
{
    const double unit = t.width / 480.0;
    const int first = (t.minimap ? 3 * pixel : pixel) - 240, last = (t.minimap ? 3 * pixel + 2 : pixel) - 240;
    lo = centre + unit * (first > 0 ? first : first - 1);
    hi = centre + unit * (last < 0 ? last : last + 1);
}

// What a painted sector clue may and must tint, on one axis of the target: per
// pixel, whether its ground overlaps the sector by more than rounding, lies more
// than a pixel away from it, lies within it up to rounding, lies more than a pixel
// inside its edges.
struct SectorAxis {
    std::vector<char> meets, far, within, deep;

    SectorAxis(const Target& t, double centre, double sectorCentre, double sectorHalf, int count)
    {
        // A few float steps of coordinates near the rim, where a step is 1/256.
        const double rounding = 1.0 / 32.0;
        const double pixel = t.width / 480.0 * (t.minimap ? 3 : 1);
        const double s0 = sectorCentre - sectorHalf, s1 = sectorCentre + sectorHalf;
        for (int i = 0; i < count; ++i) {
            double lo = 0.0, hi = 0.0;
            pixelGround(t, centre, i, lo, hi);
            meets.push_back(std::min(hi, s1) - std::max(lo, s0) > rounding);
            far.push_back(lo > s1 + pixel || hi < s0 - pixel);
            within.push_back(lo >= s0 - rounding && hi <= s1 + rounding);
            deep.push_back(lo > s0 + pixel && hi < s1 - pixel);
        }
    }
};

// The pixels of the region layer that break the sector rule, as painted for one
// target: with the prize in the sector, a pixel whose ground meets the sector is
// never tinted and one farther than a pixel from it always is; with the prize not
// in it, a tinted pixel's ground lies within the sector, and a pixel more than a
// pixel inside its edges is always tinted.
int sectorRuleBreaks(const Target& t, int32_t code, bool prizeIn, int size)
{
    const Vec2 c = sectorCodeCentre(code);
    const double half = viewWidthAtDepth(sectorCodeLength(code)) / 2.0;
    const SectorAxis columns(t, t.centre.x, c.x, half, size), rows(t, t.centre.y, c.y, half, size);
    SDL_Surface* layer = ClueOverlay::regionLayer();
    int breaks = 0;
    for (int y = 0; y < size; ++y) {
        const Uint16* row = reinterpret_cast<const Uint16*>(static_cast<const Uint8*>(layer->pixels) + y * layer->pitch);
        for (int x = 0; x < size; ++x) {
            const bool tinted = row[x] == EXCLUSION_PIXEL;
            if (prizeIn)
                breaks += tinted ? columns.meets[x] && rows.meets[y] : columns.far[x] || rows.far[y];
            else
                breaks += tinted ? !(columns.within[x] && rows.within[y]) : columns.deep[x] && rows.deep[y];
        }
    }
    return breaks;
}

// Sectors at the galaxy's rim and corners, at every depth, on the minimap and on the
// galaxy view at rest at depths 0 to 3 on the sector that holds the prize: however
// narrow the sector is beside the area's pixels, a sector clue tints only what its
// rule allows, leaves the prize's pixel clear, and outlines what it tints. The prize
// lies just inside the sector's rim side, or just outside its inner side.
TEST_F(ClueOverlayTest, ASectorAtTheRimIsPaintedByItsRuleAtEveryDepth)
{
    std::vector<int32_t> codes;
    for (int32_t digit : {1, 2, 3, 4, 6, 7, 8, 9}) {
        int32_t code = 0;
        for (int32_t place = 1000000; place > 0; place /= 10) {
            code += digit * place;
            codes.push_back(code);
        }
    }
    // Rim sectors beside a corner's, and the middle one.
    for (int32_t code : {3333336, 9999998, 7777774, 1111112, 5555556})
        codes.push_back(code);
    for (int32_t code : codes) {
        const int32_t depth = sectorCodeLength(code);
        int32_t last = code;
        while (last % 10 == 0)
            last /= 10;
        last %= 10;
        // The rim side: toward the last digit's cell from its sector's centre.
        const Vec2 rim = keypadOffset(last, 1.0f);
        const Vec2 centre = sectorCodeCentre(code);
        const float half = viewWidthAtDepth(depth) / 2.0f;
        for (bool prizeIn : {true, false}) {
            const Information clue =
                clueAt(prizeIn ? CLUE_IN_SECTOR : CLUE_NOT_IN_SECTOR, Vec2(), static_cast<float>(code));
            const float reach = prizeIn ? half - 0.02f : -(half + 0.02f);
            const Vec2 prize = centre + Vec2(rim.x * reach, rim.y * reach);
            ASSERT_TRUE(prizeMayLie(clue, prize)) << code;
            std::vector<Target> targets = {{"minimap", true, Vec2(0.0f, 0.0f), FULL_VIEW_WIDTH}};
            for (int d = 0; d <= 3; ++d)
                targets.push_back({"view", false, sectorCentre(sectorPathOf(prize, d), d), viewWidthAtDepth(d)});
            for (size_t i = 0; i < targets.size(); ++i) {
                const Target& t = targets[i];
                SCOPED_TRACE(std::to_string(code) + (prizeIn ? " in" : " not in") + ", " + t.name +
                             (t.minimap ? "" : " at depth " + std::to_string(i - 1)));
                const OnePainting painting(t, clue);
                int x = 0, y = 0;
                ASSERT_TRUE(painting.pixelOf(prize, x, y));
                EXPECT_EQ(region(x, y), 0u) << "prize at pixel " << x << "," << y;
                const int size = painting.size();
                EXPECT_EQ(sectorRuleBreaks(t, code, prizeIn, size), 0);
                const int tinted = excludedPixels(rect(0, 0, size, size));
                if (tinted > 0 && tinted < size * size) {
                    EXPECT_GT(countPixels(ClueOverlay::outlineLayer(), rect(0, 0, size, size), OUTLINE_PIXEL), 0);
                }
            }
        }
    }
}

// Above the star level, a view that reaches a fifth of a pixel across a sector's
// edge reaches past it by more than the rounding of its sums (at the star level a
// fifth of a pixel lies within the allowance for that rounding): it is painted pixel
// by pixel, and the prize just across the edge keeps its pixel. With the prize in
// the middle sector, the view lies on its eastern neighbour, moved west; with the
// prize not in it, on the sector, moved east.
TEST_F(ClueOverlayTest, AViewReachingAFifthOfAPixelAcrossASectorEdgeIsPaintedPixelByPixel)
{
    for (int32_t depth = 1; depth <= 6; ++depth) {
        const float w = viewWidthAtDepth(depth);
        const float fifth = w / 480.0f / 5.0f;
        int32_t code = 0;
        for (int32_t i = 0, place = 1000000; i < depth; ++i, place /= 10)
            code += 5 * place;
        for (bool prizeIn : {true, false}) {
            SCOPED_TRACE(std::to_string(code) + (prizeIn ? " in" : " not in"));
            const Information clue =
                clueAt(prizeIn ? CLUE_IN_SECTOR : CLUE_NOT_IN_SECTOR, Vec2(), static_cast<float>(code));
            const Target t = {"view", false, Vec2(prizeIn ? w - fifth : fifth, 0.0f), w};
            const Vec2 prize(w / 2.0f + (prizeIn ? -fifth / 2.0f : fifth / 2.0f), 0.0f);
            ASSERT_TRUE(prizeMayLie(clue, prize));
            const OnePainting painting(t, clue);
            int x = 0, y = 0;
            ASSERT_TRUE(painting.pixelOf(prize, x, y));
            EXPECT_EQ(region(x, y), 0u) << "prize at pixel " << x << "," << y;
            EXPECT_EQ(sectorRuleBreaks(t, code, prizeIn, 480), 0);
            EXPECT_GT(countPixels(ClueOverlay::outlineLayer(), wholeView(), OUTLINE_PIXEL), 0);
            EXPECT_GT(excludedPixels(wholeView()), 0);
        }
    }
}

// A sector beside a view at rest, of the view's own depth or a deeper one along its
// edge: the view's first column and row show the pixel of ground beyond its west and
// north edges, so a prize-in sector there keeps that pixel of it clear, the prize's
// own among them; on the east and south the sector only touches what the view shows
// and rules the whole view out. A prize-not-in sector beside the view shades nothing
// the view shows of it.
TEST_F(ClueOverlayTest, ASectorBesideTheViewKeepsThePixelsThatShowIt)
{
    struct Case {
        int32_t viewDepth;
        int32_t code;
    };
    std::vector<Case> cases;
    for (int32_t depth : {1, 2, 3, 7}) {
        int32_t prefix = 0, place = 1000000;
        for (int32_t i = 0; i + 1 < depth; ++i, place /= 10)
            prefix += 5 * place;
        for (int32_t digit : {1, 2, 3, 4, 6, 7, 8, 9})
            cases.push_back({depth, prefix + digit * place});
    }
    // Depth-7 sectors along the middle of each edge of the view on sector 555.
    for (int32_t code : {5546666, 5582222, 5564444, 5528888})
        cases.push_back({3, code});
    for (const Case& c : cases) {
        SectorPath viewPath;
        for (int32_t i = 0; i < c.viewDepth; ++i)
            viewPath[i] = 5;
        const Target t = {"view", false, sectorCentre(viewPath, c.viewDepth), viewWidthAtDepth(c.viewDepth)};
        const Vec2 sector = sectorCodeCentre(c.code);
        const float sectorHalf = viewWidthAtDepth(sectorCodeLength(c.code)) / 2.0f, half = t.width / 2.0f;
        // The sector's point nearest the view's centre, a hair inside the sector.
        const auto nearest = [&](float view, float middle) {
            if (middle + sectorHalf <= view - half)
                return middle + sectorHalf - 0.02f;
            if (middle - sectorHalf >= view + half)
                return middle - sectorHalf + 0.02f;
            return std::min(std::max(view, middle - sectorHalf + 0.02f), middle + sectorHalf - 0.02f);
        };
        const Vec2 beside(nearest(t.centre.x, sector.x), nearest(t.centre.y, sector.y));
        for (bool prizeIn : {true, false}) {
            SCOPED_TRACE(std::to_string(c.code) + (prizeIn ? " in" : " not in") + ", view at depth " +
                         std::to_string(c.viewDepth));
            const Information clue =
                clueAt(prizeIn ? CLUE_IN_SECTOR : CLUE_NOT_IN_SECTOR, Vec2(), static_cast<float>(c.code));
            const Vec2 prize = prizeIn ? beside : t.centre;
            ASSERT_TRUE(prizeMayLie(clue, prize));
            const OnePainting painting(t, clue);
            int x = 0, y = 0;
            if (painting.pixelOf(prize, x, y)) {
                EXPECT_EQ(region(x, y), 0u) << "prize at pixel " << x << "," << y;
            }
            EXPECT_EQ(sectorRuleBreaks(t, c.code, prizeIn, 480), 0);
        }
    }
}

}  // namespace
