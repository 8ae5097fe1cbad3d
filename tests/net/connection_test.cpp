#include "net/connection.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "net/scrambler.h"
#include "net/sender.h"
#include "net/socket_descriptor.h"
#include "tests/harness/server_harness.h"
#include "tests/net/net_test_support.h"
#include "world/util/clock.h"

namespace {

std::string line(size_t length, char fill) { return std::string(length, fill) + "\n"; }

uint32_t frozenTicks() { return 1000; }

}  // namespace

// The client points the tick seam at its clock when it starts, while the sender
// threads of a connection may be reading the clock: changing the seam is safe from
// another thread (the thread sanitizer's build shows a race otherwise).
TEST(ConnectionClock, TheTickSourceMayChangeWhileAnotherThreadReadsTheClock)
{
    Connection connection;
    std::atomic<bool> stop{false};
    std::atomic<long> reads{0};
    std::thread reader([&] {
        while (!stop) {
            const int32_t since = connection.msSinceReceive();
            (void)since;
            ++reads;
        }
    });
    while (reads == 0)
        std::this_thread::yield();
    for (int i = 0; i < 1000; ++i)
        setTickSource(i % 2 ? frozenTicks : nullptr);
    const long before = reads;
    while (reads == before)
        std::this_thread::yield();
    stop = true;
    reader.join();
    setTickSource(nullptr);
}

TEST(ConnectionQueue, CommandsGetOneBlankEvenWithoutPayload)
{
    Connection connection;
    connection.queueCommand("TALK", "hello there");
    EXPECT_EQ(connection.outBuffer(), "TALK hello there\n");
    Connection empty;
    empty.queueCommand("TALK", "");
    EXPECT_EQ(empty.outBuffer(), "TALK \n");
    Connection bare;
    bare.queueLine("TALK");
    EXPECT_EQ(bare.outBuffer(), "TALK\n");
}

// Such a line would block the out-buffer for good and make the owner drop the peer it
// was meant for (a long line relayed from another player, say).
TEST(ConnectionQueue, ALineTooLongForOneChunkIsNeverQueued)
{
    Connection connection;
    testing::internal::CaptureStdout();
    connection.queueCommand("TALK", std::string(506, 'a'));
    EXPECT_EQ(connection.outBuffer().size(), 512u);
    connection.queueCommand("TALK", std::string(507, 'b'));
    connection.queueLine(std::string(512, 'c'));
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(connection.outBuffer(), "TALK " + std::string(506, 'a') + "\n");
    EXPECT_NE(output.find("WARNING!! Dropped an outgoing TALK line of 513 bytes"), std::string::npos) << output;
    EXPECT_NE(output.find("WARNING!! Dropped an outgoing cccc line of 513 bytes"), std::string::npos) << output;
}

// Typed or relayed text with a line break would otherwise send a second, forged line.
TEST(ConnectionQueue, ALineHoldingALineBreakIsNeverQueued)
{
    Connection connection;
    testing::internal::CaptureStdout();
    connection.queueCommand("TALK", "hi\nVICT");
    connection.queueCommand("TALK", "hi\rVICT");
    connection.queueLine("PART\n");
    connection.queueLine("\rPING");
    connection.queueCommand("TALK", "still fine");
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(connection.outBuffer(), "TALK still fine\n");
    EXPECT_NE(output.find("WARNING!! Dropped an outgoing TALK line holding a line break"), std::string::npos) << output;
    EXPECT_NE(output.find("WARNING!! Dropped an outgoing PART line holding a line break"), std::string::npos) << output;
}

