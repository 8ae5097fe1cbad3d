#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "world/galaxy.h"
#include "world/navigation.h"
#include "world/util/random.h"

namespace {

class GalaxyPickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Galaxy::generate();
        Navigator::reset();
        m_savedSeed = g_randomSeed;
    }
    void TearDown() override
    {
        g_randomSeed = m_savedSeed;
        Galaxy::generate();
        Navigator::reset();
    }

    int32_t m_savedSeed = 0;
};

void expectDigits(const SectorPath& path)
{
    for (int i = 0; i < SECTOR_PATH_DEPTH; ++i)
        EXPECT_TRUE(path[i] >= 1 && path[i] <= 9) << "digit " << i << " is " << path[i];
}

// Level 0 again, and the view reset to the whole galaxy (current and target).
void expectLevelZeroAndResetView()
{
    ASSERT_EQ(g_stars.size(), 5000u);
    EXPECT_EQ(g_stars.back().id(), 15625 * 4999);
    EXPECT_EQ(Navigator::zoomDepth(), 0);
    EXPECT_EQ(Navigator::viewWidth(), 100000.0f);
    EXPECT_EQ(Navigator::targetViewWidth(), 100000.0f);
    EXPECT_EQ(Navigator::viewCentre(), Vec2(0.0f, 0.0f));
    EXPECT_EQ(Navigator::targetViewCentre(), Vec2(0.0f, 0.0f));
    EXPECT_TRUE(Navigator::viewChanged());
}

// The star of that id after following the path from the bare level 0.
const Star* regenerate(const SectorPath& path, int32_t id)
{
    Galaxy::followSectorPath(SectorPath(), path, SECTOR_PATH_DEPTH);
    for (const Star& s : g_stars) {
        if (s.id() == id)
            return &s;
    }
    return nullptr;
}

TEST_F(GalaxyPickTest, StartStarsComeFromTheOuterEndsOfArmsSixAndSeven)
{
    for (int32_t seed = 1; seed <= 150; ++seed) {
        g_randomSeed = seed * 7919;
        SectorPath path;
        const Star start = Galaxy::pickStartStar(path);
        ASSERT_FALSE(start.isNull());
        const int32_t ancestor = start.id() / 15625;
        EXPECT_TRUE((ancestor >= 3200 && ancestor <= 3499) || (ancestor >= 3700 && ancestor <= 3999))
            << "seed " << seed << " ancestor " << ancestor;
        expectDigits(path);
        expectLevelZeroAndResetView();
        // The path leads back to the same star: another machine finds it again.
        const Star* again = regenerate(path, start.id());
        ASSERT_NE(again, nullptr) << "seed " << seed;
        EXPECT_EQ(again->position(), start.position());
        Galaxy::truncateToLevel(1);
    }
}

TEST_F(GalaxyPickTest, RandomStarsLieInTheCellOfTheirPath)
{
    for (bool needArtifact : {true, false}) {
        for (int32_t seed = 1; seed <= 100; ++seed) {
            g_randomSeed = seed * 104729 + (needArtifact ? 1 : 0);
            SectorPath path;
            const Star star = Galaxy::pickRandomStar(path, needArtifact);
            ASSERT_FALSE(star.isNull());
            if (needArtifact) {
                EXPECT_EQ(star.id() % 9, 0) << star.id();
                EXPECT_TRUE(star.hasArtifact());
                EXPECT_EQ(star.artifact().id(), star.id());
            }
            expectDigits(path);
            expectLevelZeroAndResetView();
            // Visible at depth 7: strictly inside the cell of its whole path.
            int px = 0;
            int py = 0;
            (star.position() - sectorCentre(path, 7)).toScreen(px, py, viewWidthAtDepth(7));
            EXPECT_TRUE(px >= 1 && px <= 479 && py >= 1 && py <= 479) << px << ", " << py;
            // It was copied after the linking, so it carries its ring links.
            EXPECT_NE(star.neighbour(SLOT_NEXT), -1);
            const Star* again = regenerate(path, star.id());
            ASSERT_NE(again, nullptr);
            EXPECT_EQ(again->position(), star.position());
            Galaxy::truncateToLevel(1);
        }
    }
}

TEST_F(GalaxyPickTest, PicksFollowTheDraws)
{
    // The same seed gives the same star and path.
    g_randomSeed = 424242;
    SectorPath first;
    const Star a = Galaxy::pickRandomStar(first, true);
    g_randomSeed = 424242;
    SectorPath second;
    const Star b = Galaxy::pickRandomStar(second, true);
    EXPECT_EQ(a.id(), b.id());
    EXPECT_TRUE(first == second);
}

TEST_F(GalaxyPickTest, RandomPickGivesUpWhenNoCellHoldsTheStar)
{
    // One star exactly on the border between the depth-1 cells 5 and 6: it lies strictly
    // inside neither, so no digit at depth 1 ever qualifies.
    const float w = viewWidthAtDepth(1);
    g_stars.clear();
    g_stars.emplace_back(0, 0, 0, 52, Vec2(w / 2.0f, 0.0f), true, Artifact(0));
    for (int32_t& end : g_levelEnd)
        end = 1;
    g_randomSeed = 99;

    testing::internal::CaptureStdout();
    SectorPath path;
    path[0] = 3;
    const Star star = Galaxy::pickRandomStar(path, false);
    const std::string log = testing::internal::GetCapturedStdout();

    EXPECT_TRUE(star.isNull());
    EXPECT_TRUE(path == SectorPath());
    EXPECT_NE(log.find("no digit at depth 1"), std::string::npos) << log;
    EXPECT_NE(log.find("gave up"), std::string::npos) << log;
    EXPECT_EQ(g_stars.size(), 1u);
    EXPECT_EQ(Navigator::viewWidth(), 100000.0f);
    EXPECT_EQ(Navigator::zoomDepth(), 0);
}

TEST_F(GalaxyPickTest, PickStartStarWithoutAGalaxy)
{
    g_stars.clear();
    testing::internal::CaptureStdout();
    SectorPath path;
    const Star star = Galaxy::pickStartStar(path);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(star.isNull());
    EXPECT_FALSE(log.empty());
}

}  // namespace
