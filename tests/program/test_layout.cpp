#include "tests/program/test_layout.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "client/app.h"
#include "client/game_setup.h"
#include "client/panels/chat_panel.h"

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
const char* const TEST_CHAT_ECHO_VARIABLE = "QUORVEX_TEST_CHAT_ECHO";
const char* const TEST_MAP_ECHO_VARIABLE = "QUORVEX_TEST_MAP_ECHO";

namespace {

const int START_ATTEMPTS = 200;
// Targets stay this far inside the view, so that their clicks land on the map.
const int VIEW_MARGIN = 40;
// Targets this close on the screen could be confused by a click.
const int MIN_PIXEL_GAP = 24;
// No other star stands this close to a target on the screen (in pixels), so that a
// click on the target's logged pixel picks the target: the pixel truncates the
// star's place, up to a pixel and a half off it, and stars of different levels may
// stand a pixel apart.
const float CLICK_CLEARANCE = 6.0f;
// The network layout's targets stay this far inside the view of the prize's sector
// (whose stars are few): clicks there still land well on the map.
const int NETWORK_VIEW_MARGIN = 20;
// Free start stars the network layout needs, so that two captains start apart.
const size_t NETWORK_START_STARS = 2;
// A start star lies this far from the artifact star and the prize on the screen, so
// that the flight from it lasts long enough to be watched (about two seconds).
const int NETWORK_START_GAP = 60;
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

// Whether no other of the stars lies within the click clearance of the star on a
// view of the width.
bool aloneOnScreen(const Star& star, const std::vector<Star>& stars, float width)
{
    const float clearance = CLICK_CLEARANCE * width / 480.0f;
    for (const Star& other : stars) {
        if (other.id() != star.id() && (other.position() - star.position()).length() < clearance)
            return false;
    }
    return true;
}

// The stars of the star-level view of a sector (as Home shows it once settled, for
// the ship's sector) that the test may aim at: inside the view by the margin, not
// plundered, and alone around their pixel (a click there picks them).
std::vector<Target> targetsInView(const SectorPath& path, int margin, const std::function<bool(const Star&)>& wanted)
{
    const SectorPath old = Navigator::sectorPath();
    g_zoomDepth = MAX_ZOOM_DEPTH;
    g_sectorPath = path;
    const Vec2 centre = sectorCentre(path, MAX_ZOOM_DEPTH);
    const float width = viewWidthAtDepth(MAX_ZOOM_DEPTH);
    Navigator::setViewCentre(centre);
    Navigator::setViewWidth(width);
    Galaxy::followSectorPath(old, path, MAX_ZOOM_DEPTH);
    Galaxy::linkVisibleStars(centre);
    std::vector<Target> targets;
    const std::vector<Star> visible = Galaxy::visibleStars();
    for (const Star& star : visible) {
        if (!wanted(star) || Galaxy::isPlundered(star) || !aloneOnScreen(star, visible, width))
            continue;
        Target t;
        t.star = star;
        (star.position() - centre).toScreen(t.x, t.y, width);
        if (t.x < margin || t.y < margin || t.x > 480 - margin || t.y > 480 - margin)
            continue;
        targets.push_back(t);
    }
    return targets;
}

std::vector<Target> targetsInHomeView(const Player& player, const std::function<bool(const Star&)>& wanted)
{
    const Star own = player.destination();
    return targetsInView(player.sectorPath(), VIEW_MARGIN,
                         [&](const Star& star) { return wanted(star) && !(star == own); });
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
        logLine("Test layout: aliens " + getRaceNames()[static_cast<size_t>(race)] + " at " + aliens.star.name() +
                " at " + pixelText(aliens) + ", " + wanted.name() + " wanted, " + toSell.name() + " to sell");
        return;
    }
    finish(player);
    logLine("Test layout: no start star with aliens of race " + std::to_string(race) + " in its sector");
}

