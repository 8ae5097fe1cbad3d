/*
 * Keeps one record per ship and the logic that moves it and reacts to where it lands. The position
 * setters replace a non-finite point with offMapPosition, and the cash, fuel and level setters
 * raise m_changed, which update returns and clears once per frame so the caller knows to redraw
 * the status bar. travelStep moves the ship along the straight line to its destination and burns
 * fuel in proportion to the distance. update then announces an arrival once, runs
 * checkArtifactAtStar and starts trading at an alien star. The exported placement functions do
 * nothing while g_localPlayer is null.
 */
#include "world/player.h"

#include <cfloat>
#include <cmath>

#include "world/cargo.h"
#include "world/galaxy.h"
#include "world/message_log.h"
#include "world/prize.h"
#include "world/util/clock.h"

const uint32_t PLAYER_COLOURS[PLAYER_COLOUR_COUNT] = {
    0xfc0000ff, 0x3fef1fff, 0xffcf00ff, 0x1fbfdfff, 0xff009fff, 0x00efdfff, 0xff9f00ff, 0x9f00ffff,
    0x00ef7fff, 0xff6f4fff, 0x005f9fff, 0xff00afff, 0x4f00ffff, 0xff9f6fff, 0x9fff00ff, 0xff00ffff,
};

Player* g_localPlayer = nullptr;
bool g_localPlayerWon = false;
bool g_otherPlayerWon = false;

namespace {

bool isUpgrade(int i) { return i >= 0 && i < UPGRADE_COUNT; }

// Levels of remote ships come from the network and may be absurd: a value beyond the
// float range becomes infinity instead of an out-of-range conversion.
float toFloat(double value)
{
    if (value > FLT_MAX)
        return INFINITY;
    if (value < -FLT_MAX)
        return -INFINITY;
    return static_cast<float>(value);
}

Vec2 finiteOrOffMap(const Vec2& v) { return v.isFinite() ? v : offMapPosition(); }

// One easing step of shown toward target, shared by cash and fuel.
bool smoothToward(float& shown, float target)
{
    if (shown == target)
        return false;
    // Moves a sixth of the way: shown 100 toward target 160 gives (160 + 500) / 6 = 110, then
    // 118.3 and so on, until within DISPLAY_SNAP_DISTANCE it jumps onto the target.
    const float v = static_cast<float>((static_cast<double>(target) + 5.0 * static_cast<double>(shown)) / 6.0);
    if (std::fabs(static_cast<double>(v) - static_cast<double>(target)) <= DISPLAY_SNAP_DISTANCE)
        shown = target;
    else
        shown = v;
    return true;
}

}  // namespace

Vec2 offMapPosition() { return Vec2(NULL_STAR_COORDINATE, NULL_STAR_COORDINATE); }

Player::Player()
    : m_fuel(0.0f),
      m_displayedFuel(0.0f),
      m_cash(START_CASH),
      m_displayedCash(START_CASH),
      m_changed(true),
      m_destination(),
      m_sectorPath(),
      m_position(0.0f, 0.0f),
      m_arrived(true),
      m_trading(false),
      m_recheckArtifact(true),
      m_id(0),
      m_name()
{
    // The levels must be set before tankCapacity reads them; with level 1 the tank starts at 40.
    for (int i = 0; i < UPGRADE_COUNT; ++i)
        m_level[i] = 1;
    m_fuel = tankCapacity();
    m_displayedFuel = m_fuel;
}

Player::Player(const Player& other)
    : m_fuel(other.m_fuel),
      m_displayedFuel(other.m_displayedFuel),
      m_cash(other.m_cash),
      m_displayedCash(other.m_displayedCash),
      m_changed(true),
      m_destination(other.m_destination),
      m_sectorPath(other.m_sectorPath),
      m_position(other.m_position),
      m_arrived(other.m_arrived),
      m_trading(other.m_trading),
      m_recheckArtifact(other.m_recheckArtifact),
      m_id(other.m_id),
      m_name(other.m_name)
{
    for (int i = 0; i < UPGRADE_COUNT; ++i)
        m_level[i] = other.m_level[i];
}

int32_t Player::level(int i) const { return isUpgrade(i) ? m_level[i] : 0; }

float Player::tankCapacity() const
{
    // In 64 bits: a remote ship's level can be any 32-bit number.
    return static_cast<float>(static_cast<int64_t>(TANK_LITRES_PER_LEVEL) * static_cast<int64_t>(m_level[UPGRADE_TANK]));
}

// Level 1 gives 10; travelStep divides the distance flown by this, so 25 light years cost 2.5 of
// fuel.
float Player::driveRange() const { return toFloat(DRIVE_RANGE_PER_LEVEL * static_cast<double>(m_level[UPGRADE_DRIVE])); }

