// One reset of every module that keeps state of its own, so that each test starts from
// the same world: the same random draws, the level-0 galaxy with nothing plundered,
// the whole-galaxy view, no prize found, an empty hold, no clues, an empty message
// log, no players, no win, fresh clocks, the alien dialog at its hail with nothing
// typing, the information panel to be redrawn, an empty chat entry, the client
// offline, and no seams registered. A module with file-level state adds its reset to
// resetWorld, and tests use this instead of resetting by hand.
#pragma once

#include <gtest/gtest.h>

namespace testsupport {

void resetWorld();

// Resets before and after each test.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override { resetWorld(); }
    void TearDown() override { resetWorld(); }
};

}  // namespace testsupport
