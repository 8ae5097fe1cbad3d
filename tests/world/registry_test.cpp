/*
 * Tests the registry of remote players. remotePlayer creates a player on first lookup and returns
 * the same object after that, kept in ascending id order. findRemotePlayer only looks, and players
 * can be removed or cleared. moveAllShips moves every remote ship, plus the local ship once one is
 * set. SetUp empties the registry and resets the frame clock so each move is a fixed step.
 * TearDown also unsets the local player, because one test registers an object on its own stack.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/players.h"
#include "world/util/clock.h"

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearRemotePlayers();
        resetFrameClockState();  // frames of 30 ms
    }
    void TearDown() override
    {
        clearRemotePlayers();
        setLocalPlayer(nullptr);
    }

    // A default star moved to a position, used only as a movement destination.
    static Star starAt(const Vec2& position)
    {
        Star star;
        star.setPosition(position);
        return star;
    }
};

TEST_F(RegistryTest, RemotePlayerIsCreatedOnceAndKeptInPlace)
{
    Player& p = remotePlayer(5);
    EXPECT_EQ(p.id(), 5);
    // A new player starts at level 1 in every upgrade, with 100 cash, 40 fuel, no name and the
    // changed flag set.
    for (int i = 0; i < UPGRADE_COUNT; ++i)
        EXPECT_EQ(p.level(i), 1);
    EXPECT_EQ(p.cash(), 100.0f);
    EXPECT_EQ(p.fuel(), 40.0f);
    EXPECT_EQ(p.position(), Vec2(0.0f, 0.0f));
    EXPECT_TRUE(p.hasChanged());
    EXPECT_EQ(p.name(), "");

    p.setName("Orion");
    p.setId(99);  // the registry puts the key back on every lookup
    remotePlayer(2);
    remotePlayer(9);
    Player& again = remotePlayer(5);
    // Adding other ids does not move a stored player, so the earlier reference still refers to it.
    EXPECT_EQ(&again, &p);
    EXPECT_EQ(again.name(), "Orion");
    EXPECT_EQ(again.id(), 5);

    std::vector<int32_t> ids;
    for (const auto& entry : remotePlayers())
        ids.push_back(entry.first);
    // Iteration yields ids in ascending order whatever the insertion order.
    EXPECT_EQ(ids, (std::vector<int32_t>{2, 5, 9}));
}

TEST_F(RegistryTest, RemoveAndClear)
{
    remotePlayer(2).setName("A");
    remotePlayer(7).setName("B");
    // Removing an id that is absent changes nothing.
    removeRemotePlayer(4);
    EXPECT_EQ(remotePlayers().size(), 2u);
    removeRemotePlayer(2);
    ASSERT_EQ(remotePlayers().size(), 1u);
    EXPECT_EQ(remotePlayers().begin()->first, 7);
    EXPECT_EQ(remotePlayers().begin()->second.name(), "B");
    clearRemotePlayers();
    EXPECT_TRUE(remotePlayers().empty());
}

TEST_F(RegistryTest, MoveAllShipsStepsEveryShipAndTheLocalOne)
{
    Player& seven = remotePlayer(7);
    seven.setDestination(starAt(Vec2(10.0f, 0.0f)));
    seven.setLevel(UPGRADE_SPEED, 3);
    Player& two = remotePlayer(2);
    two.setDestination(starAt(Vec2(0.0f, 10.0f)));
    Player& idle = remotePlayer(4);  // known only by name: stands at (0, 0) heading for (0, 0)

    // At speed level 1 a ship moves 0.08 per call, and at level 3 it moves 0.32; a ship already at
    // its destination stays put.
    moveAllShips();  // no local player yet
    EXPECT_EQ(seven.position(), Vec2(0.32f, 0.0f));
    EXPECT_EQ(two.position(), Vec2(0.0f, 0.08f));
    EXPECT_EQ(idle.position(), Vec2(0.0f, 0.0f));

    Player local;
    local.setDestination(starAt(Vec2(-10.0f, 0.0f)));
    setLocalPlayer(&local);
    // With a local player set, it moves by the same rule and each remote ship takes a second equal
    // step.
    moveAllShips();
    EXPECT_EQ(local.position(), Vec2(-0.08f, 0.0f));
    EXPECT_EQ(seven.position(), Vec2(0.64f, 0.0f));
    EXPECT_EQ(two.position(), Vec2(0.0f, 0.16f));
}

TEST_F(RegistryTest, UpgradeNames)
{
    EXPECT_EQ(upgradeNames(), (std::vector<std::string>{"Radar", "Comp", "Speed", "Tank", "Drive", "Cargo"}));
}

TEST_F(RegistryTest, FindingAPlayerNeverAddsOne)
{
    // A miss returns null and leaves the registry empty.
    EXPECT_EQ(findRemotePlayer(7), nullptr);
    EXPECT_TRUE(remotePlayers().empty());
    Player& seven = remotePlayer(7);
    EXPECT_EQ(findRemotePlayer(7), &seven);
}

}  // namespace