// One clue of each race, as a trade at a star far from the prize would give it.
void addCluesOfEachRace(const Vec2& prizePosition, const SectorPath& prizePath)
{
    for (int race = 0; race < RACE_COUNT; ++race) {
        SectorPath path;
        Star trade;
        for (int attempt = 0; attempt < CLUE_TRADE_ATTEMPTS; ++attempt) {
            trade = Galaxy::pickRandomStar(path, false);
            if (!trade.isNull() && distance(trade.position(), prizePosition) > CLUE_TRADE_DISTANCE)
                break;
        }
        ClueSituation situation;
        situation.race = race;
        situation.rarity = race;
        situation.tradeStarId = trade.id();
        situation.shipPosition = trade.position();
        situation.prizePosition = prizePosition;
        situation.prizePath = prizePath;
        situation.shipPath = path;
        for (const Information& record : makeClue(situation).records)
            addInformation(record);
    }
    Navigator::markCluesChanged();
    logLine("Test layout: clues of the three races");
}

// A start star without an artifact and without aliens, as the set-up picks them (a
// bounded number of tries): the first keys go to the map, not to a dialog.
void startAwayFromContacts(Player& player)
{
    for (int attempt = 0; attempt < START_ATTEMPTS; ++attempt) {
        if (!player.destination().hasArtifact() && !player.destination().hasAliens())
            return;
        placeLocalPlayerAtStart();
    }
}

// The network layout's picks in the star-level view of the prize's sector, the same
// for every captain of the game but the start star, which the captain's id chooses.
struct NetworkPicks {
    bool fits = false;
    Target prize;
    Target artifact;
    std::vector<Target> starts;
};

bool apart(const Target& a, const Target& b, int gap)
{
    const int dx = a.x - b.x;
    const int dy = a.y - b.y;
    return dx * dx + dy * dy >= gap * gap;
}

// Leaves the galaxy at level 1 and the view reset.
NetworkPicks networkPicks(const GameSetup& setup)
{
    NetworkPicks picks;
    const std::vector<Target> all =
        targetsInView(setup.prizeSectorPath, NETWORK_VIEW_MARGIN, [](const Star&) { return true; });
    Galaxy::truncateToLevel(1);
    Navigator::reset();
    bool prizeSeen = false;
    for (const Target& t : all) {
        if (t.star.id() == setup.prizeId) {
            picks.prize = t;
            prizeSeen = true;
        }
    }
    if (!prizeSeen)
        return picks;
    bool artifactSeen = false;
    for (const Target& t : all) {
        if (t.star.id() == setup.prizeId || !t.star.hasArtifact() || t.star.hasAliens() ||
            !apart(t, picks.prize, MIN_PIXEL_GAP))
            continue;
        if (!artifactSeen || distance(t.star.position(), setup.prizePosition) <
                                 distance(picks.artifact.star.position(), setup.prizePosition))
            picks.artifact = t;
        artifactSeen = true;
    }
    if (!artifactSeen)
        return picks;
    for (const Target& t : all) {
        if (!t.star.hasArtifact() && !t.star.hasAliens() && apart(t, picks.prize, NETWORK_START_GAP) &&
            apart(t, picks.artifact, NETWORK_START_GAP))
            picks.starts.push_back(t);
    }
    picks.fits = picks.starts.size() >= NETWORK_START_STARS;
    return picks;
}