// The latest line of its kind keeps the place of the one still waiting, wherever keep-
// alive lines or flushes move it; the other lines keep their order.
TEST(ConnectionQueue, TheLatestLineTakesTheWaitingOnesPlace)
{
    Connection connection;
    connection.queueLine("A");
    connection.queueLatest("SHIP", "1");
    connection.queueLine("B");
    connection.queueLatest("SHIP", "22");
    EXPECT_EQ(connection.outBuffer(), "A\nSHIP 22\nB\n");
    // A refused line leaves the waiting one as it was.
    testing::internal::CaptureStdout();
    connection.queueLatest("SHIP", "3\nKICK x");
    connection.queueLatest("SHIP", std::string(NET_SEND_CHUNK, '9'));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(connection.outBuffer(), "A\nSHIP 22\nB\n");
    connection.queueAhead("PING");
    connection.queueAhead("PONG");
    connection.queueAhead("PING");
    connection.queueLatest("SHIP", "4");
    EXPECT_EQ(connection.outBuffer(), "PING\nPONG\nA\nSHIP 4\nB\n");

    // Flushed, it no longer waits: the next one is queued at the end.
    connection.flush();
    EXPECT_FALSE(connection.latestWaiting());
    connection.queueLine("C");
    connection.queueLatest("SHIP", "5");
    EXPECT_EQ(connection.outBuffer(), "C\nSHIP 5\n");

    // Behind a chunk's worth of lines it waits on, moved up by the flush.
    Connection behind;
    behind.queueLine(std::string(400, 'a'));
    behind.queueLine(std::string(400, 'b'));
    behind.queueLatest("SHIP", "6");
    behind.queueLine("D");
    behind.flush();
    ASSERT_TRUE(behind.latestWaiting());
    behind.queueAhead("PONG");
    behind.queueLatest("SHIP", "77");
    EXPECT_EQ(behind.outBuffer(), "PONG\n" + std::string(400, 'b') + "\nSHIP 77\nD\n");
}

// A source's latest line (a relayed ship report) waits at most once per source, a
// newer one taking its place among the other lines, wherever lines queued ahead,
// another source's replaced line or flushes move it; it does not count as the
// source's waiting bytes, and it goes with the source's other lines when they are
// taken out. A forgotten source's line still leaves, but is no longer replaced.
TEST(ConnectionQueue, ASourcesLatestLineWaitsOnceInThePlaceOfTheOneBefore)
{
    Connection connection;
    connection.queueLatestFrom(3, "SHIP", "3 a");
    connection.queueCommandFrom(3, "TALK", "3 hi");
    connection.queueLatestFrom(4, "SHIP", "4 a");
    connection.queueLatest("SHIP", "own");
    connection.queueAhead("PONG");
    connection.queueLatestFrom(3, "SHIP", "3 longer");
    connection.queueLatestFrom(4, "SHIP", "4 b");
    connection.queueLatest("SHIP", "own again");
    connection.queueCommandFrom(4, "TALK", "4 hi");
    EXPECT_EQ(connection.outBuffer(),
              "PONG\nSHIP 3 longer\nTALK 3 hi\nSHIP 4 b\nSHIP own again\nTALK 4 hi\n");
    EXPECT_EQ(connection.waitingBytesFrom(3), 10u);
    EXPECT_EQ(connection.waitingBytesFrom(4), 10u);
    EXPECT_TRUE(connection.latestWaiting());

    // Taken out with the source's other lines; the rest keep their places.
    connection.dropLinesFrom(3);
    connection.queueLatestFrom(4, "SHIP", "4 c");
    connection.queueLatest("SHIP", "own 3");
    EXPECT_EQ(connection.outBuffer(), "PONG\nSHIP 4 c\nSHIP own 3\nTALK 4 hi\n");
    connection.queueLatestFrom(3, "SHIP", "3 new");
    EXPECT_EQ(connection.outBuffer(), "PONG\nSHIP 4 c\nSHIP own 3\nTALK 4 hi\nSHIP 3 new\n");

    // A source without lines of its own but its latest is forgotten too.
    connection.forgetSource(3);
    connection.queueLatestFrom(3, "SHIP", "3 next connection");
    EXPECT_EQ(connection.outBuffer(), "PONG\nSHIP 4 c\nSHIP own 3\nTALK 4 hi\nSHIP 3 new\nSHIP 3 next connection\n");

    // Flushed, it no longer waits; behind a chunk it waits on, moved up by the flush.
    Connection behind;
    behind.queueLine(std::string(400, 'a'));
    behind.queueLine(std::string(400, 'b'));
    behind.queueLatestFrom(5, "SHIP", "5 a");
    behind.queueLatestFrom(6, "SHIP", "6 a");
    behind.flush();
    behind.queueLatestFrom(6, "SHIP", "6 b");
    behind.queueLatestFrom(5, "SHIP", "5 b");
    EXPECT_EQ(behind.outBuffer(), std::string(400, 'b') + "\nSHIP 5 b\nSHIP 6 b\n");
    behind.flush();
    behind.queueLatestFrom(5, "SHIP", "5 c");
    EXPECT_EQ(behind.outBuffer(), "SHIP 5 c\n");

    // Without a source (a connection without a socket) each is queued in order.
    Connection plain;
    plain.queueLatestFrom(-1, "SHIP", "1");
    plain.queueLatestFrom(-1, "SHIP", "2");
    EXPECT_EQ(plain.outBuffer(), "SHIP 1\nSHIP 2\n");
}

