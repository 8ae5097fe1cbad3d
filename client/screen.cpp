#include "client/screen.h"

#include <string>

#include "world/util/log.h"

namespace {

SDL_Surface* g_screen = nullptr;

// The X11 driver opens and closes a display connection and at once opens two more;
// some X servers refuse such a quick reconnect now and then, so a failed start is
// tried again a few times before the client gives up.
const int VIDEO_START_ATTEMPTS = 5;
const Uint32 VIDEO_RETRY_DELAY_MS = 50;

bool startVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        return true;
    for (int attempt = 1; attempt <= VIDEO_START_ATTEMPTS; ++attempt) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            return true;
        if (attempt < VIDEO_START_ATTEMPTS)
            SDL_Delay(VIDEO_RETRY_DELAY_MS);
    }
    return false;
}

}  // namespace

Screen::Screen()
{
    if (!startVideo()) {
        logLine(std::string("Unable to start the video system: ") + SDL_GetError());
        return;
    }
    g_screen = SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BPP, SDL_DOUBLEBUF);
    if (!g_screen) {
        logLine("Unable to open an " + std::to_string(SCREEN_WIDTH) + "x" + std::to_string(SCREEN_HEIGHT) +
                " window: " + SDL_GetError());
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
