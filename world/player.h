// A participant of a game: the captain and the ship in one record (upgrades, fuel and
// cash with the values the status bar eases toward them, the star flown to, the
// ship's position and the flags of the arrival and encounter logic), the one frame
// of flight every ship takes, the local player's per-frame arrival logic, the
// placements of the local ship for a new game and the two win flags.
#pragma once

#include <cstdint>
#include <string>

#include "world/navigation.h"
#include "world/star.h"
#include "world/util/vec2.h"

enum Upgrade {
    UPGRADE_RADAR = 0,
    UPGRADE_COMP = 1,
    UPGRADE_SPEED = 2,
    UPGRADE_TANK = 3,
    UPGRADE_DRIVE = 4,
    UPGRADE_CARGO = 5
};
const int UPGRADE_COUNT = 6;
// The shop raises a level only while it is below this.
const int32_t MAX_UPGRADE_LEVEL = 10;

const float START_CASH = 100.0f;
const float TANK_LITRES_PER_LEVEL = 40.0f;
const double DRIVE_RANGE_PER_LEVEL = 10.0;
// Light years per FRAME_MS of frame time at Speed level 0; doubles with each level.
const double BASE_SPEED = 0.04;
// The displayed cash and fuel snap onto the true value once this close.
const double DISPLAY_SNAP_DISTANCE = 0.01;

const int PLAYER_COLOUR_COUNT = 16;
// RGBA words 0xRRGGBBAA, chosen by id.
extern const uint32_t PLAYER_COLOURS[PLAYER_COLOUR_COUNT];

class Player {
public:
    // Every level 1, cash 100, a full tank, at (0, 0), arrived and recheck set, id 0,
    // no name, a default destination and an all-zero sector path.
    Player();
    // Copies every field; the copy's changed flag is always set.
    Player(const Player& other);
    Player& operator=(const Player& other) = default;

    // 0 for an index outside the six upgrades.
    int32_t level(int i) const;
    int32_t radarLevel() const { return level(UPGRADE_RADAR); }
    float tankCapacity() const;
    float driveRange() const;
    // Light years per FRAME_MS of frame time.
    float speed() const;
    int32_t cargoCapacity() const { return level(UPGRADE_CARGO); }

    float fuel() const { return m_fuel; }
    float displayedFuel() const { return m_displayedFuel; }
    float cash() const { return m_cash; }
    float displayedCash() const { return m_displayedCash; }
    Star destination() const { return m_destination; }
    SectorPath& sectorPath() { return m_sectorPath; }
    const SectorPath& sectorPath() const { return m_sectorPath; }
    Vec2 position() const { return m_position; }
    std::string name() const { return m_name; }
    int32_t id() const { return m_id; }
    uint32_t colour() const;
    bool isTrading() const { return m_trading; }
    bool isTravelling() const;
    bool hasArrived() const { return m_arrived; }
    bool needsArtifactRecheck() const { return m_recheckArtifact; }
    bool hasChanged() const { return m_changed; }

    void setCash(float value);
    void addCash(float value);
    void setDisplayedCash(float value);
    void setFuel(float value);
    void addFuel(float value);
    void setDisplayedFuel(float value);
    // Ignored for an index outside the six upgrades. A change of the Cargo level
    // raises g_cargoChanged, so that the hold shows its new slots.
    void setLevel(int i, int32_t value);
    void raiseLevel(int i);
    // A destination whose position is not finite is taken as lying off the map.
    void setDestination(const Star& star);
    // Moves the destination star record only (as a ship message does); the rest of
    // the record stays.
    void setDestinationPosition(const Vec2& position);
    void setSectorPath(const SectorPath& path);
    void setId(int32_t id) { m_id = id; }
    // False also sets recheckArtifact: an artifact left for a full hold is looked
    // at again once the encounter may have freed a slot.
    void setTrading(bool trading);
    void setName(const std::string& name) { m_name = name; }
    void clearName() { m_name.clear(); }
    // A position that is not finite is taken as off the map.
    void setPosition(const Vec2& position);
    void markChanged() { m_changed = true; }

    void resetForNewGame();

    // One easing step of the shown value toward the true one; true when it moved.
    bool smoothDisplayedCash();
    bool smoothDisplayedFuel();

    // One frame of flight toward the destination, scaled by the last frame's length.
    void travelStep();

    // The local player's per-frame logic: easing, the arrival with its messages,
    // artifact pick-up, the win and alien contact. True when the status bar must be
    // redrawn.
    bool update();
    // Takes the destination's artifact into the hold, or wins with the prize.
    void checkArtifactAtStar();

private:
    int32_t m_level[UPGRADE_COUNT];
    float m_fuel;
    float m_displayedFuel;
    float m_cash;
    float m_displayedCash;
    bool m_changed;
    Star m_destination;
    SectorPath m_sectorPath;
    Vec2 m_position;
    bool m_arrived;
    bool m_trading;
    bool m_recheckArtifact;
    int32_t m_id;
    std::string m_name;
};

// The point where ships with no place on the map stand: outside the galaxy.
Vec2 offMapPosition();

extern Player* g_localPlayer;
extern bool g_localPlayerWon;
// Set directly by the handler of another captain's win.
extern bool g_otherPlayerWon;

Player* localPlayer();
// Registers the client's own player (not owned here) and marks it changed.
void setLocalPlayer(Player* player);
bool localPlayerWon();
bool otherPlayerWon();
void setOtherPlayerWon();
void clearWinFlags();

// A new local game: a random start star becomes the destination, the ship and the
// map cursor stand on it, and the start star's path becomes the player's path.
void placeLocalPlayerAtStart();
// A network game before its setup arrives: the ship and the cursor wait off the map
// at the null star, whose arrival is never announced.
void placeLocalPlayerNowhere();
