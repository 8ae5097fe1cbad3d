// The clue engine: what aliens tell for the artifact they asked for. The kind of
// clue depends on their race (Ancients a distance band, Industrialists a compass
// direction, Futurists a sector prefix), its precision on the artifact's rarity.
// Everything here is a pure function of the situation of the trade: the same star,
// ship path and prize always give the same text and the same records.
//
// Every clue is true: its records never rule out the prize (a band holds
// lo <= distance < hi, a named direction or sector holds the prize, an excluded one
// does not).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/clues.h"
#include "world/navigation.h"
#include "world/util/vec2.h"

const int CLUE_BAND_COUNT = 3;
// Band j is distance * CLUE_BAND_SPREAD / CLUE_BAND_DIVISORS[j] wide, plus one light
// year: 0.85, 0.51 and 0.255 of the distance for rarities 0, 1 and 2.
extern const double CLUE_BAND_DIVISORS[CLUE_BAND_COUNT];  // 3, 5, 10
const double CLUE_BAND_SPREAD = 2.55;
const double CLUE_BAND_MARGIN = 1.0;
// seededRandom salts, with the trade star's id: band j uses 20 + j, the
// not-direction 20.
const int32_t CLUE_BAND_SALT = 20;
const int32_t CLUE_NOT_DIRECTION_SALT = 20;
// A sector prefix becomes a seven-digit code by multiplying it by ten until it
// reaches this, at most six times (a single digit needs six).
const int32_t SECTOR_CODE_FLOOR = 1000000;
const int SECTOR_CODE_MAX_STEPS = 6;

// What a trade is made of. The paths hold keypad digits 1..9, depth 1 first.
struct ClueSituation {
    int32_t race;          // of the aliens, 0..2
    int32_t rarity;        // of the artifact traded, 0..2
    int32_t tradeStarId;   // the star where the ship stands
    Vec2 shipPosition;
    Vec2 prizePosition;
    SectorPath prizePath;
    SectorPath shipPath;

    ClueSituation() : race(0), rarity(0), tradeStarId(0) {}
};

struct DistanceBand {
    float lo;
    float hi;
};

// Every value a clue can be made from, whatever the race and rarity.
struct ClueValues {
    float distance;         // from the ship to the prize, light years
    float theta;            // direction of the prize seen from the ship (Vec2::angle)
    float notTheta;         // 90, 180 or 270 degrees from theta; may exceed 2pi
    DistanceBand bands[CLUE_BAND_COUNT];
    int32_t sharedPrefix;   // the digits the two paths share; 0 when the first differs
    int32_t narrowNotPrefix;  // a sector of the ship's path the prize is not in
    int32_t wideNotPrefix;    // the same, one digit shorter when it can be
    int32_t inPrefix;       // the prize's path up to the first digit that differs
};

// The clue as the aliens give it: the dialog's lines and the records to keep.
struct Clue {
    std::vector<std::string> lines;
    std::vector<Information> records;
};

ClueValues computeClueValues(const ClueSituation& situation);

// The seven-digit code of a sector prefix: 472 gives 4720000. 0 stays 0, and no
// prefix is multiplied more than six times.
int32_t sectorPrefixCode(int32_t prefix);

// The aliens' two lines of thanks for an artifact of that rarity; none for another.
std::vector<std::string> clueThanks(int32_t rarity);

// The whole traded text (thanks, "Now, for your information...", the clue) and the
// clue's records, seen from the ship's position. A race or rarity outside 0..2
// gives no clue.
Clue makeClue(const ClueSituation& situation);
