#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/log_capture.h"
#include "world/galaxy.h"
#include "world/navigation.h"

namespace {

// A small store of level-0 stars at chosen places, seen through a view 480 ly wide
// around the origin, so that one light year is one pixel.
class VisibleStarsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Navigator::reset();
        Navigator::setViewCentre(Vec2(0.0f, 0.0f));
        Navigator::setViewWidth(480.0f);
        g_plunderedIds.clear();
        g_visibleStars.clear();
        Galaxy::setPlunderNotice(nullptr);
    }
    void TearDown() override
    {
        Galaxy::setPlunderNotice(nullptr);
        Navigator::reset();
        Galaxy::generate();
    }

    // Ids are 9 * (k + 1): each star holds an artifact.
    static void setStore(const std::vector<Vec2>& positions)
    {
        g_stars.clear();
        for (std::size_t k = 0; k < positions.size(); ++k) {
            const int32_t id = static_cast<int32_t>(9 * (k + 1));
            g_stars.emplace_back(static_cast<int32_t>(k), id, 0, 52, positions[k], true, Artifact(id));
        }
        for (int32_t& end : g_levelEnd)
            end = static_cast<int32_t>(positions.size());
    }
};

TEST_F(VisibleStarsTest, VisibleMeansStrictlyInsideTheView)
{
    struct Case {
        Vec2 position;
        bool visible;
    };
    const Case cases[] = {
        {Vec2(0.0f, 0.0f), true},
        {Vec2(239.5f, 0.0f), true},    // pixel 479
        {Vec2(240.0f, 0.0f), false},   // pixel 480, on the edge
        {Vec2(-239.5f, 0.0f), true},   // pixel 1
        {Vec2(-240.0f, 0.0f), false},  // pixel 0
        {Vec2(0.0f, 239.9f), true},
        {Vec2(0.0f, -240.0f), false},
        {Vec2(-239.0f, 239.0f), true},
        {Vec2(5000.0f, 0.0f), false},
    };
    std::vector<Vec2> positions;
    for (const Case& c : cases)
        positions.push_back(c.position);
    setStore(positions);
    for (Star& s : g_stars)
        s.setVisible(true);  // stale flags must be cleared

    Galaxy::updateVisibleStars();
    std::vector<int32_t> expectedIds;
    for (std::size_t k = 0; k < positions.size(); ++k) {
        EXPECT_EQ(g_stars[k].isVisible(), cases[k].visible) << "case " << k;
        if (cases[k].visible)
            expectedIds.push_back(g_stars[k].id());
    }
    std::vector<int32_t> listed;
    for (const Star& s : Galaxy::visibleStars()) {
        EXPECT_TRUE(s.isVisible());
        listed.push_back(s.id());
    }
    EXPECT_EQ(listed, expectedIds);  // in store order

    // The current view counts, not its animation target.
    g_targetViewCentre = Vec2(5000.0f, 0.0f);
    Galaxy::updateVisibleStars();
    EXPECT_EQ(Galaxy::visibleStars().size(), expectedIds.size());
}

TEST_F(VisibleStarsTest, EmptyViewLinksNothing)
{
    setStore({Vec2(1000.0f, 0.0f), Vec2(2000.0f, 0.0f)});
    g_stars[0].setNeighbour(SLOT_EAST, 1);
    const Star nearest = Galaxy::linkVisibleStars(Vec2(0.0f, 0.0f));
    EXPECT_TRUE(nearest.isNull());
    EXPECT_EQ(g_stars[0].neighbour(SLOT_EAST), 1);
    EXPECT_TRUE(Galaxy::visibleStars().empty());
}

TEST_F(VisibleStarsTest, OneStarIsItsOwnRing)
{
    setStore({Vec2(10.0f, 10.0f), Vec2(1000.0f, 0.0f)});
    g_stars[0].setNeighbour(SLOT_NORTH, 1);  // an old link is cleared
    const Star nearest = Galaxy::linkVisibleStars(Vec2(0.0f, 0.0f));
    EXPECT_EQ(nearest.id(), g_stars[0].id());
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_EQ(g_stars[0].neighbour(slot), -1) << slot;
    EXPECT_EQ(g_stars[0].neighbour(SLOT_PREVIOUS), 0);
    EXPECT_EQ(g_stars[0].neighbour(SLOT_NEXT), 0);
    EXPECT_EQ(nearest.neighbour(SLOT_NEXT), 0);
}

