/*
 * Exercises the player ship against the shared world it touches: cargo, the message log, plundered
 * stars, the prize and win flags, the navigator cursor and the frame clock. A fake tick source and
 * a no-op sleep make each frame's length exactly what endFrame adds, so travel steps are
 * reproducible. Player::update handles a pending arrival (announcement, artifact pickup, win,
 * alien encounter), eases the displayed cash and fuel and clears the changed flag, while
 * travelStep moves the ship and burns fuel by the last frame's time. Log checks render the
 * expected messages through the same log, so its formatting is matched rather than hard-coded.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "world/cargo.h"
#include "world/galaxy.h"
#include "world/message_log.h"
#include "world/navigation.h"
#include "world/player.h"
#include "world/prize.h"
#include "world/util/clock.h"

namespace {

typedef std::vector<std::pair<std::string, uint32_t>> Lines;

// The installed tick source reads this counter, which only endFrame advances.
uint32_t g_fakeTicks = 0;
uint32_t fakeTicks() { return g_fakeTicks; }
void fakeSleep(uint32_t) {}

// Ends a frame that lasted ms milliseconds: the fake sleep does not advance the clock,
// so the frame clock reports exactly ms, zero included.
void endFrame(uint32_t ms)
{
    g_fakeTicks += ms;
    limitFrameRate();
}

// Star ids from `from` on, in steps of 9, whose stars have (or lack) aliens.
int32_t starIdWithAliens(bool aliens, int32_t from)
{
    // Probes up to 100000 candidate ids through a throwaway star with the same leading arguments
    // starAt uses; -1 means none matched.
    for (int32_t id = from; id < from + 9 * 100000; id += 9) {
        Star probe(0, id, 6, 25, Vec2(), false, noArtifact());
        if (probe.hasAliens() == aliens)
            return id;
    }
    return -1;
}

Star starAt(int32_t id, const Vec2& position, bool withArtifact)
{
    // A star with an artifact carries Artifact(id), built from the star's own id.
    return Star(0, id, 6, 25, position, withArtifact, withArtifact ? Artifact(id) : noArtifact());
}

// Every pending message promoted into shown lines, which are returned and cleared.
Lines takeLog()
{
    // Pending messages become shown lines only when promoted; the cap of 200 keeps a log that
    // never drains from hanging the test.
    for (int i = 0; i < 200 && MessageLog::pendingCount() > 0; ++i)
        MessageLog::promotePendingMessage();
    Lines lines;
    for (int i = 0; i < MessageLog::lineCount(); ++i)
        lines.push_back(std::make_pair(MessageLog::lineText(i), MessageLog::lineColour(i)));
    MessageLog::clear();
    return lines;
}

// The lines the log shows for these messages.
Lines linesOf(const Lines& messages)
{
    // The expected messages go through the real log, so any reformatting it does applies to both
    // sides; this clears the log, so the shown lines must be taken first.
    MessageLog::clear();
    for (const auto& m : messages)
        MessageLog::addMessage(m.first, m.second);
    return takeLog();
}

// The log must show exactly the lines of these messages.
void expectLog(const Lines& messages)
{
    const Lines shown = takeLog();
    EXPECT_EQ(shown, linesOf(messages));
}
// SCOPED_TRACE labels failures as coming from the log check; the do-while lets the macro stand as
// one statement.
#define EXPECT_LOG(...)             \
    do {                            \
        SCOPED_TRACE("message log"); \
        expectLog({__VA_ARGS__});   \
    } while (0)

std::pair<std::string, uint32_t> plain(const std::string& text) { return std::make_pair(text, MESSAGE_COLOUR_PLAIN); }

std::string arrivedAt(const Star& s) { return "You have arrived at " + s.name() + "."; }
std::string findAt(const Star& s) { return "At " + s.name() + " you find '" + s.artifact().name() + "'!"; }
std::string aliensAt(const Star& s) { return "You have found aliens at " + s.name() + "."; }

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fake clock and the frame clock's reset come before any player exists, so frame times
        // start from a zero tick count.
        g_fakeTicks = 0;
        setTickSource(fakeTicks);
        setSleepFunction(fakeSleep);
        resetFrameClockState();
        resetWorld();
    }

    void TearDown() override
    {
        resetWorld();
        // Tests register stack players that are gone once the test ends, so the local player
        // pointer is cleared.
        setLocalPlayer(nullptr);
        setTickSource(nullptr);
        setSleepFunction(nullptr);
        resetFrameClockState();
    }

    static void resetWorld()
    {
        // Clears all world state an arrival can change: log, cargo, plundered ids, prize, win
        // flags and the galaxy's plunder notice.
        MessageLog::clear();
        clearCargo();
        g_plunderedIds.clear();
        g_prizeArtifact = noArtifact();
        clearWinFlags();
        Galaxy::setPlunderNotice(nullptr);
    }

    // A player standing on the star, its arrival not yet handled.
    static Player standingAt(const Star& star)
    {
        Player p;
        p.setDestination(star);
        p.setPosition(star.position());
        return p;
    }
};

TEST_F(PlayerTest, UpgradeValuesFollowTheLevels)
{
    struct Case {
        int32_t level;
        float speed;
        float tank;
        float range;
    };
    // Speed doubles per level from 0.08 (level 5 is 0.08 × 16 = 1.28, level 10 is 0.08 × 512 =
    // 40.96), tank and range grow by 40 and 10 per level, and cargo and radar equal the level.
    const Case cases[] = {
        {1, 0.08f, 40.0f, 10.0f},
        {2, 0.16f, 80.0f, 20.0f},
        {5, 1.28f, 200.0f, 50.0f},
        {10, 40.96f, 400.0f, 100.0f},
    };
    for (const Case& c : cases) {
        Player p;
        for (int i = 0; i < UPGRADE_COUNT; ++i)
            p.setLevel(i, c.level);
        EXPECT_EQ(p.speed(), c.speed) << c.level;
        EXPECT_EQ(p.tankCapacity(), c.tank) << c.level;
        EXPECT_EQ(p.driveRange(), c.range) << c.level;
        EXPECT_EQ(p.cargoCapacity(), c.level);
        EXPECT_EQ(p.radarLevel(), c.level);
    }
    // Absurd levels (they come with other ships' states) stay defined.
    Player p;
    // Level 100000 overflows the doubling to infinity, tank INT_MAX stays a finite float product,
    // raising from INT_MAX wraps to INT_MIN, and indices outside the upgrade range read as level
    // 0.
    p.setLevel(UPGRADE_SPEED, 100000);
    p.setLevel(UPGRADE_TANK, INT_MAX);
    EXPECT_TRUE(std::isinf(p.speed()));
    EXPECT_EQ(p.tankCapacity(), 40.0f * static_cast<float>(INT_MAX));
    p.raiseLevel(UPGRADE_TANK);
    EXPECT_EQ(p.level(UPGRADE_TANK), INT_MIN);
    EXPECT_EQ(p.level(-1), 0);
    EXPECT_EQ(p.level(UPGRADE_COUNT), 0);
}

TEST_F(PlayerTest, ConstructionAndResetForNewGame)
{
    Player p;
    for (int i = 0; i < UPGRADE_COUNT; ++i)
        EXPECT_EQ(p.level(i), 1) << i;
    EXPECT_EQ(p.cash(), 100.0f);
    EXPECT_EQ(p.displayedCash(), 100.0f);
    EXPECT_EQ(p.fuel(), 40.0f);
    EXPECT_EQ(p.displayedFuel(), 40.0f);
    EXPECT_EQ(p.position(), Vec2(0.0f, 0.0f));
    EXPECT_TRUE(p.hasArrived());
    EXPECT_TRUE(p.needsArtifactRecheck());
    EXPECT_TRUE(p.hasChanged());
    EXPECT_FALSE(p.isTrading());
    EXPECT_EQ(p.id(), 0);
    EXPECT_EQ(p.name(), "");
    EXPECT_EQ(sectorPathLength(p.sectorPath()), 0);

    const Star star = starAt(starIdWithAliens(false, 9), Vec2(5.0f, 6.0f), false);
    SectorPath path;
    path[0] = 4;
    p.setDestination(star);
    p.setSectorPath(path);
    p.setId(7);
    p.setName("Vega");
    for (int i = 0; i < UPGRADE_COUNT; ++i)
        p.setLevel(i, 6);
    p.setCash(5.0f);
    p.setFuel(1.0f);
    p.setTrading(true);
    p.setPosition(Vec2(3.0f, 4.0f));
    g_localPlayerWon = true;
    g_otherPlayerWon = true;
    // Updating first clears the changed flag, so the reset itself must raise it again.
    p.update();

    // The reset puts levels back to 1 except the comp upgrade, which starts at 10, and clears both
    // win flags.
    p.resetForNewGame();
    for (int i = 0; i < UPGRADE_COUNT; ++i)
        EXPECT_EQ(p.level(i), i == UPGRADE_COMP ? 10 : 1) << i;
    EXPECT_EQ(p.cash(), 100.0f);
    EXPECT_EQ(p.displayedCash(), 100.0f);
    EXPECT_EQ(p.fuel(), 40.0f);
    EXPECT_EQ(p.displayedFuel(), 40.0f);
    EXPECT_EQ(p.position(), Vec2(0.0f, 0.0f));
    EXPECT_TRUE(p.hasArrived());
    EXPECT_TRUE(p.needsArtifactRecheck());
    EXPECT_TRUE(p.hasChanged());
    EXPECT_FALSE(p.isTrading());
    EXPECT_FALSE(localPlayerWon());
    EXPECT_FALSE(otherPlayerWon());
    // Left as they were.
    EXPECT_EQ(p.destination().id(), star.id());
    EXPECT_EQ(p.sectorPath(), path);
    EXPECT_EQ(p.id(), 7);
    EXPECT_EQ(p.name(), "Vega");
}

TEST_F(PlayerTest, ColourByIdIncludingNegativeIds)
{
    // The colour index follows the id's low four bits, so negative ids wrap upward: -1 and -17
    // give 15, -16 and INT_MIN give 0.
    const std::pair<int32_t, int> cases[] = {
        {0, 0}, {1, 1}, {15, 15}, {16, 0}, {17, 1}, {INT_MAX, 15}, {-1, 15}, {-16, 0}, {-17, 15}, {INT_MIN, 0},
    };
    for (const auto& c : cases) {
        Player p;
        p.setId(c.first);
        EXPECT_EQ(p.colour(), PLAYER_COLOURS[c.second]) << c.first;
    }
    EXPECT_EQ(PLAYER_COLOURS[0], 0xfc0000ffu);
    EXPECT_EQ(PLAYER_COLOURS[1], 0x3fef1fffu);
    EXPECT_EQ(PLAYER_COLOURS[15], 0xff00ffffu);
}

TEST_F(PlayerTest, ChangedFlag)
{
    Player p;
    // update returns the changed flag and clears it, so a second call with nothing new returns
    // false.
    EXPECT_TRUE(p.update());
    EXPECT_FALSE(p.update());

    // A copy is always changed.
    const Player copy(p);
    EXPECT_TRUE(copy.hasChanged());

    // These do not touch it...
    p.setDestination(makeNullStar());
    p.setSectorPath(SectorPath());
    p.setId(3);
    p.setTrading(true);
    p.setTrading(false);
    p.clearName();
    EXPECT_FALSE(p.hasChanged());

    // ...these do (the easing that follows each is settled before the next).
    void (*const changes[])(Player&) = {
        [](Player& q) { q.setCash(q.cash()); },
        [](Player& q) { q.addFuel(0.0f); },
        [](Player& q) { q.setDisplayedCash(q.cash()); },
        [](Player& q) { q.setDisplayedFuel(q.fuel()); },
        [](Player& q) { q.raiseLevel(UPGRADE_RADAR); },
        [](Player& q) { q.setLevel(UPGRADE_COMP, 2); },
    };
    // Each change must raise the flag, and a single update must settle it fully, including any
    // easing the change started.
    for (auto change : changes) {
        change(p);
        EXPECT_TRUE(p.hasChanged());
        EXPECT_TRUE(p.update());
        EXPECT_FALSE(p.hasChanged());
    }

    Player other;
    other.update();
    // Registering a player as local marks it changed.
    setLocalPlayer(&other);
    EXPECT_EQ(localPlayer(), &other);
    EXPECT_TRUE(other.hasChanged());
}

TEST_F(PlayerTest, DisplayedCashClosesASixthOfTheGapAndSnaps)
{
    Player p;
    // Displayed cash starts at 100, and each step closes a sixth of the gap: 100 + 60/6 = 110,
    // then (160 + 5 × 110) / 6 ≈ 118.33.
    p.setCash(160.0f);
    EXPECT_TRUE(p.smoothDisplayedCash());
    EXPECT_EQ(p.displayedCash(), 110.0f);
    EXPECT_TRUE(p.smoothDisplayedCash());
    EXPECT_EQ(p.displayedCash(), static_cast<float>((160.0 + 5.0 * 110.0) / 6.0));

    int steps = 2;
    while (p.displayedCash() != p.cash() && steps < 200) {
        const float before = p.displayedCash();
        ASSERT_TRUE(p.smoothDisplayedCash());
        // It snaps only from within 0.01 of the true value.
        if (p.displayedCash() == 160.0f) {
            EXPECT_LE(std::fabs((160.0 + 5.0 * before) / 6.0 - 160.0), 0.01 + 1e-5);
        }
        ++steps;
    }
    EXPECT_EQ(p.displayedCash(), 160.0f);
    // With a gap of 60 shrinking by five sixths a step, it falls under 0.01 after about 48 steps,
    // where the snap ends it.
    EXPECT_LT(steps, 60);
    p.update();
    // Once settled, easing reports no change and update leaves the flag down.
    EXPECT_FALSE(p.smoothDisplayedCash());
    EXPECT_FALSE(p.hasChanged());

    // Fuel eases the same way, downward too, and update runs both.
    p.setFuel(10.0f);
    p.setCash(40.0f);
    p.update();
    // In one update fuel drops from 40 toward 10 by 30/6 to 35, and cash falls from 160 toward 40
    // by 120/6 to 140.
    EXPECT_EQ(p.displayedFuel(), 35.0f);
    EXPECT_EQ(p.displayedCash(), 140.0f);
}

TEST_F(PlayerTest, TravelStepMovesBurnsAndSnaps)
{
    Player p;  // Speed 1: 0.08 light years per 30 ms; range 10 light years per litre.
    p.setDestination(starAt(9, Vec2(3.0f, 4.0f), false));
    p.update();
    ASSERT_TRUE(p.isTravelling());

    // A frame of zero milliseconds moves nothing and burns nothing.
    endFrame(0);
    p.travelStep();
    EXPECT_EQ(p.position(), Vec2(0.0f, 0.0f));
    EXPECT_EQ(p.fuel(), 40.0f);

    endFrame(60);
    p.travelStep();
    // A 60 ms frame is twice the 30 ms base, so the step is 0.16 along the unit direction (0.6,
    // 0.8) toward (3, 4) and burns 0.16 / 10 litres.
    EXPECT_EQ(p.position(), Vec2(0.6f, 0.8f) * 0.16f);
    EXPECT_EQ(p.fuel(), static_cast<float>(40.0 - static_cast<double>(0.08f) * 2.0 / 10.0));
    EXPECT_FALSE(p.hasArrived());
    EXPECT_TRUE(p.update());

    // A step longer than the rest lands exactly on the star and burns only the rest.
    p.setLevel(UPGRADE_SPEED, 10);
    const float fuelBefore = p.fuel();
    const float rest = (Vec2(3.0f, 4.0f) - p.position()).length();
    // No new frame is ended, so the 60 ms frame time still applies: a step of 81.92 at Speed 10,
    // far past the rest of the trip.
    p.travelStep();
    EXPECT_EQ(p.position(), Vec2(3.0f, 4.0f));
    EXPECT_TRUE(p.hasArrived());
    EXPECT_FALSE(p.isTravelling());
    EXPECT_EQ(p.fuel(), static_cast<float>(fuelBefore - static_cast<double>(rest) / 10.0));

    // Standing on the destination: nothing happens.
    p.update();
    p.travelStep();
    EXPECT_FALSE(p.hasChanged());
}

TEST_F(PlayerTest, MoveThatLandsExactlyOnTheDestinationArrives)
{
    // The step (0.08 at Speed 1 in a 30 ms frame) equals the distance: the move, not
    // a snap, reaches the star.
    Player p;
    p.setDestination(starAt(starIdWithAliens(false, 9), Vec2(0.08f, 0.0f), false));
    p.update();
    takeLog();
    endFrame(30);
    p.travelStep();
    EXPECT_EQ(p.position(), Vec2(0.08f, 0.0f));
    EXPECT_TRUE(p.hasArrived());
    EXPECT_TRUE(p.hasChanged());
    // Handling the arrival announces it and lowers hasArrived.
    p.update();
    EXPECT_FALSE(p.hasArrived());
    EXPECT_LOG(plain(arrivedAt(p.destination())));
}

TEST_F(PlayerTest, NonFinitePositionsAreTakenAsOffTheMap)
{
    const float nan = std::nanf("");
    const float inf = INFINITY;
    Player p;
    p.setPosition(Vec2(nan, 1.0f));
    // NaN or infinite coordinates are replaced with offMapPosition.
    EXPECT_EQ(p.position(), offMapPosition());
    p.setPosition(Vec2(1.0f, -inf));
    EXPECT_EQ(p.position(), offMapPosition());

    Star far = starAt(9, Vec2(inf, 0.0f), false);
    p.setDestination(far);
    // Only the destination's position is replaced and its id stays; setDestinationPosition applies
    // the same rule.
    EXPECT_EQ(p.destination().position(), offMapPosition());
    EXPECT_EQ(p.destination().id(), 9);
    EXPECT_FALSE(p.isTravelling());
    p.setDestinationPosition(Vec2(2.0f, nan));
    EXPECT_EQ(p.destination().position(), offMapPosition());
    p.setDestinationPosition(Vec2(2.0f, 3.0f));
    EXPECT_EQ(p.destination().position(), Vec2(2.0f, 3.0f));
    EXPECT_EQ(p.destination().id(), 9);

    // Hostile levels: infinite speed in a frame of no time, then in a real frame.
    Player q;
    // Speed level 100000 is infinite and drive level 0 gives no range; the zero frame leaves the
    // ship in place and the 30 ms frame lands it exactly on the star.
    q.setLevel(UPGRADE_SPEED, 100000);
    q.setLevel(UPGRADE_DRIVE, 0);
    q.setDestination(starAt(9, Vec2(100.0f, 0.0f), false));
    q.update();
    endFrame(0);
    q.travelStep();
    EXPECT_EQ(q.position(), Vec2(0.0f, 0.0f));
    endFrame(30);
    q.travelStep();
    EXPECT_EQ(q.position(), Vec2(100.0f, 0.0f));
    EXPECT_TRUE(q.hasArrived());

    // Positions at the float range's ends.
    Player r;
    // The two corners are 6e38 apart on each axis, beyond the float range, yet the step must keep
    // the position finite.
    r.setPosition(Vec2(-3.0e38f, -3.0e38f));
    r.setDestination(starAt(9, Vec2(3.0e38f, 3.0e38f), false));
    endFrame(30);
    r.travelStep();
    EXPECT_TRUE(r.position().isFinite());
}

TEST_F(PlayerTest, FirstUpdateAtAStarWithAnArtifact)
{
    const Star star = starAt(starIdWithAliens(false, 9), Vec2(10.0f, 20.0f), true);
    Player p = standingAt(star);
    // The first update at the star logs the arrival and the find, moves the artifact into cargo,
    // marks the star plundered and removes the artifact from the stored destination.
    EXPECT_TRUE(p.update());
    EXPECT_LOG(plain(arrivedAt(star)), plain(findAt(star)));
    ASSERT_EQ(getCargo().size(), 1u);
    EXPECT_EQ(getCargo()[0], star.artifact());
    EXPECT_TRUE(Galaxy::isPlundered(star));
    EXPECT_FALSE(p.destination().hasArtifact());
    EXPECT_FALSE(p.hasArrived());

    // Nothing more on later frames.
    p.update();
    EXPECT_EQ(MessageLog::pendingCount(), 0);
    EXPECT_EQ(getCargo().size(), 1u);
}

TEST_F(PlayerTest, FullHoldLeavesTheArtifactUntilASlotIsFreed)
{
    const Star star = starAt(starIdWithAliens(false, 9), Vec2(10.0f, 20.0f), true);
    // At level 1 the hold has one slot, so this carried artifact fills it and the star's artifact
    // stays behind, unplundered.
    const Artifact carried(18);
    addToCargo(carried);
    Player p = standingAt(star);
    p.update();
    EXPECT_LOG(plain(arrivedAt(star)), plain(findAt(star)), plain("Your cargo hold is full!"));
    EXPECT_EQ(getCargo().size(), 1u);
    EXPECT_FALSE(Galaxy::isPlundered(star));
    EXPECT_TRUE(p.destination().hasArtifact());

    // An encounter that sold the carried artifact; its end has the star looked at again.
    p.setTrading(true);
    removeFromCargo(carried);
    // Freeing the slot during trading triggers nothing; ending the trade raises the recheck, and
    // the next update logs only the find.
    p.update();
    EXPECT_EQ(MessageLog::pendingCount(), 0);
    p.setTrading(false);
    EXPECT_TRUE(p.needsArtifactRecheck());
    p.update();
    EXPECT_LOG(plain(findAt(star)));
    ASSERT_EQ(getCargo().size(), 1u);
    EXPECT_EQ(getCargo()[0], star.artifact());
    EXPECT_FALSE(p.needsArtifactRecheck());
}

TEST_F(PlayerTest, TheRecheckWaitsUntilTheShipStandsStill)
{
    const Star star = starAt(starIdWithAliens(false, 9), Vec2(10.0f, 20.0f), true);
    const Artifact carried(18);
    addToCargo(carried);
    Player p = standingAt(star);
    p.update();
    takeLog();
    removeFromCargo(carried);

    // Still on its way to the star: the artifact is not looked at yet.
    p.setPosition(Vec2(0.0f, 0.0f));
    p.setTrading(false);
    p.update();
    // Away from the destination the recheck stays pending and nothing is taken.
    EXPECT_TRUE(p.needsArtifactRecheck());
    EXPECT_TRUE(getCargo().empty());

    p.setPosition(star.position());
    p.update();
    EXPECT_FALSE(p.needsArtifactRecheck());
    EXPECT_EQ(getCargo().size(), 1u);
}

TEST_F(PlayerTest, PrizeStarWins)
{
    const Star star = starAt(starIdWithAliens(false, 9), Vec2(10.0f, 20.0f), true);
    // The star's artifact is the prize, so taking it wins the game instead of going into cargo.
    g_prizeArtifact = star.artifact();

    Player p = standingAt(star);
    p.update();
    EXPECT_LOG(plain(arrivedAt(star)), plain("You have won the game!"));
    EXPECT_TRUE(localPlayerWon());
    EXPECT_TRUE(getCargo().empty());
    EXPECT_TRUE(Galaxy::isPlundered(star));

    // A named captain wins in the captain's colour; the star only counts once.
    resetWorld();
    g_prizeArtifact = star.artifact();
    Player named = standingAt(star);
    named.setName("Nova");
    named.setId(3);
    named.update();
    // The win message uses the captain's name and PLAYER_COLOURS indexed by the captain's id.
    EXPECT_LOG(plain(arrivedAt(star)), std::make_pair(std::string("Nova has won the game!"),
                                                                          PLAYER_COLOURS[3]));
    // Only the win flags are cleared; the star stays plundered, so arriving again announces the
    // arrival alone and wins nothing.
    clearWinFlags();
    Player again = standingAt(star);
    again.update();
    EXPECT_LOG(plain(arrivedAt(star)));
    EXPECT_FALSE(localPlayerWon());
}

TEST_F(PlayerTest, PlunderedStarWithAliensOpensTheEncounterOnly)
{
    const Star star = starAt(starIdWithAliens(true, 9), Vec2(-5.0f, 7.0f), true);
    // The star is already plundered, so it yields no find; its aliens open a trade, and the
    // recheck waits until the trade ends.
    g_plunderedIds.insert(star.id());
    Player p = standingAt(star);
    p.update();
    EXPECT_LOG(plain(arrivedAt(star)), plain(aliensAt(star)));
    EXPECT_TRUE(getCargo().empty());
    EXPECT_TRUE(p.isTrading());
    EXPECT_FALSE(p.needsArtifactRecheck());
    p.setTrading(false);
    EXPECT_FALSE(p.isTrading());
    EXPECT_TRUE(p.needsArtifactRecheck());

    // Not plundered: the find comes between the arrival and the aliens.
    resetWorld();
    Player q = standingAt(star);
    q.update();
    EXPECT_LOG(plain(arrivedAt(star)), plain(findAt(star)), plain(aliensAt(star)));
}

TEST_F(PlayerTest, ArrivalAtTheNullStarIsNeverAnnounced)
{
    // The ship stands on the null star from the start, yet updates neither announce it nor start
    // trading, and hasArrived stays set.
    Player p = standingAt(makeNullStar());
    for (int i = 0; i < 3; ++i)
        p.update();
    EXPECT_TRUE(p.hasArrived());
    EXPECT_EQ(MessageLog::pendingCount(), 0);
    EXPECT_FALSE(p.isTrading());
}

TEST_F(PlayerTest, Placements)
{
    // Placing at the start needs a generated galaxy; Galaxy::reset at the end undoes it for later
    // tests.
    Galaxy::generate();
    Player p;
    setLocalPlayer(&p);

    p.resetForNewGame();
    // The player lands on a real star with a full-depth sector path, the navigator cursor follows
    // it, and the next update announces the arrival.
    placeLocalPlayerAtStart();
    const Star start = p.destination();
    ASSERT_GE(start.id(), 0);
    EXPECT_EQ(p.position(), start.position());
    EXPECT_EQ(Navigator::cursorStar().id(), start.id());
    EXPECT_EQ(Navigator::cursorPosition(), start.position());
    EXPECT_EQ(sectorPathLength(p.sectorPath()), SECTOR_PATH_DEPTH);
    EXPECT_FALSE(p.isTravelling());
    p.update();
    const Lines log = takeLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], plain(arrivedAt(start)));

    const SectorPath path = p.sectorPath();
    p.resetForNewGame();
    // Placing nowhere moves both ship and cursor to (-110000, -110000) with id -1, keeps the
    // sector path and never announces an arrival.
    placeLocalPlayerNowhere();
    EXPECT_EQ(p.destination().id(), -1);
    EXPECT_EQ(p.position(), Vec2(-110000.0f, -110000.0f));
    EXPECT_EQ(Navigator::cursorStar().id(), -1);
    EXPECT_EQ(Navigator::cursorPosition(), Vec2(-110000.0f, -110000.0f));
    EXPECT_EQ(p.sectorPath(), path);
    p.update();
    EXPECT_TRUE(p.hasArrived());
    EXPECT_EQ(MessageLog::pendingCount(), 0);

    // Without a registered player the placements do nothing.
    setLocalPlayer(nullptr);
    placeLocalPlayerAtStart();
    placeLocalPlayerNowhere();
    Galaxy::reset();
}

// Many trips at every Speed level, with frame times from 0 to 60 ms: each ends with
// the ship on the star and arrived set, one arrival message, the artifact taken once
// and the trip's length divided by the range burnt.
TEST_F(PlayerTest, FlightProperty)
{
    // Fixed seeds make every trip repeatable.
    std::mt19937 rng(20091);
    std::uniform_real_distribution<float> coordinate(-50000.0f, 50000.0f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_int_distribution<int> level(1, MAX_UPGRADE_LEVEL);
    int32_t nextId = 9;
    int exactLandings = 0;

    for (int speedLevel = 1; speedLevel <= MAX_UPGRADE_LEVEL; ++speedLevel) {
        for (int trip = 0; trip < 40; ++trip) {
            resetWorld();
            Player p;
            p.setLevel(UPGRADE_SPEED, speedLevel);
            p.setLevel(UPGRADE_DRIVE, level(rng));
            // The full cargo level and 1000 litres keep the hold and the tank from ending a trip
            // early.
            p.setLevel(UPGRADE_CARGO, MAX_UPGRADE_LEVEL);
            p.setFuel(1000.0f);
            const bool axisTrip = trip % 4 == 0;  // whole steps along an axis from a round start
            Vec2 start(coordinate(rng), coordinate(rng));
            if (axisTrip)
                start = Vec2(std::round(start.x), std::round(start.y));

            const int32_t fromId = starIdWithAliens(false, nextId);
            const int32_t toId = starIdWithAliens(false, fromId + 9);
            nextId = toId + 9;
            p.setDestination(starAt(fromId, start, false));
            p.setPosition(start);
            p.update();
            MessageLog::clear();

            const float speed = p.speed();
            Vec2 target;
            if (axisTrip) {
                // Axis trips go a whole number of steps, 1 to 40, along x, so with 30 ms frames
                // the last move can land exactly.
                const int steps = 1 + static_cast<int>(unit(rng) * 40.0f);
                target = start + Vec2(speed * static_cast<float>(steps), 0.0f);
            } else {
                // Other trips run 0.01 to 150.01 steps long.
                const float length = speed * (0.01f + 150.0f * unit(rng));
                target = start + Vec2(length, 6.2831853f * unit(rng), true);
            }
            const Star destination = starAt(toId, target, true);
            p.setDestination(destination);
            const float tripLength = (target - start).length();
            const float fuelBefore = p.fuel();

            int frames = 0;
            bool exact = false;
            for (; frames < 3000 && p.isTravelling(); ++frames) {
                p.update();
                const float roll = unit(rng);
                // Non-axis frames are zero with 5% odds, 30 ms with 45% and otherwise 45 to 59 ms.
                endFrame(axisTrip ? 30u : roll < 0.05f ? 0u : roll < 0.5f ? 30u : 30u + static_cast<uint32_t>(roll * 30.0f));
                const Vec2 before = p.position();
                // The step this frame allows, at the speed per 30 ms, is taken before travelStep
                // so a move can be told from a snap.
                const double step = static_cast<double>(speed) * getFrameTime() / 30.0;
                p.travelStep();
                // A landing counts as exact only when the allowed step was no longer than the
                // remaining distance, so the move itself reached the star.
                if (p.position() == target && !(step > static_cast<double>((target - before).length())))
                    exact = true;
            }
            if (exact)
                ++exactLandings;
            SCOPED_TRACE(testing::Message() << "speed " << speedLevel << " trip " << trip);
            ASSERT_FALSE(p.isTravelling());
            EXPECT_EQ(p.position(), target);
            EXPECT_TRUE(p.hasArrived());
            EXPECT_EQ(MessageLog::pendingCount(), 0);

            // The first update announces the arrival and takes the artifact; the second must add
            // nothing.
            p.update();
            p.update();
            EXPECT_LOG(plain(arrivedAt(destination)), plain(findAt(destination)));
            ASSERT_EQ(getCargo().size(), 1u);
            EXPECT_EQ(getCargo()[0], destination.artifact());
            // The start star had no artifact, so only the destination is plundered.
            EXPECT_EQ(g_plunderedIds, std::vector<int32_t>{toId});

            // Each step rounds the position (half a unit in the last place per axis)
            // and the fuel.
            const float extent = std::max(std::max(std::fabs(start.x), std::fabs(start.y)),
                                          std::max(std::fabs(target.x), std::fabs(target.y)));
            // Per frame, position rounding of up to half an ulp per axis at the trip's largest
            // coordinate reaches the burn through the range, fuel near 1000 rounds by up to half
            // its own ulp, and 1e-6 covers the rest.
            const double tolerance =
                frames * (2.0 * std::ldexp(extent, -23) / p.driveRange() + std::ldexp(1000.0, -23)) + 1e-6;
            EXPECT_NEAR(fuelBefore - p.fuel(), static_cast<double>(tripLength) / p.driveRange(), tolerance);
        }
    }
    // The trips along an axis do land by a move now and then.
    EXPECT_GT(exactLandings, 0);
}

}  // namespace
