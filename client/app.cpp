#include "client/app.h"

#include <cstring>
#include <string>

#include "SDL.h"
#include "client/fonts.h"
#include "client/game_setup.h"
#include "client/input.h"
#include "client/panels/cargo_hold_panel.h"
#include "client/panels/chat_panel.h"
#include "client/panels/clue_overlay.h"
#include "client/panels/info_panel.h"
#include "client/panels/minimap.h"
#include "client/panels/radar.h"
#include "client/panels/status_bar.h"
#include "client/panels/text_entry.h"
#include "client/screen.h"
#include "client/screens/alien_dialog.h"
#include "client/screens/alien_dialog_view.h"
#include "client/screens/end_screen.h"
#include "client/screens/main_menu.h"
#include "client/screens/menu_screen.h"
#include "client/screens/quit_dialog.h"
#include "client/sound.h"
#include "client/views/galaxy_view.h"
#include "client/views/navigator.h"
#include "net/client.h"
#include "net/connection.h"
#include "net/player_messages.h"
#include "net/wire.h"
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
    // Show the title menu before the next game: set at start, by Escape (cleared
    // again unless the quit question is answered with y), by the end of a local game
    // and by y to the quit question on the end screen.
    bool runMenu = true;
    // Leave the program: a window close (also during chat entry), Exit in the menu.
    bool quitGame = false;
    // Chat entry is active: the frame's one event goes to the text entry.
    bool typing = false;
    // The server connection this client works with, or null. Set by the network
    // set-up, taken afresh from serverConnection at every game frame, and let go
    // before the menu, on leaving the server and when the server was given up for
    // silence. The end loop does not take it afresh: after a kick on the end screen
    // it still names the client's (now closed) connection, so that the next set-up
    // chooses no prize of its own (the kick has chosen one).
    Connection* connection = nullptr;
};

// The components the frames draw with; built once by runClient, on its stack.
struct Client {
    ClientState state;
    StatusBar& statusBar;
    CargoHoldPanel& cargoHold;
    ChatPanel& chat;
    Radar& radar;
    AlienDialogView& dialogView;
    MenuScreen& menuScreen;
};

void notifyObserver(ClientFrameKind kind)
{
    if (g_frameObserver)
        g_frameObserver(kind);
}

bool isLocalGameMode()
{
    const int mode = MainMenu::gameMode();
    return mode == GAME_MODE_LOCAL || mode == GAME_MODE_EASY;
}

// ---- What the network layer asks of the client ----

// A kick leaves the server: the client's parts of the reset of a new local game.
void resetClientForLocalGame()
{
    resetClientForNewGame();
    SoundManager::stopSound(ALL_SOUND_CHANNELS);
    SoundManager::resumeMusic();
}

// Kicked or given up for silence: the game goes on as a local one. The loop lets
// go of its connection when the service tells it so (serviceNetwork).
void onConnectionEnded(ConnectionEnd) { MainMenu::setGameMode(GAME_MODE_LOCAL); }

void registerNetworkSeams()
{
    ClientSeams seams;
    seams.startGame = static_cast<void (*)(const GameSetup&)>(applyGameSetup);
    seams.resetForLocalGame = resetClientForLocalGame;
    seams.connectionEnded = onConnectionEnded;
    setClientSeams(seams);
    setShipUpdateSender(sendShipUpdate);
    Galaxy::setPlunderNotice(sendPlunderMessage);
}

void unregisterNetworkSeams()
{
    setClientSeams(ClientSeams());
    setShipUpdateSender(nullptr);
    Galaxy::setPlunderNotice(nullptr);
}

// The network service of one frame, while the loop has a connection: received lines
// dispatched, keep-alive, flush, the silence rule. A server given up for silence
// takes the loop's connection with it; after a kick the loop keeps it (ClientState).
void serviceNetwork(ClientState& state)
{
    if (!state.connection)
        return;
    if (serviceServerConnection() == SERVICE_LOST)
        state.connection = nullptr;
}

// ---- Outer loop: the reset for a new game and the menu ----

