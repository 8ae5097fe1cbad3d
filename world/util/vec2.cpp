/*
 * Angles run from east through south, west and north, in the order of DIRECTION_NAMES_8. The
 * sector helpers compare an angle with ascending boundary tables for eight and four sectors,
 * wrapping past the last boundary to the first. toScreen maps a coordinate span onto 480 pixels
 * centred on 240. Loops are bounded, and out-of-range doubles become the lowest integer, so NaN or
 * huge inputs give odd values instead of hanging.
 */
#include "world/util/vec2.h"

#include <cmath>
#include <limits>

const float SECTOR_BOUNDS_8[8] = {
    0.392699093f, 1.17809725f, 1.96349549f, 2.74889374f,
    3.53429174f, 4.31969023f, 5.10508823f, 5.89048624f,
};

const float SECTOR_BOUNDS_4[4] = {0.785398185f, 2.3561945f, 3.92699099f, 5.49778748f};

namespace {

const std::string DIRECTION_NAMES_8[8] = {
    "east", "southeast", "south", "southwest", "west", "northwest", "north", "northeast",
};
const std::string DIRECTION_NAMES_4[4] = {"east", "south", "west", "north"};

float reduceAngle(float a)
{
    for (int i = 0; a > TWO_PI_F && i < 64; ++i)
        a = a - TWO_PI_F;
    // Only absurd angles get here; subtracting would never end for them.
    if (a > TWO_PI_F)
        a = static_cast<float>(std::fmod(static_cast<double>(a), static_cast<double>(TWO_PI_F)));
    return a;
}

// Gives the first bound above a, or bounds[0] once a is past the last, so 6.0 wraps to the first
// boundary. lowerBoundary mirrors this, giving the last bound for an a at or below bounds[0].
float upperBoundary(const float* bounds, int count, float a)
{
    a = reduceAngle(a);
    for (int k = 0; k < count; ++k) {
        if (bounds[k] > a)
            return bounds[k];
    }
    return bounds[0];
}

float lowerBoundary(const float* bounds, int count, float a)
{
    a = reduceAngle(a);
    for (int k = count - 1; k >= 0; --k) {
        if (bounds[k] < a)
            return bounds[k];
    }
    return bounds[count - 1];
}

// A sector is named by its upper boundary: 0.2 lies below bounds[0] and is "east", and 6.0, past
// every bound, wraps to "east" too.
std::string directionName(const float* bounds, const std::string* names, int count, float a)
{
    a = reduceAngle(a);
    for (int k = 0; k < count; ++k) {
        if (bounds[k] > a)
            return names[k];
    }
    return names[0];
}

// A double converted to int32 the way the pixel mapping expects: truncation toward
// zero, and anything out of range (NaN included) becomes the lowest value.
int32_t truncToInt32(double q)
{
    if (!(q > -2147483649.0 && q < 2147483648.0))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(q);
}

int16_t truncToInt16(double q)
{
    if (!(q > -32769.0 && q < 32768.0))
        return std::numeric_limits<int16_t>::min();
    return static_cast<int16_t>(static_cast<int32_t>(q));
}

}  // namespace

Vec2::Vec2(float a, float b, bool polar)
{
    if (polar) {
        x = static_cast<float>(static_cast<double>(a) * std::cos(static_cast<double>(b)));
        y = static_cast<float>(static_cast<double>(a) * std::sin(static_cast<double>(b)));
    } else {
        x = a;
        y = b;
    }
}

// atan covers only -π/2..π/2, so x < 0 adds π and a vector with x > 0 and y < 0 adds 2π. x = 0
// with y ≤ 0, the origin included, gives THREE_HALF_PI_F.
float Vec2::angle() const
{
    if (x == 0.0f)
        return y > 0.0f ? HALF_PI_F : THREE_HALF_PI_F;
    float t = static_cast<float>(std::atan(static_cast<double>(y) / static_cast<double>(x)));
    if (x < 0.0f)
        return t + PI_F;
    if (y >= 0.0f)
        return t;
    return t + TWO_PI_F;
}