// In a network game, right after the game setup placed the ship at its random start
// (before the ship's "SHIP" goes out): the network layout. The galaxy is left at level
// 1 and the view reset, with the visible list made anew.
void applyNetworkTestLayout(const GameSetup& setup)
{
    Player* player = localPlayer();
    const LayoutRequest& request = layoutRequest();
    if (!player || request.kind.empty() || request.kind == "encounter")
        return;
    const NetworkPicks picks = networkPicks(setup);
    if (picks.fits) {
        const int32_t id = std::max(player->id(), 0);
        const Target& start = picks.starts[static_cast<size_t>(id) % picks.starts.size()];
        player->sectorPath() = setup.prizeSectorPath;
        player->setDestination(start.star);
        player->setPosition(start.star.position());
        Navigator::setCursorStar(player->destination());
        Navigator::setCursorPosition(player->position());
        logLine("Test layout: network start " + start.star.name() + " at " + pixelText(start) + ", artifact " +
                picks.artifact.star.name() + " at " + pixelText(picks.artifact) + ", prize " +
                picks.prize.star.name() + " at " + pixelText(picks.prize));
    } else {
        startAwayFromContacts(*player);
        logLine("Test layout: network: the prize's sector has no room for the layout");
    }
    if (request.kind == "clues")
        addCluesOfEachRace(setup.prizePosition, setup.prizeSectorPath);
    else if (request.kind == "radar")
        player->setLevel(UPGRADE_RADAR, request.number);
    Galaxy::updateVisibleStars();
}

// In the set-up of the local game after a kick on the end screen, after the ship's
// placement: the kick's form of the layout.
void applyKickTestLayout()
{
    Player* player = localPlayer();
    if (!player || layoutRequest().kind.empty())
        return;
    startAwayFromContacts(*player);
    logLine("Test layout: local game after a kick, start " + player->destination().name());
}

// Places the local ship anew and sets the prize, the hold, the clues or the radar,
// after the prize of the local set-up was chosen. Leaves the galaxy at level 0 and the
// view reset, as the set-up had them. Tries a bounded number of start stars; when none
// fits, it logs that and leaves the game as it was.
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
        addCluesOfEachRace(getPrizeStar().position(), getPrizeSectorPath());
        finish(*player);
    } else if (request.kind == "radar") {
        player->setLevel(UPGRADE_RADAR, request.number);
    }
}

// A layout at each set-up of the game, by the kind of set-up.
void onGameSetup(GameSetupStage stage, const GameSetup* setup)
{
    switch (stage) {
    case SETUP_LOCAL_GAME:
        applyTestLayout();
        break;
    case SETUP_NETWORK_GAME:
        if (setup)
            applyNetworkTestLayout(*setup);
        break;
    case SETUP_AFTER_KICK:
        applyKickTestLayout();
        break;
    }
}

void echoChatLine(const std::string& line) { logLine("Chat: " + line); }

bool settingGiven(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] != '\0';
}

// What the map echo last wrote: the ids of the cursor star and of the destination
// (-1 before the first, as for the null star).
struct MapEchoState {
    int32_t cursorId = -1;
    int32_t destinationId = -1;
};

MapEchoState g_mapEcho;

// At the start of each frame: what the last frame's input made of the cursor star and
// of the ship's destination.
void echoMap(ClientFrameKind)
{
    const Star cursor = Navigator::cursorStar();
    if (cursor.id() != g_mapEcho.cursorId) {
        g_mapEcho.cursorId = cursor.id();
        if (!cursor.isNull()) {
            int x = 0;
            int y = 0;
            (cursor.position() - Navigator::viewCentre()).toScreen(x, y, Navigator::viewWidth());
            logLine("Cursor star: " + cursor.name() + " at " + std::to_string(x) + " " + std::to_string(y));
        }
    }
    const Player* player = localPlayer();
    const int32_t destination = player ? player->destination().id() : -1;
    if (destination != g_mapEcho.destinationId) {
        g_mapEcho.destinationId = destination;
        if (destination >= 0)
            logLine("Destination: " + player->destination().name());
    }
}

}  // namespace

bool networkTestLayoutFits(const GameSetup& setup) { return networkPicks(setup).fits; }

void installTestSettings()
{
    if (!layoutRequest().kind.empty())
        setGameSetupObserver(onGameSetup);
    if (settingGiven(TEST_CHAT_ECHO_VARIABLE))
        setChatLineObserver(echoChatLine);
    if (settingGiven(TEST_MAP_ECHO_VARIABLE))
        setClientFrameObserver(echoMap);
}
