// A test-only layout of a local game, for the end-to-end tests that play a whole game
// by key and mouse events: an environment setting, read once at start and doing
// nothing when absent or empty.
//
// With QUORVEX_TEST_LAYOUT set, every local game starts at a star without an artifact
// whose star-level sector (the view the Home key shows) holds two stars with an
// artifact and without aliens: the nearer becomes the first target, the other
// the prize. One log line tells where both stand in the galaxy view after Home:
//   "Test layout: artifact NAME at X Y, prize NAME at X Y"
// (window pixels), so a test can fly there with two clicks each.
#pragma once

extern const char* const TEST_LAYOUT_VARIABLE;  // "QUORVEX_TEST_LAYOUT"

// Reads the setting (once; later calls give the first answer).
bool testLayoutRequested();

// Places the local ship anew and sets the prize as described above, after the prize
// of the local set-up was chosen. Leaves the galaxy at level 0 and the view reset,
// as the set-up had them. Tries a bounded number of start stars; when none fits, it
// logs that and leaves the game as it was.
void applyTestLayout();
