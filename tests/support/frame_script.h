// The whole client loop (runClient) driven frame by frame on the dummy drivers: a
// script is called at the start of every frame, pushes events and reads the world
// between frames. The play and frame clocks are fake from the first frame on, so
// frames cost no waiting; a script that loses its way still ends (a failure and a
// window close after 20,000 frames).
//
// The menu's frames choose a game by themselves (a local game unless the test says
// otherwise), so that a script of play starts at its first game frame; a test of the
// menu hands its own step for them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "SDL.h"
#include "client/app.h"
#include "tests/support/world_reset.h"

namespace testsupport {

class FrameScript : public WorldTest {
public:
    // kind and the number of the frame among the game and end frames of the run (0
    // for the first); menu frames and the quit question's waits are not counted.
    typedef std::function<void(ClientFrameKind kind, int frame)> Step;
    // The number of the menu frame within the run.
    typedef std::function<void(int menuFrame)> MenuStep;
    typedef std::function<void()> QuestionStep;

    // Runs the client until it ends. step gets the game and end frames; the menu's
    // frames go to menuStep when one is given, else each menu loop chooses
    // menuChoice (a MainMenuItem) at its first frame; the quit question's waits go
    // to questionStep when one is given.
    void run(Step step, MenuStep menuStep = nullptr, QuestionStep questionStep = nullptr);

    // The events that choose a main-menu item: select on the title screen first (the
    // menu opens there at start), down to the item, select. One event a frame.
    static void chooseMenuItem(int item);
    // A key press with its character, no release.
    static void pushDown(SDLKey key, uint16_t unicode = 0);
    // A shown line of the log (promoted by the chat panel) with this text.
    static bool shown(const std::string& text);
    // Game frames that followed an end loop (a next game was set up), the menu's
    // frames between them not counted.
    static int gamesAfterAnEndLoop();
    // How often the menu was shown.
    static int menuLoops();
    // The kinds of every frame of the run, in order.
    static const std::vector<ClientFrameKind>& kinds();
    // Puts the ship right beside the prize star, bound for it: it arrives in this
    // frame (0.05 light years is less than one frame's flight and, unlike a smaller
    // step, is not lost in the rounding of a position far from the centre).
    static void flyToThePrize();

protected:
    void TearDown() override;

    // The item each menu loop chooses when the test gives no menu step.
    int menuChoice = 1;  // ITEM_LOCAL_GAME
};

}  // namespace testsupport
