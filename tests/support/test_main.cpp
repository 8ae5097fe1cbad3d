// Test entry: every suite runs headless, whatever the calling environment says
// (an explicit setting of the caller is kept), and the server harness reports its
// failed steps as failures of the running test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/harness/server_harness.h"

namespace {

void failRunningTest(const std::string& message) { ADD_FAILURE() << message; }

bool runningTestFailed() { return ::testing::Test::HasFailure(); }

}  // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    HarnessReporter reporter;
    reporter.fail = failRunningTest;
    reporter.hasFailed = runningTestFailed;
    setHarnessReporter(reporter);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
