#include "client/screen.h"

#include <cstdio>

namespace {
SDL_Surface* g_screen = nullptr;
}

Screen::Screen()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::printf("Unable to start the video system: %s\n", SDL_GetError());
        std::fflush(stdout);
        return;
    }
    g_screen = SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BPP, SDL_DOUBLEBUF);
    if (!g_screen) {
        std::printf("Unable to open an %dx%d window: %s\n", SCREEN_WIDTH, SCREEN_HEIGHT, SDL_GetError());
        std::fflush(stdout);
        return;
    }
    // Pointer motion never becomes an event, so the one event a frame takes is never a motion.
    SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
}

Screen::~Screen()
{
    // The library frees the video surface when it shuts down.
    g_screen = nullptr;
}

SDL_Surface* Screen::surface() { return g_screen; }

void Screen::flip()
{
    if (g_screen)
        SDL_Flip(g_screen);
}

bool Screen::isOpen() { return g_screen != nullptr; }
