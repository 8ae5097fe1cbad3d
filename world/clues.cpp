/*
 * Keeps the clues the player has gathered and decides when one clue adds nothing to another. Each
 * Information holds a type, the position it was told from and one or two values: a radius, a
 * wedge's two bounding directions or a sector code. isInformationRedundant(a, b) is true when b
 * already implies a, tested case by case on the pair of types. addInformation applies it both ways
 * as each clue arrives, so a held clue implied by another at that moment is not kept.
 */
#include "world/clues.h"

#include <algorithm>
#include <cmath>

#include "world/navigation.h"
#include "world/player.h"

// Kept in the order clues were added; moveInformationToFront reorders it.
std::vector<Information> g_informationList;

namespace {

// Origin when there is no local player.
Vec2 localPosition()
{
    const Player* player = localPlayer();
    return player ? player->position() : Vec2(0.0f, 0.0f);
}

// A sector code as an integer, truncated toward zero; 0 for a value no code has.
int32_t sectorCode(float value)
{
    // Magnitudes below 2147483520 keep the cast in range; the negated test also sends NaN to 0.
    if (!(std::fabs(value) < 2147483520.0f))
        return 0;
    return static_cast<int32_t>(value);
}

// Digit k (0..6) of a code, of weight 10^(6 - k).
int32_t codeDigit(int32_t code, int k)
{
    // Example: code 4720000, k = 1: weight 100000, 4720000 / 100000 = 47, and 47 % 10 = 7.
    int32_t weight = 1;
    for (int i = k; i < 6; ++i)
        weight *= 10;
    return (code / weight) % 10;
}

// A zero digit ends a code. RULE_B_PREFIX holds when b's digits are a prefix of a's, so b's sector
// contains a's. RULE_A_PREFIX is the reverse. RULE_APART holds when both codes still have digits
// where they first differ.
enum DigitRule { RULE_B_PREFIX, RULE_APART, RULE_A_PREFIX };

bool digitRule(DigitRule rule, float aValue, float bValue)
{
    const int32_t a = sectorCode(aValue);
    const int32_t b = sectorCode(bValue);
    for (int k = 0; k < SECTOR_PATH_DEPTH; ++k) {
        const int32_t da = codeDigit(a, k);
        const int32_t db = codeDigit(b, k);
        switch (rule) {
        case RULE_B_PREFIX:
            if (db == 0)
                return true;
            if (da == 0 || da != db)
                return false;
            break;
        case RULE_APART:
            if (db == 0 || da == 0)
                return false;
            if (da != db)
                return true;
            break;
        case RULE_A_PREFIX:
            if (da == 0)
                return true;
            if (db == 0 || da != db)
                return false;
            break;
        }
    }
    // All seven digits equal means the same sector, which contains itself but is not apart from
    // itself.
    return rule != RULE_APART;
}

// The square a sector clue names.
struct Square {
    Vec2 centre;
    float side;

    explicit Square(const Information& clue)
    {
        const int32_t code = sectorCode(clue.value1());
        centre = sectorCodeCentre(code);
        side = viewWidthAtDepth(sectorCodeLength(code));
    }

    double halfSide() const { return static_cast<double>(side) / 2.0; }

    // The larger of the two axis distances of p from the centre.
    double cheb(const Vec2& p) const
    {
        return std::max(std::fabs(static_cast<double>(p.x) - static_cast<double>(centre.x)),
                        std::fabs(static_cast<double>(p.y) - static_cast<double>(centre.y)));
    }

    // Bit 0 of i picks the x side and bit 1 the y side: 0 is (-h, -h), 3 is (+h, +h).
    Vec2 corner(int i) const
    {
        const float h = side / 2.0f;
        return Vec2(centre.x + ((i & 1) ? h : -h), centre.y + ((i & 2) ? h : -h));
    }
};

// The point at distance r from q in direction phi, each coordinate rounded once.
Vec2 pointFrom(const Vec2& q, float r, float phi)
{
    const double dr = r;
    const double dphi = phi;
    return Vec2(static_cast<float>(static_cast<double>(q.x) + dr * std::cos(dphi)),
                static_cast<float>(static_cast<double>(q.y) + dr * std::sin(dphi)));
}

float directionFrom(const Vec2& from, const Vec2& p) { return (p - from).angle(); }

// The negated test counts a NaN length as outside.
bool allCornersWithin(const Square& s, const Vec2& from, float radius)
{
    for (int i = 0; i < 4; ++i)
        if (!((s.corner(i) - from).length() <= radius))
            return false;
    return true;
}

// How many of the four corners, seen from a point, lie in the wedge lo..hi.
int cornersInArc(const Square& s, const Vec2& from, float lo, float hi)
{
    int count = 0;
    for (int i = 0; i < 4; ++i)
        if (angleInArc(directionFrom(from, s.corner(i)), lo, hi))
            ++count;
    return count;
}

bool allInArc(float x, float y, float z, float lo, float hi)
{
    return angleInArc(x, lo, hi) && angleInArc(y, lo, hi) && angleInArc(z, lo, hi);
}

// a rules out a wedge from its position, b everything outside a wedge from its own.
bool wedgeOutsideWedge(const Information& a, const Information& b, float theta)
{
    const float eps = CLUE_WEDGE_EPSILON;
    if (angleInArc(theta, b.value1(), b.value2()))
        return false;
    if (angleInArc(a.value1(), b.value1(), b.value2() - eps))
        return false;
    if (angleInArc(a.value2(), b.value1() + eps, b.value2()))
        return false;
    if (allInArc(a.value1(), a.value2(), theta, b.value2(), b.value2() + PI_F))
        return true;
    return allInArc(a.value1(), a.value2(), theta, b.value1() - PI_F, b.value1());
}

}  // namespace