// Lines queued on behalf of another connection count as that source's until a flush
// takes them, wherever lines queued ahead or a replaced latest line move them; a
// source that goes can be forgotten (its lines still leave) or have its lines taken out.
TEST(ConnectionQueue, RelayedLinesCountAsTheirSourcesUntilAFlushTakesThem)
{
    Connection connection;
    connection.queueLatest("SHIP", "1");
    connection.queueCommandFrom(3, "TALK", "3 hi");
    connection.queueCommandFrom(4, "SHIP", "4 x");
    connection.queueAhead("PONG");
    connection.queueLatest("SHIP", "123456");
    connection.queueCommandFrom(3, "TALK", "3 again");
    connection.queueCommandFrom(-1, "TALK", "-1 uncounted");
    EXPECT_EQ(connection.outBuffer(), "PONG\nSHIP 123456\nTALK 3 hi\nSHIP 4 x\nTALK 3 again\nTALK -1 uncounted\n");
    EXPECT_EQ(connection.waitingBytesFrom(3), 10u + 13u);
    EXPECT_EQ(connection.waitingBytesFrom(4), 9u);
    EXPECT_EQ(connection.waitingBytesFrom(-1), 0u);
    EXPECT_EQ(connection.waitingBytesFrom(7), 0u);

    // Taken out, the other lines keep their order and the latest line its place.
    connection.dropLinesFrom(4);
    connection.queueLatest("SHIP", "9");
    EXPECT_EQ(connection.outBuffer(), "PONG\nSHIP 9\nTALK 3 hi\nTALK 3 again\nTALK -1 uncounted\n");
    EXPECT_EQ(connection.waitingBytesFrom(4), 0u);
    EXPECT_EQ(connection.waitingBytesFrom(3), 23u);
    connection.forgetSource(3);
    EXPECT_EQ(connection.waitingBytesFrom(3), 0u);
    EXPECT_NE(connection.outBuffer().find("TALK 3 again"), std::string::npos);

    // Behind a chunk's worth of lines a source's line waits until the flush that takes
    // it (without a socket, a flush still takes its chunk).
    Connection behind;
    behind.queueLine(std::string(450, 'a'));
    behind.queueCommandFrom(5, "TALK", std::string(100, 'b'));
    behind.queueCommandFrom(5, "SHIP", "5");
    EXPECT_EQ(behind.waitingBytesFrom(5), 106u + 7u);
    behind.flush();
    EXPECT_EQ(behind.waitingBytesFrom(5), 106u + 7u);
    behind.flush();
    EXPECT_EQ(behind.waitingBytesFrom(5), 0u);
    EXPECT_EQ(behind.outBuffer(), "");

    // A buffer given up for a peer that stopped reading takes the counts with it.
    Connection stuck;
    while (stuck.outBuffer().size() <= NET_MAX_QUEUED_BYTES)
        stuck.queueCommandFrom(6, "TALK", std::string(400, 'c'));
    EXPECT_FALSE(stuck.flush());
    EXPECT_EQ(stuck.waitingBytesFrom(6), 0u);
    stuck.queueCommandFrom(6, "SHIP", "6");
    EXPECT_EQ(stuck.waitingBytesFrom(6), 7u);
}