// 0.04 times 2 to the power of the level: level 1 gives 0.08 and level 10 gives 40.96; a level too
// large for a float gives infinity through toFloat.
float Player::speed() const { return toFloat(std::ldexp(BASE_SPEED, m_level[UPGRADE_SPEED])); }

uint32_t Player::colour() const
{
    // Ids come from the network; a negative one still picks a colour of the table.
    int32_t entry = m_id % PLAYER_COLOUR_COUNT;
    if (entry < 0)
        entry += PLAYER_COLOUR_COUNT;
    return PLAYER_COLOURS[entry];
}

bool Player::isTravelling() const
{
    return (m_destination.position() - m_position).length() > 0.0f;
}

void Player::setCash(float value)
{
    m_cash = value;
    m_changed = true;
}

void Player::addCash(float value)
{
    m_cash += value;
    m_changed = true;
}

void Player::setDisplayedCash(float value)
{
    m_displayedCash = value;
    m_changed = true;
}

void Player::setFuel(float value)
{
    m_fuel = value;
    m_changed = true;
}

void Player::addFuel(float value)
{
    m_fuel += value;
    m_changed = true;
}

void Player::setDisplayedFuel(float value)
{
    m_displayedFuel = value;
    m_changed = true;
}

void Player::setLevel(int i, int32_t value)
{
    if (!isUpgrade(i))
        return;
    if (i == UPGRADE_CARGO && m_level[i] != value)
        g_cargoChanged = true;  // the hold shows a slot per level
    m_level[i] = value;
    m_changed = true;
}

void Player::raiseLevel(int i)
{
    if (!isUpgrade(i))
        return;
    // Wrap-around rather than overflow for a level that came from the network.
    m_level[i] = static_cast<int32_t>(static_cast<uint32_t>(m_level[i]) + 1u);
    if (i == UPGRADE_CARGO)
        g_cargoChanged = true;  // the hold shows a slot per level
    m_changed = true;
}

void Player::setDestination(const Star& star)
{
    m_destination = star;
    // The whole star record is copied first, and only its position is then replaced if it is not
    // finite.
    m_destination.setPosition(finiteOrOffMap(star.position()));
}

void Player::setDestinationPosition(const Vec2& position) { m_destination.setPosition(finiteOrOffMap(position)); }

void Player::setSectorPath(const SectorPath& path) { m_sectorPath = path; }

void Player::setTrading(bool trading)
{
    m_trading = trading;
    if (!trading)
        m_recheckArtifact = true;
}

void Player::setPosition(const Vec2& position) { m_position = finiteOrOffMap(position); }

void Player::resetForNewGame()
{
    for (int i = 0; i < UPGRADE_COUNT; ++i)
        m_level[i] = 1;
    // Comp starts at the top level in a new game while the other five start at 1; the tank is
    // filled after the levels are set. Destination, id, name and sector path are left as they
    // were.
    m_level[UPGRADE_COMP] = MAX_UPGRADE_LEVEL;
    m_cash = START_CASH;
    m_displayedCash = START_CASH;
    m_fuel = tankCapacity();
    m_displayedFuel = m_fuel;
    m_changed = true;
    clearWinFlags();
    m_trading = false;
    m_recheckArtifact = true;
    m_position = Vec2(0.0f, 0.0f);
    m_arrived = true;
}

bool Player::smoothDisplayedCash()
{
    const bool moved = smoothToward(m_displayedCash, m_cash);
    if (moved)
        m_changed = true;
    return moved;
}

bool Player::smoothDisplayedFuel()
{
    const bool moved = smoothToward(m_displayedFuel, m_fuel);
    if (moved)
        m_changed = true;
    return moved;
}

void Player::travelStep()
{
    const Vec2 target = m_destination.position();
    // Both are kept finite by the setters; a ship that still has no place on the map
    // stands still rather than computing with it.
    if (!m_position.isFinite() || !target.isFinite())
        return;
    if (m_position == target)
        return;

    const float d = (target - m_position).length();
    // The step is the speed times the last frame's time divided by 30: a speed of 0.08 and a frame
    // time of 30 give 0.08.
    const double frameFactor = static_cast<double>(static_cast<float>(getFrameTime())) / 30.0;
    const double step = static_cast<double>(speed()) * frameFactor;
    // The negated test turns away a NaN step as well as a negative one.
    if (!(step >= 0.0))
        return;

    // A distance too long for a float (only absurd remote positions give one) is
    // covered in one snap, as is any step that reaches past the destination.
    if (step > static_cast<double>(d) || !std::isfinite(d)) {
        m_position = target;
        m_arrived = true;
        m_changed = true;
        // Fuel is charged for the distance actually covered, d, rather than for the full step: a d
        // of 0.05 at drive range 10 costs 0.005.
        m_fuel = static_cast<float>(static_cast<double>(m_fuel) - static_cast<double>(d) / static_cast<double>(driveRange()));
        return;
    }

    // The unit direction times the step; fuel falls by step / driveRange, so the cost per light
    // year is the same in both branches.
    m_position += ((target - m_position) / d) * speed() * static_cast<float>(frameFactor);
    m_fuel = static_cast<float>(static_cast<double>(m_fuel) - step / static_cast<double>(driveRange()));
    m_changed = true;
    // Rounding can land the move exactly on the destination; the next step would
    // then return at once, so the arrival is taken here or never.
    if (m_position == target || !m_position.isFinite()) {
        m_position = target;
        m_arrived = true;
    }
}

