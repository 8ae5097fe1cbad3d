/*
 * Tests the frame clock against a FakeClock that the test advances by hand and that counts
 * milliseconds slept. It covers frame limiting, fps, whole play seconds, pausing and tick
 * wraparound, with module state reset around each test.
 */
#include <gtest/gtest.h>

#include "tests/support/sdl_events.h"
#include "world/util/clock.h"

namespace {

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override { resetFrameClockState(); }
    void TearDown() override { resetFrameClockState(); }
    testsupport::FakeClock clock;
};

TEST_F(ClockTest, LimiterSleepsUpToTheFrameAndReportsItsLength)
{
    struct Case {
        uint32_t work;
        uint32_t slept;
        int reported;
    };
    // Work before limiting, the sleep that fills a 30 ms frame, and the reported length: 12 ms of
    // work sleeps 18, and 45 ms overruns with no sleep.
    const Case cases[] = {{0, 30, 30}, {12, 18, 30}, {30, 0, 30}, {45, 0, 45}};
    uint32_t totalSlept = 0;
    limitFrameRate();  // the first frame measures from tick 0
    totalSlept = clock.sleptMs();
    for (const Case& c : cases) {
        clock.advance(c.work);
        limitFrameRate();
        EXPECT_EQ(clock.sleptMs() - totalSlept, c.slept) << c.work;
        EXPECT_EQ(getFrameTime(), c.reported) << c.work;
        totalSlept = clock.sleptMs();
    }
}

TEST_F(ClockTest, FpsFromFrameTime)
{
    // Both expectations match 1000 divided by the frame time and truncated: 33 for 30 ms and 22
    // for 45 ms.
    EXPECT_EQ(getFps(), 33);
    limitFrameRate();
    clock.advance(45);
    limitFrameRate();
    EXPECT_EQ(getFps(), 22);
}

TEST_F(ClockTest, PlaySecondsCountWholeSeconds)
{
    clock.set(5000);
    resetClock();
    EXPECT_EQ(getPlaySeconds(), 0);
    clock.advance(999);
    EXPECT_EQ(getPlaySeconds(), 0);
    clock.advance(1);
    EXPECT_EQ(getPlaySeconds(), 1);
}

TEST_F(ClockTest, PauseAddsNothingAndTheNextFrameIsShort)
{
    resetClock();
    limitFrameRate();
    clock.advance(2500);
    pauseClock();
    clock.advance(10000);
    resumeClock();
    EXPECT_EQ(getPlaySeconds(), 2);
    clock.advance(10);
    limitFrameRate();
    EXPECT_EQ(getFrameTime(), 30);
    clock.advance(600);
    EXPECT_EQ(getPlaySeconds(), 3);
}

TEST_F(ClockTest, TicksWrapAroundInUnsignedArithmetic)
{
    clock.set(0xFFFFFF00u);
    resetClock();
    limitFrameRate();
    // 0x100 ticks before the wrap and 0x100 after make 512 ms, still under one whole second.
    clock.advance(0x200);  // past the wrap
    EXPECT_EQ(getPlaySeconds(), 0);
    limitFrameRate();
    EXPECT_EQ(getFrameTime(), 0x200);
}

}  // namespace
