/*
 * Builds and maintains the star store in a fixed order: generate lays down the 5,000 level-0
 * stars, and followSectorPath cuts the store back and appends each deeper level around the centre
 * of the current sector path. g_levelEnd records where each level ends, so truncateToLevel can
 * erase from that point to the end. The two picks drive this machinery themselves: they set the
 * view, regenerate levels, refresh the visibility flags, read the store and then cut it back to
 * level 0. Visible-list queries work on copies of the store's stars. The plundered list is the
 * game-wide record that those queries and the server payload both consult.
 */
#include "world/galaxy.h"

#include <algorithm>
#include <cmath>

#include "world/util/log.h"
#include "world/util/parsing.h"
#include "world/util/random.h"

std::vector<Star> g_stars;
int32_t g_levelEnd[GALAXY_LEVELS] = {0, 0, 0, 0, 0, 0, 0};
std::vector<Star> g_visibleStars;
PlunderedIds g_plunderedIds;

namespace {

PlunderNotice g_plunderNotice = nullptr;

const int32_t SALT_FIRST = 0;
const int32_t SALT_SECOND = 1;
const int32_t DIGITS_PER_CELL = 9;
// Inside a cell, thirds of the half width separate its three columns and rows.
const float CELL_THIRD = 0.333333343f;

// The eight link slot bounds: k * pi / 8 for odd k, pi the float, products in double.
// Each slot's interval is closed at its upper end.
const double LINK_SLOT_BOUNDS[8] = {
    1.0 * PI_F / 8.0, 3.0 * PI_F / 8.0, 5.0 * PI_F / 8.0, 7.0 * PI_F / 8.0,
    9.0 * PI_F / 8.0, 11.0 * PI_F / 8.0, 13.0 * PI_F / 8.0, 15.0 * PI_F / 8.0,
};

// Every rounding point of the generation must round: the optimiser has been seen to
// keep vectorised doubles instead, which moves stars by a bit on some builds only.
float roundToFloat(double value)
{
    // Storing into a volatile float makes the double actually narrow to 32 bits before it is read
    // back.
    volatile float rounded = static_cast<float>(value);
    return rounded;
}

// The levels deeper than this one are gone (or not made yet): their ends are the
// store's end, so that cutting at them later keeps every level that is there, even
// when the levels are regenerated out of their usual order.
void markDeeperLevelsEmpty(int32_t level)
{
    // Example: when level 3 was just generated and the store holds 7,400 stars, entries 4 to 6 all
    // become 7400.
    const int32_t size = static_cast<int32_t>(g_stars.size());
    for (int32_t deeper = level + 1; deeper < GALAXY_LEVELS; ++deeper)
        g_levelEnd[deeper] = size;
}

bool insideView(const Vec2& offset, float width)
{
    // The offset is mapped to pixels of a view of the given width, and the window 1..479 is
    // inclusive on both axes.
    int px = 0;
    int py = 0;
    offset.toScreen(px, py, width);
    return px >= VIEW_PIXEL_MIN && px <= VIEW_PIXEL_MAX && py >= VIEW_PIXEL_MIN && py <= VIEW_PIXEL_MAX;
}

Artifact artifactFor(int32_t id)
{
    // Ids that are multiples of 9 carry an artifact built from the id; for example, id 15625 * 9 =
    // 140625 qualifies.
    return id % 9 == 0 ? Artifact(id) : noArtifact();
}

// The picks work on the current view (the visible list reads it), so both the view
// and its animation targets are placed.
void placePickView(int32_t depth, const Vec2& centre)
{
    // The view and its animation targets get the same width and centre, so no animation pulls the
    // view away while a pick is reading the visible list.
    const float width = viewWidthAtDepth(depth);
    Navigator::setZoomDepth(depth);
    Navigator::setViewWidth(width);
    g_targetViewWidth = width;
    Navigator::setViewCentre(centre);
    g_targetViewCentre = centre;
}

int linkSlot(float angle)
{
    // Slot s (1..7) takes angles in (bound[s-1], bound[s]]; for example, pi/2 ≈ 1.571 lies above
    // 3pi/8 ≈ 1.178 and at or below 5pi/8 ≈ 1.963, so it gets slot 2. Angles at or below pi/8 or
    // above 15pi/8 go to SLOT_EAST.
    const double a = angle;
    if (a <= LINK_SLOT_BOUNDS[0] || a > LINK_SLOT_BOUNDS[7])
        return SLOT_EAST;
    for (int s = 1; s < 8; ++s) {
        if (a <= LINK_SLOT_BOUNDS[s])
            return s;
    }
    return SLOT_EAST;
}

bool qualifies(const Star& star, bool needArtifact)
{
    // This reads the stored visible flag, so it is only meaningful after updateVisibleStars has
    // run for the current view.
    return star.isVisible() && (!needArtifact || star.hasArtifact());
}

bool anyQualifies(bool needArtifact)
{
    for (const Star& star : g_stars) {
        if (qualifies(star, needArtifact))
            return true;
    }
    return false;
}

// A draw scaled to an index; the draw can be exactly 1.0, hence the modulo.
int32_t drawIndex(int32_t count)
{
    // Example: with count 5 and a draw of exactly 1.0, the product is 5 and 5 % 5 gives index 0.
    // The caller must pass a count above 0.
    return static_cast<int32_t>(static_cast<float>(count) * random01()) % count;
}

// A plundered id from the server: kept unless the list is full.
bool recordReportedPlunder(int32_t id)
{
    // An id that is already held counts as recorded; returning false tells readPlunderedIds to
    // stop reading.
    if (g_plunderedIds.contains(id))
        return true;
    if (g_plunderedIds.size() >= PLUNDERED_IDS_LIMIT) {
        // takeFullReport is true only for the first overflow since the last clear, so a full list
        // is logged once per game.
        if (g_plunderedIds.takeFullReport())
            logLine("Plundered star list is full; dropping the stars the server reports from star " +
                    std::to_string(id) + " on");
        return false;
    }
    g_plunderedIds.insert(id);
    return true;
}

// One descent of the random pick. Returns false when no digit at some depth led to a
// qualifying star; *stuckDepth tells which.
bool descendRandomly(SectorPath& path, bool needArtifact, int32_t* stuckDepth)
{
    // old starts as all zeros, so the first followSectorPath call sees the paths differ at depth 1
    // and builds that level.
    path = SectorPath();
    SectorPath old;
    int32_t level = 0;
    int failures = 0;
    for (;;) {
        if (path[level] == 0) {
            old = path;
            // A fresh digit 1..9 is drawn only for a depth that has none yet; a depth reached
            // again by backtracking keeps its cycled digit.
            path[level] = static_cast<int32_t>(9.0f * random01()) % DIGITS_PER_CELL + 1;
        }
        level = level + 1;
        Galaxy::followSectorPath(old, path, level);
        placePickView(level, sectorCentre(path, level));
        Galaxy::updateVisibleStars();
        if (anyQualifies(needArtifact)) {
            // Each success resets the count, so the nine tries are always counted at the same
            // depth.
            failures = 0;
            if (level == SECTOR_PATH_DEPTH)
                return true;
            continue;
        }
        // Each failure tries the next digit; after nine every cell has been tried.
        if (++failures >= DIGITS_PER_CELL) {
            *stuckDepth = level;
            return false;
        }
        // Backtracking cycles the failing depth's digit with wraparound (4 becomes 5, 9 becomes 1)
        // and steps back one level, so the next pass regenerates that depth with the new digit.
        old = path;
        path[level - 1] = path[level - 1] % DIGITS_PER_CELL + 1;
        level = level - 1;
    }
}

// The positions of the 5,000 level-0 stars, in store order.
void level0Positions(std::vector<Vec2>& positions)
{
    positions.clear();
    positions.reserve(LEVEL0_STAR_COUNT);
    const double pi = PI_F;
    const double quarterPi = 0.785398185f;
    // sqrt2 is computed in double; the rotated bulge coordinates divide by it before rounding.
    const double sqrt2 = std::pow(2.0, 0.5);
    for (int32_t g = 0; g < LEVEL0_GROUP_COUNT; ++g) {
        // Arms 6 and 7 widen as they go: a grows in float steps from star to star.
        float a = g >= 6 ? 0.14f : 0.26f;
        const float b = g >= 6 ? 2.625f : 1.75f;
        const float spread = g < 4 ? 2000.0f : (g < 6 ? 3000.0f : 1500.0f);
        const double sign = g % 2 == 0 ? 1.0 : -1.0;
        for (int32_t i = 0; i < STARS_PER_GROUP; ++i) {
            // Star n of the store gets the id 15625 * n; for example, group 6, star 200 is n =
            // 3200 with id 50000000.
            const int32_t id = LEVEL0_ID_STEP * (STARS_PER_GROUP * g + i);
            const double h0 = seededRandom(id, SALT_FIRST);
            const double h1 = seededRandom(id, SALT_SECOND);
            if (g < 8) {
                const double s = spread;
                // Each coordinate gets a jitter of h * 2s - s, so a draw of 0 gives -spread and a
                // draw of 1 gives +spread.
                const float jx = roundToFloat(h0 * (2.0 * s) - s);
                const float jy = roundToFloat(h1 * (2.0 * s) - s);
                // The arms are logarithmic spirals with r = 10000 * e^(a * theta). For groups
                // below 6, star i = 100 has theta = 100 * 0.0035 * pi ≈ 1.0996 and r ≈ 10000 *
                // e^0.286 ≈ 13310.
                const float theta = roundToFloat(i * (0.002 * static_cast<double>(b) * pi));
                const float r = roundToFloat(10000.0 * std::exp(static_cast<double>(a) * theta));
                const double phi = quarterPi + theta;
                // Odd groups flip both terms of the spiral, which mirrors their arm through the
                // origin against the even arm before it.
                const float x = roundToFloat(jx - sign * r * std::cos(phi));
                const float y = roundToFloat(jy + sign * r * std::sin(phi));
                positions.push_back(Vec2(x, y));
                // Over the 500 stars of an arm, a climbs from 0.14 to about 0.19 in float
                // additions, and the float rounding of each step is part of the result.
                if (g >= 6)
                    a = a + 0.0001f;
            } else if (g == 8) {
                // The bulge: an ellipse twice as wide as high, turned by 45 degrees.
                const float t = roundToFloat(2.0 * h0 * pi);
                const double radius = 10000.0 * h1;
                const float px = roundToFloat(radius * std::cos(static_cast<double>(t)));
                const float py = roundToFloat(0.5 * radius * std::sin(static_cast<double>(t)));
                const float x = roundToFloat(-px / sqrt2 + py / sqrt2);
                const float y = roundToFloat(px / sqrt2 + py / sqrt2);
                positions.push_back(Vec2(x, y));
            } else {
                const float t = roundToFloat(2.0 * h0 * pi);
                // Group 9 is a wide ellipse, radius up to 50000 scaled by h1, with y flattened to
                // 0.9 of x.
                const double radius = 50000.0 * h1;
                const float x = roundToFloat(radius * std::cos(static_cast<double>(t)));
                const float y = roundToFloat(0.9 * radius * std::sin(static_cast<double>(t)));
                positions.push_back(Vec2(x, y));
            }
        }
    }
}

}  // namespace

