// The server's clock-driven rules: the win countdown and the new game it starts, the
// inactivity kicks at a new game, the silence drop, the keep-alive pings and the
// uptime notices. In-process, the loop runs its passes on a fake clock and every rule
// is checked at its exact millisecond; the real binary then shows, in real time, that
// its loop is wired to the real clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "net/drop_log.h"
#include "net/scrambler.h"
#include "net/server.h"
#include "net/server_log.h"
#include "net/wire.h"
#include "tests/harness/server_harness.h"
#include "tests/support/log_capture.h"
#include "tests/support/log_record.h"
#include "tests/support/sockets.h"
#include "world/prize.h"
#include "world/util/clock.h"

namespace {

// The fake clock: milliseconds since the loop started, and whole seconds from a
// time of day that begins a second at millisecond 0.
std::atomic<uint32_t> g_fakeMs{0};
const int64_t FAKE_START_SECONDS = 1234567890;

const size_t STAMP_LENGTH = testsupport::LOG_STAMP_LENGTH;

uint32_t fakeTicks() { return g_fakeMs.load(); }
int64_t fakeSeconds() { return FAKE_START_SECONDS + g_fakeMs.load() / 1000; }
void noSleep(uint32_t) {}

// Bound for what a test waits on in real time (a connect being accepted, a line).
const int WAIT_MS = 30000;

// A line the loop wrote in the pass at `ms`: the log record after its time stamp,
// with the connection columns as "[id] " (none for a broadcast).
struct PassLine {
    uint32_t ms;
    std::string text;
    bool operator==(const PassLine& other) const { return ms == other.ms && text == other.text; }
};

std::ostream& operator<<(std::ostream& out, const PassLine& line) { return out << line.ms << ": " << line.text; }

// The records of the loop's rules; a sender's warning (which the fake clock can
// provoke, a send taking "long" while passes run on) is not one of them.
bool isServerRecord(const std::string& line)
{
    const std::string warning = LOG_SENT_MARK + std::string(CMD_WARN) + " ";
    return testsupport::isLogRecord(line) &&
           line.compare(STAMP_LENGTH + LOG_CONNECTION_COLUMNS, warning.size(), warning) != 0;
}

std::string passLineText(const std::string& record)
{
    const std::string columns = record.substr(STAMP_LENGTH, LOG_CONNECTION_COLUMNS);
    const std::string rest = record.substr(STAMP_LENGTH + LOG_CONNECTION_COLUMNS + 1);
    if (columns == std::string(LOG_CONNECTION_COLUMNS, ' '))
        return rest;
    const size_t hash = columns.find('#');
    const size_t close = columns.find(']');
    std::string id = columns.substr(hash + 1, close - hash - 1);
    id.erase(0, id.find_first_not_of(' '));
    return "[" + id + "] " + rest;
}

class ServerOnAFakeClock : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_fakeMs = 0;
        m_ticksBefore = tickSource();
    }
    // The loop puts back the tick source it found.
    void TearDown() override
    {
        m_loop.reset();
        EXPECT_EQ(tickSource(), m_ticksBefore);
    }

    // The loop with its first game; with the listener when clients are to connect.
    void startLoop(bool listen)
    {
        if (listen) {
            ASSERT_TRUE(m_server.openListener());
        }
        m_loop.reset(new ServerLoop(m_server, ServerClock{fakeSeconds, fakeTicks, noSleep}));
    }

    // One pass at the clock's time; the server's records it wrote are kept, whole
    // and as pass lines.
    void pass()
    {
        m_log.clear();
        m_loop->runPass();
        for (const std::string& record : m_log.lines()) {
            if (isServerRecord(record)) {
                m_written.push_back(PassLine{g_fakeMs.load(), passLineText(record)});
                m_records.push_back(record);
            }
        }
    }

    // Passes 50 ms apart from the clock's time up to and including `ms`; before each,
    // whatever `before` does at that time (the lines the test feeds the server).
    void runTo(uint32_t ms, const std::function<void(uint32_t)>& before = nullptr)
    {
        for (; g_fakeMs.load() <= ms; g_fakeMs += SERVER_LOOP_SLEEP_MS) {
            if (before)
                before(g_fakeMs.load());
            pass();
        }
    }

    // Connects a client that never answers a ping and runs passes, the clock standing
    // still, until the server has accepted it. Its position in the server's list.
    size_t connect(TestClient& client)
    {
        client.setAnswerPings(false);
        EXPECT_TRUE(client.connect());
        const size_t before = m_server.connectionCount();
        const int64_t giveUp = nowMs() + WAIT_MS;
        while (m_server.connectionCount() == before && nowMs() < giveUp)
            pass();
        EXPECT_EQ(m_server.connectionCount(), before + 1);
        return before;
    }

    // Connects the clients (as connect does) and has each join, its join reply and the
    // others' news of it flushed; their positions in the server's list.
    std::vector<size_t> connectJoined(const std::vector<TestClient*>& clients)
    {
        std::vector<size_t> positions;
        for (TestClient* client : clients)
            positions.push_back(connect(*client));
        for (size_t position : positions)
            EXPECT_TRUE(m_server.handleLine(position, "JOIN 329"));
        for (size_t chunks = 0; chunks < clients.size() * clients.size(); ++chunks)
            m_server.flushConnections();
        return positions;
    }

    // The captains at these positions plunder stars 10000000 onwards in turn, the
    // server handling each line; the stars, in the order sent.
    std::vector<int32_t> plunderInTurn(const std::vector<size_t>& positions, int32_t stars)
    {
        std::vector<int32_t> kept;
        for (int32_t i = 0; i < stars; ++i) {
            kept.push_back(10000000 + i);
            EXPECT_TRUE(m_server.handleLine(positions[i % positions.size()], "PLUN " + std::to_string(kept.back())));
        }
        return kept;
    }

    // The plunders of a game are not bounded per address here (the address tests show
    // that bound), so that three captains may fill the game's list.
    static AddressLimits unboundedPlunders()
    {
        AddressLimits limits;
        limits.plundersPerCaptain = 0;
        return limits;
    }

    // Passes 50 ms apart while `going` holds, at most `passes` of them; before each, the
    // captains not at the positions given answer a keep-alive once a second, and after
    // each the clients given read what has come.
    void passWhile(const std::function<bool()>& going, int passes, const std::vector<size_t>& quiet,
                   const std::vector<TestClient*>& readers)
    {
        for (int i = 0; i < passes && going(); ++i) {
            g_fakeMs += SERVER_LOOP_SLEEP_MS;
            if (g_fakeMs.load() % 1000 == 0) {
                for (size_t position = 0; position < m_server.connectionCount(); ++position) {
                    if (std::find(quiet.begin(), quiet.end(), position) == quiet.end()) {
                        ASSERT_TRUE(m_server.handleLine(position, "PONG"));
                    }
                }
            }
            pass();
            for (TestClient* reader : readers)
                reader->poll();
        }
    }

    TickSource m_ticksBefore = nullptr;
    testsupport::LogCapture m_log;
    GameServer m_server{unboundedPlunders()};
    std::unique_ptr<ServerLoop> m_loop;
    std::vector<PassLine> m_written;
    std::vector<std::string> m_records;
};

}  // namespace

