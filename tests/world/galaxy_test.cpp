#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "world/galaxy.h"
#include "world/navigation.h"
#include "world/util/random.h"

namespace {

class GalaxyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Galaxy::generate();
        Navigator::reset();
    }
};

SectorPath makePath(std::initializer_list<int32_t> digits)
{
    SectorPath path;
    int i = 0;
    for (int32_t d : digits)
        path[i++] = d;
    return path;
}

uint32_t floatBits(float f)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

bool strictlyInside(const Vec2& point, const Vec2& centre, float width)
{
    int px = 0;
    int py = 0;
    (point - centre).toScreen(px, py, width);
    return px >= 1 && px <= 479 && py >= 1 && py <= 479;
}

// Everything that must come out the same on every machine, star by star.
void expectSameStores(const std::vector<Star>& a, const std::vector<Star>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].id(), b[i].id()) << "at " << i;
        EXPECT_EQ(a[i].index(), b[i].index()) << "at " << i;
        EXPECT_EQ(a[i].level(), b[i].level()) << "at " << i;
        EXPECT_EQ(floatBits(a[i].position().x), floatBits(b[i].position().x)) << "at " << i;
        EXPECT_EQ(floatBits(a[i].position().y), floatBits(b[i].position().y)) << "at " << i;
        EXPECT_EQ(a[i].spectralClass(), b[i].spectralClass()) << "at " << i;
        EXPECT_EQ(a[i].hasArtifact(), b[i].hasArtifact()) << "at " << i;
    }
}

TEST_F(GalaxyTest, LevelZeroWorkedPositions)
{
    struct Case {
        int n;
        double x;
        double y;
        double tolerance;  // half a unit of the last digit shown
    };
    const Case cases[] = {
        {0, -9050.81, 5816.08, 0.005},
        {1, -8670.78, 8014.61, 0.005},
        {500, 7698.51, -6584.34, 0.005},    // first star of arm 1
        {4000, -192.505, -606.600, 0.0005}, // first bulge star
        {4500, 10896.1, -33056.8, 0.05},    // first halo star
    };
    for (const Case& c : cases) {
        const Vec2 p = g_stars[c.n].position();
        EXPECT_NEAR(p.x, c.x, c.tolerance) << "store position " << c.n;
        EXPECT_NEAR(p.y, c.y, c.tolerance) << "store position " << c.n;
    }
}

TEST_F(GalaxyTest, LevelZeroIdsClassesAndArtifacts)
{
    ASSERT_EQ(g_stars.size(), 5000u);
    EXPECT_EQ(g_levelEnd[0], 5000);
    EXPECT_EQ(Galaxy::stars(), &g_stars);
    for (int n = 0; n < 5000; ++n) {
        const Star& s = g_stars[n];
        ASSERT_EQ(s.id(), 15625 * n);
        ASSERT_EQ(s.index(), n);
        ASSERT_EQ(s.level(), 0);
        ASSERT_EQ(s.spectralClass(), chooseSpectralClass(s.id(), 0));
        // 15625 * n is divisible by 9 exactly when n is.
        ASSERT_EQ(s.hasArtifact(), n % 9 == 0) << n;
        ASSERT_EQ(s.artifact().id(), n % 9 == 0 ? s.id() : -1) << n;
        const Vec2 p = s.position();
        ASSERT_TRUE(std::fabs(p.x) <= 50000.0f && std::fabs(p.y) <= 50000.0f) << n;
    }
    EXPECT_EQ(g_stars[9].artifact().id(), 140625);
    EXPECT_EQ(g_stars[18].artifact().id(), 281250);
}

TEST_F(GalaxyTest, ArmsReachTheirStatedOuterRadii)
{
    // The last stars of the arms: about 41,600 ly out for arms 0..5, 47,700 for 6 and 7,
    // give or take the jitter.
    for (int g = 0; g < 8; ++g) {
        const float r = g_stars[500 * g + 499].position().length();
        const float expected = g < 6 ? 41600.0f : 47700.0f;
        const float spread = g < 4 ? 2000.0f : (g < 6 ? 3000.0f : 1500.0f);
        EXPECT_NEAR(r, expected, spread * 1.5f + 100.0f) << "arm " << g;
    }
}