void Galaxy::generate()
{
    std::vector<Vec2> positions;
    level0Positions(positions);
    g_stars.clear();
    // The reservation leaves room for deeper levels; a store that grows past it reallocates, and
    // any pointer into its elements becomes invalid.
    g_stars.reserve(LEVEL0_STAR_COUNT * 2);
    for (int32_t n = 0; n < LEVEL0_STAR_COUNT; ++n) {
        const int32_t id = LEVEL0_ID_STEP * n;
        // A star's index equals its place in the store, which linkVisibleStars relies on to write
        // its copies back.
        g_stars.emplace_back(n, id, 0, chooseSpectralClass(id, 0), positions[n], id % 9 == 0,
                             artifactFor(id));
    }
    g_levelEnd[0] = LEVEL0_STAR_COUNT;
    markDeeperLevelsEmpty(0);
}

const std::vector<Star>* Galaxy::stars()
{
    return &g_stars;
}

void Galaxy::truncateToLevel(int32_t level)
{
    if (level < 1 || level > GALAXY_LEVELS) {
        logLine("Galaxy::truncateToLevel: no level " + std::to_string(level) + " to cut at");
        return;
    }
    // An entry left from an earlier, larger store must not erase past the end.
    const std::size_t from = static_cast<std::size_t>(std::max<int32_t>(0, g_levelEnd[level - 1]));
    if (from < g_stars.size())
        g_stars.erase(g_stars.begin() + static_cast<std::ptrdiff_t>(from), g_stars.end());
    // Passing level - 2 rewrites entries L-1 to 6 to the new size, which lowers entry L-1 to the
    // store size whenever the store was already shorter.
    markDeeperLevelsEmpty(level - 2);
}