TEST_F(ServerOnAFakeClock, CountdownNewGamesKicksAndSilenceDropsComeAtTheirExactMilliseconds)
{
    startLoop(true);
    // Taken in at millisecond 0: the winner, who flies; the idle one, who only keeps
    // its line alive (and wins the second time); a silent one; and two that never
    // join, one silent, one keeping its line alive.
    TestClient winnerClient, idleClient, silentClient, unjoinedSilentClient, unjoinedClient, lateClient;
    const size_t winner = connect(winnerClient);
    const size_t idle = connect(idleClient);
    const size_t silent = connect(silentClient);
    const size_t unjoinedSilent = connect(unjoinedSilentClient);
    const size_t unjoined = connect(unjoinedClient);
    ASSERT_FALSE(HasFailure());
    for (size_t position : {winner, idle, silent})
        ASSERT_TRUE(m_server.handleLine(position, "JOIN 329"));
    const auto idOf = [&](size_t position) { return std::to_string(m_server.connection(position).id()); };
    const std::string winnerId = idOf(winner), idleId = idOf(idle), silentId = idOf(silent);
    const std::string unjoinedSilentId = idOf(unjoinedSilent), unjoinedId = idOf(unjoined);
    const std::string winnerName = m_server.connection(winner).name();
    const std::string idleName = m_server.connection(idle).name();
    m_written.clear();

    size_t late = 0;
    std::string lateId;
    std::string secondGameSetup;
    const auto feed = [&](uint32_t ms) {
        // Those that stay answer a ping a second; the silent ones never do.
        if (ms % 1000 == 0) {
            for (size_t position = 0; position < m_server.connectionCount(); ++position) {
                if (idOf(position) != silentId && idOf(position) != unjoinedSilentId) {
                    ASSERT_TRUE(m_server.handleLine(position, "PONG"));
                }
            }
        }
        if (ms == 1000) {
            ASSERT_TRUE(m_server.handleLine(winner, "SHIP " + shipPayload(0)));
            ASSERT_TRUE(m_server.handleLine(winner, "SHIP " + shipPayload(1)));
            ASSERT_TRUE(m_server.handleLine(winner, "PLUN 31250"));
        }
        if (ms == 2950) {
            ASSERT_TRUE(m_server.handleLine(winner, "VICT"));
        }
        // Ten seconds into the countdown a second win starts it again from 30 (the idle
        // one keeps its place: only later ones were dropped).
        if (ms == 12950) {
            ASSERT_TRUE(m_server.handleLine(idle, "VICT"));
        }
        if (ms == 42950) {
            EXPECT_EQ(m_server.plunderList(), std::vector<std::string>{"31250"});
        }
        // The next game: the winner, active no more, sends only the ship its client
        // sends on the setup; one who joins during the game does the same, and wins.
        if (ms == 44000) {
            ASSERT_EQ(m_server.connectionCount(), 1u);
            EXPECT_TRUE(m_server.plunderList().empty());
            secondGameSetup = getGameSetup();
            ASSERT_TRUE(m_server.handleLine(0, "SHIP " + shipPayload(2)));
            late = connect(lateClient);
            lateId = idOf(late);
            ASSERT_TRUE(m_server.handleLine(late, "JOIN 329"));
            ASSERT_TRUE(m_server.handleLine(late, "SHIP " + shipPayload(3)));
            ASSERT_TRUE(m_server.handleLine(late, "VICT"));
        }
    };
    runTo(76000, feed);
    ASSERT_FALSE(HasFailure());

    // The request is taken in the pass at 2950 ms, in second 2; the notices go by
    // whole seconds of the clock, the first in the first pass of second 3.
    const std::vector<PassLine> expected = {
        {3000, "<< WAIT 30"},
        {8000, "<< WAIT 25"},
        // Last heard at 0 ms: more than 10000 ms of silence first at 10050, the later
        // connection first; only the one that joined is announced.
        {10050, "[" + unjoinedSilentId + "] >> DEAD "},
        {10050, "[" + silentId + "] >> DEAD "},
        {10050, "<< PART " + silentId},
        // The second win, taken at 12950 ms in second 12.
        {13000, "<< WAIT 30"},
        {18000, "<< WAIT 25"},
        {23000, "<< WAIT 20"},
        {28000, "<< WAIT 15"},
        {33000, "<< WAIT 10"},
        {38000, "<< WAIT 5"},
        // Second 42 is the deadline; the first pass past it starts the game. Whoever
        // did nothing but join since the last game is kicked, last accepted first; one
        // that never joined is kicked without a name but still announced.
        {43000, "[" + unjoinedId + "] << KICK Inactivity"},
        {43000, "<< BROA  has been kicked for inactivity."},
        {43000, "<< PART " + unjoinedId},
        {43000, "[" + idleId + "] << KICK Inactivity"},
        {43000, "<< BROA " + idleName + " has been kicked for inactivity."},
        {43000, "<< PART " + idleId},
        {43000, "<< ARTI " + secondGameSetup},
        {44000, "[" + lateId + "] >> CONN "},
        {44000, "[" + lateId + "] << BROA " + welcomeText()},
        // The late one's win, taken in second 44.
        {45000, "<< WAIT 30"},
        {50000, "<< WAIT 25"},
        {55000, "<< WAIT 20"},
        {60000, "<< WAIT 15"},
        {65000, "<< WAIT 10"},
        {70000, "<< WAIT 5"},
        {75000, "[" + winnerId + "] << KICK Inactivity"},
        {75000, "<< BROA " + winnerName + " has been kicked for inactivity."},
        {75000, "<< PART " + winnerId},
        {75000, "<< ARTI " + getGameSetup()},
    };
    EXPECT_EQ(m_written, expected);
    EXPECT_EQ(m_loop->restartCountdown(), -1);
    ASSERT_EQ(m_server.connectionCount(), 1u);
    EXPECT_EQ(std::to_string(m_server.connection(0).id()), lateId);
    EXPECT_EQ(m_server.connection(0).activity(), 0);
}

