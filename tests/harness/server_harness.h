// The test library of the real server process and of scripted protocol clients, shared
// by the server's black-box tests, the client's tests against a real server and the
// load scenario of the benchmarks: the real `quorvex --server` as a child process with
// its log in a file, and clients that speak the scrambled line protocol to it on
// 127.0.0.1:2009 over plain non-blocking sockets: flooding captains (the flood tests
// and the load scenario's floods), honest captains who play as a real client does with
// a ledger of what reached whom, and captains who come and go. The server counts per
// source address, so each scripted client connects from a loopback address of its own
// (127.1.x.y; the real client's is 127.0.0.1) and keeps it when it connects again; a
// test may give several clients one address to share (a household, a captain who
// comes back). A server asked for a scaled clock, for its sender counters or for slow
// sender threads is the test build of the program (QUORVEX_TEST_PROGRAM,
// tests/program), since the shipped program reads no settings; extra arguments after
// "--server", a descriptor limit and descriptors held open go to either program.
//
// It knows no test framework: failed steps go to the registered HarnessReporter (the
// test entry registers GoogleTest's), so that a scenario outside the tests can use it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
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
    // Arguments after "--server", in order: {"--per-address", "0"}, say. Either program
    // is given them, so they alone do not call for the test program.
    std::vector<std::string> arguments;
    // Every send of its sender threads waits this many milliseconds first
    // (QUORVEX_SERVER_SEND_DELAY_MS): sender threads that fall behind.
    int sendDelayMs = 0;
    // Its soft descriptor limit (RLIMIT_NOFILE), set as it starts; 0 keeps this
    // process's. One above the hard limit fails the start. Either program.
    long descriptorLimit = 0;
    // Descriptors it holds open from its start (copies of /dev/null) below its own, so
    // that its sockets are numbered past them. Either program.
    int descriptorsHeldOpen = 0;

    bool any() const { return timeScale != 1.0 || stats || sendDelayMs > 0; }
};

// The arguments after "--server" that turn off every limit the server keeps per
// source address, for tests of something else whose clients share one address (the
// real client's 127.0.0.1, say) more than the default limits allow.
std::vector<std::string> unlimitedAddressArguments();

// The next loopback address of its own for a scripted client: 127.1.0.1, 127.1.0.2 and
// so on (127.1.255.254 is followed by 127.1.0.1 again), never 127.0.0.1.
std::string nextSourceAddress();
// The address column of a server log record for a connection from that address:
// "      (127.1.0.3)".
std::string logAddressColumn(const std::string& address);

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
    // The stars of the last join replay the log records for a connection from that
    // address ("PLUN replay of N stars"); -1 when it records none.
    long replayedStars(const std::string& sourceAddress) const;
    // Waits until the log holds the text `count` times; false after timeoutMs.
    bool waitForLog(const std::string& text, int timeoutMs, size_t count = 1) const;
    // From /proc/<pid>/status: "VmRSS" in kB, "Threads".
    long statusValue(const std::string& key) const;
    // Its open descriptors (the entries of /proc/<pid>/fd); -1 when they cannot be read.
    long openDescriptors() const;
    // The numbers of its descriptors that are sockets, ascending.
    std::vector<int> socketDescriptors() const;
    // The processor time it has used (user and system), in seconds; -1 when unknown.
    double cpuSeconds() const;
    // Stops the server (SIGSTOP) and waits (bounded) until it is stopped, so that
    // what clients do meanwhile meets only the system's side of its sockets (the
    // listen queue, receive buffers); resume() lets it go on (SIGCONT). False when it
    // is not running or did not stop.
    bool stop();
    bool resume();

private:
    pid_t m_pid;
    std::string m_program;
    std::string m_logPath;
    bool m_started;
};

