// The real server's ends of a connection and its options: a peer that closes, or
// resets, leaves in the pass that finds it so, after the lines it sent before; a
// refused connection is told the limit it met and closed, and reads its last lines and
// an end of stream, never a reset, though it sent its "JOIN" before it was taken in; a
// bad option stops the program with status 2 and says which.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "net/server.h"
#include "net/wire.h"
#include "tests/harness/server_harness.h"

namespace {

const int WAIT_MS = 10000;

// The shipped program with these arguments after "--server", which it is to refuse: its
// exit status (-1 when it did not exit) and what it wrote.
int runServerProgram(const std::vector<std::string>& options, std::string& output)
{
    int out[2];
    if (pipe(out) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        std::vector<char*> arguments = {const_cast<char*>("quorvex"), const_cast<char*>("--server")};
        for (const std::string& option : options)
            arguments.push_back(const_cast<char*>(option.c_str()));
        arguments.push_back(nullptr);
        execv(QUORVEX_BINARY, arguments.data());
        _exit(127);
    }
    ::close(out[1]);
    // The read ends when the program does.
    char buffer[4096];
    ssize_t got;
    while ((got = read(out[0], buffer, sizeof(buffer))) > 0)
        output.append(buffer, static_cast<size_t>(got));
    ::close(out[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

}  // namespace

// A captain's chat, then its close (or a reset): the others get the chat, then its
// "PART"; the log says the peer closed it (its silence did not end it).
TEST(ServerConnectionEnd, APeerThatClosesLeavesAtOnceAfterItsLastLines)
{
    ServerProcess server;
    ASSERT_TRUE(server.started());
    JoinedClient watcher;
    ASSERT_TRUE(watcher.join());
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "closed");
        JoinedClient leaving;
        ASSERT_TRUE(leaving.join());
        watcher.client.skipAll();
        const std::string id = std::to_string(leaving.id);
        ASSERT_TRUE(leaving.client.sendLine("TALK last words"));
        // The chat has been handled before the close comes.
        ASSERT_FALSE(leaving.client.waitFor("TALK " + id + " last words", WAIT_MS).empty());
        if (reset)
            leaving.client.abort();
        else
            leaving.client.close();
        bool ok = false;
        watcher.client.waitFor("PART " + id, SILENCE_TIMEOUT_MS + WAIT_MS, &ok);
        ASSERT_TRUE(ok);
        // Ended for its close, not for its silence.
        EXPECT_EQ(server.logLinesWith(logAddressColumn(leaving.client.sourceAddress()) + "  >> DEAD closed by the peer")
                      .size(),
                  1u);
    }
}

// A connection over its address's limit is told which limit and how long to wait, in
// "MESG" and "KICK", and closed; the connections within it are served as ever.
TEST(ServerConnectionEnd, AConnectionOverItsAddressLimitIsToldAndClosed)
{
    ServerSettings settings;
    settings.arguments = {"--per-address", "2"};
    ServerProcess server(settings);
    ASSERT_TRUE(server.started());
    const std::string address = nextSourceAddress();
    JoinedClient first, second;
    first.client.setSourceAddress(address);
    second.client.setSourceAddress(address);
    ASSERT_TRUE(first.join());
    ASSERT_TRUE(second.join());
    TestClient third(address);
    ASSERT_TRUE(third.connect());
    EXPECT_EQ(third.nextLine(WAIT_MS), "MESG This address already has 2 connections to the server, the most it takes "
                                       "from one address.  Try again once one of them has closed.");
    EXPECT_EQ(third.nextLine(WAIT_MS), "KICK Too many connections from this address (2 at once); try again once one "
                                       "has closed");
    EXPECT_TRUE(third.waitForClose(WAIT_MS));
    EXPECT_EQ(server.logLinesWith("  << WARN refused: Too many connections from this address (2 at once)").size(), 1u);
    ASSERT_TRUE(first.client.sendLine("TALK still here"));
    EXPECT_FALSE(second.client.waitFor("TALK " + std::to_string(first.id) + " still here", WAIT_MS).empty());
}

// A connection that sends its "JOIN" before the server takes it in (it arrives while
// the server is stopped, as a connection does while the server is busy) and is
// refused, over its address's limit or with the server full, reads "MESG", "KICK" and
// an end of stream: the server reads what it sent before it closes, so that no reset
// can cost it those lines.
TEST(ServerConnectionEnd, ARefusedConnectionThatSentItsJoinReadsItsRefusalAndAnEndOfStream)
{
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        // Connections taken in before, from the refused one's address or each from its own.
        int before;
        bool sameAddress;
        // How its two lines begin.
        std::string message;
        std::string kick;
    };
    const std::vector<Case> cases = {
        {"over its address's limit", {"--per-address", "1"}, 1, true, "MESG This address already has 1 ",
         "KICK Too many connections from this address (1 at once)"},
        {"server full", {}, MAX_CONNECTIONS, false, std::string("MESG ") + serverFullText(MAX_CONNECTIONS),
         std::string("KICK ") + KICK_REASON_SERVER_FULL},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ServerSettings settings;
        settings.arguments = test.arguments;
        ServerProcess server(settings);
        ASSERT_TRUE(server.started());
        const std::string address = nextSourceAddress();
        std::vector<std::unique_ptr<TestClient>> taken;
        for (int i = 0; i < test.before; ++i) {
            taken.emplace_back(test.sameAddress ? new TestClient(address) : new TestClient);
            ASSERT_TRUE(taken.back()->connect());
            ASSERT_FALSE(taken.back()->waitFor("MESG ", WAIT_MS).empty());
        }
        ASSERT_TRUE(server.stop());
        TestClient refused(address);
        ASSERT_TRUE(refused.connect());
        ASSERT_TRUE(refused.sendLine("JOIN 329"));
        ASSERT_TRUE(server.resume());
        const std::string message = refused.nextLine(WAIT_MS);
        const std::string kick = refused.nextLine(WAIT_MS);
        EXPECT_EQ(message.compare(0, test.message.size(), test.message), 0) << message;
        EXPECT_EQ(kick.compare(0, test.kick.size(), test.kick), 0) << kick;
        EXPECT_TRUE(refused.waitForClose(WAIT_MS));
        EXPECT_FALSE(refused.resetByPeer());
        EXPECT_EQ(refused.unread(), 0u);
    }
}

TEST(ServerConnectionEnd, ABadOptionStopsTheProgramWithStatusTwoAndSaysWhich)
{
    std::string output;
    EXPECT_EQ(runServerProgram({"--join-refill", "soon"}, output), 2);
    EXPECT_NE(output.find("quorvex: --join-refill needs a whole number from 0 to 86400"), std::string::npos) << output;
    EXPECT_NE(output.find("not 'soon'"), std::string::npos) << output;
    EXPECT_NE(output.find(serverUsageText()), std::string::npos) << output;
    output.clear();
    EXPECT_EQ(runServerProgram({"--plunders"}, output), 2);
    EXPECT_NE(output.find("unknown server option '--plunders'"), std::string::npos) << output;
}
