/*
 * Pins the random helpers to exact values: seededRandom for given pairs, nextRandom stepping a
 * caller's stored state, random01 doing the same step on g_randomSeed, and intPow. Stored states
 * and internal values differ by an xor with RANDOM_STORAGE_MASK, as the tests that convert between
 * them show.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "world/util/random.h"

namespace {

TEST(RandomTest, SeededRandomWorkedValues)
{
    struct Case {
        int32_t a;
        int32_t b;
        float expected;
    };
    const Case cases[] = {
        {0, 42, 0.628017068f},
        {0, 0, 0.00506354542f},
        {1, 0, 0.873606563f},
        {0, 13, 0.541287839f},
        {15625, 42, 0.996741474f},
    };
    for (const Case& c : cases) {
        // Exact equality, so any change to the mixing or scaling fails here.
        EXPECT_EQ(seededRandom(c.a, c.b), c.expected) << c.a << ", " << c.b;
    }
}

TEST(RandomTest, SeededRandomWrapsTheMixInThirtyTwoBits)
{
    // b * 6247 + a is taken with wrap-around: these pairs mix to the same value.
    EXPECT_EQ(seededRandom(-6247, 1), seededRandom(0, 0));
    // Worked: 343761 * 6247 + 10000 = 2147484967, which wraps to -2147482329 in 32 bits.
    EXPECT_EQ(seededRandom(10000, 343761), seededRandom(-2147482329, 0));
    // Worked: INT32_MIN - 6247 wraps to 2147477401.
    EXPECT_EQ(seededRandom(INT32_MIN, -1), seededRandom(2147477401, 0));
}

TEST(RandomTest, DrawsFromStoredStateZero)
{
    struct Step {
        float draw;
        uint32_t storedAfter;
    };
    const Step steps[] = {
        {0.679901659f, 0x50E2292Cu}, {0.106758073f, 0x0A4F12FFu}, {0.282894135f, 0x23D0CD7Bu}};
    // nextRandom returns the draw and writes the new stored state back through its argument.
    int32_t state = 0;
    for (const Step& s : steps) {
        EXPECT_EQ(nextRandom(state), s.draw);
        EXPECT_EQ(static_cast<uint32_t>(state), s.storedAfter);
    }

    // random01 is the same step on the run-wide state.
    g_randomSeed = 0;
    for (const Step& s : steps) {
        EXPECT_EQ(random01(), s.draw);
        EXPECT_EQ(static_cast<uint32_t>(g_randomSeed), s.storedAfter);
    }
}

TEST(RandomTest, StoredMaskIsAFixedPointOfZero)
{
    // A stored value equal to the mask draws 0 and returns unchanged, so that state never
    // advances.
    int32_t state = RANDOM_STORAGE_MASK;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(nextRandom(state), 0.0f);
        EXPECT_EQ(state, RANDOM_STORAGE_MASK);
    }
}

TEST(RandomTest, TopInternalValuesRoundToOne)
{
    // 16807 * 739806647 = -1 (mod 2^31 - 1): the next internal value is 2147483646.
    int32_t state = 739806647 ^ RANDOM_STORAGE_MASK;
    EXPECT_EQ(nextRandom(state), 1.0f);
    EXPECT_EQ(state ^ RANDOM_STORAGE_MASK, 2147483646);

    // A pass that yields 1.0 reseeds seededRandom with the lowest integer rather than
    // overflowing the conversion.
    int32_t second = INT32_MIN;
    const float r2 = nextRandom(second);
    int32_t third = static_cast<int32_t>(r2 * RANDOM_RESEED_FACTOR);
    const float r3 = nextRandom(third);
    EXPECT_EQ(seededRandom(739806647 ^ RANDOM_STORAGE_MASK, 0), r3);
}

TEST(RandomTest, ScaleIsTheDoubleNearestTheReciprocalOfTheModulus)
{
    // The bit pattern is compared rather than the value, so even the neighbouring double fails.
    uint64_t bits = 0;
    std::memcpy(&bits, &RANDOM_SCALE, sizeof bits);
    EXPECT_EQ(bits, 0x3E00000000200000ull);
}

TEST(RandomTest, IntPow)
{
    struct Case {
        int32_t base;
        int32_t exponent;
        int32_t expected;
    };
    const Case cases[] = {
        {5, 6, 15625}, {3, 0, 1}, {2, -1, 1}, {5, 0, 1}, {2, 31, INT32_MIN}, {2, 32, 0}, {-3, 3, -27}};
    for (const Case& c : cases) {
        EXPECT_EQ(intPow(c.base, c.exponent), c.expected) << c.base << "^" << c.exponent;
    }
}

}  // namespace
