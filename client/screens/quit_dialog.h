// The quit question: a 300 x 100 box at (90, 190), centred on the galaxy view, that
// asks "Do you want to quit? (Y/N)". Inside the box the game shows through, blended
// half and half with dark grey; the frame and the question are drawn at full
// brightness, and no pixel of the box is black. It only draws: the frame loop
// creates it when the question is asked, draws and flips it once, waits for the
// answer and destroys it.
#pragma once

#include <cstdint>

#include "SDL.h"

const int QUIT_DIALOG_X = 90;
const int QUIT_DIALOG_Y = 190;
const int QUIT_DIALOG_WIDTH = 300;
const int QUIT_DIALOG_HEIGHT = 100;
const uint32_t QUIT_DIALOG_SHADE_COLOUR = 0x3f3f3fff;
const uint32_t QUIT_DIALOG_TEXT_COLOUR = 0xffffffff;
// Half and half: the game behind the box and the shade.
const Uint8 QUIT_DIALOG_SHADE_ALPHA = 127;
extern const char* const QUIT_QUESTION;  // "Do you want to quit? (Y/N)"

class QuitDialog {
public:
    QuitDialog();
    ~QuitDialog();
    QuitDialog(const QuitDialog&) = delete;
    QuitDialog& operator=(const QuitDialog&) = delete;

    // Blits the shade and then the question onto the screen; the caller flips.
    void draw();

private:
    void renderText();

    SDL_Surface* m_text;
    SDL_Surface* m_shade;
    SDL_Rect m_destination;
};
