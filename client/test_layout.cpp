#include "client/test_layout.h"

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "world/artifact.h"
#include "world/cargo.h"
#include "world/clue_engine.h"
#include "world/clues.h"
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
// The clues' trade stars lie at least this far from the prize, so that the shapes
// they rule out show on the whole-galaxy map.
const float CLUE_TRADE_DISTANCE = 20000.0f;
const int CLUE_TRADE_ATTEMPTS = 100;
// The encounter's hold: the wanted artifact and one to sell.
const int32_t ENCOUNTER_CARGO_LEVEL = 2;
const int32_t ARTIFACT_SEARCH_LIMIT = 100000;

struct LayoutRequest {
    std::string kind;  // empty: no layout
    int number = 0;
};

const LayoutRequest& layoutRequest()
{
    static const LayoutRequest request = [] {
        LayoutRequest r;
        const char* value = std::getenv(TEST_LAYOUT_VARIABLE);
        if (value == nullptr || value[0] == '\0')
            return r;
        std::istringstream words(value);
        words >> r.kind >> r.number;
        if (r.kind.empty())
            r.kind = value;
        return r;
    }();
    return request;
}

struct Target {
    Star star;
    int x = 0;
    int y = 0;
};

// The stars of the star-level view of the ship's sector (as Home shows it once
// settled) that the test may aim at.
std::vector<Target> targetsInHomeView(const Player& player, const std::function<bool(const Star&)>& wanted)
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
        if (!wanted(star) || star == player.destination() || Galaxy::isPlundered(star))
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

std::string pixelText(const Target& t) { return std::to_string(t.x) + " " + std::to_string(t.y); }

// The layout is in place: the cursor on the ship's star, the stars of the reset view.
void finish(Player& player)
{
    Navigator::setCursorStar(player.destination());
    Galaxy::updateVisibleStars();
}

// A fresh start star without an artifact and without aliens (whose contact would
// take the first keys), and the targets of its home view (the galaxy and the view
// left as the set-up had them).
std::vector<Target> tryStart(Player& player, const std::function<bool(const Star&)>& wanted)
{
    placeLocalPlayerAtStart();
    if (player.destination().hasArtifact() || player.destination().hasAliens())
        return {};
    std::vector<Target> targets = targetsInHomeView(player, wanted);
    Galaxy::truncateToLevel(1);
    Navigator::reset();
    return targets;
}

size_t nearestTo(const std::vector<Target>& targets, const Vec2& point)
{
    size_t nearest = 0;
    for (size_t i = 1; i < targets.size(); ++i) {
        if (distance(targets[i].star.position(), point) < distance(targets[nearest].star.position(), point))
            nearest = i;
    }
    return nearest;
}

// The plain layout: an artifact star and the prize in the home view.
bool applyPrizeLayout(Player& player)
{
    const auto artifactWithoutAliens = [](const Star& star) { return star.hasArtifact() && !star.hasAliens(); };
    for (int attempt = 0; attempt < START_ATTEMPTS; ++attempt) {
        const std::vector<Target> targets = tryStart(player, artifactWithoutAliens);
        if (targets.size() < 2)
            continue;
        const Vec2 start = player.position();
        const size_t first = nearestTo(targets, start);
        const Target artifact = targets[first];
        int prizeIndex = -1;
        for (size_t i = 0; i < targets.size(); ++i) {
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
                           player.driveRange();
        if (need * 2.0f > player.fuel())
            continue;
        g_prizeFound = false;
        g_prizeStar = prize.star;
        g_prizeArtifact = prize.star.artifact();
        g_prizeSectorPath = player.sectorPath();
        finish(player);
        logLine("Test layout: artifact " + artifact.star.name() + " at " + pixelText(artifact) + ", prize " +
                prize.star.name() + " at " + pixelText(prize));
        return true;
    }
    finish(player);
    logLine("Test layout: no start star with two artifact stars in its sector");
    return false;
}

// The first artifact of the race (of the rarity, unless -1) that is not the prize.
Artifact artifactOf(int race, int rarity)
{
    for (int32_t id = 9; id < ARTIFACT_SEARCH_LIMIT * 9; id += 9) {
        const Artifact a(id);
        if (static_cast<int>(a.race()) == race && (rarity < 0 || a.rarity() == rarity) && !isPrize(a))
            return a;
    }
    return noArtifact();
}

// The encounter layout: aliens of the race in the home view, and what they want in
// the hold with something to sell them.
void applyEncounterLayout(Player& player, int race)
{
    const auto aliensOfRace = [race](const Star& star) {
        return star.hasAliens() && static_cast<int>(star.alienRace()) == race && !star.hasArtifact();
    };
    for (int attempt = 0; attempt < START_ATTEMPTS; ++attempt) {
        const std::vector<Target> targets = tryStart(player, aliensOfRace);
        if (targets.empty())
            continue;
        const Target aliens = targets[nearestTo(targets, player.position())];
        if (2.0f * distance(aliens.star.position(), player.position()) / player.driveRange() > player.fuel())
            continue;
        const Artifact wanted = artifactOf(race, 2);
        const Artifact toSell = artifactOf((race + 1) % RACE_COUNT, -1);
        player.setLevel(UPGRADE_CARGO, ENCOUNTER_CARGO_LEVEL);
        clearCargo();
        addToCargo(wanted);
        addToCargo(toSell);
        finish(player);
        logLine("Test layout: aliens " + getRaceNames()[static_cast<size_t>(race)] + " at " + pixelText(aliens) +
                ", " + wanted.name() + " wanted, " + toSell.name() + " to sell");
        return;
    }
    finish(player);
    logLine("Test layout: no start star with aliens of race " + std::to_string(race) + " in its sector");
}

// One clue of each race, as a trade at a star far from the prize would give it.
void addCluesOfEachRace()
{
    for (int race = 0; race < RACE_COUNT; ++race) {
        SectorPath path;
        Star trade;
        for (int attempt = 0; attempt < CLUE_TRADE_ATTEMPTS; ++attempt) {
            trade = Galaxy::pickRandomStar(path, false);
            if (!trade.isNull() && distance(trade.position(), getPrizeStar().position()) > CLUE_TRADE_DISTANCE)
                break;
        }
        ClueSituation situation;
        situation.race = race;
        situation.rarity = race;
        situation.tradeStarId = trade.id();
        situation.shipPosition = trade.position();
        situation.prizePosition = getPrizeStar().position();
        situation.prizePath = getPrizeSectorPath();
        situation.shipPath = path;
        for (const Information& record : makeClue(situation).records)
            addInformation(record);
    }
    Navigator::markCluesChanged();
    logLine("Test layout: clues of the three races");
}

}  // namespace

bool testLayoutRequested() { return !layoutRequest().kind.empty(); }

void applyTestLayout()
{
    Player* player = localPlayer();
    const LayoutRequest& request = layoutRequest();
    if (!player || request.kind.empty())
        return;
    if (request.kind == "encounter") {
        applyEncounterLayout(*player, ((request.number % RACE_COUNT) + RACE_COUNT) % RACE_COUNT);
        return;
    }
    if (!applyPrizeLayout(*player))
        return;
    if (request.kind == "clues") {
        addCluesOfEachRace();
        finish(*player);
    } else if (request.kind == "radar") {
        player->setLevel(UPGRADE_RADAR, request.number);
    }
}