bool Player::update()
{
    const bool cashMoved = smoothDisplayedCash();
    const bool fuelMoved = smoothDisplayedFuel();
    if (cashMoved || fuelMoved)
        m_changed = true;

    // m_arrived is set by travelStep or by construction and cleared here, so each arrival is
    // announced once; a destination with a negative id is never announced and keeps m_arrived set.
    if (m_arrived && m_destination.id() >= 0) {
        m_arrived = false;
        MessageLog::addPlainMessage("You have arrived at " + m_destination.name() + ".");
        checkArtifactAtStar();
        if (m_destination.hasAliens()) {
            MessageLog::addPlainMessage("You have found aliens at " + m_destination.name() + ".");
            m_trading = true;
        }
    }

    // The recheck flag is set by construction, by resetForNewGame and by setTrading(false); the
    // check runs only once the ship stands still.
    if (!isTravelling() && m_recheckArtifact)
        checkArtifactAtStar();

    // Returns every change since the last call, including changes made by setters between frames,
    // then clears the flag.
    const bool result = m_changed;
    m_changed = false;
    return result;
}

void Player::checkArtifactAtStar()
{
    // Cleared first, so every return below ends the rechecking until something sets the flag
    // again.
    m_recheckArtifact = false;
    if (m_destination.id() < 0 || !m_destination.hasArtifact())
        return;

    const Artifact a = m_destination.artifact();
    // The prize wins only while its star is unplundered; plundering it at once stops a second win
    // from the same star.
    if (isPrize(a) && !Galaxy::isPlundered(m_destination)) {
        g_localPlayerWon = true;
        Galaxy::plunderStar(m_destination);
        if (!m_name.empty())
            MessageLog::addMessage(m_name + " has won the game!", colour());
        else
            MessageLog::addPlainMessage("You have won the game!");
        return;
    }
    if (Galaxy::isPlundered(m_destination))
        return;

    MessageLog::addPlainMessage("At " + m_destination.name() + " you find '" + a.name() + "'!");
    // Compared in 64 bits, so a negative capacity from a remote level counts as a full hold. A
    // full hold leaves the star unplundered, so the artifact can still be taken later.
    if (static_cast<int64_t>(getCargo().size()) >= static_cast<int64_t>(cargoCapacity())) {
        MessageLog::addPlainMessage("Your cargo hold is full!");
        return;
    }
    Galaxy::plunderStar(m_destination);
    addToCargo(a);
}

Player* localPlayer() { return g_localPlayer; }

void setLocalPlayer(Player* player)
{
    g_localPlayer = player;
    // Marked changed so that the next update returns true and the status bar draws the new player.
    if (player)
        player->markChanged();
}

bool localPlayerWon() { return g_localPlayerWon; }

bool otherPlayerWon() { return g_otherPlayerWon; }

void setOtherPlayerWon() { g_otherPlayerWon = true; }

void clearWinFlags()
{
    g_localPlayerWon = false;
    g_otherPlayerWon = false;
}

namespace {

void placeLocalPlayerAt(const Star& star)
{
    Player* player = g_localPlayer;
    // The destination is set first so that the cursor and the ship take its already corrected
    // position. Requires g_localPlayer to be non-null; both callers check.
    player->setDestination(star);
    Navigator::setCursorStar(player->destination());
    player->setPosition(player->destination().position());
    Navigator::setCursorPosition(player->position());
}

}  // namespace

void placeLocalPlayerAtStart()
{
    if (!g_localPlayer)
        return;
    const Star start = Galaxy::pickStartStar(g_localPlayer->sectorPath());
    placeLocalPlayerAt(start);
}

void placeLocalPlayerNowhere()
{
    if (!g_localPlayer)
        return;
    placeLocalPlayerAt(makeNullStar());
}