TEST(ConnectionWithoutSocket, HasNoIdNoAddressAndSendsNothing)
{
    Connection connection;
    EXPECT_EQ(connection.id(), -1);
    EXPECT_EQ(connection.peerAddressText(), "Disconnected");
    EXPECT_TRUE(connection.flush());
    connection.queueLine("PART");
    EXPECT_FALSE(connection.flush());
    EXPECT_EQ(connection.outBuffer(), "");
    EXPECT_FALSE(connection.sendRaw("PING\n"));
    EXPECT_TRUE(connection.receiveLines().empty());
    connection.close();
}

using ConnectionFlush = LoopbackTest;

TEST_F(ConnectionFlush, SendsAtMostOneChunkOfWholeLines)
{
    struct Case {
        const char* name;
        std::string buffer;
        size_t sent;
    };
    const Case cases[] = {
        {"exactly 512 bytes leave whole", line(299, 'a') + line(211, 'b'), 512},
        {"513 bytes leave up to the last newline in the first 512", line(300, 'a') + line(99, 'b') + line(111, 'c'),
         401},
        {"a 511-character line fills a chunk", line(511, 'a') + "PING\n", 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int peer = -1;
        Connection connection = openConnection(peer);
        for (size_t at = 0; at < c.buffer.size();) {
            size_t end = c.buffer.find('\n', at);
            connection.queueLine(c.buffer.substr(at, end - at));
            at = end + 1;
        }
        ASSERT_EQ(connection.outBuffer(), c.buffer);
        EXPECT_TRUE(connection.flush());
        EXPECT_EQ(connection.outBuffer(), c.buffer.substr(c.sent));
        EXPECT_EQ(readPlain(peer, c.sent), c.buffer.substr(0, c.sent));
        EXPECT_EQ(readBytes(peer, 1, 50), "");
        connection.close();
    }
}

// A keep-alive line queued ahead leaves with the very next chunk, however much waits,
// and the lines that waited before it still leave whole and in their order.
TEST_F(ConnectionFlush, AKeepAliveLineQueuedAheadLeavesWithTheNextChunk)
{
    int peer = -1;
    Connection connection = openConnection(peer);
    std::string waiting;
    for (int i = 0; i < 40; ++i) {
        const std::string text = "TALK " + std::to_string(i) + " " + std::string(90, 'x');
        connection.queueLine(text);
        waiting += text + "\n";
    }
    connection.queueAhead("PONG");
    while (!connection.outBuffer().empty())
        ASSERT_TRUE(connection.flush());
    EXPECT_EQ(readPlain(peer, 5 + waiting.size(), 5000), "PONG\n" + waiting);
    connection.close();
}

// Copies of a connection live in a growing array, as the server keeps them; every
// chunk still goes out on the one socket, in flush order.
TEST_F(ConnectionFlush, ManyChunksFromMovingCopiesArriveCompleteAndInOrder)
{
    int peer = -1;
    std::vector<Connection> connections;
    connections.push_back(openConnection(peer));
    std::string expected;
    for (int i = 0; i < 400; ++i) {
        std::string text = "TALK " + std::to_string(i) + " " + std::string(static_cast<size_t>(i % 37), 'z');
        connections.front().queueLine(text);
        expected += text + "\n";
    }
    int flushes = 0;
    while (!connections.front().outBuffer().empty() && flushes < 1000) {
        ASSERT_TRUE(connections.front().flush());
        connections.push_back(Connection());
        ++flushes;
    }
    EXPECT_GT(flushes, 10);
    EXPECT_EQ(readPlain(peer, expected.size()), expected);
}

TEST_F(ConnectionFlush, FlushedLinesGoOutBeforeAGracefulClose)
{
    int peer = -1;
    Connection connection = openConnection(peer);
    std::string expected;
    for (int i = 0; i < 60; ++i) {
        std::string text = "MESG line " + std::to_string(i);
        connection.queueLine(text);
        expected += text + "\n";
    }
    while (!connection.outBuffer().empty())
        ASSERT_TRUE(connection.flush());
    connection.closeAfterSending();
    EXPECT_EQ(connection.socket(), nullptr);
    EXPECT_EQ(readPlain(peer, expected.size()), expected);
    EXPECT_TRUE(waitForEof(peer, 10000));
}

using ConnectionReceive = LoopbackTest;

TEST_F(ConnectionReceive, SplitsLinesAndDropsNothingAcrossReceives)
{
    const std::string text = "SHIP 1 2 3\n\nTALK 0 hello\nPLUN 17 18\n";
    const std::vector<std::string> expected = {"SHIP 1 2 3", "", "TALK 0 hello", "PLUN 17 18"};
    std::string wire = scrambleText(text);
    for (size_t cut = 1; cut < wire.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        int peer = -1;
        Connection connection = openConnection(peer);
        ASSERT_TRUE(writeAll(peer, wire.substr(0, cut)));
        std::vector<std::string> lines = receiveOnce(connection);
        ASSERT_TRUE(writeAll(peer, wire.substr(cut)));
        std::vector<std::string> rest = receiveOnce(connection);
        lines.insert(lines.end(), rest.begin(), rest.end());
        EXPECT_EQ(lines, expected);
        connection.close();
        closePeer(peer);
    }
}

TEST_F(ConnectionReceive, KeepsAnUnterminatedTailForTheNextReceive)
{
    int peer = -1;
    Connection connection = openConnection(peer);
    std::string wire = scrambleText("A\nB\nC");
    ASSERT_TRUE(writeAll(peer, wire));
    EXPECT_EQ(receiveOnce(connection), (std::vector<std::string>{"A", "B"}));
    // The sender's state after "C" carries on into the next bytes.
    std::string whole = scrambleText("A\nB\nCD\n");
    ASSERT_TRUE(writeAll(peer, whole.substr(wire.size())));
    EXPECT_EQ(receiveOnce(connection), (std::vector<std::string>{"CD"}));
}

TEST_F(ConnectionReceive, DropsOverlongLinesAndLinesWithZeroBytes)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> expected;
        bool warned;
    };
    const Case cases[] = {
        {"a 1023-byte line split over two receives arrives whole", "Z\n" + line(1023, 'y') + "OK\n",
         {"Z", std::string(1023, 'y'), "OK"}, false},
        {"a 1024-byte line is dropped", line(1024, 'y') + "OK\n", {"OK"}, true},
        {"a line far past the limit is skipped to its end", line(5000, 'x') + "OK\n", {"OK"}, true},
        {"a line holding a zero byte is dropped", std::string("AB") + '\0' + "C\nOK\n", {"OK"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int peer = -1;
        Connection connection = openConnection(peer);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(writeAll(peer, scrambleBytes(c.text)));
        std::vector<std::string> lines = receiveThrough(connection, "OK");
        std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(lines, c.expected);
        EXPECT_EQ(output.find("WARNING!! Dropped a received line") != std::string::npos, c.warned) << output;
        connection.close();
        closePeer(peer);
    }
}

// A process may hold more than 1,024 descriptors (containers allow far more): a
// connection whose socket is numbered past select's FD_SETSIZE still receives, sends
// and is waited on, where a readiness check through select would end the process.
TEST_F(ConnectionReceive, WorksOnASocketNumberedPast1024)
{
    const rlim_t NEEDED = 1200;
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < NEEDED)
        GTEST_SKIP() << "the hard descriptor limit (" << limit.rlim_max << ") is below " << NEEDED;
    const rlimit before = limit;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < NEEDED) {
        limit.rlim_cur = NEEDED;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    }
    // Every number up to past 1,024 taken, so that the next sockets are given higher ones.
    std::vector<int> held;
    for (int fd = ::open("/dev/null", O_RDONLY); fd >= 0 && fd <= FD_SETSIZE; fd = ::open("/dev/null", O_RDONLY))
        held.push_back(fd);
    {
        int peer = -1;
        Connection connection = openConnection(peer);
        ASSERT_GT(connectedDescriptor(connection.socket()), FD_SETSIZE);
        ASSERT_GT(peer, FD_SETSIZE);
        EXPECT_TRUE(connection.receiveLines().empty());
        ASSERT_TRUE(writeAll(peer, scrambleText("IDEN 3 Nova\nARTI 1 2 3\n")));
        EXPECT_EQ(receiveThrough(connection, "ARTI 1 2 3"), (std::vector<std::string>{"IDEN 3 Nova", "ARTI 1 2 3"}));
        connection.queueCommand("TALK", "hello");
        ASSERT_TRUE(connection.flush());
        EXPECT_EQ(readPlain(peer, 11), "TALK hello\n");
        closePeer(peer);
        ASSERT_TRUE(testsupport::waitReadable(connection.socket(), 10000));
        EXPECT_TRUE(connection.receiveLines().empty());
        EXPECT_TRUE(connection.peerClosed());
        connection.close();
    }
    for (int fd : held)
        ::close(fd);
    setrlimit(RLIMIT_NOFILE, &before);
}

