#include "client/app.h"

#include <cstring>
#include <string>

#include "SDL.h"
#include "client/fonts.h"
#include "client/input.h"
#include "client/panels/cargo_hold_panel.h"
#include "client/panels/chat_panel.h"
#include "client/panels/status_bar.h"
#include "client/panels/text_entry.h"
#include "client/screen.h"
#include "client/screens/end_screen.h"
#include "client/screens/quit_dialog.h"
#include "client/sound.h"
#include "client/test_layout.h"
#include "client/views/galaxy_view.h"
#include "client/views/navigator.h"
#include "world/artifact.h"
#include "world/cargo.h"
#include "world/clues.h"
#include "world/galaxy.h"
#include "world/message_log.h"
#include "world/navigation.h"
#include "world/player.h"
#include "world/players.h"
#include "world/prize.h"
#include "world/util/clock.h"

const char* const WINDOW_CAPTION = "Quorvex";

namespace {

ClientFrameObserver g_frameObserver = nullptr;

uint32_t sdlTicks() { return SDL_GetTicks(); }
void sdlDelay(uint32_t ms) { SDL_Delay(ms); }

// The client's own state for the whole run.
struct ClientState {
    // Leave this game for a new one, which starts from the reset for a new game: set
    // by Escape (cleared again unless the quit question is answered with y) and by
    // the end of a local game. Set at start, so the first game is reset too.
    bool runMenu = true;
    // Leave the program: a window close, also during chat entry.
    bool quitGame = false;
    // Chat entry is active: the frame's one event goes to the text entry.
    bool typing = false;
};

// The components the frames draw with; built once by runClient, on its stack.
struct Client {
    ClientState state;
    StatusBar& statusBar;
    CargoHoldPanel& cargoHold;
    ChatPanel& chat;
};

void notifyObserver(ClientFrameKind kind)
{
    if (g_frameObserver)
        g_frameObserver(kind);
}

// ---- Outer loop: the reset for a new game, and the set-up of a local game ----

// Everything a new game starts from: no prize found, no other ships, a fresh player,
// an empty hold, the level-0 galaxy, the whole-galaxy view, no clues, an empty log.
void resetForNewGame()
{
    setPrizeFound(false);
    clearRemotePlayers();
    Player* player = localPlayer();
    player->resetForNewGame();
    player->clearName();
    clearCargo();
    Galaxy::reset();
    Navigator::reset();
    Navigator::markCluesChanged();
    clearInformation();
    MessageLog::clear();
    MessageLog::addPlainMessage("");
}

// A local game: the ship at a random start star, the welcome, the play clock from zero.
void setUpLocalGame()
{
    placeLocalPlayerAtStart();
    MessageLog::addPlainMessage("Welcome to Quorvex!");
    MessageLog::addPlainMessage("");
    resetClock();
}

// The stars in view, and a prize chosen here and announced.
void setUpCommon()
{
    Galaxy::updateVisibleStars();
    choosePrize();
    if (testLayoutRequested())
        applyTestLayout();
    const Artifact prize = getPrizeArtifact();
    MessageLog::addPlainMessage("You are searching for '" + prize.name() + "', a prized " +
                                getRaceNames()[prize.race()] + " artifact!");
}

// ---- Inside a frame: pause, the quit question, input ----

// Stops the play clock until the pause key comes again. Music plays on; nothing is
// drawn; every other event is dropped, a window close included.
void pauseGame()
{
    pauseClock();
    for (;;) {
        SoundManager::updateMusic();
        InputState input;
        if (input.keyAction() == INPUT_PAUSE)
            break;
        sleepMs(PAUSE_POLL_MS);
    }
    resumeClock();
}

// Shows the quit question and waits for a key at the limiter's pace; true for y.
// Any other key, a window close included, answers no; nothing else runs meanwhile.
bool askQuitQuestion()
{
    QuitDialog dialog;
    dialog.draw();
    Screen::flip();
    for (;;) {
        InputState input;
        if (input.keyAction() == INPUT_YES)
            return true;
        if (input.keyAction() != INPUT_NONE)
            return false;
        limitFrameRate();
    }
}

void toggleMute()
{
    MessageLog::addPlainMessage(SoundManager::toggleMute() ? "Sound Muted." : "Sound Unmuted.");
}

// The frame's one event while typing. Enter ends the line (offline it goes nowhere),
// Escape empties and ends it. True when a window close asked to quit.
bool handleTyping(ClientState& state)
{
    TextEntry::poll();
    if (TextEntry::quitRequested()) {
        state.quitGame = true;
        return true;
    }
    if (TextEntry::isFinished()) {
        TextEntry::reset();
        state.typing = false;
    }
    return false;
}

// The frame's one event during play: every record goes to the map (or, while the
// ship trades, to the encounter), and the loop's own keys act on it as well.
void handlePlayInput(ClientState& state)
{
    InputState input;
    const int key = input.keyAction();
    if (key == INPUT_TALK)
        state.typing = true;
    if (key == INPUT_MUTE)
        toggleMute();
    Player* player = localPlayer();
    if (player->isTrading()) {
        // No encounter screen exists: a contact ends at once and the map stays in the
        // player's hands.
        player->setTrading(false);
    } else {
        Navigator::handleKey(input);
        Navigator::handleMouse(input);
    }
    if (key == INPUT_PAUSE)
        pauseGame();
    if (key == INPUT_QUIT)
        state.quitGame = true;
    if (key == INPUT_ESCAPE) {
        SoundManager::stopSound(ALL_SOUND_CHANNELS);
        SoundManager::resumeMusic();
        state.runMenu = true;
    }
}

// ---- One frame of the game loop ----

// Runs one frame; false when the frame loop is over (before the frame for a new game
// or quit request, after it for a win).
bool runFrame(Client& client)
{
    ClientState& state = client.state;
    if (state.runMenu || state.quitGame)
        return false;
    notifyObserver(CLIENT_GAME_FRAME);
    SoundManager::updateMusic();

    // The local ship's update (arrival, pick-up, win, contact, easing) runs first,
    // and the status bar shows what it changed.
    Player* player = localPlayer();
    client.statusBar.draw(player->update());
    client.cargoHold.draw();
    client.chat.draw();
    GalaxyView::draw();
    Navigator::clearCluesChanged();
    Screen::flip();

    if (state.typing)
        handleTyping(state);
    else
        handlePlayInput(state);
    if (state.runMenu)
        state.runMenu = askQuitQuestion();

    limitFrameRate();
    Navigator::update();
    moveAllShips();
    return !localPlayerWon() && !otherPlayerWon();
}

// ---- The end loop, after a win ----

// One event of the end screen. True when the end loop is over.
bool handleEndInput(ClientState& state)
{
    if (state.typing)
        return handleTyping(state);
    InputState input;
    const int key = input.keyAction();
    if (key == INPUT_TALK)
        state.typing = true;
    if (key == INPUT_MUTE)
        toggleMute();
    if (key == INPUT_PAUSE)
        pauseGame();
    if (key == INPUT_QUIT) {
        state.quitGame = true;
        return true;
    }
    if (key == INPUT_ESCAPE) {
        state.runMenu = askQuitQuestion();
        if (state.runMenu)
            return true;
    }
    if (key == INPUT_SELECT || input.mouseAction() != MOUSE_NONE) {
        // A local game is always followed by a new one from the reset.
        state.runMenu = true;
        return true;
    }
    return false;
}

// The end screen over the map until the player leaves it: the map, the chat and the
// typed-out end text, no panel of play, no map input.
void runEndLoop(Client& client, EndScreen& endScreen)
{
    for (;;) {
        notifyObserver(CLIENT_END_FRAME);
        SoundManager::updateMusic();
        GalaxyView::draw();
        client.chat.draw();
        endScreen.draw();
        Navigator::clearCluesChanged();
        Screen::flip();
        if (!isPrizeFound())
            return;
        if (handleEndInput(client.state))
            return;
        limitFrameRate();
        Navigator::update();
        moveAllShips();
    }
}

// ---- End of the frame loop and the exit check ----

// Sound stops and the music plays on. After a win the game is marked over and a new
// game is to follow the end screen; true when the end loop is to follow.
bool endFrameLoop(ClientState& state)
{
    SoundManager::stopSound(ALL_SOUND_CHANNELS);
    SoundManager::resumeMusic();
    if (!localPlayerWon() && !otherPlayerWon())
        return false;
    setPrizeFound(true);
    clearWinFlags();
    // A local game is always followed by a new one from the reset.
    state.runMenu = true;
    return true;
}

// True when the program is to end; otherwise the next game follows.
bool exitCheck(const ClientState& state) { return state.quitGame; }

// ---- One game: set-up, frames, end of the frame loop, end loop, exit check ----

// Plays one game. True when the program is to end.
bool runGame(Client& client)
{
    ClientState& state = client.state;
    if (state.runMenu) {
        resetForNewGame();
        // There is no title menu: a local game starts at once.
        state.runMenu = false;
    }
    // A window close that came before the set-up ends the program without a game.
    if (state.quitGame)
        return true;
    setUpLocalGame();
    setUpCommon();

    while (runFrame(client)) {
    }

    EndScreen endScreen(localPlayerWon());
    if (endFrameLoop(state))
        runEndLoop(client, endScreen);
    return exitCheck(state);
}

}  // namespace