// Stamps the local player's position at the moment of construction.
Information::Information(int32_t type, float value1, float value2)
    : m_type(type), m_position(localPosition()), m_value1(value1), m_value2(value2)
{
}

Information::Information(int32_t type, float value1)
    : Information(type, value1, 0.0f)
{
}

Information::Information(int32_t type, const Vec2& position, float value1, float value2)
    : m_type(type), m_position(position), m_value1(value1), m_value2(value2)
{
}

// theta is the direction of a's position seen from b, and dist is the distance between the two
// positions the clues were told from.
bool isInformationRedundant(const Information& a, const Information& b)
{
    const Vec2 d = a.position() - b.position();
    const double dist = d.length();
    const float theta = d.angle();
    const double av1 = a.value1();
    const double bv1 = b.value1();

    // Each pair of types has its own test.
    switch (a.type() * CLUE_KEY_BASE + b.type()) {
    case CLUE_NOT_WITHIN * CLUE_KEY_BASE + CLUE_NOT_WITHIN:
        // a's excluded disc inside b's: dist 3 with radii 2 and 6 gives 5 <= 6.
        return dist + av1 <= bv1;
    case CLUE_NOT_WITHIN * CLUE_KEY_BASE + CLUE_WITHIN:
        // The discs do not overlap, so b keeps the prize out of a's disc: dist 10 with radii 3 and
        // 7 gives 7 <= 7.
        return bv1 <= dist - av1;
    case CLUE_NOT_WITHIN * CLUE_KEY_BASE + CLUE_IN_DIRECTION: {
        // Takes the point of a's circle a quarter turn inward from each edge of b's wedge. Both
        // must lie outside the wedge, with b at least a's radius from a's centre.
        const Vec2 p1 = pointFrom(a.position(), a.value1(), b.value2() - HALF_PI_F);
        const Vec2 p2 = pointFrom(a.position(), a.value1(), b.value1() + HALF_PI_F);
        return !angleInArc(directionFrom(b.position(), p1), b.value1(), b.value2()) &&
               !angleInArc(directionFrom(b.position(), p2), b.value1(), b.value2()) && dist >= av1;
    }
    case CLUE_NOT_WITHIN * CLUE_KEY_BASE + CLUE_NOT_IN_DIRECTION: {
        // The mirror test: both outward points of a's circle lie inside b's excluded wedge.
        const Vec2 p1 = pointFrom(a.position(), a.value1(), b.value2() + HALF_PI_F);
        const Vec2 p2 = pointFrom(a.position(), a.value1(), b.value1() - HALF_PI_F);
        return angleInArc(directionFrom(b.position(), p1), b.value1(), b.value2()) &&
               angleInArc(directionFrom(b.position(), p2), b.value1(), b.value2()) && dist >= av1;
    }
    case CLUE_NOT_WITHIN * CLUE_KEY_BASE + CLUE_NOT_IN_SECTOR: {
        const Square s(b);
        // a's disc lies within b's square, measured by Chebyshev distance from the centre.
        return s.cheb(a.position()) + av1 <= s.halfSide();
    }
    case CLUE_NOT_WITHIN * CLUE_KEY_BASE + CLUE_IN_SECTOR: {
        const Square s(b);
        return s.cheb(a.position()) - av1 > s.halfSide();
    }
    case CLUE_WITHIN * CLUE_KEY_BASE + CLUE_WITHIN:
        return dist + bv1 <= av1;
    case CLUE_WITHIN * CLUE_KEY_BASE + CLUE_IN_SECTOR:
        // A square whose four corners all lie inside a's disc lies wholly inside it.
        return allCornersWithin(Square(b), a.position(), a.value1());
    case CLUE_IN_DIRECTION * CLUE_KEY_BASE + CLUE_IN_DIRECTION:
        // theta + PI is b seen from a: b's position and both of b's edges must lie in a's wedge.
        return allInArc(theta + PI_F, b.value1(), b.value2(), a.value1(), a.value2());
    case CLUE_IN_DIRECTION * CLUE_KEY_BASE + CLUE_IN_SECTOR: {
        const Square s(b);
        // Seen from outside the square, all four corners lie in a's wedge.
        return s.cheb(a.position()) > s.halfSide() && cornersInArc(s, a.position(), a.value1(), a.value2()) == 4;
    }
    case CLUE_NOT_IN_DIRECTION * CLUE_KEY_BASE + CLUE_WITHIN: {
        const Vec2 p1 = pointFrom(b.position(), b.value1(), a.value2() - HALF_PI_F);
        const Vec2 p2 = pointFrom(b.position(), b.value1(), a.value1() + HALF_PI_F);
        return !angleInArc(directionFrom(a.position(), p1), a.value1(), a.value2()) &&
               !angleInArc(directionFrom(a.position(), p2), a.value1(), a.value2()) && dist >= bv1;
    }
    case CLUE_NOT_IN_DIRECTION * CLUE_KEY_BASE + CLUE_IN_DIRECTION:
        return wedgeOutsideWedge(a, b, theta);
    case CLUE_NOT_IN_DIRECTION * CLUE_KEY_BASE + CLUE_NOT_IN_DIRECTION:
        return allInArc(theta, a.value1(), a.value2(), b.value1(), b.value2());
    case CLUE_NOT_IN_DIRECTION * CLUE_KEY_BASE + CLUE_IN_SECTOR: {
        const Square s(b);
        return s.cheb(a.position()) > s.halfSide() && cornersInArc(s, a.position(), a.value1(), a.value2()) == 0;
    }
    case CLUE_NOT_IN_SECTOR * CLUE_KEY_BASE + CLUE_NOT_WITHIN:
        return allCornersWithin(Square(a), b.position(), b.value1());
    case CLUE_NOT_IN_SECTOR * CLUE_KEY_BASE + CLUE_WITHIN: {
        const Square s(a);
        return s.cheb(b.position()) - bv1 >= s.halfSide();
    }
    case CLUE_NOT_IN_SECTOR * CLUE_KEY_BASE + CLUE_IN_DIRECTION: {
        const Square s(a);
        return s.cheb(b.position()) > s.halfSide() && cornersInArc(s, b.position(), b.value1(), b.value2()) == 0;
    }
    case CLUE_NOT_IN_SECTOR * CLUE_KEY_BASE + CLUE_NOT_IN_DIRECTION: {
        const Square s(a);
        return s.cheb(b.position()) > s.halfSide() && cornersInArc(s, b.position(), b.value1(), b.value2()) == 4;
    }
    case CLUE_NOT_IN_SECTOR * CLUE_KEY_BASE + CLUE_NOT_IN_SECTOR:
        // Excluding b's sector already excludes any sector it contains.
        return digitRule(RULE_B_PREFIX, a.value1(), b.value1());
    case CLUE_NOT_IN_SECTOR * CLUE_KEY_BASE + CLUE_IN_SECTOR:
        // Being in b's sector already rules out any sector apart from it.
        return digitRule(RULE_APART, a.value1(), b.value1());
    case CLUE_IN_SECTOR * CLUE_KEY_BASE + CLUE_WITHIN: {
        const Square s(a);
        return s.cheb(b.position()) + bv1 < s.halfSide();
    }
    case CLUE_IN_SECTOR * CLUE_KEY_BASE + CLUE_IN_SECTOR:
        return digitRule(RULE_A_PREFIX, a.value1(), b.value1());
    // Any pair without its own test is never redundant.
    default:
        return false;
    }
}

void addInformation(const Information& clue)
{
    // A new clue implied by a held one is dropped; identical clues imply each other, so the older
    // one stays.
    for (const Information& held : g_informationList)
        if (isInformationRedundant(clue, held))
            return;
    // Walks backward so an erase does not shift entries still to be visited.
    for (std::size_t i = g_informationList.size(); i-- > 0;)
        if (isInformationRedundant(g_informationList[i], clue))
            g_informationList.erase(g_informationList.begin() + static_cast<std::ptrdiff_t>(i));
    g_informationList.push_back(clue);
}

std::vector<Information> copyInformationList() { return g_informationList; }

void moveInformationToFront(int index)
{
    // Index 0 is already in front, and out-of-range indices are ignored.
    if (index <= 0 || static_cast<std::size_t>(index) >= g_informationList.size())
        return;
    const Information clue = g_informationList[static_cast<std::size_t>(index)];
    g_informationList.erase(g_informationList.begin() + index);
    g_informationList.insert(g_informationList.begin(), clue);
}

void clearInformation() { g_informationList.clear(); }
