// The rate limit of drop lines: a handful a second in full, the rest summed up in one
// line once their second is over, nothing when nothing was held back, and no count
// lost: neither to drops that come before the summary is taken nor to a link that
// closes inside its second.
#include "net/drop_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/connection.h"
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

TEST_F(DropLogTest, AFloodIsAdmittedAsAHandfulAndSummedUpOnceItsSecondIsOver)
{
    DropLog log;
    int admitted = 0;
    for (int i = 0; i < 2000; ++i)
        admitted += log.admit();
    EXPECT_EQ(admitted, DROP_LOG_BURST);

    // Not before its second is over, then once.
    g_testTicks += DROP_LOG_WINDOW_MS - 1;
    EXPECT_EQ(log.takeDueSummary(), 0);
    g_testTicks += 1;
    EXPECT_EQ(log.takeDueSummary(), 2000 - DROP_LOG_BURST);
    EXPECT_EQ(log.takeDueSummary(), 0);

    // The flood goes on: the next second starts with a handful again, and a drop that
    // comes after its second is over, before the summary was taken, loses no count.
    admitted = 0;
    for (int i = 0; i < DROP_LOG_BURST + 3; ++i)
        admitted += log.admit();
    EXPECT_EQ(admitted, DROP_LOG_BURST);
    g_testTicks += 5 * DROP_LOG_WINDOW_MS;
    EXPECT_TRUE(log.admit());
    EXPECT_EQ(log.takeDueSummary(), 3);
    EXPECT_EQ(dropSummaryText(3), "3 more received lines dropped in the last second");
}

TEST_F(DropLogTest, ASecondWithoutHeldBackLinesHasNoSummary)
{
    DropLog log;
    for (int second = 0; second < 3; ++second) {
        for (int i = 0; i < DROP_LOG_BURST; ++i)
            EXPECT_TRUE(log.admit());
        g_testTicks += DROP_LOG_WINDOW_MS;
        EXPECT_EQ(log.takeDueSummary(), 0);
    }
    EXPECT_EQ(log.takePendingSummary(), 0);
}

TEST_F(DropLogTest, TheCountOfASecondNotYetOverIsTakenAtOnceWhenTheLinkCloses)
{
    DropLog log;
    for (int i = 0; i < DROP_LOG_BURST + 15; ++i)
        log.admit();
    g_testTicks += 10;
    EXPECT_EQ(log.takeDueSummary(), 0);
    EXPECT_EQ(log.takePendingSummary(), 15);
    EXPECT_EQ(log.takePendingSummary(), 0);
    g_testTicks += DROP_LOG_WINDOW_MS;
    EXPECT_EQ(log.takeDueSummary(), 0);
}

// Through a connection: a due summary comes before the next drop line, every close
// writes what is still held back before the link goes, and an owner's writer gets
// the drop lines and the summaries in place of the plain lines.
TEST_F(DropLogTest, AConnectionWritesItsSummaryBeforeItsNextDropAndWhenItCloses)
{
    const std::string summary15 = dropSummaryText(15);
    struct Case {
        const char* name;
        void (*close)(Connection& connection);
    };
    const Case cases[] = {
        {"close", [](Connection& c) { c.close(); }},
        {"close after sending", [](Connection& c) { c.closeAfterSending(); }},
        {"close the socket", [](Connection& c) { c.closeSocket(); }},
        {"the owner, before its record of the end", [](Connection& c) { c.writePendingDropSummary(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_written.clear();
        Connection connection;
        for (int i = 0; i < DROP_LOG_BURST + 15; ++i)
            connection.logReceivedDrop("drop " + std::to_string(i));
        ASSERT_EQ(g_written.size(), static_cast<size_t>(DROP_LOG_BURST));
        c.close(connection);
        ASSERT_EQ(g_written.size(), static_cast<size_t>(DROP_LOG_BURST + 1));
        EXPECT_EQ(g_written.back(), summary15);
        connection.close();
        EXPECT_EQ(g_written.size(), static_cast<size_t>(DROP_LOG_BURST + 1));
    }

    g_written.clear();
    Connection connection;
    connection.setDropLineWriter([](const Connection& link, const std::string& text, bool) {
        g_written.push_back("record of " + std::to_string(link.id()) + ": " + text);
    });
    for (int i = 0; i < DROP_LOG_BURST + 2; ++i)
        connection.logReceivedDrop("drop");
    g_testTicks += DROP_LOG_WINDOW_MS;
    connection.logReceivedDrop("next second");
    std::vector<std::string> expected(DROP_LOG_BURST, "record of -1: drop");
    expected.push_back("record of -1: " + dropSummaryText(2));
    expected.push_back("record of -1: next second");
    EXPECT_EQ(g_written, expected);
}

}  // namespace
