// Artifacts: nothing but the id of the star that holds one. Race, rarity, price and
// name follow from the id through fixed arithmetic and nine word tables, so every
// client and the server agree on them without exchanging more than ids.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum AlienRace {
    RACE_ANCIENT = 0,
    RACE_INDUSTRIALIST = 1,
    RACE_FUTURIST = 2
};
const int RACE_COUNT = 3;

const int ARTIFACT_TABLE_ROWS = 143;
const int32_t ARTIFACT_NAME_MULTIPLIER = 1687489;
const int32_t ARTIFACT_NAME_MODULUS = 2893519;

// Indexed by race, then row 0..142; filled before main runs, never changed.
extern const std::vector<std::string> ARTIFACT_ADJECTIVES[RACE_COUNT];
extern const std::vector<std::string> ARTIFACT_OBJECTS[RACE_COUNT];
extern const std::vector<std::string> ARTIFACT_OWNERS[RACE_COUNT];

class Artifact {
public:
    // No artifact (id -1). Raises g_cargoChanged, as star records do when they are
    // built or copied; the hold's own changes raise it themselves.
    Artifact();
    explicit Artifact(int32_t id) : m_id(id) {}
    Artifact(const Artifact& other) : m_id(other.m_id) {}
    Artifact& operator=(const Artifact& other) = default;

    int32_t id() const { return m_id; }
    bool operator==(const Artifact& o) const { return m_id == o.m_id; }
    bool operator!=(const Artifact& o) const { return m_id != o.m_id; }

    // 0..2893518; 0 for negative ids.
    int32_t nameCode() const;
    AlienRace race() const;
    // 0, 1 or 2; higher is rarer.
    int32_t rarity() const;
    // M$ that aliens of the buyer's race pay; triple for their own race.
    int32_t price(AlienRace buyer) const;
    // "The <adjective> <object> of <owner>"; "" for negative ids.
    std::string name() const;

private:
    int32_t m_id;
};

// The empty artifact, built from the id so that it does not raise g_cargoChanged.
Artifact noArtifact();
// "Ancient", "Industrialist", "Futurist".
const std::vector<std::string>& getRaceNames();