TEST_F(VisibleStarsTest, CompassSlotsAreClosedAtTheirUpperEnd)
{
    // A difference of exactly 22.5 degrees is still east; the next float is southeast.
    const float bound = 0.392699093f;
    const float y = static_cast<float>(1000.0 * std::tan(static_cast<double>(bound)));
    ASSERT_EQ(Vec2(100.0f, y / 10.0f).angle(), bound) << "fixture must hit the bound exactly";
    struct Case {
        Vec2 offset;
        int slot;
    };
    const Case cases[] = {
        {Vec2(100.0f, 0.0f), SLOT_EAST},
        {Vec2(100.0f, y / 10.0f), SLOT_EAST},
        {Vec2(100.0f, std::nextafter(y / 10.0f, 1000.0f)), SLOT_SOUTHEAST},
        {Vec2(0.0f, 100.0f), SLOT_SOUTH},
        {Vec2(-100.0f, 0.0f), SLOT_WEST},
        {Vec2(0.0f, -100.0f), SLOT_NORTH},
        {Vec2(-50.0f, -50.0f), SLOT_NORTHWEST},
        {Vec2(50.0f, -50.0f), SLOT_NORTHEAST},
        {Vec2(-50.0f, 50.0f), SLOT_SOUTHWEST},
        {Vec2(100.0f, -1.0f), SLOT_EAST},  // just north of east wraps to slot 0
        // The same position: the zero vector points north, so the first star gets the
        // second in its north slot and the second the first in its south slot.
        {Vec2(0.0f, 0.0f), SLOT_NORTH},
    };
    for (const Case& c : cases) {
        setStore({Vec2(0.0f, 0.0f), c.offset});
        Galaxy::linkVisibleStars(Vec2(0.0f, 0.0f));
        const int opposite = (c.slot + 4) % 8;
        for (int slot = 0; slot < 8; ++slot) {
            EXPECT_EQ(g_stars[0].neighbour(slot), slot == c.slot ? 1 : -1)
                << "offset " << c.offset.x << ", " << c.offset.y << " slot " << slot;
            EXPECT_EQ(g_stars[1].neighbour(slot), slot == opposite ? 0 : -1)
                << "offset " << c.offset.x << ", " << c.offset.y << " slot " << slot;
        }
    }
}

TEST_F(VisibleStarsTest, LinksKeepTheNearestAndFormARing)
{
    // Three in a row west to east, one far north, one outside the view.
    setStore({Vec2(-100.0f, 0.0f), Vec2(0.0f, 0.0f), Vec2(100.0f, 0.0f), Vec2(0.0f, -200.0f),
              Vec2(1000.0f, 0.0f)});
    const Star nearest = Galaxy::linkVisibleStars(Vec2(90.0f, 5.0f));
    EXPECT_EQ(nearest.id(), g_stars[2].id());
    EXPECT_EQ(nearest.neighbour(SLOT_WEST), 1);  // the returned copy carries its links

    EXPECT_EQ(g_stars[0].neighbour(SLOT_EAST), 1);
    EXPECT_EQ(g_stars[1].neighbour(SLOT_EAST), 2);
    EXPECT_EQ(g_stars[2].neighbour(SLOT_WEST), 1);
    EXPECT_EQ(g_stars[1].neighbour(SLOT_WEST), 0);
    EXPECT_EQ(g_stars[1].neighbour(SLOT_NORTH), 3);
    EXPECT_EQ(g_stars[3].neighbour(SLOT_SOUTH), 1);
    // Ring over the visible stars 0..3 in store order.
    const int32_t next[] = {1, 2, 3, 0};
    const int32_t previous[] = {3, 0, 1, 2};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(g_stars[k].neighbour(SLOT_NEXT), next[k]) << k;
        EXPECT_EQ(g_stars[k].neighbour(SLOT_PREVIOUS), previous[k]) << k;
    }
    for (int slot = 0; slot < STAR_NEIGHBOUR_SLOTS; ++slot)
        EXPECT_EQ(g_stars[4].neighbour(slot), -1);

    // The visible list itself holds the copies taken before this linking.
    EXPECT_EQ(Galaxy::visibleStars().size(), 4u);
}

TEST_F(VisibleStarsTest, NearestStarSearch)
{
    setStore({Vec2(-10.0f, 0.0f), Vec2(10.0f, 0.0f), Vec2(0.0f, 100.0f)});
    // Equally near: the first in store order wins.
    EXPECT_EQ(Galaxy::linkVisibleStars(Vec2(0.0f, 0.0f)).id(), g_stars[0].id());
    // Nothing within 200000 ly: the null star, but the links are made all the same.
    g_stars[0].clearNeighbours();
    const Star none = Galaxy::linkVisibleStars(Vec2(300000.0f, 0.0f));
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(g_stars[0].neighbour(SLOT_EAST), 1);
}

int32_t g_noticedIds[4];
int g_noticeCount = 0;
void recordNotice(int32_t id)
{
    if (g_noticeCount < 4)
        g_noticedIds[g_noticeCount] = id;
    ++g_noticeCount;
}