void Galaxy::generateLevel(int32_t level, const Vec2& centre)
{
    if (level >= GALAXY_LEVELS)
        return;
    if (level < 1) {
        logLine("Galaxy::generateLevel: level " + std::to_string(level) + " is made by generate");
        return;
    }
    const float width = viewWidthAtDepth(level);
    // Children lie at (2750..3750) * scale from their parent, with scale = L * width / 100000, so
    // the ring shrinks with the cell at each level.
    const double scale = level * (static_cast<double>(width) / 100000.0);
    // Child ids step by 5^(6-L) (3125 at level 1), so the four children of a parent fill parent +
    // 1..4 steps. Every descendant therefore shares the parent's id block at the parent's own
    // level.
    const int32_t idStep = intPow(5, 6 - level);
    const double twoPi = TWO_PI_F;
    // Only the stars present now are parents; children made in this pass get none.
    const std::size_t parents = g_stars.size();
    for (std::size_t p = 0; p < parents; ++p) {
        const Vec2 parentPosition = g_stars[p].position();
        const int32_t parentId = g_stars[p].id();
        if (!insideView(parentPosition - centre, width))
            continue;
        for (int32_t k = 0; k < CHILDREN_PER_STAR; ++k) {
            const int32_t id = parentId + (k + 1) * idStep;
            const float radius =
                roundToFloat((static_cast<double>(seededRandom(id, SALT_FIRST)) * 1000.0 + 2750.0) * scale);
            const float angle = roundToFloat(static_cast<double>(seededRandom(id, SALT_SECOND)) * twoPi);
            const Vec2 position = parentPosition + Vec2(radius, angle, true);
            if (!insideView(position - centre, width))
                continue;
            const int32_t index = static_cast<int32_t>(g_stars.size());
            g_stars.emplace_back(index, id, level, chooseSpectralClass(id, level), position, id % 9 == 0,
                                 artifactFor(id));
        }
    }
    g_levelEnd[level] = static_cast<int32_t>(g_stars.size());
    markDeeperLevelsEmpty(level);
}

