#include <gtest/gtest.h>

#include "world/cargo.h"

namespace {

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
    for (int32_t id = 9; rarest.size() < 2; id += 27) {
        if (Artifact(id).rarity() == 2) {
            rarest.push_back(id);
        }
    }
    ASSERT_EQ(Artifact(140625).race(), RACE_INDUSTRIALIST);
    ASSERT_EQ(Artifact(140625).rarity(), 1);
    ASSERT_EQ(Artifact(rarest[0]).race(), RACE_INDUSTRIALIST);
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

TEST_F(CargoTest, ChangedFlag)
{
    takeCargoChanged();
    addToCargo(Artifact(0));
    EXPECT_TRUE(takeCargoChanged());
    EXPECT_FALSE(takeCargoChanged());

    // Removing and clearing leave the flag for the next artifact built without an id.
    removeFromCargo(Artifact(0));
    clearCargo();
    EXPECT_FALSE(takeCargoChanged());
    Artifact none;
    EXPECT_TRUE(takeCargoChanged());
}

}  // namespace