// Before the menu: a new game's reset, and everything that belonged to the last
// session too (the other ships, the captain's name, the log, the connection).
void resetBeforeMenu(ClientState& state)
{
    clearRemotePlayers();
    if (Player* player = localPlayer())
        player->clearName();
    resetForNewGame();
    MessageLog::clear();
    MessageLog::addPlainMessage("");
    state.connection = nullptr;
    disconnect();
}

// Menu frames until a game mode (or Exit) is chosen or the window is closed.
void runMenuLoop(Client& client)
{
    ClientState& state = client.state;
    while (state.runMenu) {
        notifyObserver(CLIENT_MENU_FRAME);
        SoundManager::updateMusic();
        client.menuScreen.draw();
        Screen::flip();
        InputState input;
        MainMenu::handleInput(input);
        if (MainMenu::isFinished()) {
            state.runMenu = false;
            break;
        }
        if (input.keyAction() == INPUT_QUIT) {
            state.quitGame = true;
            break;
        }
        limitFrameRate();
    }
}

// ---- Set-up by game mode, and the common set-up ----

// A local game: the ship at a random start star, the welcome, the play clock from zero.
void setUpLocalGame()
{
    placeLocalPlayerAtStart();
    MessageLog::addPlainMessage("Welcome to Quorvex!");
    MessageLog::addPlainMessage("");
    resetClock();
}

// A network game: connect and join, the ship waiting off the map for the server's
// game setup. A connection still open (the next game after a network win) needs
// nothing. Without a server the game is a local one.
void setUpNetworkGame(ClientState& state)
{
    state.connection = serverConnection();
    if (state.connection)
        return;
    connectToServer();
    state.connection = serverConnection();
    if (!state.connection) {
        MessageLog::addMessage("Unable to connect to server.  Switching to single player mode.",
                               MESSAGE_COLOUR_STATUS);
        MessageLog::addPlainMessage("");
        MainMenu::setGameMode(GAME_MODE_LOCAL);
        placeLocalPlayerAtStart();
        // The play clock counts this game, not the time since the last one began.
        resetClock();
        return;
    }
    MessageLog::addMessage("Connecting to server...", MESSAGE_COLOUR_STATUS);
    queueJoin(*state.connection);
    placeLocalPlayerNowhere();
}

void setUpByGameMode(ClientState& state)
{
    switch (MainMenu::gameMode()) {
    case GAME_MODE_LOCAL:
    case GAME_MODE_EASY:
        setUpLocalGame();
        break;
    case GAME_MODE_NETWORK:
        setUpNetworkGame(state);
        break;
    default:
        state.quitGame = true;
        break;
    }
}

// Offline a prize chosen here and announced (a network game takes the server's); the
// stars in view; easy mode's ship.
void setUpCommon(const ClientState& state)
{
    if (!state.connection) {
        choosePrize();
        notifyGameSetupObserver(SETUP_LOCAL_GAME, nullptr);
        MessageLog::addPlainMessage(prizeAnnouncement());
    } else if (MainMenu::gameMode() == GAME_MODE_LOCAL) {
        // The local game a kick on the end screen goes on to.
        notifyGameSetupObserver(SETUP_AFTER_KICK, nullptr);
    }
    // After the prize's choice, whose descent through the sectors leaves its own
    // stars in the list: the information panel counts this list in the first frame,
    // before the galaxy view makes it anew.
    Galaxy::updateVisibleStars();
    if (MainMenu::gameMode() == GAME_MODE_EASY) {
        Player* player = localPlayer();
        for (int i = 0; i < UPGRADE_COUNT; ++i)
            player->setLevel(i, EASY_MODE_LEVEL);
        player->setFuel(EASY_MODE_FUEL);
        player->setDisplayedFuel(EASY_MODE_FUEL);
        player->setCash(EASY_MODE_CASH);
        player->setDisplayedCash(EASY_MODE_CASH);
    }
}

// ---- Inside a frame: pause, the quit question, input ----

// Stops the play clock until the pause key comes again. Music plays on; nothing is
// drawn and the network is not serviced; every other event is dropped, a window
// close included.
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

// A network game runs on for the others: no pause there.
void pauseOrRefuse(const ClientState& state)
{
    if (state.connection)
        MessageLog::addLatestMessage("Pause not available in Network Game.", LATEST_PAUSE_REFUSED);
    else
        pauseGame();
}

