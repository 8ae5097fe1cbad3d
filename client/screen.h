// The game window: an 800 x 480, 16-bit, double-buffered video surface that every
// panel draws on. The surface is never cleared between frames; panels rely on it
// keeping its pixels from one flip to the next.
#pragma once

#include "SDL.h"

const int SCREEN_WIDTH = 800;
const int SCREEN_HEIGHT = 480;
const int SCREEN_BPP = 16;

class Screen {
public:
    Screen();
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // The video surface, or null when no video mode could be set.
    static SDL_Surface* surface();
    static void flip();
    // True when the window was opened.
    static bool isOpen();
};
