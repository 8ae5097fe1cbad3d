// The galaxy: the star store with its deterministic generation (5,000 level-0 stars
// built once, deeper levels regenerated around the sector path in view), the picks of
// a start star and of a random star, the list of stars in view with their neighbour
// links, and the list of stars plundered in the current game.
// Every client and the server must build bit-identical stars from the same path, so
// the generation rounds to 32-bit floats exactly where it says it does.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "world/navigation.h"
#include "world/star.h"
#include "world/util/vec2.h"

const float GALAXY_WIDTH = 100000.0f;
const int32_t LEVEL0_STAR_COUNT = 5000;
const int32_t STARS_PER_GROUP = 500;
const int32_t LEVEL0_GROUP_COUNT = 10;
// 5^6: level-0 star n has the id 15625 * n.
const int32_t LEVEL0_ID_STEP = 15625;
// Levels 0..6 are generated; depth 7 adds no stars.
const int32_t GALAXY_LEVELS = 7;
const int32_t CHILDREN_PER_STAR = 4;
const int32_t MAX_STAR_ID = 78124999;
// The in-view window of a 480-pixel view, both axes.
const int VIEW_PIXEL_MIN = 1;
const int VIEW_PIXEL_MAX = 479;
const float NEAREST_STAR_START_DISTANCE = 200000.0f;
// How often a random pick starts its descent again after a depth where no digit led
// to a qualifying star.
const int RANDOM_PICK_RESTARTS = 32;
// More plundered ids than any game can produce; beyond it, the ids a server sends are
// dropped (the player's own plunders are always kept).
const std::size_t PLUNDERED_IDS_LIMIT = 100000;

// The star store: level 0 first, then level 1, and so on. Stars are only appended, or
// erased from some position to the end, so a star's index is its place in the store.
extern std::vector<Star> g_stars;
// Entry L: the store size right after level L was last generated.
extern int32_t g_levelEnd[GALAXY_LEVELS];
// Copies of the stars of the last visible-list update, in store order.
extern std::vector<Star> g_visibleStars;
// The ids of the stars whose artifact was taken in the current game: each id once, in
// the order first recorded, with an index beside the list so that a lookup costs the
// same however many are held.
class PlunderedIds {
public:
    typedef std::vector<int32_t>::const_iterator const_iterator;
    typedef const_iterator iterator;
    typedef int32_t value_type;

    // Appends the id unless it is held already; true when it was appended.
    bool insert(int32_t id);
    bool contains(int32_t id) const { return m_index.count(id) != 0; }
    // Empties the list and forgets that it was reported full.
    void clear();
    std::size_t size() const { return m_ids.size(); }
    bool empty() const { return m_ids.empty(); }
    const std::vector<int32_t>& ids() const { return m_ids; }
    const_iterator begin() const { return m_ids.begin(); }
    const_iterator end() const { return m_ids.end(); }
    // True the first time after a clear, false after: a full list is reported once.
    bool takeFullReport();

private:
    std::vector<int32_t> m_ids;
    std::unordered_set<int32_t> m_index;
    bool m_fullReported = false;
};
inline bool operator==(const PlunderedIds& held, const std::vector<int32_t>& ids) { return held.ids() == ids; }
inline bool operator!=(const PlunderedIds& held, const std::vector<int32_t>& ids) { return !(held == ids); }

extern PlunderedIds g_plunderedIds;

// Told of every plundered star (the network layer sends it on while connected).
typedef void (*PlunderNotice)(int32_t starId);

class Galaxy {
public:
    // Builds the 5,000 level-0 stars (replacing the store) and sets entry 0 of
    // g_levelEnd; once per process, before anything else here.
    static void generate();
    static const std::vector<Star>* stars();
    // Keeps the levels below L (1..7): erases from entry L - 1 of g_levelEnd to the end.
    static void truncateToLevel(int32_t level);
    // Appends four children, where they fall inside the cell of width 100000 / 3^L
    // around centre, for every star of the store inside that cell; sets entry L.
    static void generateLevel(int32_t level, const Vec2& centre);
    // Regenerates the depths 1..depth from the first one where the paths differ.
    static void followSectorPath(const SectorPath& oldPath, const SectorPath& newPath,
                                 int32_t depth);
    // A random star near the outer ends of arms 6 and 7, found by descending through
    // the sectors; path receives its seven digits. Leaves the store at level 0 and
    // the view reset.
    static Star pickStartStar(SectorPath& path);
    // A random visible star (holding an artifact when needArtifact) reached by random
    // sector digits down to depth 7; path receives the digits. Leaves the store at
    // level 0 and the view reset. The null star (path all 0) if no descent succeeds.
    static Star pickRandomStar(SectorPath& path, bool needArtifact);

    // Rebuilds g_visibleStars and every stored visible flag for the current view.
    static void updateVisibleStars();
    static std::vector<Star> visibleStars();
    // Rebuilds the visible list, links every visible star to its nearest visible
    // neighbour per compass slot and to its list neighbours, writes the links into the
    // store; returns the visible star nearest the point (with links) or the null star.
    static Star linkVisibleStars(const Vec2& point);
    static std::vector<Star> visibleArtifactStars();
    static std::vector<Star> visibleAlienStars();

    static bool isPlundered(const Star& star);
    // Records the id (however full the list is), clears the given record's artifact
    // flag (the stored record keeps its flag) and tells the registered notice.
    static void plunderStar(Star& star);
    // Records every id of a space-separated payload that is not held yet; the text is
    // consumed. Once PLUNDERED_IDS_LIMIT ids are held, new ones are dropped, and the
    // first drop of a game is logged.
    static void readPlunderedIds(std::string& text);
    // Clears the plundered and visible lists and cuts the store back to level 0.
    static void reset();
    // nullptr unregisters.
    static void setPlunderNotice(PlunderNotice notice);
};