class TestClient {
public:
    // The client of a fresh address of its own (nextSourceAddress).
    TestClient();
    // The client of the address given, shared with others ("127.5.0.1", say).
    explicit TestClient(const std::string& sourceAddress);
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
    // Before connect: the address its connections come from (a dotted IPv4 address in
    // 127.0.0.0/8); a connect fails (reported) when the socket cannot be bound to it.
    void setSourceAddress(const std::string& address) { m_sourceAddress = address; }
    const std::string& sourceAddress() const { return m_sourceAddress; }
    // Before connect: the socket's receive buffer in bytes (0: the system's), so that a
    // client that stops reading fills up soon.
    void setReceiveBuffer(int bytes) { m_receiveBuffer = bytes; }
    // Off: poll() reads nothing any more, as from a peer that stopped reading.
    void setReading(bool reading) { m_reading = reading; }
    // poll() reads at most `bytes` once every `intervalMs`, as the real client reads a
    // receive a frame (1024 bytes every 30 ms); 0 bytes: as fast as it can, as at first.
    void setReadPace(size_t bytes, int intervalMs)
    {
        m_paceBytes = bytes;
        m_paceIntervalMs = intervalMs;
    }
    bool connected() const { return m_fd >= 0; }
    // True once the server has closed the connection: with an end of stream, or with a
    // reset (ECONNRESET), which resetByPeer tells.
    bool closedByPeer() const { return m_peerClosed; }
    bool resetByPeer() const { return m_peerReset; }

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
    // Where the first "PING" came in the stream: how many kept lines came before it
    // (once pingsSeen() is above 0).
    size_t linesBeforeFirstPing() const { return m_linesBeforeFirstPing; }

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
    // Closes the connection with a reset (SO_LINGER 0): what the peer sends after it fails.
    void abort();

private:
    // A socket bound to the source address, with the receive buffer asked for; -1
    // (reported) when it cannot be made.
    int openSocket();

    std::string m_sourceAddress;
    // The socket once connected (non-blocking), else -1.
    int m_fd;
    // A socket whose connect is under way, else -1.
    int m_connectingFd;
    int m_receiveBuffer;
    bool m_reading;
    bool m_peerClosed;
    bool m_peerReset;
    size_t m_paceBytes = 0;
    int m_paceIntervalMs = 0;
    int64_t m_pacedReadAt = 0;
    bool m_answerPings;
    int m_pings;
    size_t m_linesBeforeFirstPing = 0;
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

// A captain from an address of its own on its way in, driven by step() as often as a
// scenario can: it connects without waiting, sends "JOIN" once connected, and notes
// when its "IDEN" came, or the "KICK" that refused it. Its lines are not kept. Once
// started it stays where it is (its client's handler refers to it).
struct JoiningCaptain {
    std::unique_ptr<TestClient> client;
    // When its connect was started, when it had completed, when its "IDEN" came; -1
    // before.
    int64_t startedAt = -1;
    int64_t connectedAt = -1;
    int64_t idenAt = -1;
    std::string kick;

    // Starts the connect; false when no socket can be made.
    bool start();
    // Sends "JOIN" once the connect has completed; true once it is in or refused.
    bool step();
    bool in() const { return idenAt >= 0; }
    // In, or refused: nothing more will come of it.
    bool settled() const { return in() || !kick.empty(); }
};

// Whether every one of the first `started` captains, and so all of them when `started`
// is their number, has settled.
bool allSettled(const std::vector<JoiningCaptain>& joiners, size_t started);

// How the captains that got in fared: their number, and the slowest from its handshake
// and from its connect call.
struct JoinTimes {
    int in = 0;
    int64_t slowestFromHandshake = 0;
    int64_t slowestFromConnect = 0;

    // "<in> of <all>, the slowest in N ms from its handshake, M ms from its connect call".
    std::string text(size_t all) const;
};
JoinTimes joinTimes(const std::vector<JoiningCaptain>& joiners);

// A client that has connected, read its welcome, joined and read its join reply up to
// "ARTI": id and name are taken from "IDEN". Reports a failure if it cannot. Its
// client has an address of its own unless set before join.
struct JoinedClient {
    TestClient client;
    int id = -1;
    std::string name;
    std::string gameSetup;
    // When its "JOIN" was sent.
    int64_t joinSentAt = -1;

