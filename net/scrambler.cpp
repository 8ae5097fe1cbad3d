/*
 * Scrambles and unscrambles wire bytes one at a time. Each output byte is the low 8 bits of the
 * input times a table factor chosen by the current state. The next state is then taken from the
 * plain byte, so both sides walk the same states. scrambleText and unscrambleText start each call
 * at SCRAMBLE_START_STATE and cut at the first 0 byte. unscrambleStream carries its state across
 * calls and cuts nothing.
 */
#include "net/scrambler.h"

const int32_t SCRAMBLE_FACTORS[SCRAMBLE_TABLE_SIZE] = {
    21159, 8559,  74129, 90057, 69085, 4655,  61077, 11939, 99073, 42137, 61445, 4453,  85523,
    92179, 47523, 41489, 19003, 33903, 35475, 66947, 28277, 67259, 25453, 91619, 12815, 73205,
    35489, 90889, 43273, 76533, 20567, 14571, 84347, 64167, 93867, 25179, 56483, 73733, 96703,
    97007, 94213, 10509, 21991, 44959, 33503, 42971, 29561, 95751, 63197, 20515, 96163, 68695,
};

const int32_t UNSCRAMBLE_FACTORS[SCRAMBLE_TABLE_SIZE] = {
    59671, 25231, 28017, 38521, 20085, 75727, 67261, 9227,  49665, 36777, 6861,  61293, 52507,
    32795, 71691, 58609, 243,   27535, 66459, 43819, 76509, 18035, 36453, 65227, 27887, 48989,
    52833, 63801, 71993, 23133, 71271, 34755, 67763, 27671, 10755, 33491, 28171, 76493, 58687,
    76559, 31949, 3013,  56791, 58719, 13343, 46163, 4809,  34743, 13941, 33163, 59147, 18791,
};

namespace {

// The state after a plain byte: a restart after "\n", else the byte plus the step.
int32_t nextState(uint8_t plain)
{
    if (plain == '\n')
        return SCRAMBLE_START_STATE;
    // For example, plain 'A' (65) gives state (65 + 113) % 256 = 178, and the next factor is entry
    // 178 % 52 = 22.
    return (static_cast<int32_t>(plain) + SCRAMBLE_STEP) % 256;
}

std::string transform(const std::string& input, const int32_t* factors, bool unscrambling,
                      int32_t& state)
{
    std::string output(input.size(), '\0');
    for (size_t i = 0; i < input.size(); ++i) {
        uint8_t in = static_cast<uint8_t>(input[i]);
        // Only the low byte of the uint32_t product is kept, so a factor's bits above 8 do not
        // change the result.
        uint32_t product = static_cast<uint32_t>(factors[state % SCRAMBLE_TABLE_SIZE]) * in;
        uint8_t out = static_cast<uint8_t>(product & 0xffu);
        output[i] = static_cast<char>(out);
        // The state must follow the plain byte on both sides: the input when scrambling, the
        // output when unscrambling. Otherwise the two sides pick different factors from the next
        // byte on.
        state = nextState(unscrambling ? out : in);
    }
    return output;
}

std::string cutAtZero(const std::string& text)
{
    size_t zero = text.find('\0');
    return zero == std::string::npos ? text : text.substr(0, zero);
}

}  // namespace

std::string scrambleText(const std::string& text)
{
    int32_t state = SCRAMBLE_START_STATE;
    return cutAtZero(transform(text, SCRAMBLE_FACTORS, false, state));
}

std::string unscrambleText(const std::string& bytes)
{
    int32_t state = SCRAMBLE_START_STATE;
    return cutAtZero(transform(bytes, UNSCRAMBLE_FACTORS, true, state));
}

std::string unscrambleStream(const std::string& bytes, int32_t& state)
{
    // Any negative state restarts the stream at SCRAMBLE_START_STATE.
    if (state < 0)
        state = SCRAMBLE_START_STATE;
    return transform(bytes, UNSCRAMBLE_FACTORS, true, state);
}
