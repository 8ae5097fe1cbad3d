#include "client/game_setup.h"

#include "client/panels/info_panel.h"
#include "client/screens/alien_dialog.h"
#include "client/screens/main_menu.h"
#include "client/sound.h"
#include "net/client.h"
#include "net/player_messages.h"
#include "world/cargo.h"
#include "world/clues.h"
#include "world/galaxy.h"
#include "world/message_log.h"
#include "world/navigation.h"
#include "world/player.h"
#include "world/prize.h"
#include "world/util/clock.h"

namespace {

GameSetupObserver g_setupObserver = nullptr;

}  // namespace

void setGameSetupObserver(GameSetupObserver observer) { g_setupObserver = observer; }

void notifyGameSetupObserver(GameSetupStage stage, const GameSetup* setup)
{
    if (g_setupObserver)
        g_setupObserver(stage, setup);
}

void resetClientForNewGame()
{
    MainMenu::reset();
    AlienDialog::reset();
    InfoPanel::markDirty();
}

void resetForNewGame()
{
    setPrizeFound(false);
    Navigator::reset();
    if (Player* player = localPlayer())
        player->resetForNewGame();
    clearCargo();
    Galaxy::reset();
    Navigator::markCluesChanged();
    clearInformation();
    resetClientForNewGame();
}

void applyGameSetup(const GameSetup& setup)
{
    // Clearing the found flag also ends the end screen of the last network game.
    resetForNewGame();
    placeLocalPlayerAtStart();
    // Whatever the observer makes of the start is told to the others by the one "SHIP"
    // below.
    notifyGameSetupObserver(SETUP_NETWORK_GAME, &setup);
    if (Player* player = localPlayer())
        sendShipUpdate(*player);
    resetClock();
    // An encounter's loop stops and the music it paused plays again.
    SoundManager::stopSound(ALL_SOUND_CHANNELS);
    SoundManager::resumeMusic();
    setPrizeFromSetup(setup);
    MessageLog::addPlainMessage(prizeAnnouncement());
    // The start star's pick leaves the stars of its descent in the list; the
    // information panel counts the list before the galaxy view makes it anew.
    Galaxy::updateVisibleStars();
}

bool applyGameSetup(const std::string& text)
{
    GameSetup setup;
    if (!readGameSetup(text, setup))
        return false;
    applyGameSetup(setup);
    return true;
}
