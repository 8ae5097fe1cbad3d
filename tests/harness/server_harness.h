// The test library of the real server process and of scripted protocol clients, shared
// by the server's black-box tests, the client's tests against a real server and the
// load scenario of the benchmarks: the real `quorvex --server` as a child process with
// its log in a file, and clients that speak the scrambled line protocol to it on
// 127.0.0.1:2009 over plain non-blocking sockets, flooding captains among them (the
// flood tests and the load scenario's floods). A server asked for a scaled clock or
// for its sender counters is the test build of the program (QUORVEX_TEST_PROGRAM,
// tests/program), since the shipped program reads no settings.
//
// It knows no test framework: failed steps go to the registered HarnessReporter (the
// test entry registers GoogleTest's), so that a scenario outside the tests can use it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

const int TEST_SERVER_PORT = 2009;

// How a failed step of the harness is reported, and whether the running check has
// failed so far (a failed one keeps the server's log file). Unregistered, a failure is
// printed on standard error and nothing counts as failed.
struct HarnessReporter {
    void (*fail)(const std::string& message) = nullptr;
    bool (*hasFailed)() = nullptr;
};
void setHarnessReporter(const HarnessReporter& reporter);

// Milliseconds on a steady clock.
int64_t nowMs();

// What a server is asked for beyond the shipped program's behaviour; the defaults ask
// for nothing, and the shipped program runs.
struct ServerSettings {
    // Its clock runs this many times as fast as real time (QUORVEX_SERVER_TIME_SCALE).
    double timeScale = 1.0;
    // It logs its sender counters once a second (QUORVEX_SERVER_STATS).
    bool stats = false;

    bool any() const { return timeScale != 1.0 || stats; }
};

class ServerProcess {
public:
    // Starts the server and waits (bounded) until its first pass has run. started()
    // tells whether it did. The program is this build's `quorvex`, or its test program
    // when the settings ask for anything. binary: another server program instead (an
    // older build, say), which is given the settings too; empty for this build's.
    explicit ServerProcess(const ServerSettings& settings, const std::string& binary = std::string());
    // The same with only a clock scale.
    explicit ServerProcess(double timeScale = 1.0, const std::string& binary = std::string());
    // Kills the server.
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool started() const { return m_started; }
    // The program that was started.
    const std::string& program() const { return m_program; }
    bool running();
    pid_t pid() const { return m_pid; }
    std::string log() const;
    // The log's lines that contain the text.
    std::vector<std::string> logLinesWith(const std::string& text) const;
    // Waits until the log holds the text `count` times; false after timeoutMs.
    bool waitForLog(const std::string& text, int timeoutMs, size_t count = 1) const;
    // From /proc/<pid>/status: "VmRSS" in kB, "Threads".
    long statusValue(const std::string& key) const;

private:
    pid_t m_pid;
    std::string m_program;
    std::string m_logPath;
    bool m_started;
};

class TestClient {
public:
    TestClient();
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    // Connects to the server (a few tries); false when it cannot.
    bool connect();
    // Starts to connect without waiting (the server may be slow to take it in); false
    // when no socket could be made.
    bool startConnect();
    // After startConnect: true while the connect is under way. Once it has finished,
    // false, and connected() tells whether it succeeded.
    bool connectPending();
    // Before connect: the socket's receive buffer in bytes (0: the system's), so that a
    // client that stops reading fills up soon.
    void setReceiveBuffer(int bytes) { m_receiveBuffer = bytes; }
    // Off: poll() reads nothing any more, as from a peer that stopped reading.
    void setReading(bool reading) { m_reading = reading; }
    bool connected() const { return m_fd >= 0; }
    // True once the server has closed the connection (or reset it).
    bool closedByPeer() const { return m_peerClosed; }

    // Scrambles whole lines and sends them (waits, bounded, while the socket is full).
    bool sendText(const std::string& lines);
    bool sendLine(const std::string& line) { return sendText(line + "\n"); }
    // As many raw bytes as the socket takes without waiting; the count sent.
    size_t sendRawNow(const std::string& bytes) { return sendRawNow(bytes.data(), bytes.size()); }
    size_t sendRawNow(const char* bytes, size_t size);

