// The alien dialog and its shop: the conversation with the aliens at the local
// ship's star (hail, offer, traded, shop), the text lines and options of each state,
// and the shop's sales, upgrades and fuel. One dialog exists: its state is
// file-level and every operation is static; the object holds nothing. The dialog
// owns no surface: AlienDialogView draws what buildText and buildOptions give.
//
// The trade itself (the artifact handed over, the clue made and kept) happens when
// buildText runs in the traded state, which the view does once, at its first draw
// after the confirm on "Yes".
//
// Options may begin with a colour prefix, "@" and a race digit 0..2: the view strips
// it and draws the option in that race's colour.
#pragma once

#include <string>
#include <vector>

#include "client/input.h"
#include "world/artifact.h"

enum DialogState {
    DIALOG_HAIL = 0,
    DIALOG_OFFER = 1,
    DIALOG_TRADED = 2,
    DIALOG_SHOP = 3
};

// Rows where the view starts the text and the options; -1: the text centred
// vertically, or no options.
const int DIALOG_SHOP_TEXT_TOP = 10;
const int DIALOG_OFFER_OPTIONS_TOP = 420;
const int DIALOG_SHOP_OPTIONS_TOP = 110;
const int DIALOG_CENTRED = -1;

// An upgrade from level L costs UPGRADE_PRICE_PER_LEVEL * L + UPGRADE_PRICE_BASE.
const int UPGRADE_PRICE_PER_LEVEL = 10;
const int UPGRADE_PRICE_BASE = 10;
// Fuel costs M$1 a litre, sold in the largest of these steps that fits the tank
// and the purse.
const int FUEL_STEP_COUNT = 4;
extern const float FUEL_STEPS[FUEL_STEP_COUNT];  // 10, 1, 0.1, 0.01 litres
const float FUEL_MINIMUM_CASH = 0.01f;

extern const char* const DIALOG_FUEL_OPTION;  // "Buy Fuel (M$1.00/L)"
extern const char* const DIALOG_DONE_OPTION;  // "Done"

class AlienDialog {
public:
    // The same as reset.
    AlienDialog();

    // Back to the hail with nothing wanted, selection 0, no race, to be rebuilt.
    static void reset();
    // One input record while trading: Home leaves, select or a left click confirms,
    // keypad 8 or the wheel up and keypad 2 or the wheel down move the highlight.
    static void handleInput(InputState input);
    // The current state's lines; in the traded state this carries out the trade.
    static std::vector<std::string> buildText();
    static std::vector<std::string> buildOptions();
    static int textTop();
    static int optionsTop();
    static int selectedOption();
    // True once after every change that needs the view to rebuild.
    static bool takeDirty();

    static int state();
    // The race of the aliens talked to; -1 after reset and after "Done".
    static int race();
    static Artifact wantedArtifact();

    // The price of upgrading from a level, and one fuel purchase on the local player.
    static int upgradePrice(int level);
    static void buyFuel();
};
