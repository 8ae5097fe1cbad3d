/*
 * Tests the hold's free functions: picking the best carried artifact of a race, removal order, and
 * the cargo-changed flag that each change of the hold raises. The hold is shared state, so the
 * fixture empties it before and after each test.
 */
#include <gtest/gtest.h>

#include <functional>

#include "world/cargo.h"
#include "world/player.h"

namespace {

// Ids in hold order, so a vector comparison checks both order and duplicates.
std::vector<int32_t> cargoIds()
{
    std::vector<int32_t> ids;
    for (const Artifact& a : getCargo()) {
        ids.push_back(a.id());
    }
    return ids;
}

class CargoTest : public ::testing::Test {
protected:
    void SetUp() override { clearCargo(); }
    void TearDown() override { clearCargo(); }
};

TEST_F(CargoTest, BestArtifactOfARace)
{
    EXPECT_EQ(bestCargoArtifactOfRace(RACE_ANCIENT).id(), -1) << "empty hold";

    // 140625 is an Industrialist artifact of rarity 1; find two of rarity 2 by scanning.
    std::vector<int32_t> rarest;
    // Scans ids 9, 36, 63 and so on for the first two of rarity 2. The loop has no upper bound, so
    // it depends on such ids existing, and the assert below checks that the first is
    // Industrialist.
    for (int32_t id = 9; rarest.size() < 2; id += 27) {
        if (Artifact(id).rarity() == 2) {
            rarest.push_back(id);
        }
    }
    ASSERT_EQ(Artifact(140625).race(), RACE_INDUSTRIALIST);
    ASSERT_EQ(Artifact(140625).rarity(), 1);
    ASSERT_EQ(Artifact(rarest[0]).race(), RACE_INDUSTRIALIST);
    // A rarity-1 artifact goes in first, then two of rarity 2, so the expected best is the earlier
    // rarity-2 one rather than the first added.
    addToCargo(Artifact(140625));
    addToCargo(Artifact(rarest[0]));
    addToCargo(Artifact(rarest[1]));
    addToCargo(Artifact(54));  // Ancient, rarity 2

    EXPECT_EQ(bestCargoArtifactOfRace(RACE_INDUSTRIALIST).id(), rarest[0])
        << "the first of equal rarity wins";
    EXPECT_EQ(bestCargoArtifactOfRace(RACE_ANCIENT).id(), 54);
    EXPECT_EQ(bestCargoArtifactOfRace(RACE_FUTURIST), noArtifact()) << "no artifact of that race";
}

TEST_F(CargoTest, RemoveKeepsTheOrder)
{
    // The duplicate 9 shows that removal takes the first match and keeps the rest in their order.
    for (int32_t id : {0, 9, 18, 9}) {
        addToCargo(Artifact(id));
    }
    removeFromCargo(Artifact(27));
    EXPECT_EQ(cargoIds(), (std::vector<int32_t>{0, 9, 18, 9})) << "an id not carried";
    removeFromCargo(Artifact(9));
    EXPECT_EQ(cargoIds(), (std::vector<int32_t>{0, 18, 9})) << "only the first of that id";
    removeFromCargo(Artifact(18));
    EXPECT_EQ(cargoIds(), (std::vector<int32_t>{0, 9}));
    clearCargo();
    EXPECT_TRUE(getCargo().empty());
}

// Every change of what the hold shows raises the flag by itself, with no artifact
// built without an id in between: a pick-up, a sale or trade, a new game's emptying,
// a change of the Cargo level. What changes nothing leaves it down.
TEST_F(CargoTest, EveryChangeOfTheHoldRaisesTheChangedFlagItself)
{
    // One player across all cases, so "setting the same Cargo level" meets the 5 that the case
    // before it set.
    Player player;
    struct Case {
        const char* name;
        std::function<void()> change;
        bool raises;
    };
    const std::vector<Case> cases = {
        {"pick-up", [] { addToCargo(Artifact(0)); }, true},
        {"sale of a carried artifact", [] { removeFromCargo(Artifact(0)); }, true},
        {"removing an id not carried", [] { removeFromCargo(Artifact(77)); }, false},
        {"emptying the hold", [] { clearCargo(); }, true},
        {"buying the Cargo upgrade", [&player] { player.raiseLevel(UPGRADE_CARGO); }, true},
        {"setting a new Cargo level", [&player] { player.setLevel(UPGRADE_CARGO, 5); }, true},
        {"setting the same Cargo level", [&player] { player.setLevel(UPGRADE_CARGO, 5); }, false},
        {"another upgrade", [&player] { player.raiseLevel(UPGRADE_SPEED); }, false},
    };
    // The flag is drained before each change, so the first take shows only that change, and the
    // second take proves that taking lowers the flag.
    for (const Case& c : cases) {
        takeCargoChanged();
        c.change();
        EXPECT_EQ(takeCargoChanged(), c.raises) << c.name;
        EXPECT_FALSE(takeCargoChanged()) << c.name;
    }
    Artifact none;
    EXPECT_TRUE(takeCargoChanged()) << "an artifact built without an id";
}

}  // namespace