// A peer that sends a burst of lines the server drops and then leaves, all inside one
// second: the log writes a handful of drops in full, then the summary of the rest as a
// record of that peer's connection, and only then the leave.
TEST_F(ServerOnAFakeClock, ABurstOfDroppedLinesBeforeALeaveIsSummedUpBeforeTheLeave)
{
    startLoop(true);
    TestClient peer;
    const size_t position = connect(peer);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(m_server.handleLine(position, "JOIN 329"));
    const std::string id = std::to_string(m_server.connection(position).id());
    const int BAD_LINES = 20;
    std::string burst;
    for (int i = 0; i < BAD_LINES; ++i)
        burst += "TALK hi\r" + std::to_string(i) + "\n";
    ASSERT_TRUE(peer.sendText(burst + "PART\n"));
    // The clock stands still: every line is handled in one second of it.
    const int64_t giveUp = nowMs() + WAIT_MS;
    while (m_server.connectionCount() > 0 && nowMs() < giveUp)
        pass();
    ASSERT_EQ(m_server.connectionCount(), 0u);

    std::vector<std::string> ends;
    for (const PassLine& line : m_written)
        if (line.text.find("DROP ") != std::string::npos || line.text.find("PART") != std::string::npos)
            ends.push_back(line.text);
    std::vector<std::string> expected(DROP_LOG_BURST,
                                      "[" + id + "] >> DROP TALK line holding a carriage return: not handled");
    expected.push_back("[" + id + "] >> DROP " + dropSummaryText(BAD_LINES - DROP_LOG_BURST));
    expected.push_back("[" + id + "] >> PART ");
    expected.push_back("<< PART " + id);
    EXPECT_EQ(ends, expected);

    // The summary's record has a time stamp and the connection's id and address in the
    // columns that the record of the connection's acceptance has.
    std::string accepted, summary;
    for (const std::string& record : m_records) {
        if (record.find(">> CONN ") != std::string::npos)
            accepted = record;
        if (record.find(dropSummaryText(BAD_LINES - DROP_LOG_BURST)) != std::string::npos)
            summary = record;
    }
    ASSERT_FALSE(accepted.empty());
    ASSERT_FALSE(summary.empty());
    EXPECT_EQ(summary.substr(STAMP_LENGTH, LOG_CONNECTION_COLUMNS), accepted.substr(STAMP_LENGTH, LOG_CONNECTION_COLUMNS));
    EXPECT_NE(summary.find(" [ID#"), std::string::npos);
    EXPECT_NE(summary.find("(" + peer.sourceAddress() + ")"), std::string::npos) << summary;
    EXPECT_EQ(summary.substr(0, STAMP_LENGTH).find_first_not_of("0123456789/: "), std::string::npos) << summary;
}

TEST_F(ServerOnAFakeClock, UptimeNoticesComeEveryFifteenMinutesToTheMillisecond)
{
    startLoop(false);
    runTo(90 * 60 * 1000 + 100);
    const uint32_t quarter = 15 * 60 * 1000;
    std::vector<PassLine> expected;
    const char* texts[] = {"0h0m.", "0h15m.", "0h30m.", "0h45m.", "1h0m.", "1h15m.", "1h30m."};
    for (uint32_t i = 0; i < 7; ++i)
        expected.push_back(PassLine{i * quarter, std::string("<< BROA Server online for ") + texts[i]});
    EXPECT_EQ(m_written, expected);
}

// One sender's chat waits at each recipient up to its share, and no further while it
// waits: a recipient that has not flushed gets no more of it (each refusal a drop
// record of the sender, rate-limited), while other senders still get in; once a flush
// has taken it, the share is free again.
TEST_F(ServerOnAFakeClock, ASendersChatWaitsAtEachRecipientOnlyUpToItsShare)
{
    startLoop(true);
    TestClient aClient, bClient, cClient;
    const std::vector<size_t> positions = connectJoined({&aClient, &bClient, &cClient});
    ASSERT_FALSE(HasFailure());
    const size_t a = positions[0], b = positions[1], c = positions[2];
    const int32_t aId = m_server.connection(a).id(), bId = m_server.connection(b).id();
    m_log.clear();

    // The longest chat lines: every relayed line of a sender has the same length.
    const std::string text(TALK_TEXT_MAX, 'x');
    const auto talk = [&](size_t sender) { return m_server.handleLine(sender, "TALK " + text); };
    const size_t relayed = ("TALK " + std::to_string(aId) + " " + text + "\n").size();
    const size_t fitting = RELAY_SHARE_BYTES / relayed;
    ASSERT_LT(fitting, static_cast<size_t>(CHAT_BURST_LINES));
    for (int i = 0; i < CHAT_BURST_LINES; ++i)
        ASSERT_TRUE(talk(a));
    // Chat comes back to its sender too.
    for (size_t recipient : {a, b, c}) {
        EXPECT_EQ(m_server.connection(recipient).waitingBytesFrom(aId), fitting * relayed);
        EXPECT_EQ(m_server.connection(recipient).outBuffer().size(), fitting * relayed);
    }
    // Every line was handled and logged; the refusals are drop records of the sender.
    EXPECT_EQ(m_log.linesWith(">> TALK ").size(), static_cast<size_t>(CHAT_BURST_LINES));
    const std::vector<std::string> refusals =
        m_log.linesWith(">> DROP TALK line not relayed to 3 captains who still have its earlier lines waiting");
    EXPECT_EQ(refusals.size(), CHAT_BURST_LINES - fitting);
    for (const std::string& refusal : refusals)
        EXPECT_NE(refusal.find("[ID#  " + std::to_string(aId) + "]"), std::string::npos) << refusal;

    ASSERT_TRUE(talk(b));
    EXPECT_EQ(m_server.connection(c).waitingBytesFrom(bId), relayed);
    // Two recipients have flushed, one not: refused at one captain, and said so.
    for (size_t flushed : {a, c}) {
        for (int i = 0; i < 3; ++i)
            m_server.connection(flushed).flush();
    }
    g_fakeMs += DROP_LOG_WINDOW_MS;
    m_log.clear();
    ASSERT_TRUE(talk(a));
    EXPECT_EQ(m_log.linesWith(">> DROP TALK line not relayed to 1 captain who still has its earlier lines waiting")
                  .size(),
              1u);
    EXPECT_EQ(m_server.connection(c).waitingBytesFrom(aId), relayed);
    for (int i = 0; i < 10; ++i)
        m_server.flushConnections();
    ASSERT_TRUE(talk(a));
    EXPECT_EQ(m_server.connection(b).waitingBytesFrom(aId), relayed);
}