bool isServerArgument(int argc, char** argv)
{
    return argc > 1 && argv[1] != nullptr && std::strcmp(argv[1], "--server") == 0;
}

void setClientFrameObserver(ClientFrameObserver observer) { g_frameObserver = observer; }

void runClient()
{
    setTickSource(sdlTicks);
    setSleepFunction(sdlDelay);
    SDL_Init(SDL_INIT_NOPARACHUTE);

    {
        // Start-up, in the order the components depend on one another; they are
        // destroyed in the reverse order when this block ends.
        Navigator navigator;
        FontManager::init();
        SoundManager sound;
        Screen screen;
        if (Screen::isOpen()) {
            Player player;
            setLocalPlayer(&player);
            StatusBar statusBar;
            CargoHoldPanel cargoHold;
            ChatPanel chat;
            MessageLog messageLog;
            GalaxyView galaxyView;
            TextEntry textEntry;
            Galaxy::generate();
            SDL_WM_SetCaption(WINDOW_CAPTION, WINDOW_CAPTION);
            SDL_EnableKeyRepeat(KEY_REPEAT_DELAY_MS, KEY_REPEAT_INTERVAL_MS);
            SDL_EnableUNICODE(1);

            Client client{ClientState(), statusBar, cargoHold, chat};
            while (!runGame(client)) {
            }
            // Shutdown: the components go in the reverse order of their construction.
            setLocalPlayer(nullptr);
        }
    }

    SDL_Quit();
    setTickSource(nullptr);
    setSleepFunction(nullptr);
}
