#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "world/clue_engine.h"
#include "world/clues.h"
#include "world/util/random.h"

namespace {

SectorPath pathOf(int32_t sevenDigits)
{
    SectorPath path;
    for (int i = SECTOR_PATH_DEPTH - 1; i >= 0; --i) {
        path[i] = sevenDigits % 10;
        sevenDigits /= 10;
    }
    return path;
}

ClueSituation situation(int race, int rarity, int32_t starId, Vec2 ship, Vec2 prize, int32_t prizePath,
                        int32_t shipPath)
{
    ClueSituation s;
    s.race = race;
    s.rarity = rarity;
    s.tradeStarId = starId;
    s.shipPosition = ship;
    s.prizePosition = prize;
    s.prizePath = pathOf(prizePath);
    s.shipPath = pathOf(shipPath);
    return s;
}

// Whether a seven-digit code names a sector that the path lies in (a code's digits
// end at its first 0; code 0 is the whole galaxy).
bool pathInSector(const SectorPath& path, int32_t code)
{
    int32_t weight = 1000000;
    for (int k = 0; k < SECTOR_PATH_DEPTH; ++k, weight /= 10) {
        const int32_t digit = (code / weight) % 10;
        if (digit == 0)
            return true;
        if (digit != path[k])
            return false;
    }
    return true;
}

// Whether the prize is allowed by the record, as the clue overlay reads it: seen
// from where the record was made.
bool recordAllowsPrize(const Information& r, const Vec2& prize, const SectorPath& prizePath)
{
    const Vec2 d = prize - r.position();
    const float dist = d.length();
    const float theta = d.angle();
    switch (r.type()) {
    case CLUE_NOT_WITHIN:
        return dist >= r.value1();
    case CLUE_WITHIN:
        return dist < r.value1();
    case CLUE_IN_DIRECTION:
        return angleInArc(theta, r.value1(), r.value2());
    case CLUE_NOT_IN_DIRECTION:
        return !angleInArc(theta, r.value1(), r.value2());
    case CLUE_IN_SECTOR:
        return pathInSector(prizePath, static_cast<int32_t>(r.value1()));
    case CLUE_NOT_IN_SECTOR:
        return !pathInSector(prizePath, static_cast<int32_t>(r.value1()));
    default:
        return false;
    }
}

std::vector<std::string> clueLinesAfterThanks(const Clue& clue)
{
    // Two lines of thanks, an empty line, "Now, for your information...", an empty line.
    return std::vector<std::string>(clue.lines.begin() + 5, clue.lines.end());
}

// The first star id whose not-direction turns the given number of quarters.
int32_t starWithTurn(int quarters)
{
    for (int32_t id = 0;; ++id)
        if (static_cast<int>(3.0 * seededRandom(id, CLUE_NOT_DIRECTION_SALT)) % 3 + 1 == quarters)
            return id;
}

// A star whose not-direction draw is exactly 1.0 (found by search).
const int32_t STAR_WITH_FULL_DRAW = 26142014;

const int32_t P_EXAMPLE = 4725119;
const int32_t Q_EXAMPLE = 4738226;

TEST(ClueEngine, SectorPrefixesOfTwoPaths)
{
    struct Case {
        int32_t p, q;
        int32_t shared, narrowNot, wideNot, in;
    };
    const Case cases[] = {
        {P_EXAMPLE, Q_EXAMPLE, 47, 4738, 473, 472},
        // Equal paths: the excluded sectors are the ship's neighbour (5 becomes 4, 3 becomes 4).
        {4725115, 4725115, 4725115, 4725114, 4725114, 4725115},
        {4725113, 4725113, 4725113, 4725114, 4725114, 4725113},
        // Only the first digits differ: nothing shared, the wide exclusion is one digit,
        // the narrow one all of the ship's path with its last digit moved.
        {4725119, 6725119, 0, 6725118, 6, 4},
        // One digit differs: all of the ship's path, its last digit moved when it is the prize's.
        {4725119, 4726119, 472, 4726118, 4726, 4725},
        {4725119, 4725118, 472511, 4725118, 4725118, 4725119},
    };
    for (const Case& c : cases) {
        const ClueValues v = computeClueValues(situation(2, 0, 1, Vec2(), Vec2(10, 10), c.p, c.q));
        EXPECT_EQ(v.sharedPrefix, c.shared) << c.p << " " << c.q;
        EXPECT_EQ(v.narrowNotPrefix, c.narrowNot) << c.p << " " << c.q;
        EXPECT_EQ(v.wideNotPrefix, c.wideNot) << c.p << " " << c.q;
        EXPECT_EQ(v.inPrefix, c.in) << c.p << " " << c.q;
    }
}

TEST(ClueEngine, SectorPrefixCodesAreBounded)
{
    const int32_t cases[][2] = {{472, 4720000}, {4, 4000000},     {47, 4700000}, {4725119, 4725119},
                                // Once looped for ever: 0 and below never reach a million.
                                {0, 0},     {-3, -3000000}, {12345678, 12345678}};
    for (const auto& c : cases)
        EXPECT_EQ(sectorPrefixCode(c[0]), c[1]) << c[0];
}

TEST(ClueEngine, FuturistCluesOfTheWorkedExample)
{
    const Vec2 ship(100, 200);
    struct Case {
        int rarity;
        std::vector<std::string> lines;
        std::vector<std::pair<int32_t, float>> records;
    };
    const Case cases[] = {
        {0,
         {"You're getting closer.", "", "The prize is in a sector", "with prefix 47.", "",
          "The prize is not in a sector", "with prefix 4738."},
         {{CLUE_NOT_IN_SECTOR, 4738000.0f}, {CLUE_IN_SECTOR, 4700000.0f}}},
        {1,
         {"You're getting closer.", "", "The prize is in a sector", "with prefix 47.", "",
          "The prize is not in a sector", "with prefix 473."},
         {{CLUE_NOT_IN_SECTOR, 4730000.0f}, {CLUE_IN_SECTOR, 4700000.0f}}},
        {2, {"The prize is in a sector", "with prefix 472."}, {{CLUE_IN_SECTOR, 4720000.0f}}},
    };
    for (const Case& c : cases) {
        const Clue clue = makeClue(situation(2, c.rarity, 7, ship, Vec2(900, 50), P_EXAMPLE, Q_EXAMPLE));
        EXPECT_EQ(clueLinesAfterThanks(clue), c.lines) << "rarity " << c.rarity;
        ASSERT_EQ(clue.records.size(), c.records.size());
        for (size_t i = 0; i < c.records.size(); ++i) {
            EXPECT_EQ(clue.records[i].type(), c.records[i].first);
            EXPECT_EQ(clue.records[i].value1(), c.records[i].second);
            EXPECT_EQ(clue.records[i].value2(), 0.0f);
            EXPECT_EQ(clue.records[i].position(), ship);
        }
    }

    // Nothing shared: only the excluded sector, one record.
    const Clue apart = makeClue(situation(2, 1, 7, ship, Vec2(900, 50), 4725119, 6725119));
    EXPECT_EQ(clueLinesAfterThanks(apart),
              (std::vector<std::string>{"The prize is not in a sector", "with prefix 6."}));
    ASSERT_EQ(apart.records.size(), 1u);
    EXPECT_EQ(apart.records[0].value1(), 6000000.0f);
}

TEST(ClueEngine, ThanksAndClueKindByRaceAndRarity)
{
    const std::vector<std::string> thanks[3] = {
        {"I'm sure we have space for this", "somewhere in the archives..."},
        {"Thank you for sharing this", "fine treasure with us."},
        {"This will become one of the finest", "artifacts in our collection!"}};
    struct Case {
        int race, rarity;
        std::string firstLine;  // of the clue itself
        std::vector<int32_t> types;
    };
    // The prize 1000 ly away, 20 degrees south of east; the paths share two digits.
    const Case cases[] = {
        {0, 0, "The Prize is between ", {CLUE_NOT_WITHIN, CLUE_WITHIN}},
        {0, 1, "The Prize is between ", {CLUE_NOT_WITHIN, CLUE_WITHIN}},
        {0, 2, "The Prize is between ", {CLUE_NOT_WITHIN, CLUE_WITHIN}},
        {1, 0, "The Prize is not ", {CLUE_NOT_IN_DIRECTION}},
        {1, 1, "The Prize is east of here.", {CLUE_IN_DIRECTION}},
        {1, 2, "The Prize is due east of here.", {CLUE_IN_DIRECTION}},
        {2, 0, "You're getting closer.", {CLUE_NOT_IN_SECTOR, CLUE_IN_SECTOR}},
        {2, 1, "You're getting closer.", {CLUE_NOT_IN_SECTOR, CLUE_IN_SECTOR}},
        {2, 2, "The prize is in a sector", {CLUE_IN_SECTOR}},
    };
    const Vec2 ship(-300, 40);
    const Vec2 prize(ship.x + 940, ship.y + 342);  // 20 degrees south of east
    for (const Case& c : cases) {
        const Clue clue = makeClue(situation(c.race, c.rarity, 99, ship, prize, P_EXAMPLE, Q_EXAMPLE));
        ASSERT_GE(clue.lines.size(), 6u);
        EXPECT_EQ(std::vector<std::string>(clue.lines.begin(), clue.lines.begin() + 2), thanks[c.rarity]);
        EXPECT_EQ(clue.lines[2], "");
        EXPECT_EQ(clue.lines[3], "Now, for your information...");
        EXPECT_EQ(clue.lines[4], "");
        EXPECT_EQ(clue.lines[5].substr(0, c.firstLine.size()), c.firstLine) << c.race << "/" << c.rarity;
        std::vector<int32_t> types;
        for (const Information& r : clue.records)
            types.push_back(r.type());
        EXPECT_EQ(types, c.types) << c.race << "/" << c.rarity;
    }

    // The four-way wedge of the prize's quarter and the eight-way one of its eighth.
    const Clue fourWay = makeClue(situation(1, 1, 99, ship, prize, P_EXAMPLE, Q_EXAMPLE));
    EXPECT_EQ(fourWay.records[0].value1(), SECTOR_BOUNDS_4[3]);
    EXPECT_EQ(fourWay.records[0].value2(), SECTOR_BOUNDS_4[0]);
    const Clue eightWay = makeClue(situation(1, 2, 99, ship, prize, P_EXAMPLE, Q_EXAMPLE));
    EXPECT_EQ(eightWay.records[0].value1(), SECTOR_BOUNDS_8[7]);
    EXPECT_EQ(eightWay.records[0].value2(), SECTOR_BOUNDS_8[0]);

    EXPECT_TRUE(clueThanks(3).empty());
    const Clue none = makeClue(situation(3, 0, 99, ship, prize, P_EXAMPLE, Q_EXAMPLE));
    EXPECT_TRUE(none.records.empty());
}

TEST(ClueEngine, DistanceBandsFollowTheStar)
{
    const Vec2 ship(0, 0);
    const Vec2 prize(600, 800);  // 1000 ly
    for (int rarity = 0; rarity < 3; ++rarity) {
        const double width = 1000.0 * 2.55 / CLUE_BAND_DIVISORS[rarity];
        const float offset = static_cast<float>(width * seededRandom(4242, 20 + rarity));
        const float lo = static_cast<float>(1000.0 - offset);
        const float hi = static_cast<float>(width + (1000.0 - offset) + 1.0);
        const ClueValues v = computeClueValues(situation(0, rarity, 4242, ship, prize, 1111111, 1111111));
        EXPECT_EQ(v.bands[rarity].lo, lo);
        EXPECT_EQ(v.bands[rarity].hi, hi);
        EXPECT_NEAR(v.bands[rarity].hi - v.bands[rarity].lo, width + 1.0, 0.001);

        std::ostringstream first, second;
        first << "The Prize is between " << std::lround(lo) << " and";
        second << std::lround(hi) << " light years from here.";
        const Clue clue = makeClue(situation(0, rarity, 4242, ship, prize, 1111111, 1111111));
        EXPECT_EQ(clueLinesAfterThanks(clue), (std::vector<std::string>{first.str(), second.str()}));
        EXPECT_EQ(clue.records[0].value1(), lo);
        EXPECT_EQ(clue.records[1].value1(), hi);
    }
    // The widths shrink with rarity: 0.85, 0.51 and 0.255 of the distance.
    const ClueValues v = computeClueValues(situation(0, 0, 4242, ship, prize, 1111111, 1111111));
    EXPECT_GT(v.bands[0].hi - v.bands[0].lo, v.bands[1].hi - v.bands[1].lo);
    EXPECT_GT(v.bands[1].hi - v.bands[1].lo, v.bands[2].hi - v.bands[2].lo);
}

TEST(ClueEngine, TheSameStarGivesTheSameClueAndTheListKeepsOne)
{
    clearInformation();
    for (int race = 0; race < 3; ++race) {
        const ClueSituation s = situation(race, 0, 5151, Vec2(10, 20), Vec2(-4000, 2500), P_EXAMPLE, Q_EXAMPLE);
        const Clue a = makeClue(s);
        const Clue b = makeClue(s);
        EXPECT_EQ(a.lines, b.lines);
        ASSERT_EQ(a.records.size(), b.records.size());
        for (size_t i = 0; i < a.records.size(); ++i) {
            EXPECT_EQ(a.records[i].type(), b.records[i].type());
            EXPECT_EQ(a.records[i].value1(), b.records[i].value1());
            EXPECT_EQ(a.records[i].value2(), b.records[i].value2());
        }
        // The redundancy rule drops repeated distance and sector clues; a repeated
        // wedge stays unless it holds the direction the rule reads for one position.
        if (race == 1)
            continue;
        for (const Information& r : a.records)
            addInformation(r);
        const size_t held = copyInformationList().size();
        for (const Information& r : b.records)
            addInformation(r);
        EXPECT_EQ(copyInformationList().size(), held) << "race " << race;
    }
    clearInformation();
}

TEST(ClueEngine, NotDirectionNeverNamesThePrizesOwn)
{
    // A draw of exactly 1.0 once turned the direction a full circle back onto the prize.
    ASSERT_EQ(seededRandom(STAR_WITH_FULL_DRAW, CLUE_NOT_DIRECTION_SALT), 1.0f);
    struct Case {
        Vec2 offset;
        const char* line;  // a quarter turn on: m = trunc(3 * 1.0) mod 3 = 0
    };
    const Case cases[] = {{Vec2(1000, 100), "The Prize is not south of here."},
                          {Vec2(-100, 1000), "The Prize is not west of here."},
                          {Vec2(-1000, -100), "The Prize is not north of here."},
                          {Vec2(100, -1000), "The Prize is not east of here."}};
    const Vec2 ship(500, -700);
    for (const Case& c : cases) {
        const Vec2 prize = ship + c.offset;
        const Clue clue = makeClue(situation(1, 0, STAR_WITH_FULL_DRAW, ship, prize, 1111111, 1111111));
        EXPECT_EQ(clue.lines.back(), c.line);
        ASSERT_EQ(clue.records.size(), 1u);
        EXPECT_TRUE(recordAllowsPrize(clue.records[0], prize, pathOf(1111111))) << c.line;
    }
}

TEST(ClueEngine, DirectionsOnASectorBound)
{
    // Due southeast exactly: theta is the 45-degree bound itself.
    const Vec2 ship(0, 0);
    const Vec2 prize(1000, 1000);
    ASSERT_EQ(Vec2(1000, 1000).angle(), SECTOR_BOUNDS_4[0]);

    // The prize's direction: both sectors that meet at the bound.
    const Clue in = makeClue(situation(1, 1, 3, ship, prize, 1111111, 1111111));
    EXPECT_EQ(in.records[0].value1(), SECTOR_BOUNDS_4[3]);
    EXPECT_EQ(in.records[0].value2(), SECTOR_BOUNDS_4[1]);

    // A quarter or three quarters on would land on the next bound, whose two-sector
    // wedge takes the prize's direction in: the excluded wedge stays clear of it.
    for (int quarters = 1; quarters <= 3; ++quarters) {
        const int32_t star = starWithTurn(quarters);
        const Clue notIn = makeClue(situation(1, 0, star, ship, prize, 1111111, 1111111));
        ASSERT_EQ(notIn.records.size(), 1u);
        EXPECT_TRUE(recordAllowsPrize(notIn.records[0], prize, pathOf(1111111))) << quarters << " quarters";
    }
}

// Random trades all over the galaxy, with ships near and far, paths that share some
// or none of the prize's digits, and directions on and beside the sector bounds.
TEST(ClueEngine, EveryClueAllowsThePrize)
{
    std::mt19937 generator(20240601u);
    std::uniform_real_distribution<float> coordinate(-50000.0f, 50000.0f);
    std::uniform_real_distribution<float> nearby(-20.0f, 20.0f);
    std::uniform_int_distribution<int> digit(1, 9);
    std::uniform_int_distribution<int> choice(0, 99);
    std::uniform_int_distribution<int32_t> starId(0, 78124999);

    for (int trial = 0; trial < 30000; ++trial) {
        ClueSituation s;
        s.race = trial % 3;
        s.rarity = (trial / 3) % 3;
        s.tradeStarId = starId(generator);
        s.shipPosition = Vec2(coordinate(generator), coordinate(generator));
        const int kind = choice(generator);
        Vec2 offset(coordinate(generator), coordinate(generator));
        if (kind < 20)
            offset = Vec2(nearby(generator), nearby(generator));
        else if (kind < 40) {
            // On a diagonal or an axis, exactly or one step beside it.
            const float a = coordinate(generator);
            float b = choice(generator) < 50 ? a : -a;
            if (choice(generator) < 50)
                b = std::nextafter(b, choice(generator) < 50 ? 1e9f : -1e9f);
            offset = choice(generator) < 70 ? Vec2(a, b) : (choice(generator) < 50 ? Vec2(a, 0) : Vec2(0, a));
        }
        s.prizePosition = s.shipPosition + offset;
        const int shared = choice(generator) % 8;
        for (int i = 0; i < SECTOR_PATH_DEPTH; ++i) {
            s.prizePath[i] = digit(generator);
            s.shipPath[i] = i < shared ? s.prizePath[i] : digit(generator);
        }

        const ClueValues v = computeClueValues(s);
        for (int j = 0; j < CLUE_BAND_COUNT; ++j) {
            ASSERT_LE(v.bands[j].lo, v.distance) << "trial " << trial;
            ASSERT_LT(v.distance, v.bands[j].hi) << "trial " << trial;
        }
        const Clue clue = makeClue(s);
        ASSERT_FALSE(clue.records.empty());
        for (const Information& r : clue.records)
            ASSERT_TRUE(recordAllowsPrize(r, s.prizePosition, s.prizePath))
                << "trial " << trial << " race " << s.race << " rarity " << s.rarity << " type " << r.type()
                << " value " << r.value1() << " " << r.value2();
    }
}

}  // namespace
