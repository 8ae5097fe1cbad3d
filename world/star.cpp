/*
 * Name, aliens and race are computed from the id on each call rather than stored: the name by
 * integer arithmetic, the others from seededRandom with a fixed second argument per trait.
 * chooseSpectralClass gives the class a star is built with, by the same hash. Neighbour slots hold
 * indices into g_stars; offerNeighbour keeps the nearest candidate per slot, and moveCursorStar
 * follows a slot back to a copy from that store. Colour and dot size depend on a depth, which the
 * AtViewDepth variants take from Navigator::zoomDepth.
 */
#include "world/star.h"

#include <cctype>

#include "world/galaxy.h"
#include "world/message_log.h"
#include "world/navigation.h"
#include "world/util/log.h"
#include "world/util/random.h"

// Twenty consonants and five vowels give one syllable for each two-digit number 0..99: d % 20
// picks the consonant and d / 20 picks the vowel.
const char STAR_NAME_CONSONANTS[] = "bcdfghjklmnprstvwxyz";
const char STAR_NAME_VOWELS[] = "aeiou";

namespace {

// Second arguments to seededRandom, one per trait, so that a star's traits are not all read from
// the same hash value.
const int32_t SALT_ALIENS = 13;
const int32_t SALT_RACE = 14;
const int32_t SALT_SPECTRAL_CLASS = 42;

struct ClassThreshold {
    double threshold;
    SpectralClass code;
};

// Per level: the first threshold strictly above the hash gives its class, else the last.
const ClassThreshold LEVEL_0_CLASSES[] = {
    {0.00153, 17}, {0.026, 16}, {0.0291, 14}, {0.0389, 15}, {0.486, 26}, {0.512, 27},
    {0.57, 24}, {0.748, 25}, {0.751, 51}, {0.755, 37}, {0.902, 52}, {0.91, 34},
    {0.936, 35}};
const ClassThreshold LEVEL_1_2_CLASSES[] = {{0.0162, 37}, {0.605, 52}, {0.638, 34}, {0.741, 35}};
const ClassThreshold LEVEL_3_4_CLASSES[] = {
    {0.0123, 44}, {0.153, 53}, {0.192, 45}, {0.199, 47}, {0.297, 46}};
const ClassThreshold LEVEL_5_CLASSES[] = {{0.387, 55}};

struct ClassName {
    SpectralClass code;
    const char* name;
};

const ClassName CLASS_NAMES[] = {
    {14, "F I"}, {15, "G I"}, {16, "K I"}, {17, "M I"},
    {24, "F II"}, {25, "G II"}, {26, "K II"}, {27, "M II"},
    {34, "F III"}, {35, "G III"}, {36, "K III"}, {37, "M III"},
    {44, "F IV"}, {45, "G IV"}, {46, "K IV"}, {47, "M IV"},
    {51, "O V"}, {52, "B V"}, {53, "A V"}, {54, "F V"}, {55, "G V"}, {56, "K V"}, {57, "M V"}};

// Base colour by spectral type 1..7 (O B A F G K M).
const uint32_t TYPE_COLOURS[8] = {STAR_PALE_COLOUR, 0x7f7fffff, 0xffffffff, 0xffffd0ff,
                                  0xffffb0ff, 0xffff7fff, 0xff8020ff, 0xff2020ff};

template <std::size_t N>
SpectralClass pickClass(const ClassThreshold (&table)[N], float h, SpectralClass otherwise)
{
    for (const ClassThreshold& t : table) {
        if (t.threshold > h) {
            return t.code;
        }
    }
    return otherwise;
}

bool validSlot(int slot)
{
    return slot >= 0 && slot < STAR_NEIGHBOUR_SLOTS;
}

}

Star::Star()
    : m_index(0), m_id(-1), m_level(0), m_position(0.0f, 0.0f),
      m_spectralClass(SPECTRAL_CLASS_NONE), m_visible(false), m_hasArtifact(false),
      m_artifact()
{
    clearNeighbours();
}

Star::Star(const Star& other)
    : m_index(other.m_index), m_id(other.m_id), m_level(other.m_level),
      m_position(other.m_position), m_spectralClass(other.m_spectralClass),
      m_visible(other.m_visible), m_hasArtifact(other.m_hasArtifact), m_artifact()
{
    for (int i = 0; i < STAR_NEIGHBOUR_SLOTS; ++i) {
        m_neighbours[i] = other.m_neighbours[i];
    }
    m_artifact = other.m_artifact;
}

Star::Star(int32_t index, int32_t id, int32_t level, SpectralClass spectralClass,
           const Vec2& position, bool hasArtifact, const Artifact& artifact)
    : m_index(index), m_id(id), m_level(level), m_position(position),
      m_spectralClass(spectralClass), m_visible(false), m_hasArtifact(hasArtifact),
      m_artifact()
{
    clearNeighbours();
    m_artifact = artifact;
}

int32_t Star::neighbour(int slot) const
{
    return validSlot(slot) ? m_neighbours[slot] : -1;
}

void Star::setNeighbour(int slot, int32_t index)
{
    if (validSlot(slot)) {
        m_neighbours[slot] = index;
    }
}

void Star::clearNeighbours()
{
    for (int i = 0; i < STAR_NEIGHBOUR_SLOTS; ++i) {
        m_neighbours[i] = -1;
    }
}

std::string Star::spectralClassName() const
{
    for (const ClassName& c : CLASS_NAMES) {
        if (c.code == m_spectralClass) {
            return c.name;
        }
    }
    return "X";
}

