/*
 * Tests how SDL events become input records: key symbols become actions with shift and ctrl flags,
 * and mouse buttons become clicks, wheel turns and a drag direction measured from a remembered
 * press point. Most events come from the test support builders and go straight to the InputState
 * constructor. Only the last test polls the real queue, through the default constructor. The press
 * point is shared between records, so the mouse test resets it first and its steps depend on their
 * order.
 */
#include <gtest/gtest.h>

#include "client/input.h"
#include "tests/support/sdl_events.h"

namespace {

using namespace testsupport;

// One key press and the action its symbol must map to.
struct KeyCase {
    SDLKey key;
    int action;
};

TEST(InputKeys, EveryMappedKeyAndItsNeighbours)
{
    // Each mapped symbol, several per action, plus unmapped neighbours and two raw integer symbol
    // values, so a mapping that spreads past its keys shows up as a wrong action.
    const KeyCase cases[] = {
        {SDLK_BACKSPACE, INPUT_ZOOM_OUT}, {SDLK_SPACE, INPUT_ZOOM_OUT}, {SDLK_0, INPUT_ZOOM_OUT},
        {SDLK_KP0, INPUT_ZOOM_OUT},       {SDLK_1, INPUT_PAD_1},        {SDLK_z, INPUT_PAD_1},
        {SDLK_KP1, INPUT_PAD_1},          {SDLK_2, INPUT_PAD_2},        {SDLK_x, INPUT_PAD_2},
        {SDLK_KP2, INPUT_PAD_2},          {SDLK_DOWN, INPUT_PAD_2},     {SDLK_3, INPUT_PAD_3},
        {SDLK_c, INPUT_PAD_3},            {SDLK_KP3, INPUT_PAD_3},      {SDLK_4, INPUT_PAD_4},
        {SDLK_a, INPUT_PAD_4},            {SDLK_KP4, INPUT_PAD_4},      {SDLK_LEFT, INPUT_PAD_4},
        {SDLK_5, INPUT_PAD_5},            {SDLK_s, INPUT_PAD_5},        {SDLK_KP5, INPUT_PAD_5},
        {SDLK_6, INPUT_PAD_6},            {SDLK_d, INPUT_PAD_6},        {SDLK_KP6, INPUT_PAD_6},
        {SDLK_RIGHT, INPUT_PAD_6},        {SDLK_7, INPUT_PAD_7},        {SDLK_q, INPUT_PAD_7},
        {SDLK_KP7, INPUT_PAD_7},          {SDLK_8, INPUT_PAD_8},        {SDLK_w, INPUT_PAD_8},
        {SDLK_KP8, INPUT_PAD_8},          {SDLK_UP, INPUT_PAD_8},       {SDLK_9, INPUT_PAD_9},
        {SDLK_e, INPUT_PAD_9},            {SDLK_KP9, INPUT_PAD_9},      {SDLK_TAB, INPUT_TAB},
        {SDLK_RETURN, INPUT_SELECT},      {SDLK_KP_ENTER, INPUT_SELECT}, {SDLK_HOME, INPUT_HOME},
        {SDLK_KP_MULTIPLY, INPUT_HOME},   {SDLK_PAUSE, INPUT_PAUSE},    {SDLK_p, INPUT_PAUSE},
        {SDLK_m, INPUT_MUTE},             {SDLK_ESCAPE, INPUT_ESCAPE},  {SDLK_t, INPUT_TALK},
        {SDLK_y, INPUT_YES},              {SDLK_F1, INPUT_UNMAPPED},    {SDLK_END, INPUT_UNMAPPED},
        {SDLK_b, INPUT_UNMAPPED},         {SDLK_LSHIFT, INPUT_UNMAPPED}, {SDLK_CLEAR, INPUT_UNMAPPED},
        {static_cast<SDLKey>(7), INPUT_UNMAPPED}, {static_cast<SDLKey>(279), INPUT_UNMAPPED},
    };
    for (const KeyCase& c : cases) {
        // A key press must leave both mouse fields at their defaults.
        InputState in(keyDownEvent(c.key));
        EXPECT_EQ(in.keyAction(), c.action) << "key " << c.key;
        EXPECT_EQ(in.mouseAction(), MOUSE_NONE);
        EXPECT_EQ(in.dragDirection(), DRAG_NONE);
    }
    // keyActionForSymbol is called directly with a negative and a large value, which no SDLKey
    // case above covers; both give INPUT_UNMAPPED.
    EXPECT_EQ(keyActionForSymbol(-5), INPUT_UNMAPPED);
    EXPECT_EQ(keyActionForSymbol(100000), INPUT_UNMAPPED);
}

TEST(InputKeys, ShiftAndCtrlOnEveryKeyPress)
{
    struct Case {
        SDLKey key;
        SDLMod mod;
        int action;
        bool shift, ctrl;
    };
    // Shift and ctrl are reported from either side's modifier bit and even for unmapped keys, a
    // shift key itself included; Alt and Caps Lock set neither flag and leave the action alone.
    const Case cases[] = {
        {SDLK_8, KMOD_LSHIFT, INPUT_PAD_8, true, false},
        {SDLK_LSHIFT, KMOD_LSHIFT, INPUT_UNMAPPED, true, false},
        {SDLK_q, KMOD_RSHIFT, INPUT_PAD_7, true, false},
        {SDLK_KP3, KMOD_RCTRL, INPUT_PAD_3, false, true},
        {SDLK_F2, static_cast<SDLMod>(KMOD_LCTRL | KMOD_LSHIFT), INPUT_UNMAPPED, true, true},
        {SDLK_w, KMOD_LALT, INPUT_PAD_8, false, false},
        {SDLK_w, KMOD_CAPS, INPUT_PAD_8, false, false},
    };
    for (const Case& c : cases) {
        InputState in(keyDownEvent(c.key, c.mod));
        EXPECT_EQ(in.keyAction(), c.action) << c.key;
        EXPECT_EQ(in.shiftHeld(), c.shift) << c.key;
        EXPECT_EQ(in.ctrlHeld(), c.ctrl) << c.key;
    }
    // A release gives nothing, modifiers included.
    InputState up(keyUpEvent(SDLK_8, KMOD_LSHIFT));
    EXPECT_EQ(up.keyAction(), INPUT_NONE);
    EXPECT_FALSE(up.shiftHeld());
}

TEST(InputMouse, DragDirectionsAndTheThreshold)
{
    struct Case {
        int dx, dy;
        int direction;
    };
    // Deltas from a press at (200, 200). The cases fit a rule where a move counts once its squared
    // length reaches 100: (6, 8) gives 100 and a direction, while (9, 4) gives 97 and (7, 7) gives
    // 98, both 5 as for no move. Right gives 4, down 8, left 6, up 2, and the diagonals 1, 3, 7
    // and 9; the boundary between a straight and a diagonal direction lies between slopes 39/100
    // and 42/100.
    const Case cases[] = {
        {0, 0, 5},    {7, 7, 5},     {10, 0, 4},  {0, 10, 8},  {-10, -10, 3}, {-10, 0, 6},
        {0, -10, 2},  {10, 10, 7},   {-10, 10, 9}, {10, -10, 1}, {10, 4, 4},    {-3, 10, 8},   {9, 4, 5},
        {6, 8, 7},    {-8, -6, 3},   {100, -39, 4}, {100, -42, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dragDirectionFor(200, 200, 200 + c.dx, 200 + c.dy), c.direction) << c.dx << "," << c.dy;
    }
}

TEST(InputMouse, ClicksWheelAndThePressPoint)
{
    // The press point is static state kept across records, so it is cleared before the
    // order-dependent steps below.
    InputState::resetPressPoint();
    // A release without a press measures from (0, 0).
    InputState firstRelease(buttonUpEvent(SDL_BUTTON_LEFT, 0, 20));
    EXPECT_EQ(firstRelease.mouseAction(), MOUSE_LEFT_CLICK);
    EXPECT_EQ(firstRelease.dragDirection(), 8);

    InputState press(buttonDownEvent(SDL_BUTTON_LEFT, 100, 100));
    EXPECT_EQ(press.mouseAction(), MOUSE_NONE);
    EXPECT_EQ(press.keyAction(), INPUT_NONE);
    EXPECT_EQ(press.pressX(), 100);
    EXPECT_EQ(press.pressY(), 100);
    InputState release(buttonUpEvent(SDL_BUTTON_LEFT, 100, 100));
    EXPECT_EQ(release.mouseAction(), MOUSE_LEFT_CLICK);
    EXPECT_EQ(release.dragDirection(), DRAG_NONE);

    // Releases leave the press point where the last press put it: this one measures 30 down from
    // (100, 100), and the middle release below measures 20 right from it.
    InputState right(buttonUpEvent(SDL_BUTTON_RIGHT, 100, 130));
    EXPECT_EQ(right.mouseAction(), MOUSE_RIGHT_CLICK);
    EXPECT_EQ(right.dragDirection(), 8);

    // The middle button gives no action but a direction.
    InputState middle(buttonUpEvent(SDL_BUTTON_MIDDLE, 120, 100));
    EXPECT_EQ(middle.mouseAction(), MOUSE_NONE);
    EXPECT_EQ(middle.dragDirection(), 4);

    // A wheel turn moves the press point; its release gives nothing.
    InputState wheel(buttonDownEvent(SDL_BUTTON_WHEELUP, 300, 300));
    EXPECT_EQ(wheel.mouseAction(), MOUSE_WHEEL_UP);
    EXPECT_EQ(InputState(buttonDownEvent(SDL_BUTTON_WHEELDOWN, 300, 300)).mouseAction(), MOUSE_WHEEL_DOWN);
    EXPECT_EQ(InputState(buttonUpEvent(SDL_BUTTON_WHEELUP, 300, 300)).mouseAction(), MOUSE_NONE);
    // Measured from the wheel-down turn at (300, 300), this is 10 up, so the wheel release did not
    // move the point.
    InputState afterWheel(buttonUpEvent(SDL_BUTTON_LEFT, 300, 290));
    EXPECT_EQ(afterWheel.dragDirection(), 2);
}

TEST(InputPolling, OneEventPerRecordAndDefaultsWithoutOne)
{
    // The default constructor polls the SDL queue, so video is started and stale events drained
    // before the empty record is checked.
    initVideo();
    drainEvents();
    InputState empty;
    EXPECT_EQ(empty.keyAction(), INPUT_NONE);
    EXPECT_EQ(empty.mouseAction(), MOUSE_NONE);
    EXPECT_EQ(empty.dragDirection(), DRAG_NONE);
    EXPECT_FALSE(empty.shiftHeld());
    EXPECT_FALSE(empty.ctrlHeld());

    // pushKey queues a press and a release, so four polls give the key, nothing for the release,
    // the quit and then the empty-queue defaults.
    pushKey(SDLK_KP5);
    pushQuit();
    EXPECT_EQ(InputState().keyAction(), INPUT_PAD_5);
    EXPECT_EQ(InputState().keyAction(), INPUT_NONE);  // the release
    EXPECT_EQ(InputState().keyAction(), INPUT_QUIT);
    EXPECT_EQ(InputState().keyAction(), INPUT_NONE);

    InputState none = InputState::none();
    EXPECT_EQ(none.keyAction(), INPUT_NONE);
    EXPECT_EQ(none.dragDirection(), DRAG_NONE);
}

}  // namespace