    // Reads what has arrived; "PING" is answered with "PONG" unless answering is off.
    void poll();
    // From now on every received line (except "PING") goes to the handler with its
    // receive time instead of being kept: a long run keeps no lines. An empty
    // handler keeps them again.
    void setLineHandler(const std::function<void(const std::string& line, int64_t receivedAt)>& handler)
    {
        m_lineHandler = handler;
    }
    void setAnswerPings(bool answer) { m_answerPings = answer; }
    int pingsSeen() const { return m_pings; }

    // Every line received except "PING", in order, and the receive time of each.
    const std::vector<std::string>& lines() const { return m_lines; }
    const std::vector<int64_t>& lineTimes() const { return m_lineTimes; }
    // Lines not yet taken by nextLine / waitFor.
    size_t unread() const { return m_lines.size() - m_cursor; }

    // The next unread line, waiting up to timeoutMs (all live clients are polled
    // meanwhile); "" with ok false on time-out.
    std::string nextLine(int timeoutMs, bool* ok = nullptr);
    // Skips unread lines up to the first that starts with the prefix and returns it;
    // "" with ok false on time-out.
    std::string waitFor(const std::string& prefix, int timeoutMs, bool* ok = nullptr);
    // Waits until the server closes the connection.
    bool waitForClose(int timeoutMs);
    // Unread lines starting with the prefix, counted without taking them.
    size_t countUnread(const std::string& prefix) const;
    // Takes every unread line.
    void skipAll() { m_cursor = m_lines.size(); }
    void close();

private:
    // The socket once connected (non-blocking), else -1.
    int m_fd;
    // A socket whose connect is under way, else -1.
    int m_connectingFd;
    int m_receiveBuffer;
    bool m_reading;
    bool m_peerClosed;
    bool m_answerPings;
    int m_pings;
    int32_t m_unscrambleState;
    std::string m_tail;
    std::vector<std::string> m_lines;
    std::vector<int64_t> m_lineTimes;
    size_t m_cursor;
    std::function<void(const std::string&, int64_t)> m_lineHandler;
};

// Polls every live client for about ms milliseconds.
void pumpClients(int ms);
// Polls every live client until the condition holds; false after timeoutMs.
bool pumpUntil(const std::function<bool()>& condition, int timeoutMs);

// A client that has connected, read its welcome, joined and read its join reply up to
// "ARTI": id and name are taken from "IDEN". Reports a failure if it cannot.
struct JoinedClient {
    TestClient client;
    int id = -1;
    std::string name;
    std::string gameSetup;

    bool join();
};

// "SHIP" payload as a client writes it.
std::string shipPayload(int salt);

// A hostile captain: connects and joins, then sends its lines as fast as its socket
// takes them, reads (and forgets) what it is sent, and connects and joins again
// whenever the server drops it. Driven by step(), as often as the scenario can.
class FloodingCaptain {
public:
    enum Kind {
        // Chat lines of 120 characters.
        FLOOD_CHAT,
        // A ship report and a chat line in turn.
        FLOOD_MIXED,
        // Ship reports only.
        FLOOD_SHIPS,
    };
    explicit FloodingCaptain(Kind kind);
    FloodingCaptain(const FloodingCaptain&) = delete;
    FloodingCaptain& operator=(const FloodingCaptain&) = delete;

    // Sends what the socket takes now; when the server has dropped it, connects and
    // joins again (unless rejoining is off). False when no socket can be made.
    bool step();
    void setRejoining(bool rejoin) { m_rejoining = rejoin; }
    // Sends a last line after the rest of the flood's line in hand, waiting (at most
    // timeoutMs) while the socket is full; false when not all of it went in.
    bool sendLast(const std::string& line, int timeoutMs);
    // Closes its socket, without a "PART".
    void close();
    // The current connection.
    TestClient& client() { return *m_client; }
    // Times it connected, and bytes the sockets took.
    int connections() const { return m_connections; }
    uint64_t bytesSent() const { return m_sent; }

private:
    // Starts a connection (and its join, once it is up); false when it cannot.
    bool startConnection();

    bool m_rejoining;
    // The current connection has been taken in and its "JOIN" sent.
    bool m_joined;
    std::unique_ptr<TestClient> m_client;
    // Whole lines, plain and scrambled: they scramble the same wherever they stand, so
    // the flood sends them round and round, from where the socket last stopped taking.
    std::string m_lines;
    std::string m_burst;
    size_t m_offset;
    int m_connections;
    uint64_t m_sent;
};