TEST_F(GalaxyTest, LevelOneAroundTheCentreCell)
{
    Galaxy::generateLevel(1, Vec2(0.0f, 0.0f));
    const float w = viewWidthAtDepth(1);
    ASSERT_GT(g_stars.size(), 5000u);
    EXPECT_EQ(g_levelEnd[1], static_cast<int32_t>(g_stars.size()));
    std::map<int32_t, int> childrenOf;
    for (std::size_t i = 5000; i < g_stars.size(); ++i) {
        const Star& child = g_stars[i];
        EXPECT_EQ(child.index(), static_cast<int32_t>(i));
        EXPECT_EQ(child.level(), 1);
        const int32_t digit = (child.id() % 15625) / 3125;
        ASSERT_TRUE(digit >= 1 && digit <= 4) << child.id();
        ASSERT_EQ(child.id() % 3125, 0);
        const Star& parent = g_stars[child.id() / 15625];
        EXPECT_TRUE(strictlyInside(parent.position(), Vec2(0.0f, 0.0f), w)) << child.id();
        EXPECT_TRUE(strictlyInside(child.position(), Vec2(0.0f, 0.0f), w)) << child.id();
        EXPECT_LT(std::fabs(child.position().x), 16666.67f);
        EXPECT_LT(std::fabs(child.position().y), 16666.67f);
        const float d = (child.position() - parent.position()).length();
        EXPECT_GE(d, 916.6f);
        EXPECT_LE(d, 1250.1f);
        EXPECT_EQ(child.spectralClass(), chooseSpectralClass(child.id(), 1));
        EXPECT_EQ(child.hasArtifact(), child.id() % 9 == 0);
        ++childrenOf[parent.id()];
    }
    // A parent deep inside the cell keeps all four children: the bulge star 4000.
    EXPECT_EQ(childrenOf[g_stars[4000].id()], 4);
    // No parent outside the cell has children.
    for (const auto& entry : childrenOf)
        EXPECT_TRUE(strictlyInside(g_stars[entry.first / 15625].position(), Vec2(0.0f, 0.0f), w));
}

TEST_F(GalaxyTest, LevelsBeyondSixAddNothing)
{
    Galaxy::generateLevel(7, Vec2(0.0f, 0.0f));
    EXPECT_EQ(g_stars.size(), 5000u);
}

// Every star of the deeper levels, for paths through the arms, the bulge, the halo and
// a path with an unused depth in the middle.
TEST_F(GalaxyTest, DeepStarsLieInsideTheirCellsAtTheStatedDistance)
{
    const SectorPath paths[] = {
        makePath({5, 5, 5, 5, 5, 5, 5}),
        makePath({7, 3, 9, 1, 5, 5, 2}),
        makePath({4, 6, 2, 8, 1, 9, 3}),
        makePath({6, 0, 4, 4, 7, 2, 8}),
    };
    for (const SectorPath& path : paths) {
        Galaxy::truncateToLevel(1);
        Galaxy::followSectorPath(SectorPath(), path, 7);
        std::map<int32_t, std::size_t> byId;
        int32_t lastLevel = 0;
        int deep = 0;
        for (std::size_t i = 0; i < g_stars.size(); ++i) {
            const Star& s = g_stars[i];
            ASSERT_TRUE(byId.emplace(s.id(), i).second) << "duplicate id " << s.id();
            ASSERT_EQ(s.index(), static_cast<int32_t>(i));
            ASSERT_GE(s.level(), lastLevel) << "levels out of order";
            lastLevel = s.level();
            if (s.level() == 0)
                continue;
            ++deep;
            const int32_t L = s.level();
            const int32_t step = intPow(5, 6 - L);
            const int32_t digit = (s.id() / step) % 5;
            ASSERT_TRUE(digit >= 1 && digit <= 4) << s.id();
            ASSERT_EQ(s.id() % step, 0) << s.id();
            EXPECT_TRUE(strictlyInside(s.position(), sectorCentre(path, L), viewWidthAtDepth(L)))
                << "star " << s.id() << " level " << L;
            const auto parent = byId.find(s.id() - digit * step);
            ASSERT_NE(parent, byId.end()) << s.id();
            const Star& p = g_stars[parent->second];
            EXPECT_LT(p.level(), L);
            const double third = std::pow(3.0, L);
            const double d = (s.position() - p.position()).length();
            EXPECT_GE(d, 2750.0 * L / third * 0.9999) << s.id();
            EXPECT_LE(d, 3750.0 * L / third * 1.0001) << s.id();
        }
        EXPECT_GT(deep, 0);
        EXPECT_EQ(g_levelEnd[6], static_cast<int32_t>(g_stars.size()));
    }
}

