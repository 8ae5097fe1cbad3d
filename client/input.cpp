/*
 * Turns SDL events into input records. A fixed table maps key symbols 8 to 278 to actions: the
 * digit row, the q-w-e/a-s-d/z-x-c block and the keypad all give the nine pad actions, and the
 * arrows give 8, 4, 6 and 2. A button press stores a press point that is shared across records,
 * because the press and its release arrive in separate records. On release, the vector from that
 * point is sorted by angle into a keypad digit.
 */
#include "client/input.h"

#include <cmath>

#include "world/util/vec2.h"

namespace {

// These are file-scope values because the press and its release are translated into different
// records.
int g_pressX = 0;
int g_pressY = 0;

struct KeyTable {
    // There is one entry per symbol in the range, 278 - 8 + 1 = 271 in all.
    int actions[KEY_TABLE_LAST - KEY_TABLE_FIRST + 1];

    KeyTable()
    {
        // Any symbol not listed below reads as INPUT_UNMAPPED.
        for (int& a : actions)
            a = INPUT_UNMAPPED;
        map(INPUT_ZOOM_OUT, {SDLK_BACKSPACE, SDLK_SPACE, SDLK_0, SDLK_KP0});
        map(INPUT_PAD_1, {SDLK_1, SDLK_z, SDLK_KP1});
        map(INPUT_PAD_2, {SDLK_2, SDLK_x, SDLK_KP2, SDLK_DOWN});
        map(INPUT_PAD_3, {SDLK_3, SDLK_c, SDLK_KP3});
        map(INPUT_PAD_4, {SDLK_4, SDLK_a, SDLK_KP4, SDLK_LEFT});
        map(INPUT_PAD_5, {SDLK_5, SDLK_s, SDLK_KP5});
        map(INPUT_PAD_6, {SDLK_6, SDLK_d, SDLK_KP6, SDLK_RIGHT});
        map(INPUT_PAD_7, {SDLK_7, SDLK_q, SDLK_KP7});
        map(INPUT_PAD_8, {SDLK_8, SDLK_w, SDLK_KP8, SDLK_UP});
        map(INPUT_PAD_9, {SDLK_9, SDLK_e, SDLK_KP9});
        map(INPUT_TAB, {SDLK_TAB});
        map(INPUT_SELECT, {SDLK_RETURN, SDLK_KP_ENTER});
        map(INPUT_HOME, {SDLK_HOME, SDLK_KP_MULTIPLY});
        map(INPUT_PAUSE, {SDLK_PAUSE, SDLK_p});
        map(INPUT_MUTE, {SDLK_m});
        map(INPUT_ESCAPE, {SDLK_ESCAPE});
        map(INPUT_TALK, {SDLK_t});
        map(INPUT_YES, {SDLK_y});
    }

    void map(int action, std::initializer_list<SDLKey> keys)
    {
        // There is no range check here, so every listed key must lie in 8 to 278; SDLK_HOME, at
        // 278, is the highest. If a key is listed twice, the later mapping wins.
        for (SDLKey k : keys)
            actions[k - KEY_TABLE_FIRST] = action;
    }
};

const KeyTable g_keyTable;

// Upper bounds of the drag sectors: the odd multiples of pi/8 as 32-bit floats.
float dragBound(int oddMultiple) { return static_cast<float>(oddMultiple * 3.14159265358979323846 / 8.0); }

}  // namespace

int keyActionForSymbol(int symbol)
{
    if (symbol < KEY_TABLE_FIRST || symbol > KEY_TABLE_LAST)
        return INPUT_UNMAPPED;
    return g_keyTable.actions[symbol - KEY_TABLE_FIRST];
}

int dragDirectionFor(int pressX, int pressY, int releaseX, int releaseY)
{
    Vec2 v(static_cast<float>(releaseX - pressX), static_cast<float>(releaseY - pressY));
    // A release 6 pixels across and 8 down has length 10, which is not below the threshold, so it
    // counts as a drag; one of 5 and 5 (about 7.07) gives DRAG_NONE.
    if (v.length() < DRAG_THRESHOLD)
        return DRAG_NONE;
    // The static arrays are built on the first call only.
    static const float bounds[8] = {dragBound(1), dragBound(3), dragBound(5), dragBound(7),
                                    dragBound(9), dragBound(11), dragBound(13), dragBound(15)};
    // The keypad digit opposite the drag, for the sectors from south-east clockwise.
    static const int directions[7] = {7, 8, 9, 6, 3, 2, 1};
    float a = v.angle();
    // An angle of pi/2 falls in [3pi/8, 5pi/8) and gives 8. Angles outside all seven sectors,
    // including those around zero, give 4.
    for (int k = 0; k < 7; ++k) {
        if (a >= bounds[k] && a < bounds[k + 1])
            return directions[k];
    }
    return 4;
}

InputState::InputState()
{
    // At most one event is taken per record; any others stay queued for later frames.
    SDL_Event event;
    if (SDL_PollEvent(&event))
        translate(event);
}

InputState::InputState(const SDL_Event& event) { translate(event); }

InputState InputState::none() { return InputState(NoPoll()); }

int InputState::pressX() const { return g_pressX; }
int InputState::pressY() const { return g_pressY; }

void InputState::resetPressPoint()
{
    g_pressX = 0;
    g_pressY = 0;
}

void InputState::translate(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        m_keyAction = INPUT_QUIT;
        break;
    case SDL_KEYDOWN:
        m_keyAction = keyActionForSymbol(event.key.keysym.sym);
        // Shift and Ctrl are read only from key events; every other record leaves both clear.
        m_shift = (event.key.keysym.mod & (KMOD_LSHIFT | KMOD_RSHIFT)) != 0;
        m_ctrl = (event.key.keysym.mod & (KMOD_LCTRL | KMOD_RCTRL)) != 0;
        break;
    case SDL_MOUSEBUTTONDOWN:
        // Every button press sets the point, wheel presses included.
        g_pressX = event.button.x;
        g_pressY = event.button.y;
        if (event.button.button == SDL_BUTTON_WHEELUP)
            m_mouseAction = MOUSE_WHEEL_UP;
        else if (event.button.button == SDL_BUTTON_WHEELDOWN)
            m_mouseAction = MOUSE_WHEEL_DOWN;
        break;
    case SDL_MOUSEBUTTONUP:
        // A drag is worked out on release of any button, not only the left one.
        m_dragDirection = dragDirectionFor(g_pressX, g_pressY, event.button.x, event.button.y);
        if (event.button.button == SDL_BUTTON_LEFT)
            m_mouseAction = MOUSE_LEFT_CLICK;
        else if (event.button.button == SDL_BUTTON_RIGHT)
            m_mouseAction = MOUSE_RIGHT_CLICK;
        break;
    default:
        break;
    }
}
