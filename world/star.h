// One star system. Everything except its position, visible flag and neighbour links
// follows from its hierarchical id (name, class, aliens, race, artifact), so every
// client and the server agree on it. Stars live by value in the galaxy's store;
// everyone else holds copies.
#pragma once

#include <cstdint>
#include <string>

#include "world/artifact.h"
#include "world/util/vec2.h"

// 10 * luminosity class (1..5) + spectral type (1..7, O B A F G K M).
typedef int32_t SpectralClass;
const SpectralClass SPECTRAL_CLASS_NONE = 99;

// Neighbour slots: the eight compass directions (as DIRECTION_NAMES_8), then the
// previous and next star of the visible list.
enum NeighbourSlot {
    SLOT_EAST = 0,
    SLOT_SOUTHEAST = 1,
    SLOT_SOUTH = 2,
    SLOT_SOUTHWEST = 3,
    SLOT_WEST = 4,
    SLOT_NORTHWEST = 5,
    SLOT_NORTH = 6,
    SLOT_NORTHEAST = 7,
    SLOT_PREVIOUS = 8,
    SLOT_NEXT = 9
};
const int STAR_NEIGHBOUR_SLOTS = 10;

extern const char STAR_NAME_CONSONANTS[];  // "bcdfghjklmnprstvwxyz"
extern const char STAR_NAME_VOWELS[];      // "aeiou"
const int64_t STAR_NAME_MULTIPLIER = 49245653;
const int64_t STAR_NAME_MODULUS = 78125000;
const double STAR_ALIENS_THRESHOLD = 0.09;
const double STAR_RACE_THRESHOLD_1 = 0.333333;
const double STAR_RACE_THRESHOLD_2 = 0.666666;
const uint32_t STAR_PALE_COLOUR = 0xedfcffaf;
// Where the null star lies: outside the galaxy (-50000..50000 on both axes).
const float NULL_STAR_COORDINATE = -110000.0f;

class Star {
public:
    // Position (0, 0), no artifact, id -1, level 0, class 99, flags clear, no neighbours.
    Star();
    // Every field; the artifact member is built without an id first (raising
    // g_cargoChanged), as in every constructor.
    Star(const Star& other);
    // Visible cleared, no neighbours.
    Star(int32_t index, int32_t id, int32_t level, SpectralClass spectralClass,
         const Vec2& position, bool hasArtifact, const Artifact& artifact);
    Star& operator=(const Star& other) = default;

    int32_t index() const { return m_index; }
    int32_t id() const { return m_id; }
    int32_t level() const { return m_level; }
    Vec2 position() const { return m_position; }
    SpectralClass spectralClass() const { return m_spectralClass; }
    bool isVisible() const { return m_visible; }
    bool hasArtifact() const { return m_hasArtifact; }
    Artifact artifact() const { return m_artifact; }
    // Store index in the slot, -1 for none (and for a slot outside 0..9).
    int32_t neighbour(int slot) const;

    void setId(int32_t id) { m_id = id; }
    void setPosition(const Vec2& position) { m_position = position; }
    void setVisible(bool visible) { m_visible = visible; }
    void setHasArtifact(bool hasArtifact) { m_hasArtifact = hasArtifact; }
    // Ignored for a slot outside 0..9.
    void setNeighbour(int slot, int32_t index);
    // Every slot to -1.
    void clearNeighbours();

    bool isNull() const { return m_id == -1; }
    // Stars are the same star when their ids are equal.
    bool operator==(const Star& o) const { return m_id == o.m_id; }
    bool operator!=(const Star& o) const { return m_id != o.m_id; }

    std::string spectralClassName() const;
    // Eight letters, consonant and vowel four times; "" for negative ids.
    std::string name() const;
    bool hasAliens() const;
    AlienRace alienRace() const;
    // RGBA word 0xRRGGBBAA: pale at depth 0, the class colour from depth 3 on.
    uint32_t colour(int32_t depth) const;
    uint32_t colourAtViewDepth() const;
    int32_t dotRadius(int32_t depth) const;
    int32_t dotRadiusAtViewDepth() const;
    // Takes the candidate's index into the slot if the slot is empty or the
    // candidate is strictly nearer than the star in it.
    void offerNeighbour(const Star& candidate, int slot);

private:
    int32_t m_index;
    int32_t m_id;
    int32_t m_level;
    Vec2 m_position;
    SpectralClass m_spectralClass;
    bool m_visible;
    int32_t m_neighbours[STAR_NEIGHBOUR_SLOTS];
    bool m_hasArtifact;
    Artifact m_artifact;
};

// Index 0, id -1, at (-110000, -110000); recognised by its id alone.
Star makeNullStar();
SpectralClass chooseSpectralClass(int32_t id, int32_t level);
// Each byte (r, g, b, a) averaged on its own, rounded down.
uint32_t blendColours(uint32_t a, uint32_t b);
// The star the slot leads to: the star itself for an empty slot, the stored star for
// a valid index, and (reported in the log) star 0 for an index the store lacks.
Star moveCursorStar(const Star& star, int slot);