// Plunders and wins are state every captain must have: they wait at a recipient
// outside the sender's share, in order behind what waits there, however full the
// share and however long nothing is flushed. Plunders waiting at one recipient join
// lines of ten stars; a captain's win is relayed once a game, a repeated one only
// starts the countdown again.
TEST_F(ServerOnAFakeClock, PlundersAndAWinReachARecipientWhereTheSendersShareIsFull)
{
    startLoop(true);
    TestClient aClient, bClient, cClient;
    const std::vector<size_t> positions = connectJoined({&aClient, &bClient, &cClient});
    ASSERT_FALSE(HasFailure());
    const size_t a = positions[0], b = positions[1], c = positions[2];
    const std::string aId = std::to_string(m_server.connection(a).id());
    const std::string cId = std::to_string(m_server.connection(c).id());
    m_log.clear();

    const std::string text(TALK_TEXT_MAX, 'x');
    for (int i = 0; i < CHAT_BURST_LINES; ++i)
        ASSERT_TRUE(m_server.handleLine(a, "TALK " + text));
    const std::string chat = m_server.connection(b).outBuffer();
    // a's share at b is full.
    const size_t talkLine = ("TALK " + aId + " " + text + "\n").size();
    ASSERT_GT(m_server.connection(b).waitingBytesFrom(m_server.connection(a).id()) + talkLine, RELAY_SHARE_BYTES);

    // 25 plunders, c's chat after the twelfth.
    std::string lines[3];
    for (int i = 0; i < 25; ++i) {
        const std::string star = std::to_string(10000000 + i);
        ASSERT_TRUE(m_server.handleLine(a, "PLUN " + star));
        lines[i < 20 ? i / 10 : 2] += (i % 10 == 0 ? "PLUN " : " ") + star;
        if (i == 11) {
            ASSERT_TRUE(m_server.handleLine(c, "TALK after twelve"));
        }
    }
    ASSERT_TRUE(m_server.handleLine(a, "VICT"));
    EXPECT_TRUE(m_server.restartRequested());
    const std::string expected = chat + lines[0] + "\n" + lines[1] + "\nTALK " + cId + " after twelve\n" + lines[2] +
                                 "\nVICT " + aId + "\n";
    EXPECT_EQ(m_server.connection(b).outBuffer(), expected);
    EXPECT_TRUE(m_log.linesWith(">> DROP PLUN").empty());
    EXPECT_TRUE(m_log.linesWith(">> DROP VICT").empty());

    ASSERT_TRUE(m_server.handleLine(a, "VICT"));
    EXPECT_EQ(m_server.connection(b).outBuffer(), expected);
    EXPECT_EQ(m_log.linesWith(">> DROP VICT already relayed in this game").size(), 1u);
    EXPECT_TRUE(m_server.restartRequested());
}

// A long replay is read from the kept list as the joiner's flushes take it: the
// joiner's out-buffer holds none of it between passes, the keep-alive goes ahead of
// it, what is relayed to the joiner meanwhile goes out amid it, and a star kept after
// the join comes in the replay, once, rather than as a relay. The reply is "IDEN",
// "ARTI", the "PLAY" lines, then the stars; the log has one record of the replay,
// once it has been written.
TEST_F(ServerOnAFakeClock, ALongReplayIsReadFromTheKeptListAsItLeavesWithWhatComesMeanwhileAmidIt)
{
    startLoop(true);
    TestClient aClient, bClient, cClient, joinerClient;
    const std::vector<size_t> positions = connectJoined({&aClient, &bClient, &cClient});
    ASSERT_FALSE(HasFailure());
    // 3,000 stars, some 28 KB of replay, from three captains in turn.
    std::vector<int32_t> kept = plunderInTurn(positions, 3000);
    ASSERT_FALSE(HasFailure());
    const size_t joiner = connect(joinerClient);
    ASSERT_FALSE(HasFailure());
    m_log.clear();
    ASSERT_TRUE(m_server.handleLine(joiner, "JOIN 329"));
    EXPECT_TRUE(m_log.linesWith("<< PLUN ").empty());
    EXPECT_EQ(m_log.linesWith("<< PLAY ").size(), 3u);
    EXPECT_EQ(m_server.connection(joiner).outBuffer().find("PLUN "), std::string::npos);

    // Meanwhile the others chat, plunder and fly; the keep-alive falls due at once.
    const size_t a = positions[0];
    const std::string aId = std::to_string(m_server.connection(a).id());
    ASSERT_TRUE(m_server.handleLine(a, "TALK meanwhile"));
    ASSERT_TRUE(m_server.handleLine(a, "PLUN 20000000"));
    kept.push_back(20000000);
    ASSERT_TRUE(m_server.handleLine(a, "SHIP " + shipPayload(7)));
    g_fakeMs += KEEPALIVE_SILENCE_MS + 1;
    const int64_t giveUp = nowMs() + WAIT_MS;
    while (receivedJoinReply(joinerClient).stars.size() < kept.size() && nowMs() < giveUp) {
        pass();
        joinerClient.poll();
        ASSERT_EQ(m_server.connection(joiner).outBuffer().find("PLUN "), std::string::npos);
    }
    const ReceivedJoinReply reply = receivedJoinReply(joinerClient);
    EXPECT_EQ(reply.stars, kept);
    const std::vector<std::string>& lines = joinerClient.lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1].compare(0, 5, "IDEN "), 0);
    EXPECT_EQ(lines[2].compare(0, 5, "ARTI "), 0);
    std::vector<std::string> plays;
    for (size_t position : positions)
        plays.push_back("PLAY " + std::to_string(m_server.connection(position).id()) + " " +
                        m_server.connection(position).name());
    EXPECT_EQ(reply.plays, plays);
    EXPECT_EQ(reply.after, (std::vector<std::string>{"TALK " + aId + " meanwhile", "SHIP " + aId + " " + shipPayload(7)}));
    // The keep-alive and the relayed lines came in the stream ahead of the last stars.
    const size_t lastStar = static_cast<size_t>(
        std::find_if(lines.rbegin(), lines.rend(), [](const std::string& line) { return line.compare(0, 5, "PLUN ") == 0; })
            .base() - lines.begin()) - 1;
    ASSERT_GT(joinerClient.pingsSeen(), 0);
    EXPECT_LT(joinerClient.linesBeforeFirstPing(), lastStar);
    const auto shipLine = std::find(lines.begin(), lines.end(), "SHIP " + aId + " " + shipPayload(7));
    EXPECT_LT(static_cast<size_t>(shipLine - lines.begin()), lastStar);
    std::vector<std::string> replayRecords;
    for (const std::string& record : m_records) {
        if (record.find("<< PLUN ") != std::string::npos)
            replayRecords.push_back(record);
    }
    ASSERT_EQ(replayRecords.size(), 1u);
    EXPECT_NE(replayRecords[0].find("<< PLUN replay of 3001 stars in 301 lines"), std::string::npos);
}

