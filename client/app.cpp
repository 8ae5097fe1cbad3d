#include "client/app.h"

#include <cstdio>
#include <cstring>

#include "SDL.h"
#include "client/fonts.h"
#include "client/input.h"
#include "client/screen.h"
#include "client/views/galaxy_view.h"
#include "client/views/navigator.h"
#include "world/galaxy.h"
#include "world/navigation.h"
#include "world/player.h"
#include "world/players.h"
#include "world/prize.h"
#include "world/util/clock.h"

namespace {

const char* WINDOW_CAPTION = "Quorvex";
const int KEY_REPEAT_DELAY_MS = 500;
const int KEY_REPEAT_INTERVAL_MS = 30;

uint32_t sdlTicks() { return SDL_GetTicks(); }
void sdlDelay(uint32_t ms) { SDL_Delay(ms); }

// The client's own state for the whole run; components are built once by runClient
// and live on its stack, in the order of construction the frame loop relies on.
struct ClientState {
    bool runMenu = true;
    bool quitGame = false;
    bool typing = false;
};

// Applies one input record of a game frame. Returns nothing; sets the flags.
void handleFrameInput(ClientState& state, const InputState& input)
{
    Player* player = localPlayer();
    if (player && player->isTrading()) {
        // While trading the alien dialog takes the input. The client has no dialog
        // yet, so a contact ends at once and the map stays in the player's hands.
        player->setTrading(false);
    } else {
        Navigator::handleKey(input);
        Navigator::handleMouse(input);
    }
    if (input.keyAction() == INPUT_QUIT)
        state.quitGame = true;
}

// Set-up of one game, before its first frame.
void setUpGame(ClientState& state)
{
    state.runMenu = false;
    placeLocalPlayerAtStart();
    resetClock();
    Galaxy::updateVisibleStars();
    choosePrize();
}

// One frame of the game loop, in its fixed order: music, network service, drawing
// (status bar first: it runs the local ship's update), flip, exactly one input
// event, the quit question, the limiter, then the camera and the ships' movement.
void runFrame(ClientState& state)
{
    GalaxyView::draw();
    Navigator::clearCluesChanged();
    Screen::flip();

    InputState input;
    handleFrameInput(state, input);

    limitFrameRate();
    Navigator::update();
    moveAllShips();
}

// Frames until the player leaves the game or quits.
void runGame(ClientState& state)
{
    while (!state.runMenu && !state.quitGame)
        runFrame(state);
}

}  // namespace

bool isServerArgument(int argc, char** argv)
{
    return argc > 1 && argv[1] != nullptr && std::strcmp(argv[1], "--server") == 0;
}

void runClient()
{
    setTickSource(sdlTicks);
    setSleepFunction(sdlDelay);
    SDL_Init(SDL_INIT_NOPARACHUTE);

    {
        Navigator navigator;
        FontManager::init();
        Screen screen;
        if (!Screen::isOpen()) {
            SDL_Quit();
            return;
        }

        Player player;
        setLocalPlayer(&player);
        GalaxyView galaxyView;
        Galaxy::generate();

        SDL_WM_SetCaption(WINDOW_CAPTION, WINDOW_CAPTION);
        SDL_EnableKeyRepeat(KEY_REPEAT_DELAY_MS, KEY_REPEAT_INTERVAL_MS);
        SDL_EnableUNICODE(1);

        ClientState state;
        while (!state.quitGame) {
            setUpGame(state);
            runGame(state);
        }
        setLocalPlayer(nullptr);
    }

    SDL_Quit();
    setTickSource(nullptr);
    setSleepFunction(nullptr);
}
