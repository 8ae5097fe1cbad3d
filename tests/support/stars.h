// Stars of the level-0 galaxy that a test needs, picked from the star store the world
// reset generates, and a ship's arrival at one.
#pragma once

#include "world/star.h"

class Player;

namespace testsupport {

// The first level-0 star with an artifact that is not the prize, with aliens or
// without; the null star (and a test failure) when there is none.
Star starWithArtifact(bool aliens);

// The ship arrives at the star in its next update, which this runs: the arrival and
// whatever the star holds, with their messages.
void arriveAt(Player& ship, const Star& star);

}  // namespace testsupport