    bool join();
};

// Has the server relay `count` plunders of new stars, first, first + 1 and so on, as
// fast as it takes them in: the senders (joined captains) take the stars in turn, each
// sending a pass's worth of lines (MAX_LINES_PER_PASS) and the next once the observer
// (another joined captain) has heard them all. The observer's lines are not kept
// meanwhile; `heard` (when given) gets the stars in the order it heard them. False
// (reported) when not all were heard within timeoutMs.
bool plunderStars(const std::vector<TestClient*>& senders, TestClient& observer, int32_t first, int count,
                  int timeoutMs, std::vector<int32_t>* heard = nullptr);

// "SHIP" payload as a client writes it.
std::string shipPayload(int salt);

// Any bytes scrambled as the wire's stream does, 0 bytes included (scrambleText stops
// at the first), so that a test can send lines a client never would.
std::string scrambleBytes(const std::string& bytes);

// Whether the text is a star id as a client writes it: plain decimal, 0..MAX_STAR_ID.
bool isStarIdText(const std::string& text);

// A hostile captain: connects and joins, then sends its lines as fast as its socket
// takes them, reads (and forgets) what it is sent, and connects and joins again
// whenever the server drops it (or refuses it), always from the same address. Driven
// by step(), as often as the scenario can.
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
    // sourceAddress: the address all its connections come from; empty for a fresh one
    // of its own.
    explicit FloodingCaptain(Kind kind, const std::string& sourceAddress = std::string());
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
    const std::string& sourceAddress() const { return m_sourceAddress; }

private:
    // Starts a connection (and its join, once it is up); false when it cannot.
    bool startConnection();

    std::string m_sourceAddress;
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

// What honest captains sent and when each other honest captain received it, for a
// scenario's delivery figures. A chat line (which comes back to its sender too) and a
// plunder are owed to every captain that had joined when it was sent; a ship report
// counts as arrived once the recipient has that report or a newer one of the same
// captain (a newer report may take the place of one still waiting at the server).
class RelayLedger {
public:
    enum Kind { CHAT, PLUNDER, SHIP };

    // A line's arrival at one captain; receivedAt -1 when it never came.
    struct Delivery {
        Kind kind;
        // The line as sent, without its payload's details: "TALK honest-2-7", "PLUN 2003",
        // "SHIP 30004".
        std::string what;
        int sender;
        int recipient;
        int64_t sentAt;
        int64_t receivedAt;
    };

    // A captain, owed what is sent from `since` on.
    void addCaptain(int id, int64_t since);
    // A line sent: chat by its first word, a plunder by its star id, a ship report by
    // its salt (which rises with each report of a captain).
    void sent(Kind kind, int sender, const std::string& key, int64_t at);
    // A line a captain received; what is not an honest captain's line is ignored.
    void received(int recipient, const std::string& line, int64_t at);

    // Every arrival owed so far.
    std::vector<Delivery> deliveries() const;
    // Whether every arrival owed so far has come.
    bool allArrived() const;
    // The arrival at one captain of every line of a kind, owed to it or not (a plunder
    // sent before it joined, say).
    std::vector<Delivery> arrivalsAt(int recipient, Kind kind) const;

private:
    struct SentLine {
        Kind kind;
        int sender;
        std::string key;
        int64_t sentAt;
    };
    int64_t arrival(const SentLine& line, int recipient) const;

    std::vector<std::pair<int, int64_t>> m_captains;
    std::vector<SentLine> m_sent;
    // The first arrival of a chat line or plunder ("TALK key" or "PLUN key") at a captain.
    std::map<std::pair<std::string, int>, int64_t> m_firstArrival;
    // Every ship report of a sender at a recipient in the order of arrival: the newest
    // salt it had by then, and the arrival.
    std::map<std::pair<int, int>, std::vector<std::pair<int, int64_t>>> m_ships;
};

// A delivery's lateness: its arrival must come by deadline(sentAt).
typedef std::function<int64_t(int64_t sentAt)> RelayDeadline;

// The figures of a set of arrivals: how many, how many never came or came after their
// deadline, and the delays of those that came.
struct DeliveryFigures {
    size_t owed = 0;
    size_t lost = 0;
    size_t late = 0;
    int64_t p50 = 0;
    int64_t p99 = 0;
    int64_t max = 0;
    // The slowest arrival, or the first lost one.
    std::string worst;

