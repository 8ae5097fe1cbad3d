/*
 * Runs the trading conversation with the aliens at the local ship's star as a state machine kept
 * in file-level variables: state, selected option, race, the wanted artifact and a dirty flag for
 * the text. handleInput refreshes the race and then closes, confirms or moves the selection;
 * confirm steps from the hail to the offer, the trade lines and the shop, where each further
 * confirm carries out the selected option. carryOutShopAction walks the options in the order
 * buildOptions lists them, so one index means the same option in both.
 */
#include "client/screens/alien_dialog.h"

#include <sstream>

#include "client/sound.h"
#include "world/cargo.h"
#include "world/clue_engine.h"
#include "world/clues.h"
#include "world/navigation.h"
#include "world/player.h"
#include "world/players.h"
#include "world/prize.h"

// Largest first: each purchase buys the biggest step that still fits the tank and the cash.
const float FUEL_STEPS[FUEL_STEP_COUNT] = {10.0f, 1.0f, 0.1f, 0.01f};
const char* const DIALOG_FUEL_OPTION = "Buy Fuel (M$1.00/L)";
const char* const DIALOG_DONE_OPTION = "Done";

namespace {

int g_dialogState = DIALOG_HAIL;
int g_dialogSelection = 0;
int g_dialogRace = -1;
Artifact g_wantedArtifact(-1);
bool g_dialogDirty = true;

std::string integerText(int value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// The race of the aliens at the local ship's star, where the ship stands while
// trading; -1 without a local player.
int raceAtShipStar()
{
    const Player* player = localPlayer();
    return player ? static_cast<int>(player->destination().alienRace()) : -1;
}

// Rejects the -1 of "no race" and anything past the last race before a race indexes names or
// upgrades.
bool validRace(int race) { return race >= 0 && race < RACE_COUNT; }

std::string raceName(int race)
{
    return validRace(race) ? getRaceNames()[static_cast<size_t>(race)] : std::string();
}

const char* rarityLine(int rarity)
{
    switch (rarity) {
    case 0:
        return "some interest to us.";
    case 1:
        return "interest to us.";
    default:
        return "great interest to us!";
    }
}

// The encounter is over: the map takes the input again and the music comes back.
void closeDialog(int channel)
{
    if (Player* player = localPlayer())
        player->setTrading(false);
    SoundManager::stopSound(channel);
    SoundManager::resumeMusic();
}

// The race's two upgrades, 2r and 2r + 1.
int firstUpgradeOf(int race) { return 2 * race; }

// The trade: the artifact leaves the hold, the clue is kept, the lines say it.
std::vector<std::string> tradeText()
{
    Player* player = localPlayer();
    if (!player)
        return {};
    // Changes the world each time it runs (the artifact leaves the hold and the clue's records are
    // stored), so building the text in the traded state is not a read-only step.
    Navigator::markCluesChanged();
    removeFromCargo(g_wantedArtifact);
    ClueSituation situation;
    situation.race = g_dialogRace;
    situation.rarity = g_wantedArtifact.rarity();
    situation.tradeStarId = player->destination().id();
    situation.shipPosition = player->position();
    situation.prizePosition = getPrizeStar().position();
    situation.prizePath = getPrizeSectorPath();
    situation.shipPath = player->sectorPath();
    const Clue clue = makeClue(situation);
    for (const Information& record : clue.records)
        addInformation(record);
    return clue.lines;
}

// The selected shop option, by the same order buildOptions lists them in.
void carryOutShopAction()
{
    Player* player = localPlayer();
    if (!player || !validRace(g_dialogRace) || g_dialogSelection < 0)
        return;
    const std::vector<Artifact> cargo = getCargo();
    // Example: two artifacts in the hold, race 1 (upgrades 2 and 3), upgrade 2 at the top level
    // and upgrade 3 at 4; selection 3 leaves index 1 after the sales, upgrade 2 is skipped without
    // counting, upgrade 3 takes the index to 0, and the fuel purchase follows.
    int index = g_dialogSelection;
    if (index < static_cast<int>(cargo.size())) {
        const Artifact sold = cargo[static_cast<size_t>(index)];
        // The price depends on the buying race, the one at this star.
        player->addCash(static_cast<float>(sold.price(static_cast<AlienRace>(g_dialogRace))));
        removeFromCargo(sold);
        return;
    }
    index -= static_cast<int>(cargo.size());
    for (int u = firstUpgradeOf(g_dialogRace); u <= firstUpgradeOf(g_dialogRace) + 1; ++u) {
        const int level = player->level(u);
        // A maxed upgrade has no option in buildOptions, so it must not use up an index here
        // either.
        if (level >= MAX_UPGRADE_LEVEL)
            continue;
        if (index == 0) {
            const int price = AlienDialog::upgradePrice(level);
            if (player->cash() >= static_cast<float>(price)) {
                player->addCash(static_cast<float>(-price));
                player->raiseLevel(u);
            }
            return;
        }
        --index;
    }
    if (index == 0) {
        // A fuel purchase leaves the text as it stands: no new typing.
        g_dialogDirty = false;
        AlienDialog::buyFuel();
    } else if (index == 1) {
        g_dialogState = DIALOG_HAIL;
        g_dialogSelection = 0;
        g_dialogRace = -1;
        closeDialog(ALL_SOUND_CHANNELS);
    }
}

void confirm()
{
    g_dialogDirty = true;
    // One step forward selects the next case; from the shop the step reaches none of the three
    // listed states, so default returns to the shop and carries out the chosen option.
    ++g_dialogState;
    switch (g_dialogState) {
    case DIALOG_OFFER:
        // The wanted artifact comes from bestCargoArtifactOfRace for this race, or is noArtifact
        // when the race is not valid.
        g_wantedArtifact = validRace(g_dialogRace) ? bestCargoArtifactOfRace(static_cast<AlienRace>(g_dialogRace))
                                                   : noArtifact();
        g_dialogSelection = 0;
        break;
    case DIALOG_TRADED:
        // "No" is option 0; with nothing wanted there is nothing to trade.
        if (g_wantedArtifact == noArtifact() || g_dialogSelection == 0)
            g_dialogState = DIALOG_SHOP;
        g_dialogSelection = 0;
        break;
    case DIALOG_SHOP:
        break;
    default:
        g_dialogState = DIALOG_SHOP;
        carryOutShopAction();
        break;
    }
}

}  // namespace

AlienDialog::AlienDialog() { reset(); }

void AlienDialog::reset()
{
    g_dialogState = DIALOG_HAIL;
    g_dialogSelection = 0;
    g_dialogDirty = true;
    g_wantedArtifact = noArtifact();
    g_dialogRace = -1;
}

void AlienDialog::handleInput(InputState input)
{
    if (!localPlayer())
        return;
    // Refreshed on every input, since the race follows the star the ship stands at.
    g_dialogRace = raceAtShipStar();
    const int key = input.keyAction();
    const int mouse = input.mouseAction();
    if (key == INPUT_HOME) {
        g_dialogDirty = true;
        g_dialogState = DIALOG_HAIL;
        closeDialog(g_dialogRace);
        g_dialogSelection = 0;
    } else if (key == INPUT_SELECT || mouse == MOUSE_LEFT_CLICK) {
        confirm();
    } else if (key == INPUT_PAD_8 || mouse == MOUSE_WHEEL_UP) {
        const int count = static_cast<int>(buildOptions().size());
        // Both directions wrap: with five options, up from 0 gives 4 and down from 4 gives 0; with
        // none the selection stays 0.
        --g_dialogSelection;
        if (g_dialogSelection < 0)
            g_dialogSelection = count > 0 ? count - 1 : 0;
    } else if (key == INPUT_PAD_2 || mouse == MOUSE_WHEEL_DOWN) {
        const int count = static_cast<int>(buildOptions().size());
        ++g_dialogSelection;
        if (g_dialogSelection >= count)
            g_dialogSelection = 0;
    }
}

std::vector<std::string> AlienDialog::buildText()
{
    const Player* player = localPlayer();
    switch (g_dialogState) {
    case DIALOG_HAIL:
        return {"You are being hailed from an",
                "alien world orbiting " + (player ? player->destination().name() : std::string()) + "...."};
    case DIALOG_OFFER:
        if (g_wantedArtifact == noArtifact())
            return {"We are the " + raceName(g_dialogRace) + "s.", "", "You are welcome to visit our planet."};
        return {"We are the " + raceName(g_dialogRace) + "s.",
                "",
                "You have an artifact of",
                rarityLine(g_wantedArtifact.rarity()),
                "",
                "Would you be willing to trade",
                "it for information?"};
    case DIALOG_TRADED:
        return tradeText();
    case DIALOG_SHOP:
        return {"Would you like to sell any", "of your other artifacts, or", "refuel or upgrade your ship?"};
    default:
        return {};
    }
}

std::vector<std::string> AlienDialog::buildOptions()
{
    std::vector<std::string> options;
    if (g_dialogState == DIALOG_OFFER) {
        // With nothing wanted there are no options, and confirm skips straight to the shop.
        if (g_wantedArtifact != noArtifact()) {
            options.push_back("No");
            options.push_back("Yes");
        }
        return options;
    }
    if (g_dialogState != DIALOG_SHOP)
        return options;
    g_dialogRace = raceAtShipStar();
    const Player* player = localPlayer();
    if (!player || !validRace(g_dialogRace))
        return options;
    const AlienRace buyer = static_cast<AlienRace>(g_dialogRace);
    for (const Artifact& carried : getCargo())
        options.push_back("@" + integerText(carried.race()) + "Sell '" + carried.name() + "' for M$" +
                          integerText(carried.price(buyer)));
    for (int u = firstUpgradeOf(g_dialogRace); u <= firstUpgradeOf(g_dialogRace) + 1; ++u) {
        const int level = player->level(u);
        if (level < MAX_UPGRADE_LEVEL)
            options.push_back("Buy " + upgradeNames()[static_cast<size_t>(u)] + " " + integerText(level + 1) +
                              " for M$" + integerText(upgradePrice(level)));
    }
    // Fuel and Done are always the last two options, which carryOutShopAction counts on as index 0
    // and 1 after the upgrades.
    options.push_back(DIALOG_FUEL_OPTION);
    options.push_back(DIALOG_DONE_OPTION);
    return options;
}

int AlienDialog::textTop() { return g_dialogState == DIALOG_SHOP ? DIALOG_SHOP_TEXT_TOP : DIALOG_CENTRED; }

int AlienDialog::optionsTop()
{
    if (g_dialogState == DIALOG_OFFER)
        return DIALOG_OFFER_OPTIONS_TOP;
    if (g_dialogState == DIALOG_SHOP)
        return DIALOG_SHOP_OPTIONS_TOP;
    return DIALOG_CENTRED;
}

int AlienDialog::selectedOption() { return g_dialogSelection; }

// Read and cleared together, so only the first caller after a change sees true.
bool AlienDialog::takeDirty()
{
    const bool dirty = g_dialogDirty;
    g_dialogDirty = false;
    return dirty;
}

int AlienDialog::state() { return g_dialogState; }
int AlienDialog::race() { return g_dialogRace; }
Artifact AlienDialog::wantedArtifact() { return g_wantedArtifact; }

// The price of rising from the given level to the next grows linearly with that level.
int AlienDialog::upgradePrice(int level) { return UPGRADE_PRICE_PER_LEVEL * level + UPGRADE_PRICE_BASE; }

void AlienDialog::buyFuel()
{
    Player* player = localPlayer();
    if (!player || player->cash() < FUEL_MINIMUM_CASH)
        return;
    // Each call buys one step: with 4.5 L of room and enough cash, 10 does not fit and 1 L is
    // bought for M$1; later calls step down as the room shrinks.
    const float room = player->tankCapacity() - player->fuel();
    for (float step : FUEL_STEPS) {
        // The room must exceed the step, so a room of exactly 10 buys 1 L instead.
        if (room > step && player->cash() >= step) {
            player->addCash(-step);
            player->addFuel(step);
            return;
        }
    }
    // Less than the smallest step fits: the rest of the tank, at its price.
    player->addCash(-room);
    player->setFuel(player->tankCapacity());
}
