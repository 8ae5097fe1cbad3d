// The rate limit of drop lines: a handful a second in full, the rest summed up in one
// line once their second is over, nothing when nothing was held back.
#include "net/drop_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/net/net_test_support.h"
#include "world/util/clock.h"
#include "world/util/log.h"

namespace {

std::vector<std::string> g_written;

void collect(const std::string& line) { g_written.push_back(line); }

class DropLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_written.clear();
        g_testTicks = 50000;
        setTickSource(testTicks);
        setLogSink(collect);
    }
    void TearDown() override
    {
        setLogSink(nullptr);
        setTickSource(nullptr);
    }
};

TEST_F(DropLogTest, AFloodIsWrittenAsAHandfulAndOneSummaryASecond)
{
    DropLog log;
    for (int i = 0; i < 2000; ++i)
        log.write("drop " + std::to_string(i));
    ASSERT_EQ(g_written.size(), static_cast<size_t>(DROP_LOG_BURST));
    EXPECT_EQ(g_written.back(), "drop " + std::to_string(DROP_LOG_BURST - 1));

    // Not before its second is over.
    g_testTicks += DROP_LOG_WINDOW_MS - 1;
    log.summarise();
    EXPECT_EQ(g_written.size(), static_cast<size_t>(DROP_LOG_BURST));
    g_testTicks += 1;
    log.summarise();
    ASSERT_EQ(g_written.size(), static_cast<size_t>(DROP_LOG_BURST + 1));
    EXPECT_EQ(g_written.back(), std::to_string(2000 - DROP_LOG_BURST) + " more received lines dropped in the last second");
    log.summarise();
    EXPECT_EQ(g_written.size(), static_cast<size_t>(DROP_LOG_BURST + 1));

    // The flood goes on: the next second starts with a handful in full again, and a drop
    // after a due summary writes that summary first.
    g_written.clear();
    for (int i = 0; i < DROP_LOG_BURST + 3; ++i)
        log.write("again");
    g_testTicks += 5 * DROP_LOG_WINDOW_MS;
    log.write("later");
    std::vector<std::string> expected(DROP_LOG_BURST, "again");
    expected.push_back("3 more received lines dropped in the last second");
    expected.push_back("later");
    EXPECT_EQ(g_written, expected);
}

TEST_F(DropLogTest, ASecondWithoutHeldBackLinesWritesNoSummary)
{
    DropLog log;
    for (int second = 0; second < 3; ++second) {
        for (int i = 0; i < DROP_LOG_BURST; ++i)
            log.write("drop");
        g_testTicks += DROP_LOG_WINDOW_MS;
        log.summarise();
    }
    EXPECT_EQ(g_written, std::vector<std::string>(3 * DROP_LOG_BURST, "drop"));
}

}  // namespace