void Galaxy::followSectorPath(const SectorPath& oldPath, const SectorPath& newPath, int32_t depth)
{
    // Once a digit differs, changed stays true, so every deeper depth is regenerated. For example,
    // old 5,3 and new 5,4 with depth 3 rebuild depths 2 and 3 and keep depth 1.
    depth = std::min<int32_t>(depth, SECTOR_PATH_DEPTH);
    Vec2 centre(0.0f, 0.0f);
    bool changed = false;
    for (int32_t level = 1; level <= depth; ++level) {
        centre += keypadOffset(newPath[level - 1], viewWidthAtDepth(level));
        if (oldPath[level - 1] != newPath[level - 1])
            changed = true;
        if (changed) {
            truncateToLevel(level);
            generateLevel(level, centre);
        }
    }
}

Star Galaxy::pickStartStar(SectorPath& path)
{
    path = SectorPath();
    if (g_stars.size() < static_cast<std::size_t>(LEVEL0_STAR_COUNT)) {
        logLine("Galaxy::pickStartStar: the galaxy has not been generated");
        return makeNullStar();
    }
    // The target starts as one of stars 200..499 of group 6 or 7.
    const int32_t group = static_cast<int32_t>(2.0f * random01()) % 2 + 6;
    const int32_t i = static_cast<int32_t>(300.0f * random01()) % 300 + 200;
    Star target = g_stars[STARS_PER_GROUP * group + i];
    SectorPath fixed;
    std::vector<std::size_t> candidates;
    for (int32_t level = 0; level < SECTOR_PATH_DEPTH; ++level) {
        placePickView(level, sectorCentre(path, level));
        // v is the target's offset in half-widths of the view, so each axis runs from about -1 to
        // 1 across the view.
        const Vec2 v = (target.position() - Navigator::viewCentre()) * (2.0f / Navigator::viewWidth());
        // Example: v = (0.5, 0.5) moves one column right (+1) and one row up (-3), giving digit 5
        // + 1 - 3 = 3.
        int32_t digit = 5;
        if (v.x <= -CELL_THIRD)
            digit -= 1;
        if (v.x > CELL_THIRD)
            digit += 1;
        if (v.y <= -CELL_THIRD)
            digit += 3;
        if (v.y > CELL_THIRD)
            digit -= 3;
        path[level] = digit;
        if (level == SECTOR_PATH_DEPTH - 1)
            break;
        // fixed holds the digits already built, so only the newly chosen depth is regenerated.
        followSectorPath(fixed, path, level + 1);
        fixed[level] = path[level];
        updateVisibleStars();
        // The stars that share the target's ancestry down to this level; the target
        // itself is among them, so the list is never empty.
        const int32_t divisor = intPow(5, 6 - level);
        // Integer division by 5^(6-level) groups a star with its descendants. At level 0, the
        // target id 50000000 and its children 50000000 + 3125k all divide to 3200.
        const int32_t ancestry = target.id() / divisor;
        candidates.clear();
        for (std::size_t k = 0; k < g_stars.size(); ++k) {
            if (g_stars[k].id() / divisor == ancestry)
                candidates.push_back(k);
        }
        if (candidates.empty())
            break;
        // The next target is drawn from the whole store block, not only from the stars in view.
        target = g_stars[candidates[drawIndex(static_cast<int32_t>(candidates.size()))]];
    }
    truncateToLevel(1);
    Navigator::reset();
    return target;
}

