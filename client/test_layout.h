// A test-only layout of a local game, for the end-to-end tests that play the real
// program by key and mouse events: one environment setting, QUORVEX_TEST_LAYOUT, read
// once at start and doing nothing when absent or empty. Its first word picks the
// layout; every layout starts the ship at a star without an artifact or aliens (the
// first keys go to the map, not to a dialog) and logs where
// its targets stand in the galaxy view after Home (window pixels), so that a test can
// fly there with two clicks each.
//
//   "encounter R": the ship's star-level sector (the view Home shows) holds a star with
//     aliens of race R (0 Ancient, 1 Industrialist, 2 Futurist) and no artifact, and
//     the hold (Cargo level 2) carries the rarest artifact those aliens could want and
//     one of another race to sell them:
//       "Test layout: aliens RACE at X Y, NAME wanted, NAME to sell"
//   any other word (the plain layout, "1" for instance): the sector holds two stars
//     with an artifact and without aliens; the nearer becomes the first target, the
//     other the prize:
//       "Test layout: artifact NAME at X Y, prize NAME at X Y"
//   "clues": the plain layout, and the player holds one clue of each race, made by
//     the clue engine as trades at three stars far from the prize would make them
//     (rarity r from the aliens of race r): "Test layout: clues of the three races".
//   "radar L": the plain layout with the Radar upgrade at level L (1..10).
#pragma once

extern const char* const TEST_LAYOUT_VARIABLE;  // "QUORVEX_TEST_LAYOUT"

// Reads the setting (once; later calls give the first answer).
bool testLayoutRequested();

// Places the local ship anew and sets the prize, the hold, the clues or the radar as
// described above, after the prize of the local set-up was chosen. Leaves the galaxy
// at level 0 and the view reset, as the set-up had them. Tries a bounded number of
// start stars; when none fits, it logs that and leaves the game as it was.
void applyTestLayout();