std::string Star::name() const
{
    if (m_id < 0) {
        return "";
    }
    // m_id is at least 0 here, so r lies in 0..78124999 and the product fits in 64 bits. r is then
    // cut into four two-digit pairs, highest first. Example: a pair of 47 gives consonant 7, "k",
    // and vowel 2, "i", so "ki".
    const int64_t r = (static_cast<int64_t>(m_id) * STAR_NAME_MULTIPLIER) % STAR_NAME_MODULUS;
    const int64_t pairs[4] = {(r / 1000000) % 100, (r / 10000) % 100, (r / 100) % 100, r % 100};
    std::string name;
    for (int64_t d : pairs) {
        name += STAR_NAME_CONSONANTS[d % 20];
        name += STAR_NAME_VOWELS[d / 20];
    }
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

bool Star::hasAliens() const
{
    return seededRandom(m_id, SALT_ALIENS) < STAR_ALIENS_THRESHOLD;
}

AlienRace Star::alienRace() const
{
    const float h = seededRandom(m_id, SALT_RACE);
    if (h < STAR_RACE_THRESHOLD_1) {
        return RACE_ANCIENT;
    }
    if (h < STAR_RACE_THRESHOLD_2) {
        return RACE_INDUSTRIALIST;
    }
    return RACE_FUTURIST;
}

uint32_t Star::colour(int32_t depth) const
{
    // Codes are 10 * luminosity + type, so the last digit is the type; SPECTRAL_CLASS_NONE, 99,
    // gives 9 and falls back to the pale colour.
    const int32_t type = m_spectralClass % 10;
    const uint32_t base = (type >= 1 && type <= 7) ? TYPE_COLOURS[type] : STAR_PALE_COLOUR;
    if (depth <= 0) {
        return STAR_PALE_COLOUR;
    }
    // Depth 1 mixes three parts pale with one part class colour, and depth 2 mixes them half and
    // half.
    if (depth == 1) {
        return blendColours(STAR_PALE_COLOUR, blendColours(STAR_PALE_COLOUR, base));
    }
    if (depth == 2) {
        return blendColours(STAR_PALE_COLOUR, base);
    }
    return base;
}

uint32_t Star::colourAtViewDepth() const
{
    return colour(Navigator::zoomDepth());
}

int32_t Star::dotRadius(int32_t depth) const
{
    // Depth 8 would divide by zero; the view never goes deeper than 7.
    if (depth >= 8) {
        return 0;
    }
    // Integer division, so higher levels and shallower depths shrink the dot. Level 0 gives 6 / 1
    // = 6 at depth 7, 6 / 3 = 2 at depth 5 and 6 / 7 = 0 at depth 1.
    return (6 - m_level) / (8 - depth);
}

int32_t Star::dotRadiusAtViewDepth() const
{
    return dotRadius(Navigator::zoomDepth());
}

SpectralClass chooseSpectralClass(int32_t id, int32_t level)
{
    // Levels outside 0..6 get SPECTRAL_CLASS_NONE. Level 6 reaches the default branch and is class
    // 57 whatever the hash.
    if (level < 0 || level > 6) {
        return SPECTRAL_CLASS_NONE;
    }
    const float h = seededRandom(id, SALT_SPECTRAL_CLASS);
    switch (level) {
    case 0:
        return pickClass(LEVEL_0_CLASSES, h, 36);
    case 1:
    case 2:
        return pickClass(LEVEL_1_2_CLASSES, h, 36);
    case 3:
    case 4:
        return pickClass(LEVEL_3_4_CLASSES, h, 54);
    case 5:
        return pickClass(LEVEL_5_CLASSES, h, 56);
    default:
        return 57;
    }
}

uint32_t blendColours(uint32_t a, uint32_t b)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // Each byte is taken out, averaged with its partner and put back in place. The sum of two
        // bytes is at most 510, so no channel spills into the next.
        const uint32_t channel = (((a >> shift) & 0xff) + ((b >> shift) & 0xff)) / 2;
        result |= channel << shift;
    }
    return result;
}

Star makeNullStar()
{
    Star star;
    star.setId(-1);
    star.setPosition(Vec2(NULL_STAR_COORDINATE, NULL_STAR_COORDINATE));
    return star;
}

void Star::offerNeighbour(const Star& candidate, int slot)
{
    if (!validSlot(slot)) {
        return;
    }
    const int32_t current = m_neighbours[slot];
    // A slot can hold the index of a deeper star that a regeneration has erased; such
    // a stale neighbour gives way like an empty slot.
    if (current < 0 || static_cast<std::size_t>(current) >= g_stars.size()) {
        m_neighbours[slot] = candidate.index();
        return;
    }
    // Ties keep the star already in the slot, since only a strictly nearer candidate replaces it.
    const float candidateDistance = (candidate.position() - m_position).length();
    const float currentDistance = (g_stars[current].position() - m_position).length();
    if (candidateDistance < currentDistance) {
        m_neighbours[slot] = candidate.index();
    }
}

Star moveCursorStar(const Star& star, int slot)
{
    const int32_t n = star.neighbour(slot);
    // -1 is the empty slot, and also what neighbour returns for a bad slot, so the cursor stays
    // put.
    if (n == -1) {
        return star;
    }
    if (n >= 0 && static_cast<std::size_t>(n) < g_stars.size()) {
        return g_stars[n];
    }
    // Reached for any other negative index or one past the store's end, such as a stale index. The
    // player is told, and the cursor falls back to star 0, or to the null star when the store is
    // empty.
    logLine("DEBUG moveCursorStar.  This star has no location data!");
    logLine("DEBUG returning null star");
    MessageLog::addMessage("You found the Babababa Bug", MESSAGE_COLOUR_ALERT);
    MessageLog::addMessage("Try to reproduce what you just did.", MESSAGE_COLOUR_ALERT);
    if (g_stars.empty()) {
        return makeNullStar();
    }
    return g_stars[0];
}
