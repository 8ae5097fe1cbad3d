#include "tests/support/world_reset.h"

#include "client/app.h"
#include "client/game_setup.h"
#include "client/input.h"
#include "client/panels/chat_panel.h"
#include "client/panels/info_panel.h"
#include "client/panels/text_entry.h"
#include "client/screens/alien_dialog.h"
#include "client/screens/alien_dialog_view.h"
#include "client/screens/main_menu.h"
#include "client/views/galaxy_view.h"
#include "client/views/navigator.h"
#include "net/client.h"
#include "world/cargo.h"
#include "world/clues.h"
#include "world/galaxy.h"
#include "world/message_log.h"
#include "world/navigation.h"
#include "world/player.h"
#include "world/players.h"
#include "world/prize.h"
#include "world/util/clock.h"
#include "world/util/random.h"

namespace testsupport {

namespace {
// The state random01 starts each test from, in place of the clock's: the start star,
// the prize and every other draw come out the same in every run, so that a test's
// world never depends on the second it starts in (a start star with aliens or an
// artifact changes what the first frames do).
const int32_t TEST_RANDOM_SEED = 0x2009;
}  // namespace

void resetWorld()
{
    g_randomSeed = TEST_RANDOM_SEED;

    // The galaxy: a fresh level 0 and nothing plundered or visible.
    Galaxy::setPlunderNotice(nullptr);
    Galaxy::generate();
    Galaxy::reset();

    // The viewpoint, including the parts Navigator::reset keeps.
    Navigator::reset();
    g_cursorStar = Star();
    g_cursorPosition = Vec2();
    g_cluesChanged = false;
    InputState::resetPressPoint();
    setShipUpdateSender(nullptr);
    setAlienContactHandler(nullptr);
    setGalaxyOverlayHook(nullptr);
    setClientFrameObserver(nullptr);
    setGameSetupObserver(nullptr);
    setChatLineObserver(nullptr);
    TextEntry::resetForTests();

    // The game: no prize, no cargo, no clues, no messages, no players, no winner.
    setPrizeFound(false);
    g_prizeArtifact = Artifact(-1);
    g_prizeStar = Star();
    g_prizeSectorPath = SectorPath();
    g_gameSetup.clear();
    clearCargo();
    takeCargoChanged();
    clearInformation();
    setMessageObserver(nullptr);
    MessageLog::clear();
    clearRemotePlayers();
    setLocalPlayer(nullptr);
    clearWinFlags();

    resetFrameClockState();

    // The encounter: the dialog back at the hail, the panel to redraw, no typing.
    AlienDialog::reset();
    InfoPanel::resetState();
    AlienDialogView::resetTyping();

    // The menu: the title screen, a local game.
    MainMenu::init();

    // The network: offline, no client seams.
    resetClientNetworkState();
}

}  // namespace testsupport
