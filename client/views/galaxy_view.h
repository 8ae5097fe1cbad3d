// The galaxy view: the 480 x 480 map in the window's top-left corner. Its picture
// (background images by zoom depth, star dots, sector grid with keypad digits, and
// whatever the clue overlay paints on it) is composed off-screen only in frames in
// which the view or the clues changed; every frame blits it and draws the turning
// markers over it: every ship with its captain's name (each name drawn once into a
// picture of its own, again only when it or its colour changes), the star cursor and,
// once a game is over, the prize.
#pragma once

#include <cstddef>
#include <cstdint>

#include "SDL.h"
#include "client/views/markers.h"

class Player;

const int GALAXY_VIEW_SIZE = 480;
const int GALAXY_IMAGE_COUNT = 4;
extern const char* const GALAXY_IMAGE_PATHS[GALAXY_IMAGE_COUNT];
// Pixels across the whole galaxy in each image (the last holds only a window of it).
extern const double GALAXY_IMAGE_SCALES[GALAXY_IMAGE_COUNT];
// Where the window of the last image starts in its full picture, on both axes.
const int GALAXY_DETAIL_WINDOW_ORIGIN = 5670;
const int GALAXY_DETAIL_WINDOW_SIZE = 1440;

const uint32_t GRID_COLOUR = 0x3f3fffff;
const uint32_t GRID_DIGIT_COLOUR = 0xffffffff;
// A ship marker with its captain's name to the right of the ship: what lies further
// right than this from the marker's left edge is not shown.
const int SHIP_MARKER_WIDTH = 120;

// Called in every frame between the composition and the blit, with the composed
// picture reachable through GalaxyView::surface (the clue overlay's entry).
typedef void (*GalaxyOverlayHook)();
void setGalaxyOverlayHook(GalaxyOverlayHook hook);

class GalaxyView {
public:
    // Creates the composed and marker surfaces and reads the four image files; a
    // worker thread decodes them and converts them to the view's pixel layout once,
    // and each is taken over the first time a layer needs it (waiting for the worker
    // if it is not that far yet). An image that cannot be loaded leaves its layers
    // black.
    GalaxyView();
    ~GalaxyView();
    GalaxyView(const GalaxyView&) = delete;
    GalaxyView& operator=(const GalaxyView&) = delete;

    // Once per frame: recompose if needed, overlay, blit, markers.
    static void draw();
    // The composed picture (null before a GalaxyView exists).
    static SDL_Surface* surface();
    // True once the worker has finished every image (never waits).
    static bool imagesDecoded();
    // Composes the picture for the current view, whatever the change flags say.
    static void compose();

    // Every ship with its captain's name. A name is drawn into a picture of its own
    // only when it or its colour changes, and the pictures of captains who have left
    // the registry are freed.
    static void drawPlayerMarkers();
    // One ship, and the picture of its captain's name to its right (none for null).
    static void drawPlayerMarker(const Player& player, SDL_Surface* nameLabel);
    // How many name pictures are held: at most one per captain known and one for the
    // local player.
    static size_t nameLabelCount();
    static void drawCursor();
    static void drawPrizeMarker();
};