// Shows the quit question and waits for a key at the limiter's pace; true for y.
// Any other key, a window close included, answers no. Nothing is drawn meanwhile,
// but the connection is serviced, so that a player who hesitates is not dropped by
// the server for silence.
bool askQuitQuestion(ClientState& state)
{
    QuitDialog dialog;
    dialog.draw();
    Screen::flip();
    for (;;) {
        notifyObserver(CLIENT_QUESTION_WAIT);
        InputState input;
        if (input.keyAction() == INPUT_YES)
            return true;
        if (input.keyAction() != INPUT_NONE)
            return false;
        serviceNetwork(state);
        limitFrameRate();
    }
}

void toggleMute()
{
    MessageLog::addLatestMessage(SoundManager::toggleMute() ? "Sound Muted." : "Sound Unmuted.", LATEST_SOUND_STATE);
}

// The keys that the game loop and the end loop share: t starts chat entry, m mutes or
// unmutes, p pauses (offline).
void handleSharedKeys(ClientState& state, int key)
{
    if (key == INPUT_TALK)
        state.typing = true;
    if (key == INPUT_MUTE)
        toggleMute();
    if (key == INPUT_PAUSE)
        pauseOrRefuse(state);
}

// The frame's one event while typing. Enter ends the line, which goes to the server
// while connected (offline nowhere); Escape empties and ends it. True when a window
// close asked to quit.
bool handleTyping(ClientState& state)
{
    TextEntry::poll();
    if (TextEntry::quitRequested()) {
        state.quitGame = true;
        return true;
    }
    if (TextEntry::isFinished()) {
        const std::string text = TextEntry::text();
        if (!text.empty() && state.connection)
            queueTalk(*state.connection, text);
        TextEntry::reset();
        state.typing = false;
    }
    return false;
}

// The frame's one event during play: the loop's own keys act on it, and every record
// goes to the alien dialog while the ship trades, else to the map (neither acts on the
// shared keys).
void handlePlayInput(ClientState& state)
{
    InputState input;
    const int key = input.keyAction();
    handleSharedKeys(state, key);
    if (localPlayer()->isTrading()) {
        AlienDialog::handleInput(input);
    } else {
        Navigator::handleKey(input);
        Navigator::handleMouse(input);
    }
    if (key == INPUT_QUIT)
        state.quitGame = true;
    if (key == INPUT_ESCAPE) {
        SoundManager::stopSound(ALL_SOUND_CHANNELS);
        SoundManager::resumeMusic();
        state.runMenu = true;
    }
}

// ---- One frame of the game loop ----

// Every panel of play, in the order of the frame.
void drawGameFrame(Client& client)
{
    // The local ship's update (arrival, pick-up, win, contact, easing) runs first,
    // and the status bar shows what it changed.
    Player* player = localPlayer();
    client.statusBar.draw(player->update());
    client.cargoHold.draw();
    client.chat.draw();
    InfoPanel::update();
    GalaxyView::draw();
    Minimap::draw();
    // The galaxy view and the minimap have both taken in changed clues.
    Navigator::clearCluesChanged();
    if (!player->isTrading()) {
        client.radar.draw();
        Navigator::clearCluesChanged();
    } else {
        client.dialogView.draw();
    }
}

// Runs one frame; false when the frame loop is over (before the frame for a new game
// or quit request, after it for a win).
bool runFrame(Client& client)
{
    ClientState& state = client.state;
    if (state.runMenu || state.quitGame)
        return false;
    notifyObserver(CLIENT_GAME_FRAME);
    SoundManager::updateMusic();
    state.connection = serverConnection();
    serviceNetwork(state);
    drawGameFrame(client);
    Screen::flip();

    if (state.typing)
        handleTyping(state);
    else
        handlePlayInput(state);
    if (state.runMenu)
        state.runMenu = askQuitQuestion(state);

    limitFrameRate();
    Navigator::update();
    moveAllShips();
    return !localPlayerWon() && !otherPlayerWon();
}

// ---- End of the frame loop, and the end loop after a win ----

