// Clue records: what the player has learnt about where the prize lies, each clue
// ruling out a region seen from where the ship stood when it was made, and the list
// of held clues, kept free of clues that tell nothing new.
#pragma once

#include <cstdint>
#include <vector>

#include "world/util/vec2.h"

enum ClueType {
    CLUE_NOT_WITHIN = 0,
    CLUE_WITHIN = 1,
    CLUE_IN_DIRECTION = 3,
    CLUE_NOT_IN_DIRECTION = 4,
    CLUE_NOT_IN_SECTOR = 6,
    CLUE_IN_SECTOR = 7
};
// Keys of a pair of clues are a.type * CLUE_KEY_BASE + b.type.
const int32_t CLUE_KEY_BASE = 9;
// The margin by which a ruled-out wedge must stay clear of an allowed one.
const float CLUE_WEDGE_EPSILON = 0.001f;

// value1: a radius (distance clues), the lower bound angle of a wedge (direction
// clues) or a seven-digit sector code (sector clues); value2: the wedge's upper
// bound angle, 0 otherwise. Angles run as Vec2::angle does.
class Information {
public:
    // The position is the local player's at this moment, (0, 0) when none is set.
    Information(int32_t type, float value1, float value2);
    Information(int32_t type, float value1);
    // A clue seen from a given position.
    Information(int32_t type, const Vec2& position, float value1, float value2);

    int32_t type() const { return m_type; }
    Vec2 position() const { return m_position; }
    float value1() const { return m_value1; }
    float value2() const { return m_value2; }

private:
    int32_t m_type;
    Vec2 m_position;
    float m_value1;
    float m_value2;
};

// Insertion order; a new clue goes to the back.
extern std::vector<Information> g_informationList;

// True when the region clue a rules out lies inside the one clue b rules out, by the
// game's per-pair rules (approximations included). Not symmetric.
bool isInformationRedundant(const Information& a, const Information& b);
// Drops the clue if a held one makes it redundant; otherwise erases every held clue
// it makes redundant and appends it.
void addInformation(const Information& clue);
std::vector<Information> copyInformationList();
// Brings record index to the front, the others keeping their order; an index
// outside the list does nothing.
void moveInformationToFront(int index);
void clearInformation();