float Vec2::length() const
{
    double dx = x;
    double dy = y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

bool Vec2::isFinite() const
{
    return std::isfinite(x) && std::isfinite(y);
}

// Maps span onto the 480 pixels around 240: x = span / 4 gives 240 + 120 = 360, and x = -span / 2
// gives 0.
void Vec2::toScreen(int& px, int& py, float span) const
{
    // 240 plus the truncated quotient, in 32-bit wrap-around as an int would add.
    px = static_cast<int>(static_cast<uint32_t>(240) +
                          static_cast<uint32_t>(truncToInt32(480.0 * static_cast<double>(x) / static_cast<double>(span))));
    py = static_cast<int>(static_cast<uint32_t>(240) +
                          static_cast<uint32_t>(truncToInt32(480.0 * static_cast<double>(y) / static_cast<double>(span))));
}

// A divisor of 0 acts as 1. Both terms are divided separately, each truncated toward zero: q = -5
// with divisor 2 gives 120 + -2 = 118.
void Vec2::toReducedScreen(int16_t& px, int16_t& py, float span, int divisor) const
{
    if (divisor == 0)
        divisor = 1;
    int16_t qx = truncToInt16(480.0 * static_cast<double>(x) / static_cast<double>(span));
    int16_t qy = truncToInt16(480.0 * static_cast<double>(y) / static_cast<double>(span));
    px = static_cast<int16_t>(240 / divisor + qx / divisor);
    py = static_cast<int16_t>(240 / divisor + qy / divisor);
}

float upperBoundary8(float a) { return upperBoundary(SECTOR_BOUNDS_8, 8, a); }
float upperBoundary4(float a) { return upperBoundary(SECTOR_BOUNDS_4, 4, a); }
float lowerBoundary8(float a) { return lowerBoundary(SECTOR_BOUNDS_8, 8, a); }
float lowerBoundary4(float a) { return lowerBoundary(SECTOR_BOUNDS_4, 4, a); }

// When the arc from a to b passes 0, b is lifted by 2π before the midpoint is turned half round.
// Example: a = 5.5, b = 0.5 gives (5.5 + 6.7832) / 2 + π = 9.2832, reduced to 3.0.
float oppositeBisector(float a, float b)
{
    if (a > b)
        b = b + TWO_PI_F;
    float m = (a + b) * 0.5f + PI_F;
    return reduceAngle(m);
}

// Brings all three values to a form where lo ≤ hi and angle ≥ lo, then tests a closed interval in
// double. Example: lo = 5.5, hi = 0.5, angle = 0.2 becomes hi = 6.7832 and angle = 6.4832, which
// lies inside.
bool angleInArc(float angleIn, float loIn, float hiIn)
{
    double angle = angleIn;
    double lo = loIn;
    double hi = hiIn;
    const double twoPi = TWO_PI_F;
    // Bounded loops: a NaN or an absurd angle must not spin forever.
    for (int i = 0; angle < 0.0 && i < 64; ++i)
        angle += twoPi;
    for (int i = 0; lo < 0.0 && i < 64; ++i)
        lo += twoPi;
    for (int i = 0; hi < 0.0 && i < 64; ++i)
        hi += twoPi;
    for (int i = 0; angle > twoPi && i < 64; ++i)
        angle -= twoPi;
    for (int i = 0; lo > hi && i < 64; ++i)
        hi += twoPi;
    for (int i = 0; lo > angle && i < 64; ++i)
        angle += twoPi;
    return lo <= angle && angle <= hi;
}

std::string directionName8(float a) { return directionName(SECTOR_BOUNDS_8, DIRECTION_NAMES_8, 8, a); }
std::string directionName4(float a) { return directionName(SECTOR_BOUNDS_4, DIRECTION_NAMES_4, 4, a); }
