// The client application: builds every screen component once, then plays one game
// after another (the reset for a new game, the set-up of a local game, the frame
// loop, the end loop after a win, the exit check) until the player quits, and shuts
// everything down in the reverse order of construction.
//
// One frame, in this order: music; the local ship's update and the status bar, the
// cargo hold, the chat panel, the galaxy view; flip; exactly one input event (to the
// chat entry while typing, else to the map and the loop's own keys: t talk, m mute,
// p pause, Escape the quit question); the frame limiter; the camera; every ship's
// movement; the win test. The frame never waits for input.
#pragma once

extern const char* const WINDOW_CAPTION;  // "Quorvex"
const int KEY_REPEAT_DELAY_MS = 500;
const int KEY_REPEAT_INTERVAL_MS = 30;
// How often the pause loop looks for the key that ends the pause.
const int PAUSE_POLL_MS = 100;

void runClient();

// True when the program's first argument selects the dedicated server.
bool isServerArgument(int argc, char** argv);

enum ClientFrameKind {
    CLIENT_GAME_FRAME = 0,
    CLIENT_END_FRAME = 1
};
// Told at the start of every frame of the game loop and of the end loop, on the
// main thread, before the frame's work (tests drive the client through it, pushing
// events and reading the world between frames). nullptr unregisters.
typedef void (*ClientFrameObserver)(ClientFrameKind kind);
void setClientFrameObserver(ClientFrameObserver observer);
