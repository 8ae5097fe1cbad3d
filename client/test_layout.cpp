#include "client/test_layout.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "world/galaxy.h"
#include "world/navigation.h"
#include "world/player.h"
#include "world/prize.h"
#include "world/util/log.h"

const char* const TEST_LAYOUT_VARIABLE = "QUORVEX_TEST_LAYOUT";

namespace {

const int START_ATTEMPTS = 200;
// Targets stay this far inside the view, so that their clicks land on the map.
const int VIEW_MARGIN = 40;
// Targets this close on the screen could be confused by a click.
const int MIN_PIXEL_GAP = 24;

struct Target {
    Star star;
    int x = 0;
    int y = 0;
};

// The star-level view of the ship's sector, as Home shows it once settled.
std::vector<Target> targetsInHomeView(const Player& player)
{
    const SectorPath path = player.sectorPath();
    const SectorPath old = Navigator::sectorPath();
    g_zoomDepth = MAX_ZOOM_DEPTH;
    g_sectorPath = path;
    const Vec2 centre = sectorCentre(path, MAX_ZOOM_DEPTH);
    const float width = viewWidthAtDepth(MAX_ZOOM_DEPTH);
    Navigator::setViewCentre(centre);
    Navigator::setViewWidth(width);
    Galaxy::followSectorPath(old, path, MAX_ZOOM_DEPTH);
    Galaxy::linkVisibleStars(player.position());
    std::vector<Target> targets;
    for (const Star& star : Galaxy::visibleStars()) {
        if (!star.hasArtifact() || star.hasAliens() || star == player.destination() || Galaxy::isPlundered(star))
            continue;
        Target t;
        t.star = star;
        (star.position() - centre).toScreen(t.x, t.y, width);
        if (t.x < VIEW_MARGIN || t.y < VIEW_MARGIN || t.x > 480 - VIEW_MARGIN || t.y > 480 - VIEW_MARGIN)
            continue;
        targets.push_back(t);
    }
    return targets;
}

float distance(const Vec2& a, const Vec2& b) { return (a - b).length(); }

}  // namespace

bool testLayoutRequested()
{
    static const bool requested = [] {
        const char* value = std::getenv(TEST_LAYOUT_VARIABLE);
        return value != nullptr && value[0] != '\0';
    }();
    return requested;
}

void applyTestLayout()
{
    Player* player = localPlayer();
    if (!player)
        return;
    const Star cursorStar = Navigator::cursorStar();
    for (int attempt = 0; attempt < START_ATTEMPTS; ++attempt) {
        placeLocalPlayerAtStart();
        // An empty hold, so that the first target's artifact goes into it.
        if (player->destination().hasArtifact())
            continue;
        const Vec2 start = player->position();
        std::vector<Target> targets = targetsInHomeView(*player);
        Galaxy::truncateToLevel(1);
        Navigator::reset();
        if (targets.size() < 2)
            continue;
        std::size_t first = 0;
        for (std::size_t i = 1; i < targets.size(); ++i) {
            if (distance(targets[i].star.position(), start) < distance(targets[first].star.position(), start))
                first = i;
        }
        const Target artifact = targets[first];
        int prizeIndex = -1;
        for (std::size_t i = 0; i < targets.size(); ++i) {
            const int dx = targets[i].x - artifact.x;
            const int dy = targets[i].y - artifact.y;
            if (i == first || dx * dx + dy * dy < MIN_PIXEL_GAP * MIN_PIXEL_GAP)
                continue;
            if (prizeIndex < 0 || distance(targets[i].star.position(), artifact.star.position()) <
                                      distance(targets[prizeIndex].star.position(), artifact.star.position()))
                prizeIndex = static_cast<int>(i);
        }
        if (prizeIndex < 0)
            continue;
        const Target prize = targets[prizeIndex];
        // Both jumps on one tank, with fuel to spare.
        const float need = (distance(artifact.star.position(), start) +
                            distance(prize.star.position(), artifact.star.position())) /
                           player->driveRange();
        if (need * 2.0f > player->fuel())
            continue;
        g_prizeFound = false;
        g_prizeStar = prize.star;
        g_prizeArtifact = prize.star.artifact();
        g_prizeSectorPath = player->sectorPath();
        Navigator::setCursorStar(cursorStar);
        Galaxy::updateVisibleStars();
        logLine("Test layout: artifact " + artifact.star.name() + " at " + std::to_string(artifact.x) + " " +
                std::to_string(artifact.y) + ", prize " + prize.star.name() + " at " + std::to_string(prize.x) + " " +
                std::to_string(prize.y));
        return;
    }
    Navigator::setCursorStar(cursorStar);
    Galaxy::updateVisibleStars();
    logLine("Test layout: no start star with two artifact stars in its sector");
}