TEST_F(GalaxyTest, SamePathTwiceGivesIdenticalStars)
{
    const SectorPath a = makePath({7, 3, 9, 1, 5, 5, 2});
    const SectorPath b = makePath({7, 3, 8, 4, 2, 6, 6});
    Galaxy::followSectorPath(SectorPath(), a, 7);
    const std::vector<Star> first = g_stars;
    Galaxy::followSectorPath(a, b, 7);
    Galaxy::followSectorPath(b, a, 7);
    expectSameStores(first, g_stars);
    // And from the bare level 0 again, as another machine would.
    Galaxy::generate();
    Galaxy::followSectorPath(SectorPath(), a, 7);
    expectSameStores(first, g_stars);
}

TEST_F(GalaxyTest, FollowSectorPathRegeneratesFromTheFirstDifference)
{
    const SectorPath a = makePath({5, 5, 5, 5, 5, 5, 5});
    Galaxy::followSectorPath(SectorPath(), a, 7);
    const std::vector<Star> before = g_stars;
    int32_t endsBefore[GALAXY_LEVELS];
    std::memcpy(endsBefore, g_levelEnd, sizeof endsBefore);

    // Equal paths: nothing is regenerated.
    Galaxy::followSectorPath(a, a, 7);
    expectSameStores(before, g_stars);
    EXPECT_EQ(std::memcmp(endsBefore, g_levelEnd, sizeof endsBefore), 0);

    // A difference beyond the depth followed is not looked at.
    SectorPath deeper = a;
    deeper[5] = 1;
    Galaxy::followSectorPath(a, deeper, 5);
    expectSameStores(before, g_stars);

    // First difference at depth 3: levels 0..2 stay, 3..n are the new path's.
    SectorPath b = a;
    b[2] = 9;
    b[4] = 1;
    Galaxy::followSectorPath(a, b, 7);
    const std::size_t kept = static_cast<std::size_t>(endsBefore[2]);
    ASSERT_GE(g_stars.size(), kept);
    expectSameStores(std::vector<Star>(before.begin(), before.begin() + kept),
                     std::vector<Star>(g_stars.begin(), g_stars.begin() + kept));
    const std::vector<Star> followed = g_stars;
    Galaxy::generate();
    Galaxy::followSectorPath(SectorPath(), b, 7);
    expectSameStores(g_stars, followed);
}

TEST_F(GalaxyTest, TruncateKeepsTheLevelsBelow)
{
    Galaxy::followSectorPath(SectorPath(), makePath({4, 6, 2, 8, 1, 9, 3}), 7);
    Galaxy::truncateToLevel(3);
    EXPECT_EQ(g_stars.size(), static_cast<std::size_t>(g_levelEnd[2]));
    for (const Star& s : g_stars)
        EXPECT_LE(s.level(), 2);
    Galaxy::truncateToLevel(1);
    ASSERT_EQ(g_stars.size(), 5000u);
    for (int n = 0; n < 5000; ++n)
        ASSERT_EQ(g_stars[n].id(), 15625 * n);
}

TEST_F(GalaxyTest, TruncateNeverErasesPastTheEndOrLevelZero)
{
    // An entry left from a larger store, and entries of levels never generated.
    g_levelEnd[3] = 1000000;
    Galaxy::truncateToLevel(4);
    EXPECT_EQ(g_stars.size(), 5000u);
    Galaxy::truncateToLevel(6);
    EXPECT_EQ(g_stars.size(), 5000u);
    // Levels outside 1..7 are refused.
    Galaxy::truncateToLevel(0);
    Galaxy::truncateToLevel(8);
    EXPECT_EQ(g_stars.size(), 5000u);

    // A level regenerated after its deeper levels were cut: cutting at a deeper level
    // afterwards must not bite into it through an end left from before.
    // The old levels lie in a sparse corner, the new level 2 in the dense bulge.
    Galaxy::followSectorPath(SectorPath(), makePath({7, 7, 7, 7, 7, 7, 7}), 7);
    const int32_t oldEnd = g_levelEnd[6];
    Galaxy::truncateToLevel(2);
    Galaxy::generateLevel(2, Vec2(0.0f, 0.0f));
    const std::size_t size = g_stars.size();
    ASSERT_GT(size, static_cast<std::size_t>(oldEnd));
    for (int32_t level = 7; level >= 3; --level) {
        Galaxy::truncateToLevel(level);
        EXPECT_EQ(g_stars.size(), size) << "cut at " << level;
    }
}

}  // namespace
