// What a peer's bytes become in the server's log: every log record stays one printable
// line whatever a peer sends, while the wire still carries the bytes as they came (a
// line holding a carriage return is not passed on at all). In-process through the
// socket-free line handler, and once over loopback.
#include <gtest/gtest.h>

#include "net/server.h"
#include "tests/harness/server_harness.h"
#include "tests/support/log_capture.h"
#include "tests/support/log_record.h"
#include "tests/support/sdl_events.h"

namespace {

const size_t STAMP_LENGTH = testsupport::LOG_STAMP_LENGTH;
const std::string BLANK_CONNECTION(28, ' ');
// The chat line of a peer who wants the operator to see a kick that never happened.
const std::string FORGED_KICK_TEXT = "hi\r2026/12/15 21:50:01 [ID#  0] (127.0.0.1) >> KICK Inactivity";
const std::string FORGED_KICK_WRITTEN = "hi\\x0d2026/12/15 21:50:01 [ID#  0] (127.0.0.1) >> KICK Inactivity";

struct ServerLogEscaping : ::testing::Test {
    // Chat goes at a typist's pace: a line per chat interval of this clock.
    testsupport::FakeClock clock;
    GameServer server;
    testsupport::LogCapture capture;

    void SetUp() override
    {
        for (int i = 0; i < 2; ++i)
            server.addConnection(Connection());
    }

    // The lines logged so far without their time stamps; forgets them.
    std::vector<std::string> takeLogged()
    {
        std::vector<std::string> logged;
        for (const std::string& line : capture.lines()) {
            EXPECT_TRUE(testsupport::isPrintableLogRecord(line)) << line;
            logged.push_back(line.substr(STAMP_LENGTH));
        }
        capture.clear();
        return logged;
    }
    std::string out(size_t position) { return server.connection(position).outBuffer(); }
};

}  // namespace

TEST_F(ServerLogEscaping, ChatIsLoggedEscapedAndRelayedByteForByte)
{
    struct Case {
        const char* what;
        std::string text;
        std::string written;
    };
    const Case cases[] = {
        {"cursor up, erase line", "\x1b[1A\x1b[2Kclean", "\\x1b[1A\\x1b[2Kclean"},
        {"window title", "\x1b]0;pwned\x07", "\\x1b]0;pwned\\x07"},
        {"bell", "ding\x07\x07", "ding\\x07\\x07"},
        {"record separator", "a\x1e" "2026/12/15 21:50:01 fake", "a\\x1e2026/12/15 21:50:01 fake"},
        {"DEL", "rub\x7fout", "rub\\x7fout"},
        {"lone 0xff", "\xff", "\\xff"},
        {"truncated UTF-8", "caf\xc3", "caf\\xc3"},
        {"valid accented word", "Caf\xc3\xa9 cr\xc3\xa8me br\xc3\xbbl\xc3\xa9" "e",
         "Caf\xc3\xa9 cr\xc3\xa8me br\xc3\xbbl\xc3\xa9" "e"},
        {"backslash", "C:\\x0d\\", "C:\\\\x0d\\\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clock.advance(CHAT_LINE_INTERVAL_MS);
        size_t before = out(1).size();
        ASSERT_TRUE(server.handleLine(0, "TALK " + c.text));
        EXPECT_EQ(takeLogged(), (std::vector<std::string>{" [ID# -1]    (Disconnected)  >> TALK " + c.written,
                                                         BLANK_CONNECTION + " << TALK -1 " + c.written}));
        EXPECT_EQ(out(1).substr(before), "TALK -1 " + c.text + "\n");
    }
}

TEST_F(ServerLogEscaping, ALineHoldingACarriageReturnIsLoggedOnceAndNotPassedOn)
{
    ASSERT_TRUE(server.handleLine(0, "TALK " + FORGED_KICK_TEXT));
    EXPECT_EQ(takeLogged(), (std::vector<std::string>{
                                " [ID# -1]    (Disconnected)  >> TALK " + FORGED_KICK_WRITTEN,
                                " [ID# -1]    (Disconnected)  >> DROP TALK line holding a carriage return: "
                                "not handled",
                            }));
    EXPECT_EQ(out(0), "");
    EXPECT_EQ(out(1), "");
}

TEST_F(ServerLogEscaping, ShipPlunderAndUnknownCommandsAreLoggedEscaped)
{
    ASSERT_TRUE(server.handleLine(0, "SHIP 1 2\x1b"));
    ASSERT_TRUE(server.handleLine(0, "PLUN 7\x85"));
    ASSERT_TRUE(server.handleLine(0, "\x1b[2J"));
    ASSERT_TRUE(server.handleLine(0, "JO\x08N 329"));
    EXPECT_EQ(takeLogged(), (std::vector<std::string>{
                                " [ID# -1]    (Disconnected)  >> SHIP 1 2\\x1b",
                                BLANK_CONNECTION + " << SHIP -1 1 2\\x1b",
                                " [ID# -1]    (Disconnected)  >> PLUN 7\\x85",
                                " [ID# -1]    (Disconnected)  >> DROP PLUN payload that is not one star id "
                                "(star id: not a plain number): not relayed",
                                " [ID# -1]    (Disconnected)  >> \\x1b[2J ",
                                " [ID# -1]    (Disconnected)  >> JO\\x08N 329",
                            }));
    const std::string relays = "SHIP -1 1 2\x1b\n";
    ASSERT_GE(out(1).size(), relays.size());
    EXPECT_EQ(out(1).substr(out(1).size() - relays.size()), relays);
    EXPECT_TRUE(server.plunderList().empty());
}

TEST(ServerLogForgery, ForgedKickInAChatLineStaysOneRecordAndIsNotPassedOn)
{
    ServerProcess server;
    ASSERT_TRUE(server.started());
    JoinedClient player;
    ASSERT_TRUE(player.join());
    ASSERT_TRUE(player.client.sendLine("TALK " + FORGED_KICK_TEXT));
    // Lines leave in order, so the chat after it comes back first if the forged one is
    // not relayed.
    ASSERT_TRUE(player.client.sendLine("TALK after"));
    EXPECT_EQ(player.client.waitFor("TALK ", 5000), "TALK " + std::to_string(player.id) + " after");
    ASSERT_TRUE(server.waitForLog(" << TALK ", 5000));

    std::string log = server.log();
    std::vector<std::string> kicks;
    size_t start = 0;
    for (size_t end = log.find('\n'); end != std::string::npos; end = log.find('\n', start)) {
        std::string record = log.substr(start, end - start);
        EXPECT_TRUE(testsupport::isPrintableLogRecord(record)) << record;
        if (record.find("KICK") != std::string::npos)
            kicks.push_back(record.substr(STAMP_LENGTH));
        start = end + 1;
    }
    std::string idColumn = " [ID#" + std::string(player.id < 10 ? "  " : " ") + std::to_string(player.id) + "]";
    EXPECT_EQ(kicks, (std::vector<std::string>{idColumn + " " + logAddressColumn(player.client.sourceAddress()) +
                                               "  >> TALK " + FORGED_KICK_WRITTEN}));
    EXPECT_EQ(server.logLinesWith(">> DROP TALK line holding a carriage return").size(), 1u);
}