// 100,000 stars kept; a joiner reads at the real client's pace (1 KB a 30 ms frame),
// its reply leaving over many seconds, while a captain says a line of 110 characters
// every 1.5 s, within the chat rate: the joiner and an observer each get all eight,
// the replay is whole and in order, and no relay is refused.
TEST_F(ServerOnAFakeClock, AJoinerTakingAHundredThousandStarReplyAtTheClientsPaceLosesNoChat)
{
    startLoop(true);
    TestClient aClient, bClient, xClient, observerClient, joinerClient;
    const std::vector<size_t> plunderers = connectJoined({&aClient, &bClient});
    ASSERT_FALSE(HasFailure());
    m_server.setLogging(false);
    const std::vector<int32_t> kept = plunderInTurn(plunderers, static_cast<int32_t>(PLUNDER_GAME_MAX_STARS));
    m_server.setLogging(true);
    ASSERT_FALSE(HasFailure());
    // The speaker and the observer join and read their replays as fast as they can.
    const std::vector<size_t> readers = connectJoined({&xClient, &observerClient});
    ASSERT_FALSE(HasFailure());
    const size_t x = readers[0];
    StarCounter xStars, observerStars, joinerStars;
    passWhile([&] { return observerStars.count(observerClient) < kept.size() || xStars.count(xClient) < kept.size(); },
              100000, {}, {&xClient, &observerClient});
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(receivedJoinReply(observerClient).stars.size(), kept.size());

    // One receive of what the client reads in 50 ms at each pass, into the receive
    // buffer of a client at that pace (the system's default, 128 KB): set, since passes
    // that run faster than the server's clock would have the system grow it, and its
    // window then opens only after far more has been read.
    joinerClient.setReadPace(1024 * SERVER_LOOP_SLEEP_MS / 30, 0);
    joinerClient.setReceiveBuffer(64 * 1024);
    const size_t joiner = connect(joinerClient);
    ASSERT_FALSE(HasFailure());
    m_log.clear();
    ASSERT_TRUE(m_server.handleLine(joiner, "JOIN 329"));
    const std::string xId = std::to_string(m_server.connection(x).id());
    std::vector<std::string> talks;
    const uint32_t joinedAt = g_fakeMs.load();
    passWhile(
        [&] {
            if (talks.size() < 8 && g_fakeMs.load() >= joinedAt + 1500 * talks.size()) {
                std::string text = "line " + std::to_string(talks.size()) + " ";
                text += std::string(110 - text.size(), 'c');
                EXPECT_TRUE(m_server.handleLine(x, "TALK " + text));
                talks.push_back("TALK " + xId + " " + text);
            }
            return talks.size() < 8 || joinerStars.count(joinerClient) < kept.size() ||
                   std::find(joinerClient.lines().begin(), joinerClient.lines().end(), talks.back()) ==
                       joinerClient.lines().end();
        },
        100000, {joiner}, {&xClient, &observerClient, &joinerClient});
    ASSERT_FALSE(HasFailure());
    const uint32_t tookMs = g_fakeMs.load() - joinedAt;
    const ReceivedJoinReply reply = receivedJoinReply(joinerClient);
    EXPECT_EQ(reply.stars, kept);
    const ReceivedJoinReply observed = receivedJoinReply(observerClient);
    for (const std::string& talk : talks) {
        EXPECT_GE(reply.indexAfter(talk), 0) << talk;
        EXPECT_GE(observed.indexAfter(talk), 0) << talk;
    }
    // Longer than the chat: the lines came amid it.
    EXPECT_GT(tookMs, 8 * 1500u);
    EXPECT_TRUE(m_log.linesWith(">> DROP").empty());
    EXPECT_TRUE(m_log.linesWith(">> DEAD").empty());
    std::printf("the 100,000-star reply at the client's pace took %u ms of the server's clock\n",
                static_cast<unsigned>(tookMs));
}

// For a reader slower than a chunk a pass (5 KB a second), what waits between the
// server and its side stays below LINK_WAITING_MAX_BYTES and a chunk at every pass,
// however long its out-buffer; it still gets its reply and its chat.
TEST_F(ServerOnAFakeClock, ASlowReaderIsNeverSentMoreThanItsLinkBudgetAhead)
{
    startLoop(true);
    TestClient aClient, bClient, joinerClient;
    const std::vector<size_t> positions = connectJoined({&aClient, &bClient});
    ASSERT_FALSE(HasFailure());
    const std::vector<int32_t> kept = plunderInTurn(positions, 5000);
    ASSERT_FALSE(HasFailure());
    // What the test sees waiting (flushed, less what the peer's side has taken) counts a
    // chunk twice while a send that has just returned is being noted.
    const size_t bound = LINK_WAITING_MAX_BYTES + 2 * NET_SEND_CHUNK;
    // 256 bytes a pass, and a small receive buffer: what its side cannot take waits at
    // the server.
    joinerClient.setReceiveBuffer(4096);
    joinerClient.setReadPace(256, 0);
    const size_t joiner = connect(joinerClient);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(m_server.handleLine(joiner, "JOIN 329"));
    size_t most = 0;
    int passes = 0;
    passWhile(
        [&] {
            const Connection& link = m_server.connection(joiner);
            most = std::max<size_t>(most, link.flushedBytes() - link.bytesTakenByPeer());
            EXPECT_LE(link.flushedBytes() - link.bytesTakenByPeer(), bound);
            if (++passes % 20 == 0) {
                EXPECT_TRUE(m_server.handleLine(positions[0], "TALK still here " + std::to_string(passes)));
            }
            return receivedJoinReply(joinerClient).stars.size() < kept.size();
        },
        10000, {joiner}, {&aClient, &bClient, &joinerClient});
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(receivedJoinReply(joinerClient).stars, kept);
    // It took many passes, its budget filled.
    EXPECT_GT(passes, 150);
    EXPECT_GT(most, LINK_WAITING_MAX_BYTES / 2);
    EXPECT_GE(receivedJoinReply(joinerClient).indexAfter("TALK " + std::to_string(m_server.connection(positions[0]).id()) +
                                                         " still here 20"),
              0);
}