    std::string text() const;
};
// The figures of the arrivals of the kinds given; a deadline of sentAt + limitMs when
// none is given.
DeliveryFigures deliveryFigures(const std::vector<RelayLedger::Delivery>& deliveries,
                                const std::vector<RelayLedger::Kind>& kinds, const RelayDeadline& deadline);
DeliveryFigures deliveryFigures(const std::vector<RelayLedger::Delivery>& deliveries,
                                const std::vector<RelayLedger::Kind>& kinds, int64_t limitMs);

// A join reply as it came: "IDEN", "ARTI", a "PLAY" line for each other captain, then
// the replay of the game's plunder list, its "PLUN" lines among what is relayed
// meanwhile. A joiner cannot tell where the replay ends (a plunder relayed after it is
// a "PLUN" line too): the server's record of the replay tells how many stars it held
// (ServerProcess::replayedStars).
struct JoinReply {
    // The star ids of every "PLUN" line after its "PLAY" lines, in order, and when the
    // line of each came.
    std::vector<std::string> replayStars;
    std::vector<int64_t> starTimes;
    size_t playLines = 0;
    // When its last "PLAY" line came.
    int64_t lastPlayAt = -1;
    // A line after the "PLAY" lines has come.
    bool playsDone = false;

    // Its "PLAY" lines and the first `stars` stars have come.
    bool holds(size_t stars) const { return playsDone && replayStars.size() >= stars; }
    // When the reply of `stars` stars was whole: when the line of the last of them
    // came (its last "PLAY" line without stars); -1 before.
    int64_t wholeAt(size_t stars) const;
};

// A join reply as a client received it, from its lines: the "PLAY" lines right after
// its "ARTI", the stars of every "PLUN" line after them up to a next "ARTI" (the
// replay, which a test that knows the game's stars compares whole), when the last of
// those came, and every other line after the "PLAY" lines with its receive time.
struct ReceivedJoinReply {
    std::vector<int32_t> stars;
    std::vector<std::string> plays;
    // When the line with the last star came (the last "PLAY" line without stars).
    int64_t lastStarAt = -1;
    std::vector<std::string> after;
    std::vector<int64_t> afterTimes;

    // Where the line is among the others after the "PLAY" lines; -1 when it is not there.
    int indexAfter(const std::string& line) const;
};
ReceivedJoinReply receivedJoinReply(const TestClient& client);

// The star ids of a client's "PLUN" lines so far, counted as they come: a wait on a
// long replay looks at each line once.
class StarCounter {
public:
    size_t count(const TestClient& client);

private:
    size_t m_scanned = 0;
    size_t m_stars = 0;
};

// An honest captain's pace: a ship report every interval and one for each "JOIN"
// heard, but never two closer than the gap; chat and a plunder every interval.
const int HONEST_SHIP_INTERVAL_MS = 2000;
const int HONEST_SHIP_GAP_MS = 30;
const int HONEST_CHAT_INTERVAL_MS = 5000;
const int HONEST_PLUNDER_INTERVAL_MS = 10000;

// An honest captain as a real client plays, driven by step(): it reads everything and
// answers "PING"; reports its ship every HONEST_SHIP_INTERVAL_MS and once for each
// "JOIN" it hears, never two reports less than HONEST_SHIP_GAP_MS apart (a "JOIN" heard
// sooner gets its report once the gap is over); chats every HONEST_CHAT_INTERVAL_MS;
// and plunders a star every HONEST_PLUNDER_INTERVAL_MS. Its lines are its own among a
// scenario's captains of different indexes (below 90, each under 1000 plunders and
// 10000 ship reports): ship salts rising from 10000 * (index + 1), chat
// "honest-<index>-<n> says hello", star ids 1000 * index + n. What it sends and
// receives goes to the ledger, when it has one.
class HonestCaptain {
public:
    // sourceAddress: the address it connects from; empty for a fresh one of its own.
    HonestCaptain(int index, RelayLedger* ledger, const std::string& sourceAddress = std::string());
    HonestCaptain(const HonestCaptain&) = delete;
    HonestCaptain& operator=(const HonestCaptain&) = delete;

    // Joins (JoinedClient::join); from then on every line it has received goes to the
    // ledger and the observer, and its play starts, the first line of each kind within
    // its interval, spread by the index. False (reported) when it cannot join.
    bool join();
    // Sends what is due now; false when a send fails.
    bool step();
    // Off: no plunders until it is on again.
    void setPlundering(bool plundering) { m_plundering = plundering; }
    // Before join: a plunder every that many milliseconds instead of
    // HONEST_PLUNDER_INTERVAL_MS (a long game's busy captains).
    void setPlunderInterval(int ms) { m_plunderInterval = ms; }
    // Every line it receives from its join on (its welcome and join reply included),
    // with its receive time, after the ledger.
    void setObserver(const std::function<void(const std::string& line, int64_t receivedAt)>& observer)
    {
        m_observer = observer;
    }

