#include "world/clue_engine.h"

#include <iomanip>
#include <sstream>

#include "world/util/random.h"

const double CLUE_BAND_DIVISORS[CLUE_BAND_COUNT] = {3.0, 5.0, 10.0};

namespace {

// A light-year figure as the aliens say it: rounded to a whole number.
std::string wholeNumber(float value)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(0) << value;
    return text.str();
}

std::string integerText(int32_t value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// Widened so that a digit out of range cannot overflow; the paths hold 1..9.
int32_t appendDigit(int32_t value, int32_t digit)
{
    return static_cast<int32_t>(static_cast<int64_t>(value) * 10 + digit);
}

// The digits of a path from index 0 up to and including index last.
int32_t pathPrefix(const SectorPath& path, int last)
{
    int32_t value = 0;
    for (int i = 0; i <= last && i < SECTOR_PATH_DEPTH; ++i)
        value = appendDigit(value, path[i]);
    return value;
}

// All seven digits of the ship's path with the last one moved by one, so that the
// sector it names is a neighbour of the prize's smallest sector.
int32_t shipPathBesidePrize(const SectorPath& ship)
{
    const int32_t last = ship[SECTOR_PATH_DEPTH - 1];
    const int32_t moved = last <= 4 ? last + 1 : last - 1;
    return appendDigit(pathPrefix(ship, SECTOR_PATH_DEPTH - 2), moved);
}

// The direction 90 (m = 0), 180 (m = 1) or 270 (m = 2) degrees on from theta.
float turnedDirection(float theta, int m)
{
    return static_cast<float>(static_cast<double>(theta) + (m + 1) * static_cast<double>(PI_F) * 0.5);
}

// True when the four-way wedge a clue about `named` would rule out holds theta.
bool wedgeHolds(float named, float theta)
{
    return angleInArc(theta, lowerBoundary4(named), upperBoundary4(named));
}

Information record(const ClueSituation& s, int32_t type, float value1, float value2 = 0.0f)
{
    return Information(type, s.shipPosition, value1, value2);
}

void addPrefixLines(Clue& clue, const std::string& opening, int32_t prefix)
{
    clue.lines.push_back(opening);
    clue.lines.push_back("with prefix " + integerText(prefix) + ".");
}

}  // namespace

ClueValues computeClueValues(const ClueSituation& s)
{
    ClueValues v;
    const Vec2 d = s.prizePosition - s.shipPosition;
    v.distance = d.length();
    v.theta = d.angle();

    for (int j = 0; j < CLUE_BAND_COUNT; ++j) {
        const double width = static_cast<double>(v.distance) * CLUE_BAND_SPREAD / CLUE_BAND_DIVISORS[j];
        const float offset = static_cast<float>(width * seededRandom(s.tradeStarId, CLUE_BAND_SALT + j));
        const double low = static_cast<double>(v.distance) - static_cast<double>(offset);
        v.bands[j].lo = static_cast<float>(low);
        v.bands[j].hi = static_cast<float>(width + low + CLUE_BAND_MARGIN);
    }

    // seededRandom can return exactly 1.0, whose m of 3 would turn a full circle and
    // name the prize's own direction: the index is taken modulo 3.
    const int m = static_cast<int>(3.0 * seededRandom(s.tradeStarId, CLUE_NOT_DIRECTION_SALT)) % 3;
    v.notTheta = turnedDirection(v.theta, m);
    // On a sector bound the wedge spans the two sectors that meet there. When theta
    // lies on (or within a rounding step of) a bound, a quarter turn lands on the next
    // bound and its two-sector wedge would take theta in; the opposite direction
    // never does.
    if (wedgeHolds(v.notTheta, v.theta))
        v.notTheta = turnedDirection(v.theta, 1);

    const SectorPath& p = s.prizePath;
    const SectorPath& q = s.shipPath;
    int first = -1;
    int second = -1;
    for (int i = 0; i < SECTOR_PATH_DEPTH; ++i) {
        if (p[i] == q[i])
            continue;
        if (first < 0)
            first = i;
        else if (second < 0)
            second = i;
    }
    v.sharedPrefix = first < 0 ? pathPrefix(p, SECTOR_PATH_DEPTH - 1) : pathPrefix(p, first - 1);
    if (second >= 0)
        v.narrowNotPrefix = pathPrefix(q, second);
    else if (q[SECTOR_PATH_DEPTH - 1] == p[SECTOR_PATH_DEPTH - 1])
        v.narrowNotPrefix = shipPathBesidePrize(q);
    else
        v.narrowNotPrefix = pathPrefix(q, SECTOR_PATH_DEPTH - 1);
    v.wideNotPrefix = first >= 0 ? pathPrefix(q, first) : shipPathBesidePrize(q);
    v.inPrefix = first >= 0 ? pathPrefix(p, first) : pathPrefix(p, SECTOR_PATH_DEPTH - 1);
    return v;
}