// A joiner whose long reply leaves is heard from while its side takes the reply, and
// its silence limit is REPLY_SILENCE_MS: one that stops reading is still there past the
// usual limit, and dropped once that much silence has passed.
TEST_F(ServerOnAFakeClock, AJoinerThatStopsTakingItsLongReplyIsDroppedAfterTheReplysLimit)
{
    startLoop(true);
    TestClient aClient, bClient, joinerClient;
    const std::vector<size_t> positions = connectJoined({&aClient, &bClient});
    ASSERT_FALSE(HasFailure());
    plunderInTurn(positions, 3000);
    ASSERT_FALSE(HasFailure());
    joinerClient.setReceiveBuffer(4096);
    joinerClient.setReading(false);
    const size_t joiner = connect(joinerClient);
    ASSERT_FALSE(HasFailure());
    const std::string joinerId = std::to_string(m_server.connection(joiner).id());
    const uint32_t joinedAt = g_fakeMs.load();
    ASSERT_TRUE(m_server.handleLine(joiner, "JOIN 329"));
    const std::string dead = "[" + joinerId + "] >> DEAD ";
    uint32_t droppedAt = 0;
    const auto others = [&](uint32_t ms) {
        // The others keep their lines alive.
        if (ms % 1000 == 0) {
            for (size_t position = 0; position < m_server.connectionCount(); ++position) {
                if (m_server.connection(position).id() != std::stoi(joinerId)) {
                    ASSERT_TRUE(m_server.handleLine(position, "PONG"));
                }
            }
        }
    };
    for (uint32_t ms = g_fakeMs.load(); droppedAt == 0 && ms <= joinedAt + 4 * REPLY_SILENCE_MS;
         ms += SERVER_LOOP_SLEEP_MS) {
        g_fakeMs = ms;
        others(ms);
        const size_t before = m_written.size();
        pass();
        for (size_t i = before; i < m_written.size(); ++i) {
            if (m_written[i].text == dead)
                droppedAt = ms;
        }
    }
    ASSERT_GT(droppedAt, 0u);
    EXPECT_GT(droppedAt - joinedAt, static_cast<uint32_t>(REPLY_SILENCE_MS));
    EXPECT_EQ(m_server.connectionCount(), 2u);
}

// A new game while a replay is being written ends it: the stars that have gone are
// the first of the kept list, its record says how many, and no star of the old game
// comes after the new setup.
TEST_F(ServerOnAFakeClock, ANewGameEndsAReplayBeingWritten)
{
    startLoop(true);
    TestClient aClient, bClient, joinerClient;
    const std::vector<size_t> positions = connectJoined({&aClient, &bClient});
    ASSERT_FALSE(HasFailure());
    const std::vector<int32_t> kept = plunderInTurn(positions, 2000);
    ASSERT_FALSE(HasFailure());
    joinerClient.setReceiveBuffer(4096);
    joinerClient.setReadPace(256, 0);
    const size_t joiner = connect(joinerClient);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(m_server.handleLine(joiner, "JOIN 329"));
    m_log.clear();
    // A part of the replay leaves.
    passWhile([&] { return receivedJoinReply(joinerClient).stars.size() < 100; }, 1000, {joiner}, {&joinerClient});
    ASSERT_FALSE(HasFailure());
    for (const std::string& record : m_records)
        ASSERT_EQ(record.find("<< PLUN replay"), std::string::npos);
    // Active enough to stay through the new game's kicks.
    for (size_t i = 0; i < m_server.connectionCount(); ++i) {
        m_server.connection(i).countActivity(true);
        m_server.connection(i).countActivity(true);
    }
    m_server.startNewGame();
    const std::vector<std::string> records = m_log.linesWith("<< PLUN replay of ");
    // The star plundered next is the new game's, and it comes as a relay.
    ASSERT_TRUE(m_server.handleLine(positions[0], "PLUN 20000000"));
    passWhile([&] { return joinerClient.countUnread("ARTI ") < 2 || joinerClient.countUnread("PLUN 20000000") == 0; },
              10000, {joiner}, {&joinerClient});
    ASSERT_FALSE(HasFailure());
    const ReceivedJoinReply reply = receivedJoinReply(joinerClient);
    ASSERT_FALSE(reply.stars.empty());
    EXPECT_LT(reply.stars.size(), kept.size());
    EXPECT_TRUE(std::equal(reply.stars.begin(), reply.stars.end(), kept.begin()));
    EXPECT_EQ(reply.plays.size(), 2u);
    EXPECT_EQ(reply.after, (std::vector<std::string>{"ARTI " + getGameSetup(), "PLUN 20000000"}));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].find("replay of " + std::to_string(reply.stars.size()) + " stars"), std::string::npos);
}

// A ship report is a state: of each sender, only its newest waits at a recipient, in
// the place of the one before and outside the sender's share, so that however many it
// sends (every captain answers each join with one), its chat and plunders still go
// out, in their order. Every report is handled and logged.
TEST_F(ServerOnAFakeClock, OnlyTheNewestShipReportOfASenderWaitsAndItKeepsNothingElseOut)
{
    startLoop(true);
    TestClient aClient, bClient, cClient;
    const std::vector<size_t> positions = connectJoined({&aClient, &bClient, &cClient});
    ASSERT_FALSE(HasFailure());
    const size_t a = positions[0], b = positions[1], c = positions[2];
    for (size_t position : positions)
        ASSERT_EQ(m_server.connection(position).outBuffer(), "");
    const std::string aId = std::to_string(m_server.connection(a).id());
    const std::string bId = std::to_string(m_server.connection(b).id());
    m_log.clear();

    const int SHIPS = 200;
    for (int i = 0; i < SHIPS; ++i) {
        ASSERT_TRUE(m_server.handleLine(a, "SHIP " + shipPayload(i)));
        if (i == 10) {
            ASSERT_TRUE(m_server.handleLine(a, "TALK hello"));
        }
        if (i == 20) {
            ASSERT_TRUE(m_server.handleLine(a, "PLUN 31250"));
        }
        if (i == 30) {
            ASSERT_TRUE(m_server.handleLine(b, "SHIP " + shipPayload(1000)));
        }
        if (i == 150) {
            ASSERT_TRUE(m_server.handleLine(a, "TALK still here"));
        }
    }
    const std::string aShip = "SHIP " + aId + " " + shipPayload(SHIPS - 1) + "\n";
    const std::string aLines = "TALK " + aId + " hello\nPLUN 31250\n";
    EXPECT_EQ(m_server.connection(c).outBuffer(),
              aShip + aLines + "SHIP " + bId + " " + shipPayload(1000) + "\nTALK " + aId + " still here\n");
    EXPECT_EQ(m_server.connection(b).outBuffer(), aShip + aLines + "TALK " + aId + " still here\n");
    // The chat counts in the sender's share; the plunder waits outside it.
    EXPECT_EQ(m_server.connection(c).waitingBytesFrom(m_server.connection(a).id()),
              ("TALK " + aId + " hello\nTALK " + aId + " still here\n").size());
    EXPECT_EQ(m_log.linesWith(">> SHIP ").size(), static_cast<size_t>(SHIPS + 1));
    EXPECT_TRUE(m_log.linesWith(">> DROP").empty());

    // Once it has gone out, the next report waits behind what came since.
    m_server.flushConnections();
    ASSERT_TRUE(m_server.handleLine(a, "TALK after"));
    ASSERT_TRUE(m_server.handleLine(a, "SHIP " + shipPayload(5)));
    EXPECT_EQ(m_server.connection(c).outBuffer(), "TALK " + aId + " after\nSHIP " + aId + " " + shipPayload(5) + "\n");
}

