// A new game's reset and the start of a network game from the server's game setup.
//
// resetForNewGame is the one reset that every new game goes through: the one the
// client loop runs before the menu, and the one applyGameSetup runs when the server
// starts a game. The kick's reset (in the network layer) does the world's part of it
// itself and calls resetClientForNewGame for the client's part.
//
// applyGameSetup reads the server's text before it changes anything: a refused text
// (see readGameSetup) leaves the game exactly as it was, with a log line saying why.
// It leaves alone what belongs to the session rather than to the game: the other
// players' ships, the local captain's name, the message log's lines, the game mode
// and the connection.
//
// A set-up observer, when one is registered, is told once the ship of a new game has
// been placed, whichever way the game was set up, and may place it anew and change the
// game before it starts (a test build of the program puts a known layout there). The
// shipped program registers none.
#pragma once

#include <string>

struct GameSetup;

// The client's own parts of a new game: the menu's selection and finished flag, the
// alien dialog back at its hail, the information panel to be redrawn.
void resetClientForNewGame();

// Everything a game starts from: no prize found, the whole-galaxy view, the local
// player's fresh ship (upgrades, fuel, cash, no trade), an empty hold, the level-0
// galaxy with nothing plundered, the views to recompose, no clues, and the client's
// parts above.
void resetForNewGame();

// A new network game from a setup read with readGameSetup: the reset, the ship on a
// random start star and its "SHIP" to the server, the play clock from zero, every
// sound stopped and the music playing, the prize taken from the setup and announced,
// the stars of the whole-galaxy view in the visible list.
void applyGameSetup(const GameSetup& setup);
// The same from the server's text; false (and nothing changed) when it is refused.
bool applyGameSetup(const std::string& text);

// The set-up that the observer is told of.
enum GameSetupStage {
    // A local game (also the one that a network game without a server becomes): the
    // ship at its random start, the prize chosen but not yet announced, the galaxy at
    // level 0 and the view reset.
    SETUP_LOCAL_GAME = 0,
    // A network game from the server's setup: the ship at its random start, before its
    // "SHIP" goes out and before the prize is taken from the setup.
    SETUP_NETWORK_GAME = 1,
    // The local game that a kick on the end screen goes on to: the ship placed and the
    // prize chosen by the kick.
    SETUP_AFTER_KICK = 2
};
// Told on the main thread at each set-up above; setup is the server's for
// SETUP_NETWORK_GAME and nullptr otherwise. It may move the local ship, change its
// hold, upgrades and clues, and (for SETUP_LOCAL_GAME) the prize; the set-up goes on
// from there. nullptr unregisters.
typedef void (*GameSetupObserver)(GameSetupStage stage, const GameSetup* setup);
void setGameSetupObserver(GameSetupObserver observer);
// Tells the registered observer, if any (the client loop calls it for the local
// set-ups; applyGameSetup for a network game's).
void notifyGameSetupObserver(GameSetupStage stage, const GameSetup* setup);
