/*
 * Checks the navigator's shared static state and the sector arithmetic behind it. Zoom depth,
 * sector path, view width and centre, their targets, the cursor and two change flags are shared by
 * every Navigator, so the fixture resets them around each test. The free functions turn a depth
 * into a view width, a path or seven-digit code into a prefix length, and a path prefix into a map
 * centre summed from per-digit keypad offsets.
 */
#include <gtest/gtest.h>

#include <functional>

#include "world/navigation.h"

namespace {

SectorPath path(std::initializer_list<int32_t> digits)
{
    SectorPath p;
    int i = 0;
    for (int32_t d : digits) {
        p[i++] = d;
    }
    return p;
}

class NavigationTest : public ::testing::Test {
protected:
    // Resetting on both sides stops static state leaking between tests, whatever order they run
    // in.
    void SetUp() override { Navigator::reset(); }
    void TearDown() override { Navigator::reset(); }
};

TEST_F(NavigationTest, ResetKeepsTheCursorAndTheClueFlag)
{
    // Each piece of shared state is moved off its default first, so the reset's effect on each one
    // can be seen.
    const Star star(3, 15625, 0, 36, Vec2(10.0f, 20.0f), false, Artifact(-1));
    Navigator::setZoomDepth(7);
    Navigator::setSectorPath(path({1, 2, 3, 4, 5, 6, 7}));
    Navigator::setViewWidth(45.0f);
    Navigator::setViewCentre(Vec2(5.0f, 6.0f));
    g_targetViewWidth = 45.0f;
    g_targetViewCentre = Vec2(5.0f, 6.0f);
    g_cursorSelected = true;
    Navigator::setCursorStar(star);
    Navigator::setCursorPosition(Vec2(1.0f, 2.0f));
    Navigator::clearCluesChanged();
    g_viewChanged = false;

    Navigator navigator;  // constructing one resets the shared state
    // The view returns to depth 0, width 100000 and the origin, targets included, and the
    // selection drops, while the cursor star and cursor position survive.
    EXPECT_EQ(Navigator::zoomDepth(), 0);
    EXPECT_EQ(Navigator::sectorPath(), SectorPath());
    EXPECT_EQ(Navigator::viewWidth(), 100000.0f);
    EXPECT_EQ(Navigator::targetViewWidth(), 100000.0f);
    EXPECT_EQ(Navigator::viewCentre(), Vec2(0.0f, 0.0f));
    EXPECT_EQ(Navigator::targetViewCentre(), Vec2(0.0f, 0.0f));
    EXPECT_FALSE(g_cursorSelected);
    EXPECT_TRUE(Navigator::viewChanged());
    EXPECT_EQ(Navigator::cursorStar().id(), 15625);
    EXPECT_EQ(Navigator::cursorPosition(), Vec2(1.0f, 2.0f));
    EXPECT_FALSE(Navigator::cluesChanged());
    Navigator::markCluesChanged();
    EXPECT_TRUE(Navigator::cluesChanged());
}

TEST_F(NavigationTest, SettersRaiseTheViewFlagExceptTheCursors)
{
    // The flag is lowered before each setter so each one is tested alone, and a failure carries
    // that setter's name.
    const std::vector<std::pair<const char*, std::function<void()>>> raising = {
        {"depth", [] { Navigator::setZoomDepth(3); }},
        {"path", [] { Navigator::setSectorPath(path({4})); }},
        {"width", [] { Navigator::setViewWidth(3703.704f); }},
        {"centre", [] { Navigator::setViewCentre(Vec2(1.0f, 1.0f)); }},
        {"reset", [] { Navigator::reset(); }},
    };
    for (const auto& s : raising) {
        g_viewChanged = false;
        s.second();
        EXPECT_TRUE(Navigator::viewChanged()) << s.first;
    }
    g_viewChanged = false;
    Navigator::setCursorStar(makeNullStar());
    Navigator::setCursorPosition(Vec2(3.0f, 4.0f));
    EXPECT_FALSE(Navigator::viewChanged());
}

TEST_F(NavigationTest, SettledOnlyWhenExactlyOnTarget)
{
    g_zoomDepth = 7;
    EXPECT_TRUE(Navigator::settledAtStars());
    EXPECT_FALSE(Navigator::settledAtDepth6());

    // A centre off target by only 1e-30 already counts as moving, so the check is exact, and
    // moving without a width change is not zooming.
    g_targetViewCentre = Vec2(0.0f, 1e-30f);
    EXPECT_TRUE(Navigator::isMoving());
    EXPECT_FALSE(Navigator::isZooming());
    EXPECT_FALSE(Navigator::settledAtStars());
    g_targetViewCentre = g_viewCentre;

    g_targetViewWidth = 45.72474f;
    EXPECT_TRUE(Navigator::isZooming());
    EXPECT_TRUE(Navigator::isMoving());
    EXPECT_FALSE(Navigator::settledAtStars());
    g_viewWidth = g_targetViewWidth;
    EXPECT_TRUE(Navigator::settledAtStars());

    g_zoomDepth = 6;
    EXPECT_FALSE(Navigator::settledAtStars());
    EXPECT_TRUE(Navigator::settledAtDepth6());
}

TEST(SectorArithmeticTest, WidthsByDepth)
{
    // Each depth's width is a third of the one before; the tolerance is one part in a million of
    // the expected width.
    const float widths[] = {100000.0f, 33333.33f, 11111.11f, 3703.704f,
                            1234.568f, 411.5226f, 137.1742f, 45.72474f};
    for (int d = 0; d < 8; ++d) {
        EXPECT_NEAR(viewWidthAtDepth(d), widths[d], widths[d] * 1e-6) << d;
    }
}

TEST(SectorArithmeticTest, PathAndCodeLengths)
{
    EXPECT_EQ(sectorPathLength(path({2, 0, 4})), 3);
    EXPECT_EQ(sectorPathLength(SectorPath()), 0);
    EXPECT_EQ(sectorPathLength(path({1, 2, 3, 4, 5, 6, 7})), 7);
    EXPECT_EQ(sectorPathLength(path({0, 0, 0, 0, 0, 0, 9})), 7);

    struct Case {
        int32_t code;
        int32_t length;
    };
    // A code holds the path as seven digits, first digit most significant: 3710000 is path 3,7,1
    // and gives 3, 10 ends in the sixth place, a negative code counts by its digits, and a code
    // over seven digits gives 0.
    const Case cases[] = {{1000000, 1}, {1234567, 7}, {3710000, 3}, {4720000, 3},
                          {0, 0}, {10, 6}, {-4700000, 2}, {100000000, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(sectorCodeLength(c.code), c.length) << c.code;
    }
}

TEST(SectorArithmeticTest, Centres)
{
    const float w1 = viewWidthAtDepth(1);
    EXPECT_EQ(sectorCentre(path({7}), 1), Vec2(-w1, -w1));
    EXPECT_NEAR(w1, 33333.33f, 0.01f);
    const SectorPath all5 = path({5, 5, 5, 5, 5, 5, 5});
    for (int d = 0; d <= 7; ++d) {
        EXPECT_EQ(sectorCentre(all5, d), Vec2(0.0f, 0.0f)) << d;
        EXPECT_EQ(sectorCentre(path({9, 1, 3, 7, 2, 8, 6}), 0), Vec2(0.0f, 0.0f));
    }

    // Each depth's offset is added as a float: keypad rows run north to south.
    const SectorPath p371 = path({3, 7, 1});
    const float w2 = viewWidthAtDepth(2);
    const float w3 = viewWidthAtDepth(3);
    // Path 3,7,1 adds (w1, w1), then (-w2, -w2), then (-w3, w3): with w1 33333.33, w2 11111.11 and
    // w3 3703.704 that is x 18518.52 and y 25925.93.
    const Vec2 expected((w1 - w2) - w3, (w1 - w2) + w3);
    EXPECT_EQ(sectorCentre(p371, 3), expected);
    EXPECT_EQ(sectorCentre(p371), expected);
    EXPECT_EQ(sectorCodeCentre(3710000), expected);
    EXPECT_NEAR(expected.x, 18518.52f, 0.01f);
    EXPECT_NEAR(expected.y, 25925.93f, 0.01f);

    // A zero inside the prefix does not end it, and trailing zeros add nothing.
    EXPECT_EQ(sectorCodeCentre(2040000), sectorCentre(path({2, 0, 4}), 3));
    EXPECT_EQ(sectorCentre(path({6, 0, 0}), 3), Vec2(w1, 0.0f));
    EXPECT_EQ(sectorCodeCentre(0), Vec2(0.0f, 0.0f));
}

}  // namespace

namespace {

TEST(SectorArithmeticTest, KeypadOffsetsPutSevenEightNineNorthAndOneFourSevenWest)
{
    struct Case {
        int32_t digit;
        float x;
        float y;
    };
    // The keypad column sets x (1, 4, 7 at minus the width; 3, 6, 9 at plus) and the row sets y
    // (1, 2, 3 plus; 7, 8, 9 minus); 5, 0 and values outside 1 to 9 give no offset.
    const Case cases[] = {{1, -3, 3}, {2, 0, 3}, {3, 3, 3},  {4, -3, 0}, {5, 0, 0}, {6, 3, 0},
                          {7, -3, -3}, {8, 0, -3}, {9, 3, -3}, {0, 0, 0}, {10, 0, 0}, {-1, 0, 0}};
    for (const Case& c : cases) {
        const Vec2 offset = keypadOffset(c.digit, 3.0f);
        EXPECT_EQ(offset.x, c.x) << c.digit;
        EXPECT_EQ(offset.y, c.y) << c.digit;
    }
}

}  // namespace