TEST_F(VisibleStarsTest, PlunderedStarsLeaveTheArtifactList)
{
    setStore({Vec2(0.0f, 0.0f), Vec2(10.0f, 0.0f), Vec2(20.0f, 0.0f)});
    Galaxy::setPlunderNotice(recordNotice);
    g_noticeCount = 0;
    Galaxy::updateVisibleStars();
    ASSERT_EQ(Galaxy::visibleArtifactStars().size(), 3u);

    Star destination = g_stars[1];
    EXPECT_FALSE(Galaxy::isPlundered(destination));
    Galaxy::plunderStar(destination);
    EXPECT_TRUE(Galaxy::isPlundered(destination));
    EXPECT_FALSE(destination.hasArtifact());
    EXPECT_TRUE(g_stars[1].hasArtifact());  // the stored record keeps its flag
    ASSERT_EQ(g_noticeCount, 1);
    EXPECT_EQ(g_noticedIds[0], destination.id());

    const std::vector<Star> left = Galaxy::visibleArtifactStars();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].id(), g_stars[0].id());
    EXPECT_EQ(left[1].id(), g_stars[2].id());

    // Without a registered notice, plundering still records.
    Galaxy::setPlunderNotice(nullptr);
    Star again = g_stars[1];
    Galaxy::plunderStar(again);
    EXPECT_EQ(g_noticeCount, 1);
    EXPECT_EQ(g_plunderedIds, std::vector<int32_t>{destination.id()});  // each id once
}

TEST_F(VisibleStarsTest, ReadPlunderedIds)
{
    struct Case {
        const char* text;
        std::vector<int32_t> ids;
    };
    const Case cases[] = {
        {"12 34", {12, 34}},
        {"12  34", {12, 0, 34}},  // the empty word between the blanks reads as 0
        {"12 ", {12}},
        {"", {}},
        {"x7 -9", {0, -9}},
        {"34 12 34 12 56", {34, 12, 56}},  // each id once, where it first came
    };
    for (const Case& c : cases) {
        g_plunderedIds.clear();
        std::string text = c.text;
        Galaxy::readPlunderedIds(text);
        EXPECT_EQ(g_plunderedIds, c.ids) << '"' << c.text << '"';
        EXPECT_TRUE(text.empty());
    }
}

// The server's ids fill the list up to its limit, and the drops beyond it are said
// once a game; the player's own plunders are kept whatever the list holds.
TEST_F(VisibleStarsTest, ReportedIdsAreBoundedButOwnPlundersAreAlwaysKept)
{
    // Ids of no star of the store below, which holds the star with id 9.
    const std::size_t first = 1000000;
    testsupport::LogCapture log;
    std::string text;
    for (std::size_t id = first; id < first + PLUNDERED_IDS_LIMIT; ++id)
        text += std::to_string(id) + " ";
    Galaxy::readPlunderedIds(text);
    ASSERT_EQ(g_plunderedIds.size(), PLUNDERED_IDS_LIMIT);
    // Ids held already are no news; new ones are dropped, said once for all payloads.
    for (const char* payload : {"1000005 1000007", "200001 200002", "200003", "1000009"}) {
        text = payload;
        Galaxy::readPlunderedIds(text);
        EXPECT_TRUE(text.empty());
    }
    EXPECT_EQ(g_plunderedIds.size(), PLUNDERED_IDS_LIMIT);
    EXPECT_FALSE(g_plunderedIds.contains(200001));
    EXPECT_EQ(log.linesWith("Plundered star list is full").size(), 1u);
    EXPECT_EQ(log.lines().size(), 1u);

    setStore({Vec2(0.0f, 0.0f)});
    Star own = g_stars[0];
    ASSERT_FALSE(Galaxy::isPlundered(own));
    Galaxy::plunderStar(own);
    EXPECT_TRUE(Galaxy::isPlundered(own));
    EXPECT_EQ(g_plunderedIds.size(), PLUNDERED_IDS_LIMIT + 1);
    Galaxy::updateVisibleStars();
    EXPECT_TRUE(Galaxy::visibleArtifactStars().empty());

    // A new game starts empty, and its own full list is said again.
    Galaxy::reset();
    log.clear();
    text.clear();
    for (std::size_t id = 1; id <= PLUNDERED_IDS_LIMIT + 1; ++id)
        text += std::to_string(id) + " ";
    Galaxy::readPlunderedIds(text);
    EXPECT_EQ(g_plunderedIds.size(), PLUNDERED_IDS_LIMIT);
    EXPECT_EQ(log.linesWith("Plundered star list is full").size(), 1u);
}

TEST_F(VisibleStarsTest, AlienStarsAndReset)
{
    Galaxy::generate();
    Navigator::reset();
    Galaxy::updateVisibleStars();
    const std::vector<Star> visible = Galaxy::visibleStars();
    const std::vector<Star> aliens = Galaxy::visibleAlienStars();
    ASSERT_FALSE(aliens.empty());
    std::size_t expected = 0;
    for (const Star& s : visible)
        expected += s.hasAliens() ? 1 : 0;
    EXPECT_EQ(aliens.size(), expected);
    for (const Star& s : aliens)
        EXPECT_TRUE(s.hasAliens());

    SectorPath path;
    path[0] = 5;
    path[1] = 5;
    Galaxy::followSectorPath(SectorPath(), path, 2);
    ASSERT_GT(g_stars.size(), 5000u);
    g_plunderedIds.insert(9);
    Galaxy::reset();
    EXPECT_TRUE(g_plunderedIds.empty());
    EXPECT_TRUE(Galaxy::visibleStars().empty());
    EXPECT_EQ(g_stars.size(), 5000u);
}

}  // namespace
