// The client application: builds every screen component once, then plays one game
// after another until the player quits, and shuts everything down in the reverse
// order of construction. Each game is: the reset for a new game and the title menu
// (skipped when a network game goes straight on into the next one), the set-up by
// the chosen game mode (local, easy or network), the common set-up, the frame loop,
// the end loop after a win, and the exit check.
//
// One frame, in this order: music; the network service while connected; the local
// ship's update and the status bar, the cargo hold, the chat panel, the information
// panel, the galaxy view, the minimap, then the radar (or, while the ship trades, the
// alien dialog view); flip; exactly one input event (to the chat entry while typing,
// to the alien dialog while trading, else to the map, and to the loop's own keys:
// t talk, m mute, p pause, Escape the quit question); the frame limiter; the camera;
// every ship's movement; the win test. The frame never waits for input.
#pragma once

extern const char* const WINDOW_CAPTION;  // "Quorvex"
const int KEY_REPEAT_DELAY_MS = 500;
const int KEY_REPEAT_INTERVAL_MS = 30;
// How often the pause loop looks for the key that ends the pause.
const int PAUSE_POLL_MS = 100;

// Easy mode starts with every upgrade at this level, a full tank of the tank that
// level gives (10 x 40 L) and this much cash.
const int EASY_MODE_LEVEL = 10;
const float EASY_MODE_FUEL = 400.0f;
const float EASY_MODE_CASH = 1000.0f;

void runClient();

// True when the program's first argument selects the dedicated server.
bool isServerArgument(int argc, char** argv);

enum ClientFrameKind {
    // A frame of the game loop.
    CLIENT_GAME_FRAME = 0,
    // A frame of the end loop after a win.
    CLIENT_END_FRAME = 1,
    // A frame of the title menu.
    CLIENT_MENU_FRAME = 2,
    // One pass of the quit question's wait for an answer.
    CLIENT_QUESTION_WAIT = 3
};
// Told at the start of every frame of the menu, the game loop and the end loop, and
// of every pass of the quit question's wait, on the main thread, before the frame's
// work (tests drive the client through it, pushing events and reading the world
// between frames). nullptr unregisters.
typedef void (*ClientFrameObserver)(ClientFrameKind kind);
void setClientFrameObserver(ClientFrameObserver observer);
