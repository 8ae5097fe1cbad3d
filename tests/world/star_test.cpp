/*
 * Tests the star record: names and spectral classes derived from id and level, alien races,
 * colours that blend with depth, dot radii, default and null records, copies and comparisons, and
 * neighbour links. StarStoreTest swaps a three-star store into g_stars and swaps the real store
 * back afterwards. This lets offerNeighbour and moveCursorStar be checked against known indices
 * and distances. Expected values are exact, so any change to a derivation fails here.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "world/cargo.h"
#include "world/galaxy.h"
#include "world/message_log.h"
#include "world/navigation.h"
#include "world/star.h"

namespace {

// A level-0 star whose class, artifact flag and artifact all follow from the id; the flag is set
// only for multiples of 9.
Star levelZeroStar(int32_t id)
{
    return Star(0, id, 0, chooseSpectralClass(id, 0), Vec2(), id % 9 == 0, Artifact(id));
}

// A star that differs only in class and level, for the colour, name and radius checks.
Star starOfClass(SpectralClass spectralClass, int32_t level = 0)
{
    return Star(0, 0, level, spectralClass, Vec2(), false, Artifact(-1));
}

TEST(StarTest, Names)
{
    struct Case {
        int32_t id;
        const char* name;
    };
    const Case cases[] = {
        {0, "Babababa"}, {15625, "Nabepehe"}, {140625, "Sanopehe"}, {62500000, "Pehebaba"},
        {-1, ""}, {-15625, ""}, {INT32_MIN, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(levelZeroStar(c.id).name(), c.name) << c.id;
    }
    // The largest ids still give eight letters from the two alphabets.
    for (int32_t id : {78124999, INT32_MAX}) {
        const std::string name = levelZeroStar(id).name();
        ASSERT_EQ(name.size(), 8u) << id;
        EXPECT_TRUE(name[0] >= 'A' && name[0] <= 'Z') << name;
    }
}

TEST(StarTest, SpectralClasses)
{
    struct Case {
        int32_t id;
        int32_t level;
        SpectralClass spectralClass;
        const char* name;
    };
    const Case cases[] = {
        {0, 0, 25, "G II"}, {15625, 0, 36, "K III"}, {0, 6, 57, "M V"}, {12345, 6, 57, "M V"},
        {0, 7, 99, "X"},    {0, -1, 99, "X"},        {0, 100, 99, "X"},
    };
    for (const Case& c : cases) {
        const SpectralClass code = chooseSpectralClass(c.id, c.level);
        EXPECT_EQ(code, c.spectralClass) << c.id << " at level " << c.level;
        EXPECT_EQ(starOfClass(code).spectralClassName(), c.name);
    }
    // Every level's classes come from its own table.
    const std::vector<std::vector<SpectralClass>> allowed = {
        {17, 16, 14, 15, 26, 27, 24, 25, 51, 37, 52, 34, 35, 36},
        {37, 52, 34, 35, 36}, {37, 52, 34, 35, 36},
        {44, 53, 45, 47, 46, 54}, {44, 53, 45, 47, 46, 54},
        {55, 56}, {57}};
    for (int level = 0; level <= 6; ++level) {
        // Samples 200 ids per level, spaced 15625 apart, with the level added to each id.
        for (int32_t id = 0; id < 200 * 15625; id += 15625) {
            const SpectralClass code = chooseSpectralClass(id + level, level);
            EXPECT_NE(std::find(allowed[level].begin(), allowed[level].end(), code),
                      allowed[level].end())
                << code << " at level " << level;
        }
    }

    const std::pair<SpectralClass, const char*> names[] = {
        {14, "F I"},   {15, "G I"},   {16, "K I"},   {17, "M I"},   {24, "F II"},  {25, "G II"},
        {26, "K II"},  {27, "M II"},  {34, "F III"}, {35, "G III"}, {36, "K III"}, {37, "M III"},
        {44, "F IV"},  {45, "G IV"},  {46, "K IV"},  {47, "M IV"},  {51, "O V"},   {52, "B V"},
        {53, "A V"},   {54, "F V"},   {55, "G V"},   {56, "K V"},   {57, "M V"},   {11, "X"},
        {0, "X"},      {-25, "X"}};
    for (const auto& n : names) {
        EXPECT_EQ(starOfClass(n.first).spectralClassName(), n.second) << n.first;
    }
}

TEST(StarTest, AliensAndRaces)
{
    // The first level-0 stars with aliens, and their races.
    std::vector<std::pair<int32_t, AlienRace>> found;
    // Checks ids 0 to 750000 in steps of 15625; exactly three of them have aliens.
    for (int32_t n = 0; n <= 48; ++n) {
        const Star star = levelZeroStar(15625 * n);
        if (star.hasAliens()) {
            found.push_back({star.id(), star.alienRace()});
        }
    }
    const std::vector<std::pair<int32_t, AlienRace>> expected = {
        {218750, RACE_ANCIENT}, {468750, RACE_FUTURIST}, {750000, RACE_ANCIENT}};
    EXPECT_EQ(found, expected);
    EXPECT_FALSE(levelZeroStar(0).hasAliens());
}

TEST(StarTest, Colours)
{
    // Each channel is the average rounded down: 0xed and 0x7f give 0xb6.
    EXPECT_EQ(blendColours(0xedfcffafu, 0x7f7fffffu), 0xb6bdffd7u);
    EXPECT_EQ(blendColours(0x01010101u, 0x00000000u), 0u) << "rounded down per channel";
    EXPECT_EQ(blendColours(0xff00ff00u, 0xff00ff00u), 0xff00ff00u);

    const std::pair<SpectralClass, uint32_t> bases[] = {
        {51, 0x7f7fffffu}, {52, 0xffffffffu}, {53, 0xffffd0ffu}, {14, 0xffffb0ffu},
        {25, 0xffff7fffu}, {36, 0xff8020ffu}, {47, 0xff2020ffu}, {99, 0xedfcffafu}};
    for (const auto& b : bases) {
        const Star star = starOfClass(b.first);
        // Depth 0 is pale, depth 1 is three quarters pale, depth 2 is an even mix, and depth 3 and
        // deeper give the class's own colour.
        EXPECT_EQ(star.colour(0), STAR_PALE_COLOUR) << b.first;
        EXPECT_EQ(star.colour(1), blendColours(STAR_PALE_COLOUR, blendColours(STAR_PALE_COLOUR, b.second)));
        EXPECT_EQ(star.colour(2), blendColours(STAR_PALE_COLOUR, b.second)) << b.first;
        for (int depth = 3; depth <= 7; ++depth) {
            EXPECT_EQ(star.colour(depth), b.second) << b.first << " at depth " << depth;
        }
    }
    // Class 51's own colour is 0x7f7fffff, so its depth-2 colour is the worked blend checked
    // above.
    EXPECT_EQ(starOfClass(51).colour(2), 0xb6bdffd7u);
    // The class of no class is pale at every depth.
    for (int depth = 0; depth <= 7; ++depth) {
        EXPECT_EQ(starOfClass(SPECTRAL_CLASS_NONE).colour(depth), STAR_PALE_COLOUR);
    }
}

TEST(StarTest, DotRadiiAndTheViewDepth)
{
    for (int level = 0; level <= 6; ++level) {
        // At depth 7 the radius is 6 minus the level, so level 6 is 0; at level 6 every depth
        // gives 0.
        EXPECT_EQ(starOfClass(52, level).dotRadius(7), 6 - level) << level;
        EXPECT_EQ(starOfClass(52, 6).dotRadius(level), 0);
    }
    EXPECT_EQ(starOfClass(52, 0).dotRadius(0), 0);
    EXPECT_EQ(starOfClass(52, 0).dotRadius(5), 2);

    // The view-depth forms follow the navigator's zoom: after a reset they give the depth-0 pale
    // colour and radius 0, and at zoom 7 they give the full colour and radius 6.
    Navigator::reset();
    const Star o = starOfClass(51, 0);
    EXPECT_EQ(o.colourAtViewDepth(), STAR_PALE_COLOUR);
    EXPECT_EQ(o.dotRadiusAtViewDepth(), 0);
    Navigator::setZoomDepth(7);
    EXPECT_EQ(o.colourAtViewDepth(), 0x7f7fffffu);
    EXPECT_EQ(o.dotRadiusAtViewDepth(), 6);
    Navigator::reset();
}

TEST(StarTest, DefaultNullAndBuiltRecordsAreFullySet)
{
    const Star made(12, 281250, 3, 45, Vec2(1.5f, -2.5f), true, Artifact(281250));
    const Star byDefault;
    const Star null = makeNullStar();
    struct Case {
        const char* what;
        const Star* star;
        int32_t index, id, level;
        Vec2 position;
        SpectralClass spectralClass;
        bool hasArtifact;
        int32_t artifactId;
    };
    // The null star matches the default one except for its far-off position; none is visible, and
    // every neighbour slot holds -1.
    const Case cases[] = {
        {"built", &made, 12, 281250, 3, Vec2(1.5f, -2.5f), 45, true, 281250},
        {"default", &byDefault, 0, -1, 0, Vec2(0.0f, 0.0f), 99, false, -1},
        {"null", &null, 0, -1, 0, Vec2(-110000.0f, -110000.0f), 99, false, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.star->index(), c.index) << c.what;
        EXPECT_EQ(c.star->id(), c.id) << c.what;
        EXPECT_EQ(c.star->level(), c.level) << c.what;
        EXPECT_EQ(c.star->position(), c.position) << c.what;
        EXPECT_EQ(c.star->spectralClass(), c.spectralClass) << c.what;
        EXPECT_EQ(c.star->hasArtifact(), c.hasArtifact) << c.what;
        EXPECT_EQ(c.star->artifact().id(), c.artifactId) << c.what;
        EXPECT_FALSE(c.star->isVisible()) << c.what;
        for (int slot = 0; slot < STAR_NEIGHBOUR_SLOTS; ++slot) {
            EXPECT_EQ(c.star->neighbour(slot), -1) << c.what << " slot " << slot;
        }
    }
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(made.isNull());
    EXPECT_EQ(null.name(), "");
    EXPECT_EQ(null.artifact().name(), "");
}

TEST(StarTest, CopiesAndComparisons)
{
    Star star(4, 15625, 0, 36, Vec2(3.0f, 4.0f), false, Artifact(-1));
    star.setVisible(true);
    star.setNeighbour(SLOT_EAST, 7);
    star.setNeighbour(SLOT_NEXT, 8);
    star.setNeighbour(STAR_NEIGHBOUR_SLOTS, 9);  // outside: ignored
    // Slot -1 is ignored as well.
    star.setNeighbour(-1, 9);
    EXPECT_EQ(star.neighbour(STAR_NEIGHBOUR_SLOTS), -1);

    // Reading the flag clears it first, so only the copy can set it again.
    takeCargoChanged();
    const Star copy(star);
    EXPECT_TRUE(takeCargoChanged()) << "every copy builds its artifact without an id first";
    EXPECT_TRUE(copy.isVisible());
    EXPECT_EQ(copy.neighbour(SLOT_EAST), 7);
    EXPECT_EQ(copy.neighbour(SLOT_NEXT), 8);
    EXPECT_EQ(copy.position(), Vec2(3.0f, 4.0f));

    // Equal ids make equal stars, whatever else differs.
    Star moved = copy;
    moved.setPosition(Vec2(-1.0f, -1.0f));
    EXPECT_TRUE(moved == star);
    moved.setId(140625);
    EXPECT_TRUE(moved != star);
    moved.clearNeighbours();
    EXPECT_EQ(moved.neighbour(SLOT_EAST), -1);
}

// A small store of three stars on a line: 0 at x = 0, 1 at x = 10, 2 at x = 20.
class StarStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Swapping sets the real store aside without copying it, and TearDown swaps it back.
        saved_.swap(g_stars);
        for (int32_t i = 0; i < 3; ++i) {
            g_stars.push_back(Star(i, 15625 * i, 0, 36, Vec2(10.0f * i, 0.0f), false, Artifact(-1)));
        }
        MessageLog::clear();
    }
    void TearDown() override
    {
        g_stars.swap(saved_);
        MessageLog::clear();
    }

    std::vector<Star> saved_;
};

TEST_F(StarStoreTest, OfferNeighbourKeepsTheStrictlyNearest)
{
    // here sits at x = -10, so stars 0, 1 and 2 are 10, 20 and 30 away.
    Star here(3, 5, 1, 36, Vec2(-10.0f, 0.0f), false, Artifact(-1));
    here.offerNeighbour(g_stars[2], SLOT_EAST);
    EXPECT_EQ(here.neighbour(SLOT_EAST), 2) << "an empty slot takes any candidate";
    here.offerNeighbour(g_stars[1], SLOT_EAST);
    EXPECT_EQ(here.neighbour(SLOT_EAST), 1) << "a nearer one replaces it";
    here.offerNeighbour(g_stars[2], SLOT_EAST);
    EXPECT_EQ(here.neighbour(SLOT_EAST), 1) << "a farther one does not";

    // A tie keeps the star already in the slot.
    const Star asFar(2, 31250, 0, 36, Vec2(10.0f, 0.0f), false, Artifact(-1));
    here.offerNeighbour(asFar, SLOT_EAST);
    EXPECT_EQ(here.neighbour(SLOT_EAST), 1);
    here.offerNeighbour(g_stars[0], SLOT_EAST);
    EXPECT_EQ(here.neighbour(SLOT_EAST), 0);

    // A stale index (beyond the store) gives way; a bad slot is ignored.
    here.setNeighbour(SLOT_WEST, 50);
    here.offerNeighbour(g_stars[2], SLOT_WEST);
    EXPECT_EQ(here.neighbour(SLOT_WEST), 2);
    // Slots outside the range are ignored.
    here.offerNeighbour(g_stars[0], STAR_NEIGHBOUR_SLOTS);
    here.offerNeighbour(g_stars[0], -1);
}

TEST_F(StarStoreTest, MoveCursorStar)
{
    // A copy of store entry 1 with a valid link east and west, an empty next slot, and two links
    // outside the store.
    Star star = g_stars[1];
    star.setNeighbour(SLOT_EAST, 2);
    star.setNeighbour(SLOT_WEST, 0);
    star.setNeighbour(SLOT_NORTH, 3);   // the store's size
    star.setNeighbour(SLOT_SOUTH, -2);  // below -1

    EXPECT_EQ(moveCursorStar(star, SLOT_EAST).id(), 2 * 15625);
    EXPECT_EQ(moveCursorStar(star, SLOT_WEST).id(), 0);
    const Star same = moveCursorStar(star, SLOT_NEXT);
    EXPECT_EQ(same.id(), star.id()) << "an empty slot leads nowhere";
    EXPECT_EQ(same.neighbour(SLOT_EAST), 2) << "the star itself, links included";
    EXPECT_EQ(MessageLog::pendingCount(), 0);

    // A link outside the store prints two debug lines, queues two messages and falls back to store
    // entry 0.
    for (int slot : {SLOT_NORTH, SLOT_SOUTH}) {
        MessageLog::clear();
        testing::internal::CaptureStdout();
        const Star fallback = moveCursorStar(star, slot);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(fallback.index(), 0) << slot;
        EXPECT_EQ(fallback.id(), 0) << slot;
        EXPECT_EQ(out, "DEBUG moveCursorStar.  This star has no location data!\n"
                       "DEBUG returning null star\n");
        ASSERT_EQ(MessageLog::pendingCount(), 2);
        // Three promotions turn the two queued messages into three log lines, with the second
        // message wrapped.
        MessageLog::promotePendingMessage();
        MessageLog::promotePendingMessage();
        MessageLog::promotePendingMessage();
        ASSERT_EQ(MessageLog::lineCount(), 3);
        EXPECT_EQ(MessageLog::lineText(0), "You found the Babababa Bug");
        EXPECT_EQ(MessageLog::lineText(1), "Try to reproduce what you just");
        EXPECT_EQ(MessageLog::lineText(2), "  did.");
    }

    // With an empty store the fallback is the null star rather than a read past it.
    g_stars.clear();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(moveCursorStar(star, SLOT_EAST).isNull());
    // The captured debug output is discarded.
    testing::internal::GetCapturedStdout();
}

}  // namespace
