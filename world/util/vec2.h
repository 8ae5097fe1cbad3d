// Two-dimensional vectors in galaxy units (light years), the pixel mapping of the
// 480 x 480 galaxy view, and the compass: eight- and four-way direction sectors.
// x grows eastward, y southward, so angles run from east toward south.
#pragma once

#include <cstdint>
#include <string>

class Vec2 {
public:
    Vec2() : x(0.0f), y(0.0f) {}
    Vec2(const Vec2& other) = default;
    Vec2(float x, float y) : x(x), y(y) {}
    // polar: (a * cos b, a * sin b), each computed in double and rounded once.
    Vec2(float a, float b, bool polar);

    Vec2& operator=(const Vec2& other) = default;

    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2& o) const { return !(x == o.x && y == o.y); }
    Vec2 operator+(const Vec2& o) const { return Vec2(x + o.x, y + o.y); }
    Vec2 operator-(const Vec2& o) const { return Vec2(x - o.x, y - o.y); }
    Vec2 operator*(float s) const { return Vec2(x * s, y * s); }
    Vec2 operator/(float s) const { return Vec2(x / s, y / s); }
    Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }

    float getX() const { return x; }
    float getY() const { return y; }

    // Direction in [0, 2pi] from east toward south; 2pi itself can occur.
    float angle() const;
    // sqrt(x^2 + y^2) in double, returned as a float.
    float length() const;
    // True when both components are finite numbers.
    bool isFinite() const;

    // Pixel of this offset (point minus view centre) in the 480 x 480 view of width span.
    void toScreen(int& px, int& py, float span) const;
    // The same mapping shrunk by an integer divisor (1: galaxy view, 3: minimap).
    void toReducedScreen(int16_t& px, int16_t& py, float span, int divisor) const;

    float x;
    float y;
};

const float PI_F = 3.14159274f;
const float HALF_PI_F = 1.57079637f;
const float THREE_HALF_PI_F = 4.71238899f;
const float TWO_PI_F = 6.28318548f;

extern const float SECTOR_BOUNDS_8[8];
extern const float SECTOR_BOUNDS_4[4];

float upperBoundary8(float a);
float upperBoundary4(float a);
float lowerBoundary8(float a);
float lowerBoundary4(float a);
// The angle opposite the middle of the arc from a to b.
float oppositeBisector(float a, float b);
// True when angle lies on the arc from lo to hi in the direction of growing angles.
bool angleInArc(float angle, float lo, float hi);
std::string directionName8(float a);
std::string directionName4(float a);