// A received line dropped for its length is a record of its connection, a handful a
// second and the rest counted, like every other drop.
TEST_F(ServerOnAFakeClock, AReceivedLineDroppedForItsLengthIsARecordOfItsConnection)
{
    startLoop(true);
    TestClient peer;
    const size_t position = connect(peer);
    ASSERT_FALSE(HasFailure());
    const std::string id = std::to_string(m_server.connection(position).id());
    const int LONG_LINES = DROP_LOG_BURST + 3;
    std::string text;
    for (int i = 0; i < LONG_LINES; ++i)
        text += "TALK " + std::string(NET_MAX_LINE, 'x') + "\n";
    ASSERT_TRUE(peer.sendText(text + "PING\n"));
    m_written.clear();
    m_records.clear();
    // The clock stands still until the answer to the keep-alive line behind the long
    // ones has come back; the count comes a second later.
    const int64_t giveUp = nowMs() + WAIT_MS;
    while (peer.countUnread("PONG") == 0 && nowMs() < giveUp) {
        pass();
        peer.poll();
    }
    ASSERT_GT(peer.countUnread("PONG"), 0u);
    g_fakeMs += DROP_LOG_WINDOW_MS;
    pass();
    std::vector<std::string> drops;
    for (const PassLine& line : m_written)
        if (line.text.find("DROP ") != std::string::npos)
            drops.push_back(line.text);
    std::vector<std::string> expected(DROP_LOG_BURST,
                                      "[" + id + "] >> DROP received line longer than 1023 bytes: dropped");
    expected.push_back("[" + id + "] >> DROP " + dropSummaryText(LONG_LINES - DROP_LOG_BURST));
    EXPECT_EQ(drops, expected);
    for (const std::string& record : m_records) {
        if (record.find(">> DROP ") != std::string::npos) {
            EXPECT_NE(record.find("(" + peer.sourceAddress() + ")"), std::string::npos) << record;
        }
    }
}

// Chat from one sender: a burst at once, then a line per interval; a line beyond is
// dropped before it is handled (a drop record, not a chat record), and nobody gets it.
TEST_F(ServerOnAFakeClock, ChatBeyondTheSendersRateIsDroppedUnhandled)
{
    startLoop(true);
    TestClient aClient, bClient;
    const std::vector<size_t> positions = connectJoined({&aClient, &bClient});
    ASSERT_FALSE(HasFailure());
    const size_t a = positions[0], b = positions[1];
    m_log.clear();
    const std::string aId = std::to_string(m_server.connection(a).id());

    const int BEYOND = 3;
    for (int i = 0; i < CHAT_BURST_LINES + BEYOND; ++i)
        ASSERT_TRUE(m_server.handleLine(a, "TALK line " + std::to_string(i)));
    g_fakeMs += CHAT_LINE_INTERVAL_MS - 1;
    ASSERT_TRUE(m_server.handleLine(a, "TALK too soon"));
    g_fakeMs += 1;
    ASSERT_TRUE(m_server.handleLine(a, "TALK in time"));

    std::string expected;
    for (int i = 0; i < CHAT_BURST_LINES; ++i)
        expected += "TALK " + aId + " line " + std::to_string(i) + "\n";
    expected += "TALK " + aId + " in time\n";
    EXPECT_EQ(m_server.connection(b).outBuffer(), expected);
    EXPECT_EQ(m_server.connection(a).outBuffer(), expected);
    EXPECT_EQ(m_log.linesWith(">> TALK ").size(), static_cast<size_t>(CHAT_BURST_LINES + 1));
    EXPECT_EQ(m_log.linesWith(">> DROP TALK line beyond ").size(), static_cast<size_t>(BEYOND + 1));
    EXPECT_TRUE(m_log.linesWith("too soon").empty());
}

// A peer that gives more than a pass takes, pass after pass, is dropped in the pass
// that makes FLOOD_DROP_PASSES, with the reason before its end, and its relays still
// waiting elsewhere go with it; a burst of lines that a few passes work off is not.
TEST_F(ServerOnAFakeClock, APeerThatOutsendsThePassesIsDroppedAndABurstIsNot)
{
    startLoop(true);
    TestClient honestClient, burstClient, flooderClient;
    const std::vector<size_t> positions = connectJoined({&honestClient, &burstClient, &flooderClient});
    ASSERT_FALSE(HasFailure());
    const size_t burst = positions[1], flooder = positions[2];
    const std::string flooderId = std::to_string(m_server.connection(flooder).id());
    const std::string burstId = std::to_string(m_server.connection(burst).id());
    // Forty keep-alive answers at once: ten passes' worth of lines.
    std::string answers;
    for (int i = 0; i < 40; ++i)
        answers += "PONG\n";
    ASSERT_TRUE(burstClient.sendText(answers));
    // The flooder's ships, far more than the passes below read, kept topped up.
    std::string ships;
    while (ships.size() < 256 * 1024)
        ships += "SHIP " + shipPayload(static_cast<int>(ships.size() % 97)) + "\n";
    const std::string bytes = scrambleText(ships);
    size_t offset = 0;
    const auto topUp = [&] {
        offset = (offset + flooderClient.sendRawNow(bytes.data() + offset, bytes.size() - offset)) % bytes.size();
    };
    // Until the flooder's first full receive, the passes find it within bounds.
    m_written.clear();
    topUp();
    int passes = 0;
    while (m_server.connectionCount() == 3 && passes < 3 * FLOOD_DROP_PASSES) {
        topUp();
        g_fakeMs += SERVER_LOOP_SLEEP_MS;
        pass();
        ++passes;
    }
    ASSERT_EQ(m_server.connectionCount(), 2u);
    EXPECT_GE(passes, FLOOD_DROP_PASSES);
    EXPECT_LE(passes, FLOOD_DROP_PASSES + 5);
    std::vector<std::string> ends;
    for (const PassLine& line : m_written) {
        if (line.text.find("[" + flooderId + "] >> DEAD") == 0 || line.text.find(" passes in a row") != std::string::npos ||
            line.text.find("<< PART ") == 0)
            ends.push_back(line.text);
        EXPECT_EQ(line.text.find("[" + burstId + "] >> D"), std::string::npos) << line;
    }
    const std::vector<std::string> expected = {
        "[" + flooderId + "] >> DROP sent more than the server takes for " + std::to_string(FLOOD_DROP_PASSES) +
            " passes in a row: dropped",
        "[" + flooderId + "] >> DEAD ",
        "<< PART " + flooderId,
    };
    EXPECT_EQ(ends, expected);
    for (size_t position = 0; position < m_server.connectionCount(); ++position)
        EXPECT_EQ(m_server.connection(position).outBuffer().find("SHIP " + flooderId + " "), std::string::npos);
}

