// The test program's settings for the end-to-end tests that play the program by key
// and mouse events. Each is an environment setting read once at start and doing
// nothing when absent or empty; installTestSettings registers, for those that are set,
// the client's game set-up observer (client/game_setup.h), chat line observer
// (client/panels/chat_panel.h) and frame observer (client/app.h) that carry them out.
//
// QUORVEX_TEST_LAYOUT, a layout of the game. Its first word picks the layout; every
// local layout starts the ship at a star without an artifact or aliens (the first
// keys go to the map, not to a dialog) and logs where its targets stand in the galaxy
// view after Home (window pixels), so that a test can fly there with two clicks each.
// A target has no other star within a few pixels, so that a click on its pixel picks
// it.
//
//   "encounter R": the ship's star-level sector (the view Home shows) holds a star with
//     aliens of race R (0 Ancient, 1 Industrialist, 2 Futurist) and no artifact, and
//     the hold (Cargo level 2) carries the rarest artifact those aliens could want and
//     one of another race to sell them:
//       "Test layout: aliens RACE at STAR at X Y, NAME wanted, NAME to sell"
//   any other word (the plain layout, "1" for instance): the sector holds two stars
//     with an artifact and without aliens; the nearer becomes the first target, the
//     other the prize:
//       "Test layout: artifact NAME at X Y, prize NAME at X Y"
//   "clues": the plain layout, and the player holds one clue of each race, made by
//     the clue engine as trades at three stars far from the prize would make them
//     (rarity r from the aliens of race r): "Test layout: clues of the three races".
//   "radar L": the plain layout with the Radar upgrade at level L (1..10).
//
// In a network game the server chooses the prize, so every layout but "encounter"
// works within the prize's star-level sector instead, at each game setup: when that
// sector's view holds the prize, an artifact star without aliens and at least two
// stars without either, all inside it and apart on the screen, the ship starts at one
// of those free stars (the captain's id picks it, so that two captains start at
// different stars) and the line names the three targets, the artifact star being the
// one nearest the prize, the same for every captain:
//       "Test layout: network start NAME at X Y, artifact NAME at X Y, prize NAME at X Y"
// Otherwise the ship starts at a random star without an artifact or aliens and the
// line reads
//       "Test layout: network: the prize's sector has no room for the layout".
// "clues" then adds the three clues for the server's prize, "radar L" sets the level.
//
// In the local game that a kick on the end screen goes on to (its prize chosen by the
// kick), every layout only starts the ship at a star without an artifact or aliens:
//       "Test layout: local game after a kick, start NAME"
//
// QUORVEX_TEST_CHAT_ECHO: every line the chat panel takes into its shown lines is also
// written to standard output, as "Chat: " and the line (a long message comes as
// several lines, each continuation beginning with two blanks, as the panel wraps it),
// so that a test can read the chat panel of a real client from outside.
//
// QUORVEX_TEST_MAP_ECHO: at the start of each frame, when the cursor star (the star
// the information panel names) has changed, "Cursor star: NAME at X Y" (its window
// pixel in the view of that moment), and when the ship's destination has changed,
// "Destination: NAME", so that a test sees which star a click picked and where the
// ship is bound.
#pragma once

struct GameSetup;

extern const char* const TEST_LAYOUT_VARIABLE;     // "QUORVEX_TEST_LAYOUT"
extern const char* const TEST_CHAT_ECHO_VARIABLE;  // "QUORVEX_TEST_CHAT_ECHO"
extern const char* const TEST_MAP_ECHO_VARIABLE;   // "QUORVEX_TEST_MAP_ECHO"

// Reads both settings and registers the observers of those that are set. Before
// runClient, on the main thread.
void installTestSettings();

// Whether the network layout above finds its targets for the setup (the same test
// that the layout makes at a network game's set-up; for a test's scripted captain,
// which looks at the setups the server sends before the real clients join). Needs
// the level-0 galaxy; leaves the galaxy at level 1 and the view reset.
bool networkTestLayoutFits(const GameSetup& setup);
