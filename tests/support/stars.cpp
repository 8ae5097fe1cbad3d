/*
 * Helpers over the generated star store: a linear scan returns the first matching artifact star,
 * and an arrival sets the destination and position before running one update.
 */
#include "tests/support/stars.h"

#include <gtest/gtest.h>

#include "world/galaxy.h"
#include "world/player.h"
#include "world/prize.h"

namespace testsupport {

Star starWithArtifact(bool aliens)
{
    for (const Star& star : g_stars)
        if (star.hasArtifact() && star.hasAliens() == aliens && !isPrize(star.artifact()))
            return star;
    ADD_FAILURE() << "no star with an artifact" << (aliens ? " and aliens" : " without aliens");
    return Star();
}

void arriveAt(Player& ship, const Star& star)
{
    ship.setDestination(star);
    ship.setPosition(star.position());
    ship.update();
}

}  // namespace testsupport
