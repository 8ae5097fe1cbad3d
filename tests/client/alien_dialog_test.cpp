/*
 * Drives the alien encounter dialog through its states (hail, offer, traded, shop) with built key,
 * click and wheel events, checking its texts, options, highlight and dirty flag after each step.
 * The fixture puts the local player, trading, at a star with aliens of a chosen race, and places
 * the prize elsewhere with a sector path that matches the player's only at the first two depths.
 * meet resets the dialog, so each test or loop pass starts again at the hail. Cargo, clues, cash,
 * fuel and levels are shared state that the dialog reads and changes, and the tests check them
 * after each trade, sale or purchase.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/input.h"
#include "client/screens/alien_dialog.h"
#include "tests/support/sdl_events.h"
#include "tests/support/world_reset.h"
#include "world/artifact.h"
#include "world/cargo.h"
#include "world/clues.h"
#include "world/navigation.h"
#include "world/player.h"
#include "world/prize.h"

namespace {

using namespace testsupport;

// The first star id with aliens of that race.
int32_t alienStarId(int race)
{
    // The search has no upper bound; it returns the first id whose star, built with these fixed
    // arguments, has aliens of the race.
    for (int32_t id = 0;; ++id) {
        Star star(0, id, 0, 55, Vec2(), false, noArtifact());
        if (star.hasAliens() && star.alienRace() == race)
            return id;
    }
}

// The artifact after `skip` others of that race and rarity.
Artifact artifactOf(int race, int rarity, int skip = 0)
{
    // skip is only decremented on a match, because && short-circuits. So skip 1 passes over the
    // first match and returns the second one; ids are tried in steps of 9.
    for (int32_t id = 0;; id += 9) {
        const Artifact a(id);
        if (a.race() == race && a.rarity() == rarity && skip-- == 0)
            return a;
    }
}

InputState key(SDLKey symbol) { return InputState(keyDownEvent(symbol)); }
// The dialog confirms on a button release, while wheel steps arrive as button presses, which is
// how SDL 1.2 reports the wheel.
InputState leftClick() { return InputState(buttonUpEvent(SDL_BUTTON_LEFT, 200, 300)); }
InputState wheel(bool up) { return InputState(buttonDownEvent(up ? SDL_BUTTON_WHEELUP : SDL_BUTTON_WHEELDOWN, 5, 5)); }
InputState select() { return key(SDLK_RETURN); }

// The local ship at a star with aliens, trading, with a prize somewhere else.
class AlienDialogTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        setLocalPlayer(&m_player);
        // The prize star lies away from the ship's star at (1200, -800), which gives the traded
        // clues a distance to describe.
        g_prizeStar.setPosition(Vec2(-20000, 15000));
        for (int i = 0; i < SECTOR_PATH_DEPTH; ++i) {
            g_prizeSectorPath[i] = 4;
            m_player.sectorPath()[i] = i < 2 ? 4 : 6;
        }
        meet(RACE_ANCIENT);
    }

    void meet(int race)
    {
        const Star star(0, alienStarId(race), 2, 55, Vec2(1200, -800), false, noArtifact());
        m_player.setDestination(star);
        m_player.setPosition(star.position());
        // The dialog is reset only after the ship is in place, so the hail is built for this star.
        m_player.setTrading(true);
        AlienDialog::reset();
    }

    // From the hail to the shop without a trade.
    void openShop()
    {
        // If aliens want something, option 0 ("No") is highlighted, so this confirm skips the
        // trade; if they want nothing, the offer has no options and the confirm still leads on.
        AlienDialog::handleInput(select());  // offer, "No" highlighted (or nothing wanted)
        AlienDialog::handleInput(select());  // shop
        ASSERT_EQ(AlienDialog::state(), DIALOG_SHOP);
    }

    // The shop option index of a text, -1 when not offered.
    static int optionIndex(const std::string& text)
    {
        // The comparison is on the whole text, so a sale option must be looked up with its "@"
        // prefix.
        const std::vector<std::string> options = AlienDialog::buildOptions();
        for (size_t i = 0; i < options.size(); ++i)
            if (options[i] == text)
                return static_cast<int>(i);
        return -1;
    }

    static void selectOption(int index)
    {
        ASSERT_GE(index, 0);
        // Down wraps past the last option. The cap of 50 presses turns an index that cannot be
        // reached into a failed assertion instead of an endless loop.
        for (int presses = 0; presses < 50 && AlienDialog::selectedOption() != index; ++presses)
            AlienDialog::handleInput(key(SDLK_DOWN));
        ASSERT_EQ(AlienDialog::selectedOption(), index);
    }

    Player m_player;
};

TEST_F(AlienDialogTest, AnEncounterFromHailToDone)
{
    const Artifact wanted = artifactOf(RACE_ANCIENT, 1);
    const Artifact other = artifactOf(RACE_INDUSTRIALIST, 0);
    // The rarity-0 Ancient artifact goes in first, so the offer's choice of the rarity-1 one comes
    // from its rarity, not from its position in the cargo.
    addToCargo(artifactOf(RACE_ANCIENT, 0));
    addToCargo(wanted);
    addToCargo(other);

    // reset leaves the dialog dirty; takeDirty reports the flag and clears it, so a second call
    // returns false.
    EXPECT_TRUE(AlienDialog::takeDirty());
    EXPECT_FALSE(AlienDialog::takeDirty());
    EXPECT_EQ(AlienDialog::buildText(),
              (std::vector<std::string>{"You are being hailed from an",
                                        "alien world orbiting " + m_player.destination().name() + "...."}));
    EXPECT_TRUE(AlienDialog::buildOptions().empty());
    EXPECT_EQ(AlienDialog::textTop(), -1);
    EXPECT_EQ(AlienDialog::optionsTop(), -1);

    // The offer asks for the rarest carried artifact of the race.
    AlienDialog::handleInput(select());
    EXPECT_TRUE(AlienDialog::takeDirty());
    EXPECT_EQ(AlienDialog::state(), DIALOG_OFFER);
    EXPECT_EQ(AlienDialog::race(), RACE_ANCIENT);
    EXPECT_EQ(AlienDialog::wantedArtifact(), wanted);
    EXPECT_EQ(AlienDialog::buildText(),
              (std::vector<std::string>{"We are the Ancients.", "", "You have an artifact of", "interest to us.", "",
                                        "Would you be willing to trade", "it for information?"}));
    EXPECT_EQ(AlienDialog::buildOptions(), (std::vector<std::string>{"No", "Yes"}));
    EXPECT_EQ(AlienDialog::optionsTop(), 420);
    EXPECT_EQ(AlienDialog::selectedOption(), 0);

    // Moving the highlight does not rebuild.
    AlienDialog::handleInput(key(SDLK_KP2));
    EXPECT_EQ(AlienDialog::selectedOption(), 1);
    EXPECT_FALSE(AlienDialog::takeDirty());

    // "Yes": the trade happens when the traded text is built.
    AlienDialog::handleInput(select());
    EXPECT_EQ(AlienDialog::state(), DIALOG_TRADED);
    EXPECT_EQ(getCargo().size(), 3u);
    // The trade runs inside buildText, which is why the cargo still holds 3 items above. Clearing
    // the flag first proves that this call is what sets it.
    g_cluesChanged = false;
    const std::vector<std::string> traded = AlienDialog::buildText();
    ASSERT_GE(traded.size(), 7u);
    EXPECT_EQ(traded[0], "Thank you for sharing this");
    EXPECT_EQ(traded[3], "Now, for your information...");
    EXPECT_EQ(traded[5].substr(0, 21), "The Prize is between ");
    EXPECT_TRUE(g_cluesChanged);
    EXPECT_EQ(getCargo().size(), 2u);
    EXPECT_EQ(bestCargoArtifactOfRace(RACE_ANCIENT).rarity(), 0);
    const std::vector<Information> clues = copyInformationList();
    ASSERT_EQ(clues.size(), 2u);
    EXPECT_EQ(clues[0].type(), CLUE_NOT_WITHIN);
    EXPECT_EQ(clues[1].type(), CLUE_WITHIN);
    // The not-within clue is centred on the ship's own position.
    EXPECT_EQ(clues[0].position(), m_player.position());

    // The confirm opens the shop without trading again, the first option highlighted.
    AlienDialog::handleInput(key(SDLK_UP));
    EXPECT_EQ(AlienDialog::selectedOption(), 0);
    // This confirm from the traded text opens the shop and does not trade again; the highlight
    // returns to 0.
    AlienDialog::handleInput(select());
    EXPECT_EQ(AlienDialog::state(), DIALOG_SHOP);
    EXPECT_EQ(getCargo().size(), 2u);
    EXPECT_EQ(copyInformationList().size(), 2u);
    EXPECT_EQ(AlienDialog::selectedOption(), 0);
    EXPECT_EQ(AlienDialog::textTop(), 10);
    EXPECT_EQ(AlienDialog::optionsTop(), 110);
    EXPECT_EQ(AlienDialog::buildText(), (std::vector<std::string>{"Would you like to sell any",
                                                                  "of your other artifacts, or",
                                                                  "refuel or upgrade your ship?"}));
    // A sale pays 10, 40 or 70 for rarity 0, 1 or 2, tripled when the artifact's race matches the
    // aliens': the rarity-0 Ancient earns 30 here. An upgrade costs ten times the new level, so
    // Radar 2 costs 20.
    const std::vector<std::string> expectedShop = {
        "@0Sell '" + getCargo()[0].name() + "' for M$30", "@1Sell '" + other.name() + "' for M$10",
        "Buy Radar 2 for M$20", "Buy Comp 2 for M$20", "Buy Fuel (M$1.00/L)", "Done"};
    EXPECT_EQ(AlienDialog::buildOptions(), expectedShop);

    // "Done" (up from the first option wraps to it) closes the encounter.
    AlienDialog::handleInput(key(SDLK_KP8));
    EXPECT_EQ(AlienDialog::selectedOption(), 5);
    // Done clears the race to -1 and sets the player's artifact recheck; the Home test below keeps
    // the race.
    AlienDialog::handleInput(leftClick());
    EXPECT_EQ(AlienDialog::state(), DIALOG_HAIL);
    EXPECT_EQ(AlienDialog::race(), -1);
    EXPECT_EQ(AlienDialog::selectedOption(), 0);
    EXPECT_FALSE(m_player.isTrading());
    EXPECT_TRUE(m_player.needsArtifactRecheck());
    EXPECT_TRUE(AlienDialog::takeDirty());
}

TEST_F(AlienDialogTest, OfferByRarityAndWithNothingWanted)
{
    const char* lines[3] = {"some interest to us.", "interest to us.", "great interest to us!"};
    // Only the third line changes with the rarity of the wanted artifact.
    for (int rarity = 0; rarity < 3; ++rarity) {
        clearCargo();
        addToCargo(artifactOf(RACE_FUTURIST, rarity));
        meet(RACE_FUTURIST);
        AlienDialog::handleInput(select());
        const std::vector<std::string> text = AlienDialog::buildText();
        ASSERT_EQ(text.size(), 7u);
        EXPECT_EQ(text[0], "We are the Futurists.");
        EXPECT_EQ(text[3], lines[rarity]);
    }

    // Aliens who want nothing: no options, and the confirm opens the shop.
    clearCargo();
    addToCargo(artifactOf(RACE_ANCIENT, 2));
    // Industrialists see only an Ancient artifact, so they want nothing. Down then has nothing to
    // move through, but the click still confirms.
    meet(RACE_INDUSTRIALIST);
    AlienDialog::handleInput(select());
    EXPECT_EQ(AlienDialog::wantedArtifact(), noArtifact());
    EXPECT_EQ(AlienDialog::buildText(), (std::vector<std::string>{"We are the Industrialists.", "",
                                                                  "You are welcome to visit our planet."}));
    EXPECT_TRUE(AlienDialog::buildOptions().empty());
    AlienDialog::handleInput(key(SDLK_DOWN));
    EXPECT_EQ(AlienDialog::selectedOption(), 0);
    AlienDialog::handleInput(leftClick());
    EXPECT_EQ(AlienDialog::state(), DIALOG_SHOP);
    EXPECT_EQ(getCargo().size(), 1u);
}

TEST_F(AlienDialogTest, NoGoesToTheShopWithoutATrade)
{
    addToCargo(artifactOf(RACE_ANCIENT, 2));
    openShop();
    EXPECT_EQ(getCargo().size(), 1u);
    EXPECT_TRUE(copyInformationList().empty());
}

TEST_F(AlienDialogTest, HomeLeavesFromEveryState)
{
    addToCargo(artifactOf(RACE_ANCIENT, 1));
    // Confirms needed to reach each state, "Yes" taken in the offer.
    for (int state = DIALOG_HAIL; state <= DIALOG_SHOP; ++state) {
        meet(RACE_ANCIENT);
        for (int step = DIALOG_HAIL; step < state; ++step) {
            if (AlienDialog::state() == DIALOG_OFFER)
                AlienDialog::handleInput(key(SDLK_DOWN));
            AlienDialog::handleInput(select());
        }
        ASSERT_EQ(AlienDialog::state(), state);
        // The flag is cleared first, so the check below proves that leaving sets it.
        AlienDialog::takeDirty();
        // SDLK_KP_MULTIPLY leaves from every state: back to the hail, highlight 0, not trading.
        AlienDialog::handleInput(key(SDLK_KP_MULTIPLY));
        EXPECT_EQ(AlienDialog::state(), DIALOG_HAIL) << state;
        EXPECT_EQ(AlienDialog::selectedOption(), 0) << state;
        EXPECT_FALSE(m_player.isTrading()) << state;
        EXPECT_TRUE(AlienDialog::takeDirty()) << state;
        EXPECT_EQ(AlienDialog::race(), RACE_ANCIENT);
    }
}

TEST_F(AlienDialogTest, HighlightMovesAndWraps)
{
    openShop();
    const int count = static_cast<int>(AlienDialog::buildOptions().size());
    // The cargo is empty, so there are no sale options; the Ancients offer Radar 2 and Comp 2.
    ASSERT_EQ(count, 4);  // two upgrades, fuel, done
    AlienDialog::takeDirty();
    struct Step {
        InputState input;
        int selection;
    };
    // Trace over 4 options: KP8 wraps 0 to 3, wheel down wraps 3 to 0, '2' moves down to 1, wheel
    // up goes to 0, 'w' wraps up to 3, 'x' wraps down to 0, while 'a' and no input leave it at 0.
    const Step steps[] = {
        {key(SDLK_KP8), 3}, {wheel(false), 0}, {key(SDLK_2), 1},  {wheel(true), 0},
        {key(SDLK_w), 3},   {key(SDLK_x), 0},  {key(SDLK_DOWN), 1}, {key(SDLK_UP), 0},
        {key(SDLK_a), 0},   {InputState::none(), 0},
    };
    for (const Step& s : steps) {
        AlienDialog::handleInput(s.input);
        EXPECT_EQ(AlienDialog::selectedOption(), s.selection);
        EXPECT_FALSE(AlienDialog::takeDirty());
        EXPECT_EQ(AlienDialog::state(), DIALOG_SHOP);
    }

    // Without options (the hail) the highlight stays on 0.
    meet(RACE_ANCIENT);
    AlienDialog::handleInput(key(SDLK_UP));
    EXPECT_EQ(AlienDialog::selectedOption(), 0);
    AlienDialog::handleInput(wheel(false));
    EXPECT_EQ(AlienDialog::selectedOption(), 0);
}

TEST_F(AlienDialogTest, ShopPricesAndColourPrefixes)
{
    // A race-2 artifact of rarity 2 sold to race-2 aliens: triple 70.
    const Artifact rare = artifactOf(RACE_FUTURIST, 2);
    const Artifact plain = artifactOf(RACE_ANCIENT, 0);
    const Artifact fine = artifactOf(RACE_INDUSTRIALIST, 1);
    addToCargo(rare);
    addToCargo(plain);
    addToCargo(fine);
    meet(RACE_FUTURIST);
    // Drive level 4 makes the offer Drive 5 for 5 × 10 = M$50; the Futurists offer Drive and
    // Cargo.
    m_player.setLevel(UPGRADE_DRIVE, 4);
    openShop();
    EXPECT_EQ(AlienDialog::buildOptions(),
              (std::vector<std::string>{"@2Sell '" + rare.name() + "' for M$210",
                                        "@0Sell '" + plain.name() + "' for M$10",
                                        "@1Sell '" + fine.name() + "' for M$40", "Buy Drive 5 for M$50",
                                        "Buy Cargo 2 for M$20", "Buy Fuel (M$1.00/L)", "Done"}));

    // At Radar level 2 the Ancients offer Radar 3 for M$30.
    clearCargo();
    meet(RACE_ANCIENT);
    m_player.setLevel(UPGRADE_RADAR, 2);
    openShop();
    EXPECT_EQ(AlienDialog::buildOptions()[0], "Buy Radar 3 for M$30");
}

TEST_F(AlienDialogTest, UpgradesCostTenPerLevelPlusTen)
{
    meet(RACE_INDUSTRIALIST);
    m_player.setLevel(UPGRADE_SPEED, 9);
    // Tank at 10 is not offered at all, and Speed 9 leads to Speed 10 for M$100, which is 50 cents
    // more than the cash.
    m_player.setLevel(UPGRADE_TANK, 10);
    m_player.setCash(99.5f);
    openShop();
    EXPECT_EQ(AlienDialog::buildOptions(),
              (std::vector<std::string>{"Buy Speed 10 for M$100", "Buy Fuel (M$1.00/L)", "Done"}));

    // Short of cash: nothing changes, but the text is typed again.
    AlienDialog::takeDirty();
    // Option 0 is Speed. The failed purchase leaves level and cash as they were, yet still marks
    // the dialog dirty.
    AlienDialog::handleInput(select());
    EXPECT_EQ(m_player.level(UPGRADE_SPEED), 9);
    EXPECT_EQ(m_player.cash(), 99.5f);
    EXPECT_TRUE(AlienDialog::takeDirty());

    m_player.setCash(100.0f);
    AlienDialog::handleInput(select());
    EXPECT_EQ(m_player.level(UPGRADE_SPEED), 10);
    EXPECT_EQ(m_player.cash(), 0.0f);
    // Once Speed reaches 10 its option disappears.
    EXPECT_EQ(AlienDialog::buildOptions(), (std::vector<std::string>{"Buy Fuel (M$1.00/L)", "Done"}));
}

TEST_F(AlienDialogTest, ASaleLeavesTheHighlightOnTheNextOption)
{
    const Artifact first = artifactOf(RACE_ANCIENT, 0);
    const Artifact second = artifactOf(RACE_FUTURIST, 1);
    for (int bothAtTen = 0; bothAtTen < 2; ++bothAtTen) {
        clearCargo();
        addToCargo(first);
        addToCargo(second);
        meet(RACE_FUTURIST);
        m_player.setLevel(UPGRADE_DRIVE, bothAtTen ? 10 : 1);
        m_player.setLevel(UPGRADE_CARGO, bothAtTen ? 10 : 1);
        m_player.setCash(100.0f);
        openShop();
        // Option 1 is the Futurist rarity-1 artifact sold to Futurists: 40 × 3 = M$120.
        selectOption(1);
        AlienDialog::handleInput(select());
        EXPECT_EQ(m_player.cash(), 100.0f + 120.0f);
        ASSERT_EQ(getCargo().size(), 1u);
        EXPECT_EQ(getCargo()[0], first);
        // The index stays at 1, which now names the next option: Drive 2 at level 1, or fuel when
        // both upgrades are at 10 and none is offered.
        EXPECT_EQ(AlienDialog::selectedOption(), 1);
        EXPECT_EQ(AlienDialog::buildOptions()[1], bothAtTen ? "Buy Fuel (M$1.00/L)" : "Buy Drive 2 for M$20");
    }
}

TEST_F(AlienDialogTest, FuelInStepsOfTenOneTenthAndHundredth)
{
    struct Case {
        float room;
        float cash;
        int confirms;
        float litresBought;  // after all confirms
        float cashPaid;
    };
    // At M$1.00 per litre, each confirm buys the largest of 10, 1 or 0.1 L that both fits the room
    // and is affordable. A room below a hundredth buys just the rest of the tank, and cash of
    // M$0.005 buys nothing.
    const Case cases[] = {
        {5.5f, 100.0f, 5, 5.0f, 5.0f},      // 10 does not fit: 1 L per confirm
        {5.5f, 100.0f, 1, 1.0f, 1.0f},
        {25.0f, 100.0f, 1, 10.0f, 10.0f},
        {0.005f, 0.01f, 1, 0.005f, 0.005f},  // the rest of the tank
        {5.0f, 0.5f, 1, 0.1f, 0.1f},
        {5.0f, 0.005f, 1, 0.0f, 0.0f},       // too poor for anything
        {0.5f, 3.0f, 1, 0.1f, 0.1f},
    };
    for (const Case& c : cases) {
        meet(RACE_ANCIENT);
        // Fuel is set relative to the tank capacity, so the room is exact whatever the Tank level.
        m_player.setFuel(m_player.tankCapacity() - c.room);
        m_player.setCash(c.cash);
        const float fuelBefore = m_player.fuel();
        openShop();
        selectOption(optionIndex("Buy Fuel (M$1.00/L)"));
        for (int i = 0; i < c.confirms; ++i) {
            AlienDialog::takeDirty();
            AlienDialog::handleInput(select());
            // A fuel purchase does not retype the shop's text.
            EXPECT_FALSE(AlienDialog::takeDirty());
        }
        // The tolerance absorbs float rounding in fuel and cash after repeated purchases.
        EXPECT_NEAR(m_player.fuel() - fuelBefore, c.litresBought, 1e-5) << c.room << " L, M$" << c.cash;
        EXPECT_NEAR(c.cash - m_player.cash(), c.cashPaid, 1e-5) << c.room << " L, M$" << c.cash;
        EXPECT_EQ(AlienDialog::state(), DIALOG_SHOP);
    }

    // The last hundredth fills the tank exactly.
    meet(RACE_ANCIENT);
    m_player.setFuel(m_player.tankCapacity() - 0.005f);
    m_player.setCash(1.0f);
    AlienDialog::buyFuel();
    // This is an exact comparison: the last hundredth must land on the capacity itself, not merely
    // near it.
    EXPECT_EQ(m_player.fuel(), m_player.tankCapacity());
}

}  // namespace