// Sound stops and the music plays on. After a win the game is marked over, the
// server told of a win of this player's, and a local game is to return to the menu
// after the end screen; true when the end loop is to follow.
bool endFrameLoop(ClientState& state)
{
    SoundManager::stopSound(ALL_SOUND_CHANNELS);
    SoundManager::resumeMusic();
    if (!localPlayerWon() && !otherPlayerWon())
        return false;
    setPrizeFound(true);
    if (localPlayerWon() && state.connection)
        queueVict(*state.connection);
    clearWinFlags();
    if (isLocalGameMode())
        state.runMenu = true;
    return true;
}

// One event of the end screen. True when the end loop is over.
bool handleEndInput(ClientState& state)
{
    if (state.typing)
        return handleTyping(state);
    InputState input;
    const int key = input.keyAction();
    handleSharedKeys(state, key);
    if (key == INPUT_QUIT) {
        state.quitGame = true;
        return true;
    }
    if (key == INPUT_ESCAPE && askQuitQuestion(state)) {
        state.runMenu = true;
        return true;
    }
    if (key == INPUT_SELECT || input.mouseAction() != MOUSE_NONE) {
        // A local game returns to the menu; a network game goes on into the next.
        if (isLocalGameMode())
            state.runMenu = true;
        return true;
    }
    return false;
}

// The end screen over the map until the player leaves it or the server starts the
// next game (or kicks): the map, the chat, the minimap and the typed-out end text;
// no panel of play, no map input.
void runEndLoop(Client& client, EndScreen& endScreen)
{
    ClientState& state = client.state;
    for (;;) {
        notifyObserver(CLIENT_END_FRAME);
        SoundManager::updateMusic();
        GalaxyView::draw();
        client.chat.draw();
        Minimap::draw();
        Navigator::clearCluesChanged();
        endScreen.draw();
        Screen::flip();
        serviceNetwork(state);
        if (!isPrizeFound())
            return;
        if (handleEndInput(state))
            return;
        limitFrameRate();
        Navigator::update();
        moveAllShips();
    }
}

// ---- The exit check ----

// True when the program is to end. On the way back to the menu a network game is
// left: "PART" goes out with everything queued before it, then the connection closes.
bool exitCheck(ClientState& state)
{
    if (state.quitGame)
        return true;
    if (state.runMenu && state.connection) {
        leaveServer();
        state.connection = nullptr;
    }
    return false;
}

// ---- One game: menu, set-up, frames, end of the frame loop, end loop, exit check ----

// Plays one game. True when the program is to end.
bool runGame(Client& client)
{
    ClientState& state = client.state;
    if (state.runMenu) {
        resetBeforeMenu(state);
        runMenuLoop(client);
        // A window close in the menu ends the program without setting a game up.
        if (state.quitGame)
            return true;
    }
    setUpByGameMode(state);
    // Exit in the menu.
    if (state.quitGame)
        return true;
    setUpCommon(state);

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
            InfoPanel infoPanel;
            MessageLog messageLog;
            AlienDialog alienDialog;
            // After the window: its image worker must not run while the video mode is set.
            GalaxyView galaxyView;
            Radar radar;
            AlienDialogView dialogView;
            ClueOverlay clueOverlay;
            setGalaxyOverlayHook(ClueOverlay::updateForGalaxyView);
            TextEntry textEntry;
            Galaxy::generate();
            // Its base layer shows the level-0 stars.
            Minimap minimap;
            SDL_WM_SetCaption(WINDOW_CAPTION, WINDOW_CAPTION);
            SDL_EnableKeyRepeat(KEY_REPEAT_DELAY_MS, KEY_REPEAT_INTERVAL_MS);
            SDL_EnableUNICODE(1);
            MainMenu::init();
            MenuScreen menuScreen;
            registerNetworkSeams();

            Client client{ClientState(), statusBar, cargoHold, chat, radar, dialogView, menuScreen};
            while (!runGame(client)) {
            }

            // Shutdown: nothing more is sent (quitting sends no "PART"); the seams and
            // the overlay hook go before the objects they reach, then the components
            // in the reverse order of their construction.
            disconnect();
            unregisterNetworkSeams();
            setGalaxyOverlayHook(nullptr);
            setLocalPlayer(nullptr);
        }
    }

    SDL_Quit();
    setTickSource(nullptr);
    setSleepFunction(nullptr);
}
