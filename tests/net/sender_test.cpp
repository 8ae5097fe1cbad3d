#include "net/sender.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/connection.h"
#include "net/scrambler.h"
#include "tests/net/net_test_support.h"
#include "world/util/clock.h"
#include "world/util/log.h"

namespace {

const char* const NULL_SOCKET_WARNING = "WARNING!! Socket became null before message could be sent";

// More than loopback socket buffers hold, so its send blocks until the peer goes.
const size_t BLOCKING_CHUNK_BYTES = 32u * 1024u * 1024u;

size_t countOccurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Waits until a worker is busy with the blocking chunk (it stays pending while sent).
bool waitUntilSending(const Connection& connection)
{
    for (int i = 0; i < 2000; ++i) {
        if (activeSenderCount() > 0 && connection.pendingSendBytes() >= BLOCKING_CHUNK_BYTES)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace

using SenderTest = LoopbackTest;

TEST_F(SenderTest, ChunksOfAClosedConnectionAreDroppedNeverSentElsewhere)
{
    int peer = -1;
    Connection connection = openConnection(peer);
    ASSERT_TRUE(connection.sendRaw(std::string(BLOCKING_CHUNK_BYTES, 'x')));
    ASSERT_TRUE(waitUntilSending(connection));
    // Straight to the link: a flush would refuse them, the blocked chunk being over the cap.
    ASSERT_TRUE(connection.sendRaw("TALK waiting one\n"));
    ASSERT_TRUE(connection.sendRaw("TALK waiting two\n"));
    int32_t oldId = connection.id();
    testing::internal::CaptureStdout();
    connection.close();

    // The freed id goes to a new connection; the waiting chunks must not follow it.
    int laterPeer = -1;
    Connection later = openConnection(laterPeer);
    EXPECT_EQ(later.id(), oldId);
    closePeer(peer);
    EXPECT_TRUE(waitForSenders(10000));
    std::string output = testing::internal::GetCapturedStdout();

    EXPECT_EQ(countOccurrences(output, NULL_SOCKET_WARNING), 2u) << output;
    EXPECT_EQ(countOccurrences(output, "An error occured sending a message result = "), 1u) << output;
    EXPECT_NE(output.find(" len = " + std::to_string(BLOCKING_CHUNK_BYTES) + "\n"), std::string::npos) << output;
    EXPECT_EQ(readBytes(laterPeer, 1, 200), "");
    EXPECT_EQ(connection.pendingSendBytes(), 0u);
}

TEST_F(SenderTest, APeerThatStopsReadingHitsTheQueueCap)
{
    int peer = -1;
    Connection connection = openConnection(peer);
    ASSERT_TRUE(connection.sendRaw(std::string(BLOCKING_CHUNK_BYTES, 'x')));
    ASSERT_TRUE(waitUntilSending(connection));
    connection.queueLine("SHIP 1 2 3 4 0 0 0 0 0 0");
    EXPECT_FALSE(connection.flush());
    EXPECT_EQ(connection.outBuffer(), "");
    testing::internal::CaptureStdout();
    closePeer(peer);
    EXPECT_TRUE(waitForSenders(10000));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(connection.pendingSendBytes(), 0u);
}

TEST_F(SenderTest, ASendToAVanishedPeerIsReportedAndTheProcessLivesOn)
{
    int peer = -1;
    Connection connection = openConnection(peer);
    closePeer(peer);
    testing::internal::CaptureStdout();
    // The first send may still be taken by the kernel; the ones after the reset fail.
    for (int i = 0; i < 20; ++i) {
        connection.queueLine("PING");
        EXPECT_TRUE(connection.flush());
        waitForSenders(1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("An error occured sending a message result = "), std::string::npos) << output;
    EXPECT_NE(output.find(" len = 5\n"), std::string::npos) << output;
}

TEST_F(SenderTest, ReportsSendsLongerThanOneSecond)
{
    int peer = -1;
    Connection connection = openConnection(peer);
    struct Case {
        uint32_t step;
        bool reported;
    };
    for (const Case& c : {Case{1000, false}, Case{1001, true}}) {
        ASSERT_TRUE(waitForSenders(5000));
        g_testTickStep = c.step;
        setTickSource(steppingTestTicks);
        testing::internal::CaptureStdout();
        connection.queueLine("PING");
        ASSERT_TRUE(connection.flush());
        ASSERT_TRUE(waitForSenders(5000));
        setTickSource(nullptr);
        std::string output = testing::internal::GetCapturedStdout();
        if (c.reported)
            EXPECT_EQ(output, "WARNING!! Excessive time sending message time = 1001ms\n");
        else
            EXPECT_EQ(output, "");
    }
    EXPECT_EQ(readPlain(peer, 10), "PING\nPING\n");
}

TEST(SenderOutput, LinesFromManyThreadsStayWhole)
{
    const int threads = 8;
    const int linesPerThread = 200;
    testing::internal::CaptureStdout();
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < linesPerThread; ++i)
                logLine("writer " + std::to_string(t) + " " + std::string(200, static_cast<char>('a' + t)));
        });
    for (std::thread& writer : writers)
        writer.join();
    std::istringstream output(testing::internal::GetCapturedStdout());
    std::vector<int> counts(threads, 0);
    std::string text;
    while (std::getline(output, text)) {
        ASSERT_EQ(text.size(), 209u) << text;
        int t = text[7] - '0';
        ASSERT_TRUE(t >= 0 && t < threads) << text;
        EXPECT_EQ(text.substr(9), std::string(200, static_cast<char>('a' + t)));
        ++counts[static_cast<size_t>(t)];
    }
    for (int count : counts)
        EXPECT_EQ(count, linesPerThread);
}

TEST(SenderEnvelope, WithoutALinkIsDropped)
{
    EXPECT_FALSE(startEnvelope(new NetworkEnvelope{nullptr, "PING\n"}));
    EXPECT_EQ(activeSenderCount(), 0);
}