Star Galaxy::pickRandomStar(SectorPath& path, bool needArtifact)
{
    for (int attempt = 0; attempt <= RANDOM_PICK_RESTARTS; ++attempt) {
        int32_t stuckDepth = 0;
        if (!descendRandomly(path, needArtifact, &stuckDepth)) {
            logLine("Galaxy::pickRandomStar: no digit at depth " + std::to_string(stuckDepth) +
                    " leads to a qualifying star; starting the descent again");
            continue;
        }
        std::vector<std::size_t> chosen;
        for (std::size_t k = 0; k < g_stars.size(); ++k) {
            if (qualifies(g_stars[k], needArtifact))
                chosen.push_back(k);
        }
        // chosen is never empty here, because descendRandomly only succeeds after anyQualifies
        // found a visible qualifying star in the same view.
        const std::size_t pick = chosen[drawIndex(static_cast<int32_t>(chosen.size()))];
        // The neighbour links are written into the store before the copy is taken, so the returned
        // star carries them.
        linkVisibleStars(sectorCentre(path, SECTOR_PATH_DEPTH));
        // The star is copied before the cut, because truncateToLevel may erase its entry.
        const Star star = g_stars[pick];
        truncateToLevel(1);
        Navigator::reset();
        return star;
    }
    logLine("Galaxy::pickRandomStar: gave up after " + std::to_string(RANDOM_PICK_RESTARTS) +
            " restarts; no star picked");
    path = SectorPath();
    truncateToLevel(1);
    Navigator::reset();
    return makeNullStar();
}

void Galaxy::updateVisibleStars()
{
    g_visibleStars.clear();
    const Vec2 centre = Navigator::viewCentre();
    const float width = Navigator::viewWidth();
    // The flag is set on the stored star; the list receives a copy taken after the flag is set.
    for (Star& star : g_stars) {
        const bool inside = insideView(star.position() - centre, width);
        star.setVisible(inside);
        if (inside)
            g_visibleStars.push_back(star);
    }
}