// The server stopped for longer than the silence limit (a host that pauses it) after
// it has taken in everyone's lines and before its silence check: a captain whose line
// sent meanwhile waits unread is not silent, and one that sent nothing is dropped only
// once the server has looked at it again.
TEST_F(ServerOnAFakeClock, AServerStoppedInAPassDropsOnlyWhoWasSilentWhenItLooked)
{
    startLoop(true);
    TestClient honestClient, silentClient;
    const std::vector<size_t> positions = connectJoined({&honestClient, &silentClient});
    ASSERT_FALSE(HasFailure());
    const std::string honestId = std::to_string(m_server.connection(positions[0]).id());
    const std::string silentId = std::to_string(m_server.connection(positions[1]).id());
    TCPsocket honestSocket = m_server.connection(positions[0]).socket();
    m_written.clear();

    m_server.processIncoming();
    g_fakeMs = SILENCE_TIMEOUT_MS + 2000;
    ASSERT_TRUE(honestClient.sendLine("PONG"));
    ASSERT_TRUE(testsupport::waitReadable(honestSocket, WAIT_MS));
    m_server.dropSilentConnections();
    EXPECT_EQ(m_server.connectionCount(), 2u);

    pass();
    const std::vector<PassLine> expected = {
        {SILENCE_TIMEOUT_MS + 2000, "[" + silentId + "] >> DEAD "},
        {SILENCE_TIMEOUT_MS + 2000, "<< PART " + silentId},
    };
    EXPECT_EQ(m_written, expected);
    ASSERT_EQ(m_server.connectionCount(), 1u);
    EXPECT_EQ(std::to_string(m_server.connection(0).id()), honestId);
}

TEST_F(ServerOnAFakeClock, PingsFollowTheLoopsClock)
{
    startLoop(false);
    // Stamped at 0 ms; a ping is due after more than 5000 ms of silence, the next one
    // more than 1000 ms after it. It goes ahead of what waits (a long reply, say), one at
    // a time: a ping due while one still waits is that one.
    m_server.addConnection(Connection());
    m_server.connection(0).queueCommand(CMD_TALK, "1 waiting");
    const struct {
        uint32_t ms;
        const char* queued;
    } steps[] = {{5000, "TALK 1 waiting\n"},
                 {5001, "PING\nTALK 1 waiting\n"},
                 {6001, "PING\nTALK 1 waiting\n"},
                 {6002, "PING\nTALK 1 waiting\n"}};
    for (const auto& step : steps) {
        g_fakeMs = step.ms;
        m_server.pingIdleConnections();
        EXPECT_EQ(m_server.connection(0).outBuffer(), step.queued) << step.ms;
    }
    // Once it has gone, the next one is due a second later.
    m_server.connection(0).flush();
    g_fakeMs = 7003;
    m_server.pingIdleConnections();
    EXPECT_EQ(m_server.connection(0).outBuffer(), "PING\n");
}

// The real binary on the real clock: the silent one goes after ten seconds, a win
// counts down in order, and the new game kicks the idle one, 30 s after the win at
// the earliest.
TEST(ServerRealTime, SilenceDropCountdownAndTheNewGamesKickFollowTheRealClock)
{
    ServerProcess server;
    ASSERT_TRUE(server.started());
    JoinedClient winner, idle, silent;
    ASSERT_TRUE(winner.join());
    ASSERT_TRUE(idle.join());
    // The silent one's last line is its join: the server hears it after this, and its
    // IDEN comes back a pass or more later, so the time is taken before the join.
    const int64_t lastHeard = nowMs();
    ASSERT_TRUE(silent.join());
    silent.client.setAnswerPings(false);
    ASSERT_TRUE(winner.client.sendLine("SHIP " + shipPayload(0)));
    ASSERT_EQ(idle.client.waitFor("SHIP ", WAIT_MS), "SHIP " + std::to_string(winner.id) + " " + shipPayload(0));
    ASSERT_TRUE(winner.client.sendLine("SHIP " + shipPayload(1)));
    ASSERT_EQ(idle.client.waitFor("SHIP ", WAIT_MS), "SHIP " + std::to_string(winner.id) + " " + shipPayload(1));
    const int64_t win = nowMs();
    ASSERT_TRUE(winner.client.sendLine("VICT"));

    // The silent one's "PART" may come just before or after "WAIT 20": it is checked on
    // its own.
    const std::string silentPart = "PART " + std::to_string(silent.id);
    bool silentDropped = false;
    std::vector<std::string> seen;
    bool ok = pumpUntil(
        [&] {
            while (winner.client.unread() > 0) {
                std::string line = winner.client.nextLine(0);
                const int64_t at = winner.client.lineTimes()[winner.client.lines().size() - winner.client.unread() - 1];
                if (line == silentPart) {
                    EXPECT_GE(at - lastHeard, SILENCE_TIMEOUT_MS);
                    silentDropped = true;
                    continue;
                }
                if (line.compare(0, 5, "ARTI ") == 0) {
                    EXPECT_GE(at - win, RESTART_DELAY_S * 1000);
                    line = "ARTI";
                }
                // The joins of the later captains may still be among the unread.
                if (line.compare(0, 5, "JOIN ") != 0)
                    seen.push_back(line);
            }
            return !seen.empty() && seen.back() == "ARTI";
        },
        2 * RESTART_DELAY_S * 1000 + WAIT_MS);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(silentDropped);
    const std::vector<std::string> expected = {
        "WAIT 30", "WAIT 25", "WAIT 20", "WAIT 15", "WAIT 10", "WAIT 5",
        "BROA " + idle.name + " has been kicked for inactivity.", "PART " + std::to_string(idle.id), "ARTI",
    };
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(idle.client.waitForClose(WAIT_MS));
    EXPECT_EQ(idle.client.waitFor("KICK ", 0), "KICK Inactivity");
    EXPECT_FALSE(winner.client.closedByPeer());
}

TEST(ServerRealTime, FirstUptimeNoticeFollowsTheFirstGameWithBlankConnectionColumns)
{
    ServerProcess server;
    ASSERT_TRUE(server.started());
    const std::string log = server.log();
    const size_t notice = log.find(std::string(LOG_CONNECTION_COLUMNS, ' ') + " << BROA Server online for 0h0m.\n");
    ASSERT_NE(notice, std::string::npos);
    EXPECT_EQ(server.logLinesWith("<< ARTI ").size(), 1u);
    EXPECT_LT(log.find("<< ARTI "), notice);
}
