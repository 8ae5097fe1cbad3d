// The byte scrambler of the wire: a multiplicative substitution whose multiplier
// follows the previous plain byte and restarts after every "\n", so a line scrambles
// to the same bytes wherever it stands. Client and server must share these constants.
#pragma once

#include <cstdint>
#include <string>

const int SCRAMBLE_TABLE_SIZE = 52;
// Only the low 8 bits of an entry matter; entry k of the two tables multiply to 1 mod 256.
extern const int32_t SCRAMBLE_FACTORS[SCRAMBLE_TABLE_SIZE];
extern const int32_t UNSCRAMBLE_FACTORS[SCRAMBLE_TABLE_SIZE];
const int32_t SCRAMBLE_START_STATE = 37;
const int32_t SCRAMBLE_STEP = 113;

// Scrambles one chunk of whole lines; the result stops before the first 0 byte.
std::string scrambleText(const std::string& text);
// Unscrambles bytes that begin at a line start; the result stops before the first 0 byte.
std::string unscrambleText(const std::string& bytes);
// Unscrambles one receive of a byte stream, carrying the state from the previous
// receive in `state` (start a stream with SCRAMBLE_START_STATE). Nothing is cut: a
// 0 byte comes out as a 0 byte, so the stream stays in step with the sender.
std::string unscrambleStream(const std::string& bytes, int32_t& state);
