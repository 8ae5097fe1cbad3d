/*
 * Unit tests that pin the exact float results of the Vec2 helpers and the compass functions:
 * angles, the polar constructor, equality, both screen mappings, direction names, sector bounds,
 * the opposite bisector and the arc test. Nearly every check is EXPECT_EQ on floats, so a change
 * in rounding fails just as a change in meaning would.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "world/util/vec2.h"

namespace {

struct AngleCase {
    float x, y, expected;
};

TEST(Vec2, AngleAtTheAxesAndTheZeroVector)
{
    // The zero vector must give the same angle as (0, -1). Because (0, 1) gives HALF_PI_F and (1,
    // 1) a small positive angle, angles grow from east toward positive y.
    const AngleCase cases[] = {
        {0, 0, THREE_HALF_PI_F}, {0, 1, HALF_PI_F}, {0, -1, THREE_HALF_PI_F},
        {-1, 0, PI_F},           {1, 0, 0.0f},      {1, 1, 0.785398185f},
    };
    for (const AngleCase& c : cases)
        EXPECT_EQ(Vec2(c.x, c.y).angle(), c.expected) << c.x << "," << c.y;
}

TEST(Vec2, TinyNegativeAngleRoundsToTwoPiAndReadsEast)
{
    // A y just below zero wraps the angle to the top of the range instead of to zero. Both name
    // functions must still read that angle as east.
    Vec2 v(1.0f, -1e-9f);
    EXPECT_EQ(v.angle(), TWO_PI_F);
    EXPECT_EQ(directionName8(v.angle()), "east");
    EXPECT_EQ(directionName4(v.angle()), "east");
}

TEST(Vec2, PolarComponentsAreRoundedOnceFromDouble)
{
    float a = 1234.5678f, b = 2.5f;
    Vec2 v(a, b, true);
    // The expected value is the product taken in double and then rounded to float once, so a
    // constructor that multiplied in float would differ in the last bit.
    EXPECT_EQ(v.x, static_cast<float>(static_cast<double>(a) * std::cos(2.5)));
    EXPECT_EQ(v.y, static_cast<float>(static_cast<double>(a) * std::sin(2.5)));
    Vec2 plain(3.0f, 4.0f, false);
    EXPECT_EQ(plain, Vec2(3.0f, 4.0f));
    EXPECT_EQ(plain.length(), 5.0f);
}

TEST(Vec2, NanComponentsCompareDifferent)
{
    Vec2 n(std::numeric_limits<float>::quiet_NaN(), 0.0f);
    EXPECT_TRUE(n != n);
    EXPECT_FALSE(n == n);
    EXPECT_FALSE(n.isFinite());
    EXPECT_TRUE(Vec2(1, 2).isFinite());
}

TEST(Vec2, ToScreenTruncatesTowardZero)
{
    const float span = 480.0f;
    int px = 0, py = 0;
    // With a span of 480 the expected pixels are 240 plus the coordinate truncated toward zero:
    // -0.5 gives 240, -1.5 gives 239 and 2.5 gives 242.
    Vec2(-span / 960.0f, 0).toScreen(px, py, span);
    EXPECT_EQ(px, 240);
    EXPECT_EQ(py, 240);
    Vec2(span / 960.0f, 0).toScreen(px, py, span);
    EXPECT_EQ(px, 240);
    Vec2(-1.5f, 2.5f).toScreen(px, py, span);
    EXPECT_EQ(px, 239);
    EXPECT_EQ(py, 242);
    // Out of the 32-bit range: the lowest int, then 240 added.
    Vec2(1e30f, std::numeric_limits<float>::quiet_NaN()).toScreen(px, py, span);
    EXPECT_EQ(px, std::numeric_limits<int>::min() + 240);
    EXPECT_EQ(py, std::numeric_limits<int>::min() + 240);
}

TEST(Vec2, ToReducedScreenDividesBothTerms)
{
    int16_t px = 0, py = 0;
    // Half the span and the coordinate are each divided by 3 before they are added. Here 240 / 3 =
    // 80 and 100 / 3 truncates to 33, so x lands at 113 and y at 47.
    Vec2(100.0f, -100.0f).toReducedScreen(px, py, 480.0f, 3);
    EXPECT_EQ(px, 80 + 33);
    EXPECT_EQ(py, 80 - 33);
    Vec2(100000.0f, 0.0f).toReducedScreen(px, py, 480.0f, 1);
    EXPECT_EQ(px, static_cast<int16_t>(240 - 32768));
}

struct NameCase {
    float angle;
    const char* name8;
};

TEST(Compass, DirectionNamesAtTheirBounds)
{
    // bound0 is where east ends and southeast begins. The next float below it is still east, so
    // the bound itself belongs to the sector above.
    const float bound0 = 0.392699093f;
    const NameCase cases[] = {
        {bound0, "southeast"},
        {std::nextafter(bound0, 0.0f), "east"},
        {TWO_PI_F, "east"},
        {-0.5f, "east"},
        {1.17809725f, "south"},
        {PI_F, "west"},
        {THREE_HALF_PI_F, "north"},
        {5.89048624f, "east"},
        {5.8f, "northeast"},
        {6.5f, "east"},  // reduced by 2pi first
        {7.0f, "southeast"},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(directionName8(c.angle), c.name8) << c.angle;
    EXPECT_EQ(directionName4(0.785398185f), "south");
    EXPECT_EQ(directionName4(HALF_PI_F), "south");
    EXPECT_EQ(directionName4(5.49778748f), "east");
}

TEST(Compass, BoundariesOfASectorAndAtABound)
{
    EXPECT_EQ(lowerBoundary8(0.1f), 5.89048624f);
    EXPECT_EQ(upperBoundary8(0.1f), 0.392699093f);
    EXPECT_EQ(lowerBoundary4(6.0f), 5.49778748f);
    EXPECT_EQ(upperBoundary4(6.0f), 0.785398185f);
    // At a bound the two span two sectors.
    EXPECT_EQ(upperBoundary4(2.3561945f), 3.92699099f);
    EXPECT_EQ(lowerBoundary4(2.3561945f), 0.785398185f);
    EXPECT_EQ(upperBoundary8(HALF_PI_F), 1.96349549f);
    EXPECT_EQ(lowerBoundary8(HALF_PI_F), 1.17809725f);
}

TEST(Compass, OppositeBisector)
{
    EXPECT_FLOAT_EQ(oppositeBisector(0.0f, PI_F), THREE_HALF_PI_F);
    // The arc from 5.5 to 0.5 wraps through zero and its middle is about 6.1416, so half a turn
    // from there is about 3.0.
    EXPECT_NEAR(oppositeBisector(5.5f, 0.5f), 3.0f, 1e-5f);
}

TEST(Compass, AngleInArcUnwrapsThroughZero)
{
    struct Case {
        float angle, lo, hi;
        bool expected;
    };
    // Both ends of an arc count as inside. An angle below zero still matches an arc that wraps
    // past 2pi, and NaN is never inside.
    const Case cases[] = {
        {0.1f, 5.9f, 0.3f, true},
        {3.0f, 5.9f, 0.3f, false},
        {-0.1f, 5.9f, 0.3f, true},
        {1.0f, 1.0f, 2.0f, true},
        {2.0f, 1.0f, 2.0f, true},
        {2.5f, 1.0f, 2.0f, false},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f, 2.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(angleInArc(c.angle, c.lo, c.hi), c.expected) << c.angle << " " << c.lo << " " << c.hi;
}

TEST(Compass, HugeAndInfiniteAnglesReturn)
{
    EXPECT_FALSE(directionName8(std::numeric_limits<float>::infinity()).empty());
    EXPECT_FALSE(directionName4(1e30f).empty());
    (void)upperBoundary8(std::numeric_limits<float>::infinity());
    (void)angleInArc(1e30f, -1e30f, std::numeric_limits<float>::infinity());
}

}  // namespace
