// The prize of the current game (an artifact on a random star, that star and its
// sector path, and whether it has been found), and the game-setup text with which
// the dedicated server tells every client where the prize lies: the star id, its x
// and y, and its seven sector digits, separated by single blanks.
#pragma once

#include <cstdint>
#include <string>

#include "world/artifact.h"
#include "world/navigation.h"
#include "world/star.h"
#include "world/util/vec2.h"

// Longer setup texts are refused unread.
const std::size_t GAME_SETUP_MAX_LENGTH = 256;
const int GAME_SETUP_FIELDS = 10;

extern bool g_prizeFound;
extern Artifact g_prizeArtifact;
extern Star g_prizeStar;
extern SectorPath g_prizeSectorPath;
extern std::string g_gameSetup;

// A game setup as read from the text.
struct GameSetup {
    int32_t prizeId;
    Vec2 prizePosition;
    SectorPath prizeSectorPath;

    GameSetup() : prizeId(-1) {}
};

// Starts a new game's prize: clears the found flag, picks a random star holding an
// artifact and takes it, its path and its artifact as the prize.
void choosePrize();
Artifact getPrizeArtifact();
Star getPrizeStar();
SectorPath& getPrizeSectorPath();
// True for an artifact with an id of 0 or more equal to the prize's.
bool isPrize(const Artifact& artifact);
bool isPrizeFound();
void setPrizeFound(bool found);

// Server: back to the level-0 galaxy, a new prize, and its setup text in g_gameSetup.
void createGameSetup();
std::string getGameSetup();

// The setup text of a prize: id, x, y (six significant digits) and seven digits.
std::string writeGameSetup(int32_t prizeId, const Vec2& position, const SectorPath& path);
// Reads a setup text that came from outside. Accepts exactly ten blank-separated
// numbers: an id in 0..78124999 divisible by 9, finite x and y, seven digits 1..9.
// Anything else is refused with a log line, and setup is left unchanged.
bool readGameSetup(const std::string& text, GameSetup& setup);
// Takes a setup as the prize: the artifact, the star's id and position (the star's
// other fields keep their values) and the sector path. The found flag is the
// caller's business.
void setPrizeFromSetup(const GameSetup& setup);