    int index() const { return m_index; }
    int id() const { return m_joined.id; }
    TestClient& client() { return m_joined.client; }
    const JoinedClient& joined() const { return m_joined; }
    // When its join had been answered (its "ARTI" taken).
    int64_t joinedAt() const { return m_joinedAt; }
    const JoinReply& joinReply() const { return m_reply; }
    // The salt its next ship report will have.
    int nextShipSalt() const;

private:
    void receive(const std::string& line, int64_t at);
    bool send(RelayLedger::Kind kind, const std::string& key, const std::string& line);

    int m_index;
    RelayLedger* m_ledger;
    JoinedClient m_joined;
    std::function<void(const std::string&, int64_t)> m_observer;
    int64_t m_joinedAt;
    bool m_plundering;
    int m_plunderInterval;
    // Where the join reply is: before "ARTI", in its "PLAY" lines, or in its replay.
    enum { REPLY_AWAITED, REPLY_PLAYS, REPLY_REPLAY } m_replyStage;
    JoinReply m_reply;
    int64_t m_nextShip, m_nextChat, m_nextPlunder, m_lastShipAt;
    bool m_shipOwed;
    int m_ships, m_chats, m_plunders;
};

// Honest captains of one scenario and the ledger of their lines; the captains' indexes
// count up from 0 in the order they join.
class HonestCrew {
public:
    // Joins that many captains, one after another; false when one cannot join.
    bool join(int count);
    // Joins one more captain, from the address given (empty: one of its own); null when
    // it cannot.
    HonestCaptain* joinOne(const std::string& sourceAddress = std::string());
    // Every captain's step; false when a send failed.
    bool step();
    void setPlundering(bool plundering);
    // The plunder interval of the captains who join from now on.
    void setPlunderInterval(int ms) { m_plunderInterval = ms; }

    const std::vector<std::unique_ptr<HonestCaptain>>& captains() const { return m_captains; }
    std::vector<int> ids() const;
    const RelayLedger& ledger() const { return m_ledger; }

private:
    RelayLedger m_ledger;
    std::vector<std::unique_ptr<HonestCaptain>> m_captains;
    int m_plunderInterval = HONEST_PLUNDER_INTERVAL_MS;
};

// A connection that comes and goes: it connects without waiting, sends its opening
// bytes once the connection is up, reads (and forgets) what it is sent, and connects
// again, from the same address, as soon as the server ends the connection or the
// scenario leaves it. Driven by step(), as often as the scenario can.
class ChurningCaptain {
public:
    // The bytes (scrambled, or anything) each connection opens with, by the count of
    // connections made before it. sourceAddress: the address all its connections come
    // from; empty for a fresh one of its own.
    explicit ChurningCaptain(const std::function<std::string(int connection)>& opening,
                             const std::string& sourceAddress = std::string());
    // A captain that joins and parts at once, again and again.
    static std::string joinAndPart();
    ChurningCaptain(const ChurningCaptain&) = delete;
    ChurningCaptain& operator=(const ChurningCaptain&) = delete;

    // Moves the connection on: connects when there is none (or the server ended it, or
    // a connect has been under way for seconds), and sends the opening once it is up.
    // False when no socket can be made.
    bool step();
    // Once connected and opened: bytes sent as the socket takes them now; the count.
    size_t sendNow(const std::string& bytes);
    // Ends the connection, with a reset when asked; the next step connects again.
    void leave(bool reset);
    // Connected, and its opening sent whole.
    bool opened() const { return m_opened; }
    TestClient& client() { return *m_client; }
    // Connections that came up.
    int connections() const { return m_connections; }
    const std::string& sourceAddress() const { return m_sourceAddress; }

private:
    std::function<std::string(int)> m_opening;
    std::string m_sourceAddress;
    std::unique_ptr<TestClient> m_client;
    // The opening's bytes the socket has not taken yet.
    std::string m_unsent;
    bool m_opened;
    int64_t m_connectStartedAt;
    int m_connections;
};
