/*
 * Checks the clue store: when one clue adds nothing given another, which position new clues take,
 * and how the global list is filled, pruned, reordered and copied. Clues describe regions: discs
 * that are allowed or ruled out, wedges between two angles from an apex, and square sectors picked
 * by a code. Each test starts and ends with an empty list and no local player, so no case sees
 * another's clues. Some tests assign g_informationList directly to build lists that addInformation
 * would itself refuse.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/clues.h"
#include "world/player.h"

namespace {

// Wedges used below, in radians as Vec2::angle gives them.
const float EAST_LO = 5.49778748f;   // 315 degrees
// A lower bound above the upper one means the wedge wraps through angle zero; 315 to 45 degrees is
// a 90-degree wedge centred on east.
const float EAST_HI = 0.785398185f;  // 45 degrees
// 337.5 to 22.5 degrees: a 45-degree wedge centred on east, lying inside the EAST wedge when both
// share an apex.
const float NARROW_EAST_LO = 5.89048624f;
const float NARROW_EAST_HI = 0.392699093f;
// About 302.7 to 57.3 degrees, wide enough to hold the whole centre square seen from (-30000, 0),
// where the EAST wedge misses its corners.
const float WIDE_EAST_LO = 5.28318548f;  // 2pi - 1
const float WIDE_EAST_HI = 1.0f;

// Centre square (0, 0), half side 16666.67; 5600000: centre (11111.1, 0), half side 5555.6.
const float CODE_5 = 5000000.0f;
// The leading digits form a sector path: 4720000 is a child of 4700000 and a sibling of 4730000,
// as the sector cases below treat them.
const float CODE_47 = 4700000.0f;
const float CODE_472 = 4720000.0f;
const float CODE_473 = 4730000.0f;
const float CODE_56 = 5600000.0f;

// Builds a clue at an explicit position, so results do not depend on where the local ship is;
// value2 defaults to zero for clue types that use one value.
Information clue(int32_t type, float x, float y, float value1, float value2 = 0.0f)
{
    return Information(type, Vec2(x, y), value1, value2);
}

class CluesTest : public ::testing::Test {
protected:
    // Starting each test with an empty list keeps clues added by an earlier test out of
    // addInformation's redundancy checks.
    void SetUp() override { clearInformation(); }
    void TearDown() override
    {
        // Also drops the local player, so a pointer to a test's stack Player never outlives the
        // test.
        clearInformation();
        setLocalPlayer(nullptr);
    }

    // Field-by-field equality with exact float comparison; clue values here are exact literals, so
    // no tolerance is needed.
    static bool same(const Information& a, const Information& b)
    {
        return a.type() == b.type() && a.position() == b.position() && a.value1() == b.value1() &&
               a.value2() == b.value2();
    }

    // Compares the store in order, not as a set. ASSERT_EQ on the size returns from this helper
    // before indexing when the lengths differ.
    static void expectList(const std::vector<Information>& expected)
    {
        const std::vector<Information> list = copyInformationList();
        ASSERT_EQ(list.size(), expected.size());
        for (std::size_t i = 0; i < list.size(); ++i)
            EXPECT_TRUE(same(list[i], expected[i])) << "record " << i;
    }
};

// isInformationRedundant(a, b) is true when a tells nothing that b does not already say. The order
// matters: a ruled-out child given its ruled-out parent is redundant, the parent given the child
// is not.
TEST_F(CluesTest, RedundancyMatrix)
{
    // One pair of clues and the expected answer; what names the case in failure output.
    struct Case {
        const char* what;
        Information a;
        Information b;
        // Disc cases trace simply: a ruled-out disc at distance 50 with radius 50 reaches 100,
        // within the radius-100 disc, so the boundary itself counts as inside; at 51 it reaches
        // 101 and pokes out.
        bool redundant;
    };
    // Square cases use half side 16666.67: a ruled-out disc at 16000 with radius 1000 spans 15000
    // to 17000 and crosses the edge; at 20000 it starts at 19000, clear of the square. An allowed
    // disc at 20000 with radius 3000 reaches 17000, missing the square, while radius 4000 reaches
    // 16000 and overlaps it. An allowed disc of radius 16000 fits inside the square, radius 17000
    // does not.
    const Case cases[] = {
        // key 0
        {"equal discs", clue(CLUE_NOT_WITHIN, 0, 0, 100), clue(CLUE_NOT_WITHIN, 0, 0, 100), true},
        {"disc touching inside", clue(CLUE_NOT_WITHIN, 50, 0, 50), clue(CLUE_NOT_WITHIN, 0, 0, 100), true},
        {"disc poking out", clue(CLUE_NOT_WITHIN, 51, 0, 50), clue(CLUE_NOT_WITHIN, 0, 0, 100), false},
        // key 1
        {"disc outside allowed disc", clue(CLUE_NOT_WITHIN, 300, 0, 100), clue(CLUE_WITHIN, 0, 0, 200), true},
        {"disc overlapping allowed disc", clue(CLUE_NOT_WITHIN, 299, 0, 100), clue(CLUE_WITHIN, 0, 0, 200), false},
        // key 3
        {"disc behind allowed wedge", clue(CLUE_NOT_WITHIN, -1000, 0, 100),
         clue(CLUE_IN_DIRECTION, 0, 0, EAST_LO, EAST_HI), true},
        {"disc inside allowed wedge", clue(CLUE_NOT_WITHIN, 1000, 0, 100),
         clue(CLUE_IN_DIRECTION, 0, 0, EAST_LO, EAST_HI), false},
        {"disc covering the wedge's apex", clue(CLUE_NOT_WITHIN, -50, 0, 100),
         clue(CLUE_IN_DIRECTION, 0, 0, EAST_LO, EAST_HI), false},
        // key 4
        {"disc inside ruled-out wedge", clue(CLUE_NOT_WITHIN, 1000, 0, 100),
         clue(CLUE_NOT_IN_DIRECTION, 0, 0, EAST_LO, EAST_HI), true},
        {"disc behind ruled-out wedge", clue(CLUE_NOT_WITHIN, -1000, 0, 100),
         clue(CLUE_NOT_IN_DIRECTION, 0, 0, EAST_LO, EAST_HI), false},
        // key 6
        {"disc inside ruled-out square", clue(CLUE_NOT_WITHIN, 0, 0, 1000), clue(CLUE_NOT_IN_SECTOR, 0, 0, CODE_5), true},
        {"disc across the square's edge", clue(CLUE_NOT_WITHIN, 16000, 0, 1000),
         clue(CLUE_NOT_IN_SECTOR, 0, 0, CODE_5), false},
        // key 7
        {"disc clear of allowed square", clue(CLUE_NOT_WITHIN, 20000, 0, 1000), clue(CLUE_IN_SECTOR, 0, 0, CODE_5), true},
        {"disc reaching into allowed square", clue(CLUE_NOT_WITHIN, 17000, 0, 1000),
         clue(CLUE_IN_SECTOR, 0, 0, CODE_5), false},
        // key 10
        {"allowed disc around a smaller one", clue(CLUE_WITHIN, 0, 0, 300), clue(CLUE_WITHIN, 100, 0, 200), true},
        {"allowed disc a little short", clue(CLUE_WITHIN, 0, 0, 300), clue(CLUE_WITHIN, 100, 0, 201), false},
        // key 16: the square's corners lie 23570.2 from its centre
        {"allowed disc around allowed square", clue(CLUE_WITHIN, 0, 0, 24000), clue(CLUE_IN_SECTOR, 0, 0, CODE_5), true},
        {"allowed disc cutting the corners", clue(CLUE_WITHIN, 0, 0, 23000), clue(CLUE_IN_SECTOR, 0, 0, CODE_5), false},
        // key 30
        {"wedge around a narrower one ahead", clue(CLUE_IN_DIRECTION, 0, 0, EAST_LO, EAST_HI),
         clue(CLUE_IN_DIRECTION, 1000, 0, NARROW_EAST_LO, NARROW_EAST_HI), true},
        {"wedge around a narrower one behind", clue(CLUE_IN_DIRECTION, 0, 0, EAST_LO, EAST_HI),
         clue(CLUE_IN_DIRECTION, -1000, 0, NARROW_EAST_LO, NARROW_EAST_HI), false},
        // Same position: theta is 3pi/2, theta + pi is pi/2, inside the south half.
        {"same apex, south half around a south wedge", clue(CLUE_IN_DIRECTION, 0, 0, 0.0f, PI_F),
         clue(CLUE_IN_DIRECTION, 0, 0, 0.785398185f, 2.3561945f), true},
        {"same apex, east wedge around a narrower one", clue(CLUE_IN_DIRECTION, 0, 0, EAST_LO, EAST_HI),
         clue(CLUE_IN_DIRECTION, 0, 0, NARROW_EAST_LO, NARROW_EAST_HI), false},
        // key 34
        {"wedge holding the whole square", clue(CLUE_IN_DIRECTION, -30000, 0, WIDE_EAST_LO, WIDE_EAST_HI),
         clue(CLUE_IN_SECTOR, 0, 0, CODE_5), true},
        {"wedge missing near corners", clue(CLUE_IN_DIRECTION, -30000, 0, EAST_LO, EAST_HI),
         clue(CLUE_IN_SECTOR, 0, 0, CODE_5), false},
        {"wedge from inside the square", clue(CLUE_IN_DIRECTION, 0, 0, WIDE_EAST_LO, WIDE_EAST_HI),
         clue(CLUE_IN_SECTOR, 0, 0, CODE_5), false},
        // key 37
        {"ruled-out wedge away from allowed disc", clue(CLUE_NOT_IN_DIRECTION, 0, 0, EAST_LO, EAST_HI),
         clue(CLUE_WITHIN, -1000, 0, 100), true},
        {"ruled-out wedge over allowed disc", clue(CLUE_NOT_IN_DIRECTION, 0, 0, EAST_LO, EAST_HI),
         clue(CLUE_WITHIN, 1000, 0, 100), false},
        // key 39
        {"ruled-out wedge behind allowed wedge (upper half-plane)", clue(CLUE_NOT_IN_DIRECTION, -1000, 0, 2.5f, 3.5f),
         clue(CLUE_IN_DIRECTION, 0, 0, EAST_LO, EAST_HI), true},
        {"ruled-out wedge behind allowed wedge (lower half-plane)", clue(CLUE_NOT_IN_DIRECTION, -1000, 0, 3.5f, 4.5f),
         clue(CLUE_IN_DIRECTION, 0, 0, EAST_LO, EAST_HI), true},
        {"apex inside the allowed wedge", clue(CLUE_NOT_IN_DIRECTION, 1000, 0, 2.5f, 3.5f),
         clue(CLUE_IN_DIRECTION, 0, 0, EAST_LO, EAST_HI), false},
        {"lower edge inside the allowed wedge", clue(CLUE_NOT_IN_DIRECTION, -1000, 0, 0.5f, 3.0f),
         clue(CLUE_IN_DIRECTION, 0, 0, EAST_LO, EAST_HI), false},
        {"upper edge inside the allowed wedge", clue(CLUE_NOT_IN_DIRECTION, -1000, 0, 3.0f, 6.0f),
         clue(CLUE_IN_DIRECTION, 0, 0, EAST_LO, EAST_HI), false},
        // key 40
        {"ruled-out wedge inside a wider one", clue(CLUE_NOT_IN_DIRECTION, 1000, 0, NARROW_EAST_LO, NARROW_EAST_HI),
         clue(CLUE_NOT_IN_DIRECTION, 0, 0, EAST_LO, EAST_HI), true},
        {"ruled-out wedge behind a wider one", clue(CLUE_NOT_IN_DIRECTION, -1000, 0, NARROW_EAST_LO, NARROW_EAST_HI),
         clue(CLUE_NOT_IN_DIRECTION, 0, 0, EAST_LO, EAST_HI), false},
        {"same apex, theta 3pi/2 inside the north half", clue(CLUE_NOT_IN_DIRECTION, 0, 0, 3.92699099f, 5.49778748f),
         clue(CLUE_NOT_IN_DIRECTION, 0, 0, PI_F, TWO_PI_F), true},
        {"same apex, theta 3pi/2 outside the south half", clue(CLUE_NOT_IN_DIRECTION, 0, 0, 0.785398185f, 2.3561945f),
         clue(CLUE_NOT_IN_DIRECTION, 0, 0, 0.0f, PI_F), false},
        // key 43
        {"ruled-out wedge turned from the square", clue(CLUE_NOT_IN_DIRECTION, -30000, 0, 2.5f, 3.8f),
         clue(CLUE_IN_SECTOR, 0, 0, CODE_5), true},
        {"ruled-out wedge over the square", clue(CLUE_NOT_IN_DIRECTION, -30000, 0, WIDE_EAST_LO, WIDE_EAST_HI),
         clue(CLUE_IN_SECTOR, 0, 0, CODE_5), false},
        {"ruled-out wedge from inside the square", clue(CLUE_NOT_IN_DIRECTION, 0, 0, 2.5f, 3.8f),
         clue(CLUE_IN_SECTOR, 0, 0, CODE_5), false},
        // key 54
        {"square inside ruled-out disc", clue(CLUE_NOT_IN_SECTOR, 0, 0, CODE_5), clue(CLUE_NOT_WITHIN, 0, 0, 24000), true},
        {"square corners outside the disc", clue(CLUE_NOT_IN_SECTOR, 0, 0, CODE_5), clue(CLUE_NOT_WITHIN, 0, 0, 23000),
         false},
        // key 55
        {"square away from allowed disc", clue(CLUE_NOT_IN_SECTOR, 0, 0, CODE_5), clue(CLUE_WITHIN, 20000, 0, 3000), true},
        {"square overlapping allowed disc", clue(CLUE_NOT_IN_SECTOR, 0, 0, CODE_5), clue(CLUE_WITHIN, 20000, 0, 4000),
         false},
        // key 57
        {"square behind allowed wedge", clue(CLUE_NOT_IN_SECTOR, 0, 0, CODE_5), clue(CLUE_IN_DIRECTION, -30000, 0, 2.5f, 3.8f),
         true},
        {"square inside allowed wedge", clue(CLUE_NOT_IN_SECTOR, 0, 0, CODE_5),
         clue(CLUE_IN_DIRECTION, -30000, 0, WIDE_EAST_LO, WIDE_EAST_HI), false},
        // key 58
        {"square inside ruled-out wedge", clue(CLUE_NOT_IN_SECTOR, 0, 0, CODE_5),
         clue(CLUE_NOT_IN_DIRECTION, -30000, 0, WIDE_EAST_LO, WIDE_EAST_HI), true},
        {"square wider than ruled-out wedge", clue(CLUE_NOT_IN_SECTOR, 0, 0, CODE_5),
         clue(CLUE_NOT_IN_DIRECTION, -30000, 0, 5.78318548f, 0.5f), false},
        {"ruled-out wedge from inside the square", clue(CLUE_NOT_IN_SECTOR, 0, 0, CODE_5),
         clue(CLUE_NOT_IN_DIRECTION, 0, 0, WIDE_EAST_LO, WIDE_EAST_HI), false},
        // key 60, digit rule B-prefix
        {"ruled-out sector inside a ruled-out parent", clue(CLUE_NOT_IN_SECTOR, 0, 0, CODE_472),
         clue(CLUE_NOT_IN_SECTOR, 0, 0, CODE_47), true},
        {"ruled-out parent given its child", clue(CLUE_NOT_IN_SECTOR, 0, 0, CODE_47), clue(CLUE_NOT_IN_SECTOR, 0, 0, CODE_472),
         false},
        {"equal ruled-out sectors", clue(CLUE_NOT_IN_SECTOR, 0, 0, CODE_472), clue(CLUE_NOT_IN_SECTOR, 0, 0, CODE_472), true},
        {"ruled-out siblings", clue(CLUE_NOT_IN_SECTOR, 0, 0, CODE_472), clue(CLUE_NOT_IN_SECTOR, 0, 0, CODE_473), false},
        // key 61, digit rule Apart
        {"ruled-out sector apart from the allowed one", clue(CLUE_NOT_IN_SECTOR, 0, 0, CODE_472),
         clue(CLUE_IN_SECTOR, 0, 0, CODE_5), true},
        {"ruled-out sibling of the allowed one", clue(CLUE_NOT_IN_SECTOR, 0, 0, CODE_473),
         clue(CLUE_IN_SECTOR, 0, 0, CODE_472), true},
        {"ruled-out child of the allowed one", clue(CLUE_NOT_IN_SECTOR, 0, 0, CODE_472), clue(CLUE_IN_SECTOR, 0, 0, CODE_47),
         false},
        {"ruled-out parent of the allowed one", clue(CLUE_NOT_IN_SECTOR, 0, 0, CODE_47), clue(CLUE_IN_SECTOR, 0, 0, CODE_472),
         false},
        {"ruled-out sector equal to the allowed one", clue(CLUE_NOT_IN_SECTOR, 0, 0, CODE_47),
         clue(CLUE_IN_SECTOR, 0, 0, CODE_47), false},
        // key 64
        {"allowed square around allowed disc", clue(CLUE_IN_SECTOR, 0, 0, CODE_5), clue(CLUE_WITHIN, 0, 0, 16000), true},
        {"allowed disc beyond the square", clue(CLUE_IN_SECTOR, 0, 0, CODE_5), clue(CLUE_WITHIN, 0, 0, 17000), false},
        // key 70, digit rule A-prefix
        {"allowed parent given its child", clue(CLUE_IN_SECTOR, 0, 0, CODE_47), clue(CLUE_IN_SECTOR, 0, 0, CODE_472), true},
        {"allowed child given its parent", clue(CLUE_IN_SECTOR, 0, 0, CODE_472), clue(CLUE_IN_SECTOR, 0, 0, CODE_47), false},
        {"equal allowed sectors", clue(CLUE_IN_SECTOR, 0, 0, CODE_472), clue(CLUE_IN_SECTOR, 0, 0, CODE_472), true},
        {"allowed siblings", clue(CLUE_IN_SECTOR, 0, 0, CODE_472), clue(CLUE_IN_SECTOR, 0, 0, CODE_473), false},
        // Pairs without a rule are never redundant, however the regions lie.
        {"key 36: wedge inside a ruled-out disc", clue(CLUE_NOT_IN_DIRECTION, 0, 0, EAST_LO, EAST_HI),
         clue(CLUE_NOT_WITHIN, 0, 0, 1e9f), false},
        {"key 9: allowed disc given a ruled-out one", clue(CLUE_WITHIN, 0, 0, 100), clue(CLUE_NOT_WITHIN, 0, 0, 100), false},
        {"key 63: allowed square given a ruled-out disc", clue(CLUE_IN_SECTOR, 0, 0, CODE_56),
         clue(CLUE_NOT_WITHIN, 0, 0, 100), false},
        {"undefined type codes", clue(2, 0, 0, 100), clue(2, 0, 0, 100), false},
    };
    // EXPECT rather than ASSERT, so every case runs and each failure is labelled by its name.
    for (const Case& c : cases)
        EXPECT_EQ(isInformationRedundant(c.a, c.b), c.redundant) << c.what;
}

// Clues built without a position take the local ship's position when constructed. Moving the ship
// afterwards leaves them unchanged, and with no local player the position is the origin.
TEST_F(CluesTest, RecordTakesTheLocalShipsPosition)
{
    Player player;
    player.setPosition(Vec2(12.5f, -3.0f));
    setLocalPlayer(&player);
    // The two-value form: 1.0f and 2.0f become value1 and value2, not a position.
    const Information withTwo(CLUE_IN_DIRECTION, 1.0f, 2.0f);
    // The one-value form leaves value2 at zero.
    const Information withOne(CLUE_WITHIN, 300.0f);
    // Moving the ship after construction checks that the position was captured at that moment.
    player.setPosition(Vec2(99.0f, 99.0f));
    EXPECT_EQ(withTwo.position(), Vec2(12.5f, -3.0f));
    EXPECT_EQ(withTwo.value2(), 2.0f);
    EXPECT_EQ(withOne.position(), Vec2(12.5f, -3.0f));
    EXPECT_EQ(withOne.value1(), 300.0f);
    EXPECT_EQ(withOne.value2(), 0.0f);

    setLocalPlayer(nullptr);
    EXPECT_EQ(Information(CLUE_WITHIN, 1.0f).position(), Vec2(0.0f, 0.0f));
}

// addInformation drops a new clue that is redundant given any held clue, and erases held clues the
// new one makes redundant.
TEST_F(CluesTest, AddKeepsOnlyCluesThatTellSomethingNew)
{
    addInformation(clue(CLUE_NOT_WITHIN, 0, 0, 100));
    expectList({clue(CLUE_NOT_WITHIN, 0, 0, 100)});

    // An equal distance clue, an equal sector clue and a sector inside a ruled-out
    // parent add nothing.
    addInformation(clue(CLUE_NOT_WITHIN, 0, 0, 100));
    // The first CODE_47 clue is kept. The second is equal to it, and 4720000 lies inside the
    // ruled-out 4700000, so both later clues are dropped.
    addInformation(clue(CLUE_NOT_IN_SECTOR, 0, 0, CODE_47));
    addInformation(clue(CLUE_NOT_IN_SECTOR, 0, 0, CODE_47));
    addInformation(clue(CLUE_NOT_IN_SECTOR, 0, 0, CODE_472));
    expectList({clue(CLUE_NOT_WITHIN, 0, 0, 100), clue(CLUE_NOT_IN_SECTOR, 0, 0, CODE_47)});

    clearInformation();
    EXPECT_TRUE(copyInformationList().empty());

    // A narrower allowed sector replaces its parent.
    addInformation(clue(CLUE_IN_SECTOR, 0, 0, CODE_47));
    // The held 4700000 is redundant given its allowed child, so it is erased and only the narrower
    // sector stays.
    addInformation(clue(CLUE_IN_SECTOR, 0, 0, CODE_472));
    expectList({clue(CLUE_IN_SECTOR, 0, 0, CODE_472)});

    // A ruled-out sector apart from the allowed one is dropped.
    clearInformation();
    addInformation(clue(CLUE_IN_SECTOR, 0, 0, CODE_5));
    // Ruled-out 4720000 lies apart from the allowed 5000000, so it tells nothing new and is not
    // stored.
    addInformation(clue(CLUE_NOT_IN_SECTOR, 0, 0, CODE_472));
    expectList({clue(CLUE_IN_SECTOR, 0, 0, CODE_5)});
}

// A new clue erases every held clue it covers, wherever in the list they stand, and the survivors
// keep their relative order with the new clue appended.
TEST_F(CluesTest, NewClueErasesEveryHeldClueItCovers)
{
    // Both small discs lie inside the later radius-9000 disc: 8000 + 10 is at most 9000.
    const Information south = clue(CLUE_NOT_WITHIN, 0, 8000, 10);
    const Information square = clue(CLUE_IN_SECTOR, 0, 0, CODE_5);
    const Information north = clue(CLUE_NOT_WITHIN, 0, -8000, 10);
    // The 5600000 square reaches 11111.1 + 5555.6 along x, well past 9000 from the origin, so it
    // survives.
    const Information east = clue(CLUE_NOT_IN_SECTOR, 0, 0, CODE_56);
    for (const Information& c : {south, square, north, east})
        addInformation(c);
    expectList({south, square, north, east});

    const Information big = clue(CLUE_NOT_WITHIN, 0, 0, 9000);
    addInformation(big);
    // square survives because an allowed square given a ruled-out disc has no rule. big itself is
    // kept: it is neither inside the ruled-out east square nor clear of the allowed square.
    expectList({square, east, big});
}

// The new radius-100 disc lies inside wide, so it is rejected and small, which it would cover,
// stays.
TEST_F(CluesTest, RedundantNewClueErasesNothing)
{
    // A held list with a clue the new one would cover, behind one that covers the new one.
    const Information wide = clue(CLUE_NOT_WITHIN, 0, 0, 200);
    const Information small = clue(CLUE_NOT_WITHIN, 0, 0, 50);
    // Assigned directly: addInformation would refuse small, since it lies inside wide.
    g_informationList = {wide, small};
    addInformation(clue(CLUE_NOT_WITHIN, 0, 0, 100));
    expectList({wide, small});
}

// Moving index 0 changes nothing, a valid index moves that clue to the front with the others
// shifted back, and out-of-range indices, negative or past the end, are ignored.
TEST_F(CluesTest, MoveToFrontAndCopies)
{
    const Information a = clue(CLUE_WITHIN, 0, 0, 1);
    const Information b = clue(CLUE_WITHIN, 0, 0, 2);
    const Information c = clue(CLUE_WITHIN, 0, 0, 3);
    // Assigned directly: through addInformation, b and c would be dropped as allowed discs holding
    // the smaller a.
    g_informationList = {a, b, c};
    const std::vector<Information> before = copyInformationList();

    moveInformationToFront(0);
    expectList({a, b, c});
    moveInformationToFront(2);
    expectList({c, a, b});
    moveInformationToFront(3);
    moveInformationToFront(-1);
    expectList({c, a, b});

    // The copy taken earlier keeps the old order after the moves, so copyInformationList hands
    // back an independent list.
    ASSERT_EQ(before.size(), 3u);
    EXPECT_TRUE(same(before[0], a));
    EXPECT_TRUE(same(before[2], c));
}

}  // namespace
