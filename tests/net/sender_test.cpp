#include "net/sender.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/connection.h"
#include "net/drop_log.h"
#include "net/scrambler.h"
#include "net/socket_descriptor.h"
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

// Waits until a sender thread has taken the blocking chunk with the socket to send it
// on: from then on a close no longer drops it as a waiting one, whatever the scheduling.
bool waitUntilSending(const Connection& connection)
{
    for (int i = 0; i < 20000; ++i) {
        if (connection.sendInProgress())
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

// A peer that never reads and never goes: its connection's close ends the send that
// hangs on it, so neither the sender thread nor the socket outlives the link. A close
// right as the send begins and one after the send has stalled, the last copy of a
// connection that owns its socket going, and a close after sending (its waiting chunk
// then meets the aborted connection instead of being dropped), alike.
TEST_F(SenderTest, ACloseEndsTheSendHangingOnAPeerThatNeverReads)
{
    ASSERT_TRUE(waitForSenders(10000));
    ASSERT_EQ(activeSenderCount(), 0);
    enum Way { CLOSE, LAST_COPY_OF_OWNER, CLOSE_AFTER_SENDING };
    struct Case {
        const char* name;
        bool stalledFirst;
        Way way;
    };
    for (const Case& c : {Case{"closed at once", false, CLOSE}, Case{"closed once stalled", true, CLOSE},
                          Case{"last copy of an owner gone", false, LAST_COPY_OF_OWNER},
                          Case{"closed after sending", false, CLOSE_AFTER_SENDING}}) {
        SCOPED_TRACE(c.name);
        int peer = -1;
        std::unique_ptr<Connection> connection(new Connection(openConnection(peer)));
        ASSERT_TRUE(connection->sendRaw(std::string(BLOCKING_CHUNK_BYTES, 'x')));
        ASSERT_TRUE(waitUntilSending(*connection));
        ASSERT_TRUE(connection->sendRaw("TALK waiting\n"));
        // However busy the machine, the send has run at least this long afterwards.
        if (c.stalledFirst)
            std::this_thread::sleep_for(std::chrono::milliseconds(2 * SEND_STALL_MS));
        testing::internal::CaptureStdout();
        if (c.way == LAST_COPY_OF_OWNER) {
            connection->setOwnsSocket(true);
            connection.reset();
        } else if (c.way == CLOSE_AFTER_SENDING) {
            connection->closeAfterSending();
        } else {
            connection->close();
        }
        // The peer is still there, reading nothing.
        EXPECT_TRUE(waitForSenders(10000));
        std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(activeSenderCount(), 0);
        const bool sentAfter = c.way == CLOSE_AFTER_SENDING;
        EXPECT_EQ(countOccurrences(output, "An error occured sending a message result = "), sentAfter ? 2u : 1u)
            << output;
        EXPECT_NE(output.find(" len = " + std::to_string(BLOCKING_CHUNK_BYTES) + "\n"), std::string::npos) << output;
        EXPECT_EQ(countOccurrences(output, NULL_SOCKET_WARNING), sentAfter ? 0u : 1u) << output;
        if (connection) {
            EXPECT_EQ(connection->pendingSendBytes(), 0u);
        }
        EXPECT_TRUE(waitForEof(peer, 10000));
    }
}

// A link's descriptor is found once and kept: once its socket is closed (at once, or
// by the sender thread whose send hung), the number goes to the next socket opened,
// another captain's, and nothing the old link's copies still do (receive, linger,
// read away, look at what the peer took, close) touches that socket.
TEST_F(SenderTest, AClosedLinksNumberGivenToTheNextSocketIsNeverActedOn)
{
    for (const bool sendHanging : {false, true}) {
        SCOPED_TRACE(sendHanging ? "closed while a send hangs" : "closed idle");
        int peer = -1;
        Connection stale = openConnection(peer);
        const int number = connectedDescriptor(stale.socket());
        ASSERT_GE(number, 0);
        if (sendHanging) {
            ASSERT_TRUE(stale.sendRaw(std::string(BLOCKING_CHUNK_BYTES, 'x')));
            ASSERT_TRUE(waitUntilSending(stale));
        }
        testing::internal::CaptureStdout();
        Connection(stale).close();
        closePeer(peer);
        ASSERT_TRUE(waitForSenders(10000));
        testing::internal::GetCapturedStdout();

        // Any free number below it taken for now, so that the next socket is given it.
        std::vector<int> below;
        for (int fd = ::open("/dev/null", O_RDONLY); fd >= 0; fd = ::open("/dev/null", O_RDONLY)) {
            if (fd == number) {
                ::close(fd);
                break;
            }
            below.push_back(fd);
        }
        int laterPeer = -1;
        Connection later = openConnection(laterPeer);
        for (int fd : below)
            ::close(fd);
        ASSERT_EQ(connectedDescriptor(later.socket()), number);
        ASSERT_TRUE(writeAll(laterPeer, scrambleText("TALK 1 still mine\n")));
        ASSERT_TRUE(testsupport::waitReadable(later.socket(), 10000));
        EXPECT_EQ(stale.receiveAvailable(), "");
        stale.lingerAfterSending();
        EXPECT_EQ(stale.discardUntilPeerEnds(), SendLink::LINGER_ENDED);
        EXPECT_FALSE(stale.lingerAfterSendingNow());
        stale.close();

        EXPECT_EQ(receiveThrough(later, "TALK 1 still mine"), std::vector<std::string>{"TALK 1 still mine"});
        later.queueCommand("TALK", "answer");
        ASSERT_TRUE(later.flush());
        EXPECT_EQ(readPlain(laterPeer, 12), "TALK answer\n");
        EXPECT_FALSE(later.peerClosed());
        later.close();
        closePeer(laterPeer);
    }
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
    // The first sends may still be taken by the kernel, until the peer's reset arrives;
    // the ones after it fail. Each round waits for its chunk to be done.
    std::string output;
    for (int i = 0; i < 200 && output.find("An error occured") == std::string::npos; ++i) {
        testing::internal::CaptureStdout();
        connection.queueLine("PING");
        EXPECT_TRUE(connection.flush());
        EXPECT_TRUE(waitForSenders(10000));
        output += testing::internal::GetCapturedStdout();
    }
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
        ASSERT_TRUE(waitForSenders(10000));
        g_testTickStep = c.step;
        setTickSource(steppingTestTicks);
        testing::internal::CaptureStdout();
        connection.queueLine("PING");
        ASSERT_TRUE(connection.flush());
        ASSERT_TRUE(waitForSenders(10000));
        setTickSource(nullptr);
        std::string output = testing::internal::GetCapturedStdout();
        if (c.reported)
            EXPECT_EQ(output, "WARNING!! Excessive time sending message time = 1001ms\n");
        else
            EXPECT_EQ(output, "");
    }
    EXPECT_EQ(readPlain(peer, 10), "PING\nPING\n");
}

// A peer that never reads blocks the send to it for good; the chunks of another link
// still leave, in order, while that send hangs: whether they were flushed after the
// hanging send began, or were already waiting behind it when it began.
TEST_F(SenderTest, AStalledPeerHoldsBackOnlyItsOwnChunks)
{
    for (bool liveWaitsBehind : {false, true}) {
        SCOPED_TRACE(liveWaitsBehind ? "live chunk waiting behind the stalled one" : "live chunks flushed later");
        int stalledPeer = -1, livePeer = -1;
        Connection stalled = openConnection(stalledPeer);
        Connection live = openConnection(livePeer);
        std::string expected;
        auto flushLive = [&](int i) {
            std::string text = "SHIP " + std::to_string(i) + " 2 3 4 0 0 0 0 0 0";
            live.queueLine(text);
            EXPECT_TRUE(live.flush());
            expected += text + "\n";
        };
        ASSERT_TRUE(stalled.sendRaw(std::string(BLOCKING_CHUNK_BYTES, 'x')));
        if (liveWaitsBehind)
            flushLive(0);
        ASSERT_TRUE(waitUntilSending(stalled));
        ASSERT_TRUE(stalled.sendRaw("TALK behind the stalled one\n"));
        for (int i = 1; i < 50; ++i)
            flushLive(i);
        EXPECT_EQ(readPlain(livePeer, expected.size()), expected);
        EXPECT_TRUE(stalled.sendInProgress());
        EXPECT_GT(stalled.pendingSendBytes(), BLOCKING_CHUNK_BYTES);
        testing::internal::CaptureStdout();
        closePeer(stalledPeer);
        EXPECT_TRUE(waitForSenders(10000));
        // Both of its chunks meet the reset; the one behind the blocked send waited for it.
        std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(countOccurrences(output, "An error occured sending a message result = "), 2u) << output;
        size_t big = output.find(" len = " + std::to_string(BLOCKING_CHUNK_BYTES) + "\n");
        size_t behind = output.find(" len = 28\n");
        EXPECT_NE(big, std::string::npos) << output;
        EXPECT_NE(behind, std::string::npos) << output;
        EXPECT_LT(big, behind) << output;
        EXPECT_EQ(stalled.pendingSendBytes(), 0u);
    }
}

// The cost of a flush: a sender thread, started by the first chunk, serves the chunks
// after it too (it waits between them), and ends once no link is open.
TEST_F(SenderTest, OneThreadServesEveryChunkAndEndsWithTheLastLink)
{
    ASSERT_TRUE(waitForSenders(10000));
    ASSERT_EQ(activeSenderCount(), 0);
    uint64_t startedBefore = senderThreadsStarted();
    int peer = -1;
    Connection connection = openConnection(peer);
    std::string expected;
    for (int i = 0; i < 100; ++i) {
        std::string text = "TALK 0 chunk " + std::to_string(i);
        connection.queueLine(text);
        ASSERT_TRUE(connection.flush());
        expected += text + "\n";
        // Now and then the thread has gone idle before the next chunk comes.
        if (i % 10 == 0) {
            EXPECT_TRUE(waitForSenders(10000));
        }
    }
    EXPECT_EQ(readPlain(peer, expected.size()), expected);
    EXPECT_TRUE(waitForSenders(10000));
    EXPECT_EQ(senderThreadsStarted() - startedBefore, 1u);
    EXPECT_EQ(activeSenderCount(), 1);

    connection.close();
    EXPECT_TRUE(waitForSenders(10000));
    EXPECT_EQ(activeSenderCount(), 0);
    EXPECT_TRUE(waitForEof(peer, 10000));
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

// With a warning writer (the server's), a link's warnings are a handful a second in
// full and a count of the rest: the count of a second that is over comes before the
// next warning, what is held back when the owner asks (the link's end), and what
// came after that when the link goes. Without one (the client's), each is a plain line.
TEST(SenderWarnings, ThroughAWriterAHandfulASecondAndEveryCountWritten)
{
    g_testTicks = 70000;
    setTickSource(testTicks);
    std::vector<std::string> written;
    {
        SendLink link(nullptr);
        link.setWarningWriter([&written](const std::string& text, bool) { written.push_back(text); });
        for (int i = 0; i < DROP_LOG_BURST + 15; ++i)
            link.warn("warning " + std::to_string(i));
        g_testTicks += DROP_LOG_WINDOW_MS;
        link.warn("next second");
        for (int i = 0; i < DROP_LOG_BURST + 2; ++i)
            link.warn("more");
        link.writePendingWarningSummary();
        link.warn("after the end");
    }
    std::vector<std::string> expected;
    for (int i = 0; i < DROP_LOG_BURST; ++i)
        expected.push_back("warning " + std::to_string(i));
    expected.push_back(senderWarningSummaryText(15));
    expected.push_back("next second");
    expected.insert(expected.end(), DROP_LOG_BURST - 1, "more");
    expected.push_back(senderWarningSummaryText(3));
    expected.push_back(senderWarningSummaryText(1));
    EXPECT_EQ(written, expected);
    EXPECT_EQ(senderWarningSummaryText(15), "15 more sender warnings in the last second");

    testing::internal::CaptureStdout();
    {
        SendLink link(nullptr);
        for (int i = 0; i < DROP_LOG_BURST + 2; ++i)
            link.warn("plain");
    }
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(countOccurrences(output, "plain\n"), static_cast<size_t>(DROP_LOG_BURST + 2));
    setTickSource(nullptr);
}