using ConnectionIds = LoopbackTest;

TEST_F(ConnectionIds, TakeTheSmallestFreeIdAndShareItAmongCopies)
{
    ASSERT_TRUE(connectionIdsInUse().empty());
    int peer = -1;
    std::vector<Connection> connections;
    for (int i = 0; i < 4; ++i)
        connections.push_back(openConnection(peer));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(connections[static_cast<size_t>(i)].id(), i);

    Connection staleCopy = connections[2];
    connections[2].close();
    EXPECT_EQ(staleCopy.socket(), nullptr);
    EXPECT_EQ(staleCopy.peerAddressText(), "Disconnected");
    EXPECT_EQ(connectionIdsInUse(), (std::vector<int32_t>{0, 1, 3}));

    Connection reused = openConnection(peer);
    EXPECT_EQ(reused.id(), 2);
    // Closing the stale copy again must not free the id its successor now holds.
    staleCopy.close();
    EXPECT_EQ(connectionIdsInUse(), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_NE(reused.socket(), nullptr);

    connections[0].close();
    Connection next = openConnection(peer);
    EXPECT_EQ(next.id(), 0);
}

TEST_F(ConnectionIds, TheLastCopyToGoFreesTheId)
{
    ASSERT_TRUE(connectionIdsInUse().empty());
    int peer = -1;
    {
        Connection first = openConnection(peer);
        Connection copy = first;
        { Connection other = copy; }
        EXPECT_EQ(connectionIdsInUse(), (std::vector<int32_t>{0}));
        EXPECT_NE(first.socket(), nullptr);
    }
    EXPECT_TRUE(connectionIdsInUse().empty());
    EXPECT_TRUE(waitForEof(peer, 10000));
}

using ConnectionKeepAlive = LoopbackTest;

TEST_F(ConnectionKeepAlive, PingsAfterFiveSecondsOfSilenceAtMostOncePerSecond)
{
    g_testTicks = 100000;
    setTickSource(testTicks);
    int peer = -1;
    Connection connection = openConnection(peer);
    struct Step {
        uint32_t ticksSinceReceive;
        bool pings;
    };
    const Step steps[] = {
        {4999, false}, {5000, false}, {5001, true}, {5500, false}, {6001, false}, {6002, true}, {9000, true},
    };
    for (const Step& step : steps) {
        g_testTicks = 100000 + step.ticksSinceReceive;
        connection.keepAlive();
        EXPECT_EQ(connection.outBuffer(), step.pings ? "PING\n" : "") << "at " << step.ticksSinceReceive;
        connection.flush();
    }
    // A received line puts the silence back to zero.
    connection.markReceived();
    g_testTicks = g_testTicks + 5000;
    connection.keepAlive();
    EXPECT_EQ(connection.outBuffer(), "");
    EXPECT_EQ(readPlain(peer, 15), "PING\nPING\nPING\n");
}

using ConnectionAddress = LoopbackTest;

TEST_F(ConnectionAddress, NamesTheDottedPeerAddress)
{
    int peer = -1;
    Connection connection = openConnection(peer);
    EXPECT_EQ(connection.peerAddressText(), "127.0.0.1");
    connection.close();
    EXPECT_EQ(connection.peerAddressText(), "Disconnected");
}
