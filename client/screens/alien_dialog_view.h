// The alien dialog drawn over the galaxy view while the local player trades: a
// translucent dark-blue veil over the 480 x 480 map, the aliens' words typed out two
// characters a frame in their race's TrueType face, and the options below in the
// 9x18B bitmap font, the highlighted one marked "> ". While it is drawn the music
// stays paused and the race's loop plays. The view owns its two surfaces; every text
// rendering is freed in the frame that made it.
#pragma once

#include <string>
#include <vector>

#include "SDL.h"

const int DIALOG_VIEW_SIZE = 480;
// The veil: opaque dark blue blitted at half strength.
const Uint32 DIALOG_VEIL_COLOUR = 0x00007fff;
const Uint8 DIALOG_VEIL_ALPHA = 127;
const Uint32 DIALOG_TEXT_COLOUR = 0xffffffff;
// Characters revealed per frame, counted across lines.
const int DIALOG_TYPING_RATE = 2;
// Gap between two text rows, below the font's height.
const int DIALOG_LINE_GAP = 2;
const int DIALOG_OPTION_X = 20;
const int DIALOG_OPTION_ROW_HEIGHT = 20;
// An option longer than this wraps once, at its last space within this many
// characters; the second row is indented by three blanks.
const size_t DIALOG_OPTION_WRAP = 46;
// The colours of the races' "@r" prefixes: Ancient, Industrialist, Futurist.
extern const Uint32 DIALOG_RACE_COLOURS[3];
extern const char* const DIALOG_RACE_FONTS[3];  // "Burtinomatic.ttf", "Incognitype.ttf", "HookedUp.ttf"
extern const char* const DIALOG_OPTION_FONT;    // "9x18B.fnt"

class AlienDialogView {
public:
    AlienDialogView();
    ~AlienDialogView();
    AlienDialogView(const AlienDialogView&) = delete;
    AlienDialogView& operator=(const AlienDialogView&) = delete;

    // One frame while trading: rebuilds from the dialog when it is dirty (text
    // first: the traded text carries out the trade), draws veil, text and options
    // onto the screen, keeps the race's loop going with the music paused.
    void draw();
    void drawText();
    void drawOptions();

    // True while the last drawn text stopped before its end.
    static bool isTextTyping();
    // Typing off, as at start (tests).
    static void resetTyping();

private:
    SDL_Surface* m_canvas;
    SDL_Surface* m_shade;
    SDL_Rect m_destination;
    int m_frame;
    std::vector<std::string> m_lines;
    std::vector<std::string> m_options;
};