std::vector<Star> Galaxy::visibleStars()
{
    return g_visibleStars;
}

Star Galaxy::linkVisibleStars(const Vec2& point)
{
    updateVisibleStars();
    std::vector<Star> list = g_visibleStars;
    const std::size_t n = list.size();
    // Stars farther than this start distance are never chosen as nearest, so the null star can
    // come back even when the list is not empty.
    float best = NEAREST_STAR_START_DISTANCE;
    std::size_t bestIndex = n;
    for (std::size_t i = 0; i < n; ++i) {
        const float d = (list[i].position() - point).length();
        // Strict less-than keeps the earlier star on ties.
        if (d < best) {
            best = d;
            bestIndex = i;
        }
    }
    if (n == 0)
        return makeNullStar();
    for (Star& star : list)
        star.clearNeighbours();
    // The list forms a ring: the last star's next is the first star, and the first star's previous
    // is the last.
    list[n - 1].setNeighbour(SLOT_NEXT, list[0].index());
    list[0].setNeighbour(SLOT_PREVIOUS, list[n - 1].index());
    for (std::size_t i = 0; i + 1 < n; ++i) {
        list[i].setNeighbour(SLOT_NEXT, list[i + 1].index());
        list[i + 1].setNeighbour(SLOT_PREVIOUS, list[i].index());
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            const int slot = linkSlot((list[j].position() - list[i].position()).angle());
            list[i].offerNeighbour(list[j], slot);
            // The reverse link goes four slots round, the opposite compass direction: slot 2 pairs
            // with slot 6.
            list[j].offerNeighbour(list[i], (slot + 4) % 8);
        }
    }
    for (const Star& star : list) {
        const int32_t index = star.index();
        // The links live only on the copies until this write-back, which finds each star's store
        // entry by its index.
        if (index >= 0 && static_cast<std::size_t>(index) < g_stars.size())
            g_stars[static_cast<std::size_t>(index)] = star;
    }
    if (bestIndex == n)
        return makeNullStar();
    return list[bestIndex];
}

std::vector<Star> Galaxy::visibleArtifactStars()
{
    std::vector<Star> result;
    for (const Star& star : g_visibleStars) {
        // Plunder is checked by id, because plunderStar clears the artifact flag only on the
        // record it is handed, not on stored or visible copies.
        if (star.hasArtifact() && !isPlundered(star))
            result.push_back(star);
    }
    return result;
}

std::vector<Star> Galaxy::visibleAlienStars()
{
    std::vector<Star> result;
    for (const Star& star : g_visibleStars) {
        if (star.hasAliens())
            result.push_back(star);
    }
    return result;
}

bool PlunderedIds::insert(int32_t id)
{
    // The set decides whether the id is new; the vector is appended only then, so both hold the
    // same ids.
    if (!m_index.insert(id).second)
        return false;
    m_ids.push_back(id);
    return true;
}

void PlunderedIds::clear()
{
    m_ids.clear();
    m_index.clear();
    m_fullReported = false;
}

bool PlunderedIds::takeFullReport()
{
    const bool first = !m_fullReported;
    m_fullReported = true;
    return first;
}

bool Galaxy::isPlundered(const Star& star)
{
    return g_plunderedIds.contains(star.id());
}

void Galaxy::plunderStar(Star& star)
{
    g_plunderedIds.insert(star.id());
    star.setHasArtifact(false);
    if (g_plunderNotice)
        g_plunderNotice(star.id());
}

void Galaxy::readPlunderedIds(std::string& text)
{
    while (!text.empty()) {
        const int32_t id = popInt(text);
        // Once the list is full, the rest of the payload is discarded unread.
        if (!recordReportedPlunder(id)) {
            text.clear();
            return;
        }
    }
}

void Galaxy::reset()
{
    g_plunderedIds.clear();
    g_visibleStars.clear();
    // The store keeps level 0, and the plunder notice stays registered.
    truncateToLevel(1);
}

void Galaxy::setPlunderNotice(PlunderNotice notice)
{
    g_plunderNotice = notice;
}
