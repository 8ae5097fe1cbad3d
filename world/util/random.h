// The game's own random numbers. seededRandom is a pure hash of two integers from
// which the whole galaxy is derived, so it must give the same float on every machine;
// random01 draws from one run-wide, clock-seeded state for what should differ per run.
// Both rest on the minimal standard generator (Schrage's method), whose state is kept
// XOR-masked.
#pragma once

#include <cstdint>

const int32_t RANDOM_MULTIPLIER = 16807;
const int32_t RANDOM_MODULUS = 2147483647;
const int32_t RANDOM_SCHRAGE_QUOTIENT = 127773;
const int32_t RANDOM_SCHRAGE_REMAINDER = 2836;
// The mask under which every state is stored: stored = internal XOR mask.
const int32_t RANDOM_STORAGE_MASK = 0x07E52D64;
// The double nearest to 1 / 2147483647.
const double RANDOM_SCALE = 4.656612875245797e-10;
const int32_t SEEDED_RANDOM_MIX = 6247;
const float RANDOM_RESEED_FACTOR = 2147483648.0f;

// Stored (masked) state of random01; seeded from the clock before main runs.
extern int32_t g_randomSeed;

// Advances a stored state one step; returns a float in [0, 1].
float nextRandom(int32_t& state);
// The same float in (0, 1] for the same (a, b) everywhere.
float seededRandom(int32_t a, int32_t b);
// One draw from g_randomSeed.
float random01();
// base to the power exponent with 32-bit wrap-around; 1 for exponents of 0 or less.
int32_t intPow(int32_t base, int32_t exponent);
// g_randomSeed from the wall clock; runs once among the static initialisers.
void seedRandomFromTime();