int32_t sectorPrefixCode(int32_t prefix)
{
    int64_t code = prefix;
    for (int step = 0; step < SECTOR_CODE_MAX_STEPS && code != 0 && code < SECTOR_CODE_FLOOR; ++step)
        code *= 10;
    return static_cast<int32_t>(code);
}

std::vector<std::string> clueThanks(int32_t rarity)
{
    switch (rarity) {
    case 0:
        return {"I'm sure we have space for this", "somewhere in the archives..."};
    case 1:
        return {"Thank you for sharing this", "fine treasure with us."};
    case 2:
        return {"This will become one of the finest", "artifacts in our collection!"};
    default:
        return {};
    }
}

Clue makeClue(const ClueSituation& s)
{
    Clue clue;
    clue.lines = clueThanks(s.rarity);
    clue.lines.push_back("");
    clue.lines.push_back("Now, for your information...");
    clue.lines.push_back("");
    if (s.race < 0 || s.race >= 3 || s.rarity < 0 || s.rarity >= CLUE_BAND_COUNT)
        return clue;

    const ClueValues v = computeClueValues(s);
    switch (s.race * 3 + s.rarity) {
    case 0:
    case 1:
    case 2: {
        const DistanceBand& band = v.bands[s.rarity];
        clue.lines.push_back("The Prize is between " + wholeNumber(band.lo) + " and");
        clue.lines.push_back(wholeNumber(band.hi) + " light years from here.");
        clue.records.push_back(record(s, CLUE_NOT_WITHIN, band.lo));
        clue.records.push_back(record(s, CLUE_WITHIN, band.hi));
        break;
    }
    case 3:
        clue.lines.push_back("The Prize is not " + directionName4(v.notTheta) + " of here.");
        clue.records.push_back(
            record(s, CLUE_NOT_IN_DIRECTION, lowerBoundary4(v.notTheta), upperBoundary4(v.notTheta)));
        break;
    case 4:
        clue.lines.push_back("The Prize is " + directionName4(v.theta) + " of here.");
        clue.records.push_back(record(s, CLUE_IN_DIRECTION, lowerBoundary4(v.theta), upperBoundary4(v.theta)));
        break;
    case 5:
        clue.lines.push_back("The Prize is due " + directionName8(v.theta) + " of here.");
        clue.records.push_back(record(s, CLUE_IN_DIRECTION, lowerBoundary8(v.theta), upperBoundary8(v.theta)));
        break;
    case 6:
    case 7: {
        const int32_t excluded = s.rarity == 0 ? v.narrowNotPrefix : v.wideNotPrefix;
        if (v.sharedPrefix > 0) {
            clue.lines.push_back("You're getting closer.");
            clue.lines.push_back("");
            addPrefixLines(clue, "The prize is in a sector", v.sharedPrefix);
            clue.lines.push_back("");
        }
        addPrefixLines(clue, "The prize is not in a sector", excluded);
        clue.records.push_back(record(s, CLUE_NOT_IN_SECTOR, static_cast<float>(sectorPrefixCode(excluded))));
        if (v.sharedPrefix > 0)
            clue.records.push_back(
                record(s, CLUE_IN_SECTOR, static_cast<float>(sectorPrefixCode(v.sharedPrefix))));
        break;
    }
    case 8:
        addPrefixLines(clue, "The prize is in a sector", v.inPrefix);
        clue.records.push_back(record(s, CLUE_IN_SECTOR, static_cast<float>(sectorPrefixCode(v.inPrefix))));
        break;
    }
    return clue;
}
