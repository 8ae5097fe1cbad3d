#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "client/app.h"
#include "client/input.h"
#include "client/screen.h"
#include "tests/support/sdl_events.h"

namespace {

using namespace testsupport;

TEST(ProgramEntry, OnlyTheExactServerArgumentSelectsTheServer)
{
    struct Case {
        std::vector<const char*> args;
        bool server;
    };
    const Case cases[] = {
        {{"quorvex"}, false},
        {{"quorvex", "--server"}, true},
        {{"quorvex", "--server", "extra"}, true},
        {{"quorvex", "--Server"}, false},
        {{"quorvex", "--server "}, false},
        {{"quorvex", "--serverx"}, false},
        {{"quorvex", "-server"}, false},
        {{"quorvex", ""}, false},
        {{"quorvex", "x", "--server"}, false},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv;
        for (const char* a : c.args)
            argv.push_back(const_cast<char*>(a));
        EXPECT_EQ(isServerArgument(static_cast<int>(argv.size()), argv.data()), c.server)
            << (argv.size() > 1 ? argv[1] : "(none)");
    }
}

TEST(ClientLoop, RunsFramesOfOneEventEachUntilTheWindowCloses)
{
    // Opening the window drops earlier events, so they are pushed once it is open.
    // Four key presses and releases before the close: nine events, so at least
    // nine frames of 30 ms or more before the loop sees the close request.
    std::thread feeder([] {
        for (int i = 0; i < 1000 && !Screen::isOpen(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (int i = 0; i < 4; ++i)
            pushKey(SDLK_F5);
        pushQuit();
    });
    auto start = std::chrono::steady_clock::now();
    runClient();
    feeder.join();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(ms, 50 + 9 * 30 - 5);
    EXPECT_LT(ms, 20000);
}

}  // namespace
