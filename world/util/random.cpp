#include "world/util/random.h"

#include <ctime>

int32_t g_randomSeed = 0;

float nextRandom(int32_t& state)
{
    const int32_t k = state ^ RANDOM_STORAGE_MASK;
    const int32_t q = k / RANDOM_SCHRAGE_QUOTIENT;
    const int32_t r = k - q * RANDOM_SCHRAGE_QUOTIENT;
    // Schrage's method keeps both products inside 32 bits.
    int32_t t = r * RANDOM_MULTIPLIER - q * RANDOM_SCHRAGE_REMAINDER;
    if (t < 0) {
        t += RANDOM_MODULUS;
    }
    state = t ^ RANDOM_STORAGE_MASK;
    return static_cast<float>(static_cast<double>(t) * RANDOM_SCALE);
}

float seededRandom(int32_t a, int32_t b)
{
    // Wrap-around arithmetic, done unsigned so that overflow is defined.
    int32_t s = static_cast<int32_t>(static_cast<uint32_t>(b) * static_cast<uint32_t>(SEEDED_RANDOM_MIX)
                                     + static_cast<uint32_t>(a));
    float r = 0.0f;
    for (int pass = 0; pass < 3; ++pass) {
        int32_t state = s;
        r = nextRandom(state);
        const float scaled = r * RANDOM_RESEED_FACTOR;
        // r = 1.0 gives 2^31, which does not fit: it becomes the lowest integer.
        s = scaled >= RANDOM_RESEED_FACTOR ? INT32_MIN : static_cast<int32_t>(scaled);
    }
    return r;
}

float random01()
{
    return nextRandom(g_randomSeed);
}

int32_t intPow(int32_t base, int32_t exponent)
{
    uint32_t result = 1;
    for (int32_t i = 0; i < exponent; ++i) {
        result *= static_cast<uint32_t>(base);
    }
    return static_cast<int32_t>(result);
}

void seedRandomFromTime()
{
    const uint32_t seconds = static_cast<uint32_t>(std::time(nullptr));
    g_randomSeed = static_cast<int32_t>(seconds * 0xB4F44F10u);
}

namespace {
// Seeds random01 before main, so that nothing ever draws from an unseeded state.
struct RandomSeeder {
    RandomSeeder() { seedRandomFromTime(); }
};
RandomSeeder g_randomSeeder;
}
