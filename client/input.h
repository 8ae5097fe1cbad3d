// The input record: one SDL event translated into the game's vocabulary (key action,
// mouse action, drag direction as a keypad digit, Shift and Ctrl). The client's loops
// build one record per frame and hand it by value to the menu, map and dialog.
#pragma once

#include "SDL.h"

enum KeyAction {
    INPUT_QUIT = -3,
    INPUT_UNMAPPED = -2,
    INPUT_NONE = -1,
    INPUT_ZOOM_OUT = 0,
    INPUT_PAD_1 = 1,
    INPUT_PAD_2 = 2,
    INPUT_PAD_3 = 3,
    INPUT_PAD_4 = 4,
    INPUT_PAD_5 = 5,
    INPUT_PAD_6 = 6,
    INPUT_PAD_7 = 7,
    INPUT_PAD_8 = 8,
    INPUT_PAD_9 = 9,
    INPUT_TAB = 10,
    INPUT_SELECT = 11,
    INPUT_HOME = 12,
    INPUT_PAUSE = 13,
    INPUT_MUTE = 14,
    INPUT_ESCAPE = 15,
    INPUT_TALK = 16,
    INPUT_YES = 17
};

enum MouseAction {
    MOUSE_NONE = 0,
    MOUSE_LEFT_CLICK = 1,
    MOUSE_RIGHT_CLICK = 2,
    MOUSE_WHEEL_UP = 4,
    MOUSE_WHEEL_DOWN = 5
};

const int DRAG_NONE = 5;
const float DRAG_THRESHOLD = 10.0f;

// The key table's range of symbols: SDLK_BACKSPACE (8) to SDLK_HOME (278).
const int KEY_TABLE_FIRST = 8;
const int KEY_TABLE_LAST = 278;

// The key action of a key symbol; INPUT_UNMAPPED outside the table.
int keyActionForSymbol(int symbol);
// The keypad digit opposite a drag from the press point to (x, y); DRAG_NONE below the threshold.
int dragDirectionFor(int pressX, int pressY, int releaseX, int releaseY);

class InputState {
public:
    // Polls at most one pending event; never waits.
    InputState();
    // Translates the given event (tests, and the chat entry's own polling).
    explicit InputState(const SDL_Event& event);
    // A record with all defaults, as for a frame without an event.
    static InputState none();

    int keyAction() const { return m_keyAction; }
    int mouseAction() const { return m_mouseAction; }
    int dragDirection() const { return m_dragDirection; }
    bool shiftHeld() const { return m_shift != 0; }
    bool ctrlHeld() const { return m_ctrl != 0; }
    // The pointer position of the last button press, shared by every record.
    int pressX() const;
    int pressY() const;

    // Puts the shared press point back to (0, 0) (tests).
    static void resetPressPoint();

private:
    struct NoPoll {};
    explicit InputState(NoPoll) {}
    void translate(const SDL_Event& event);

    int m_keyAction = INPUT_NONE;
    int m_mouseAction = MOUSE_NONE;
    int m_dragDirection = DRAG_NONE;
    unsigned char m_shift = 0;
    unsigned char m_ctrl = 0;
};
