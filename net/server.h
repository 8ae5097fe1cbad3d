// The dedicated server: `quorvex --server` listens on TCP port 2009, takes up to 32
// players, names them, relays their ships, chat, findings and wins, drops silent
// ones, and after a win counts down and starts the next game. One thread polls every
// connection in passes 50 ms apart; the handling of one received line is a plain call
// (GameServer::handleLine) that tests and the fuzzer drive without sockets.
//
// Under a flood the server keeps serving those who play: what one sender's relays may
// have waiting in any one recipient's out-buffer is bounded (RELAY_SHARE_BYTES), so
// that all of them together stay within what the recipient's flushes drain; a ship
// report is a state, so at most the newest of each sender waits at a recipient,
// outside that share; chat is limited per sender (CHAT_BURST_LINES,
// CHAT_LINE_INTERVAL_MS); and a peer that sends more than the server takes from it,
// pass after pass (FLOOD_DROP_PASSES), is dropped, so that no backlog outlives its
// sender. Every such drop is a record of the sender's connection in the log,
// rate-limited like the other drops; so is every line the server writes about a
// connection.
//
// A captain who comes back is the same captain: the server counts per source address
// (net/address_table.h) the connections open at once, a join credit that every
// connection taken in uses, the plunders of a game and the records about its
// connections. A connection over an address's limit is refused when it arrives, with
// the limit and how long to wait, and closed at once. Each pass takes in every
// connection that waits, and a peer that has closed its connection leaves in the pass
// that finds it closed, once the lines it sent before are handled.
//
// Plunders: a PLUN is relayed when it is one star id, not yet relayed in this game,
// not the game's prize star, and within its address's share of the game
// (AddressLimits::plundersPerCaptain for each captain the address has had joined at
// once). The list kept for joiners holds up to PLUNDER_LIST_MAX_STARS of them, with
// room for PLUNDER_SHARE_STARS of every connection's own; a plunder that no longer
// fits is still relayed.
//
// The loop reads time only through a ServerClock (wall-clock seconds and millisecond
// ticks): runServer passes the real one, tests run passes (ServerLoop::runPass) on a
// fake one, and every rule that waits (the countdown, the new game, the inactivity
// kicks, the silence drop, the pings, the uptime notices) follows that clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "SDL_net.h"
#include "net/address_table.h"
#include "net/connection.h"
#include "net/rate_limit.h"
#include "net/wire.h"
#include "world/util/clock.h"

const int32_t SILENCE_TIMEOUT_MS = 10000;
const int RESTART_WAIT_STEP_S = 5;
// "WAIT" notices of one countdown: 30, 25, 20, 15, 10, 5.
const int RESTART_WAIT_COUNT = 6;
const int UPTIME_REPORT_MINUTES = 15;
const uint32_t SERVER_LOOP_SLEEP_MS = 50;
// The longest line the server sends, without its "\n": one that fits into one chunk.
const size_t MAX_RELAYED_LINE = NET_SEND_CHUNK - 1;
// Lines handled per connection and pass; the rest wait for later passes and, while
// they wait, nothing more is read from that peer. Four relayed chat lines are about one
// chunk, so one flooding peer cannot outgrow what the others' flushes drain.
const size_t MAX_LINES_PER_PASS = 4;
// Stars kept in one game's plunder list for the replay to joiners: more than 32
// captains who each take an artifact every 2 s take in two minutes. Its replay is at
// most 256 lines of ten 8-digit ids, about 24 KB, far below what an out-buffer holds
// (NET_MAX_QUEUED_BYTES); at five lines a flush it leaves in about 2.6 s, and what is
// relayed to the joiner meanwhile waits behind it.
const size_t PLUNDER_LIST_MAX_STARS = 2560;
// Stars of its own that a connection always finds room for in the list: when the list
// is full, an entry of a connection that has gone, or of one beyond its share, makes
// way. MAX_CONNECTIONS shares fill the list, so whoever comes back however often never
// keeps the others' plunders out of it.
const size_t PLUNDER_SHARE_STARS = PLUNDER_LIST_MAX_STARS / MAX_CONNECTIONS;
// Bytes of one sender's relayed lines that may wait in one recipient's out-buffer; a
// relay beyond is not queued to that recipient. One chunk: any line fits into an empty
// share, a sender that plays never has more than a line or two waiting, and 31 full
// shares leave in 31 passes (under two seconds).
const size_t RELAY_SHARE_BYTES = NET_SEND_CHUNK;
// Chat lines one sender may have relayed at once, and then one per interval: far
// above anyone's typing, far below a flood. A line beyond is dropped unhandled.
const int CHAT_BURST_LINES = 6;
const uint32_t CHAT_LINE_INTERVAL_MS = 250;
// Passes in a row in which a peer gave more than the server took (lines left for
// later, or a receive that filled its buffer) before it is dropped: about five
// seconds. No client does it for more than a pass or two (it sends a chunk a frame at
// most, and people play far slower), and bytes the server leaves unread would keep a
// sender that has gone relayed for as long as they last.
const int FLOOD_DROP_PASSES = 100;
// Log-only command of a received line that was dropped or ignored, with the reason.
const char* const CMD_DROP = "DROP";
// Stars relayed in one game at most, from every address together: as many as a
// client's plundered list takes from the server (PLUNDERED_IDS_LIMIT), and a bound on
// what the server remembers of them.
const size_t PLUNDER_GAME_MAX_STARS = 100000;
// Connections taken in per pass at most: every one that waits, however fast captains
// arrive, within a bound on one pass's work.
const int ACCEPTS_PER_PASS_MAX = 64;
// Log-only command of a sender's warning about a chunk for that connection.
const char* const CMD_WARN = "WARN";

// One accepted connection, the received lines it has not had handled yet, and what
// the flood rules keep of it.
struct ServerPeer {
    explicit ServerPeer(const Connection& accepted);

    Connection connection;
    std::deque<std::string> backlog;
    // Passes in a row in which it gave more than the server took.
    int overrunPasses = 0;
    // How long nothing had come from it when the server last took in its lines: its
    // silence as far as the server has looked, which a server stopped meanwhile (a
    // host that pauses it) does not lengthen.
    int32_t silenceWhenRead = 0;
    LineRateLimit chat;
    // Which accepted connection this is (ids are given again, serials never), and how
    // many entries of the game's plunder list are its own.
    uint64_t serial = 0;
    size_t plunders = 0;
    // Its source address, as the network library keeps it (0 without a socket).
    uint32_t host = 0;
};

// A star in the game's plunder list, and the serial of the connection that took it.
struct PlunderEntry {
    int32_t star;
    uint64_t owner;
};

class GameServer {
public:
    // Initialises the network library and fills the captain-name pool.
    explicit GameServer(const AddressLimits& limits = AddressLimits());
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Listens on SERVER_PORT on every local address; false when that fails.
    bool openListener();
    // At most one accept: the stored connection with its welcome queued, or null (none
    // waiting, or refused because MAX_CONNECTIONS are connected or its address is over
    // a limit).
    Connection* acceptConnection();
    // Accepts every connection that waits, up to ACCEPTS_PER_PASS_MAX; how many there
    // were, refused ones included.
    int acceptWaitingConnections();
    void pingIdleConnections();
    bool takeRestartRequest();
    // Inactivity kicks, an empty plunder list, a new prize and its "ARTI" to all.
    void startNewGame();
    void kickInactiveConnections();
    // Drops each peer that had been silent for more than SILENCE_TIMEOUT_MS when its
    // lines were last taken in (processIncoming): what it sent while the server did not
    // run, stopped in the middle of a pass say, waits unread and is no silence.
    void dropSilentConnections();
    // Flushes every connection; one whose flush fails is dropped as a silent one.
    void flushConnections();
    // The ways a logged line goes out: to one connection, logged with it; to all, or all
    // but the one at a position, logged once without a connection.
    void sendTo(Connection& recipient, const std::string& command, const std::string& payload);
    void sendToAll(const std::string& command, const std::string& payload);
    void sendToAllBut(size_t position, const std::string& command, const std::string& payload);
    // How a relayed line waits at a recipient: in order within the sender's share, or
    // as the sender's newest line of its kind, taking the place of the one before.
    enum RelayWait { RELAY_IN_SHARE, RELAY_NEWEST };
    // A line of the sender at `position` to every other connection, and to the sender
    // too when `toSender`, logged once: queued on the sender's behalf and, in its share,
    // not to a recipient where it would take the sender past RELAY_SHARE_BYTES (how many
    // such recipients there were is a drop record of the sender).
    void relay(size_t position, bool toSender, const std::string& command, const std::string& payload,
               RelayWait wait = RELAY_IN_SHARE);
    // Receives from every connection, last to first, and handles at most
    // MAX_LINES_PER_PASS of its lines; drops a peer that has given more than that for
    // FLOOD_DROP_PASSES passes in a row, and ends one that has closed its connection
    // once every line it sent before is handled.
    void processIncoming();
    // Handles one received line of the connection at that position. False when the
    // connection was removed (it left, or was refused).
    bool handleLine(size_t position, const std::string& line);

    // Writes a log line unless logging is off (tests turn it off).
    void logMessage(const Connection* connection, bool received, const std::string& command,
                    const std::string& payload);
    void setLogging(bool on) { m_logging = on; }

    // Appends a connection as an accepted one (activity 1), without the welcome and
    // without its address's checks; the summaries of its held-back drop lines become
    // records of it in the log.
    void addConnection(const Connection& connection);
    size_t connectionCount() const { return m_peers.size(); }
    Connection& connection(size_t position) { return m_peers[position].connection; }
    // The game's plundered star ids, in the order kept.
    std::vector<std::string> plunderList() const;
    const AddressTable& addresses() const { return m_addresses; }
    bool restartRequested() const { return m_restartRequested; }

private:
    // How a peer leaves the server.
    enum PeerExit {
        // Silent too long, or its flush failed: "DEAD" logged, closed at once; the
        // others hear "PART" only when it had joined.
        EXIT_DROPPED,
        // As EXIT_DROPPED, the "DEAD" saying that the peer closed the connection.
        EXIT_CLOSED,
        // As EXIT_DROPPED, with the reason logged first: it sent more than the server
        // takes, pass after pass.
        EXIT_FLOODED,
        // It sent "PART": closed at once, "PART" to all.
        EXIT_PARTED,
        // Kicked at a new game: its "KICK" goes out before it is closed, then the
        // kick notice and "PART" to all.
        EXIT_KICKED_INACTIVE,
        // A join refused for want of a name: its "KICK" goes out, nobody else hears.
        EXIT_REFUSED,
    };
    // The one way a peer leaves: removed from the list, its name given back, closed, and
    // the others told as its exit says.
    void removePeer(size_t position, PeerExit exit);

    // A received command's handler: the sender's position, the payload and the whole
    // line. False when the sender was removed.
    typedef bool (GameServer::*LineHandler)(size_t position, const std::string& payload, const std::string& line);
    struct ReceivedCommand {
        const char* command;
        LineHandler handler;
    };
    // Every command a client sends, in one table; any other is logged and ignored.
    static const ReceivedCommand RECEIVED_COMMANDS[];

    bool handlePing(size_t position, const std::string& payload, const std::string& line);
    bool handlePong(size_t position, const std::string& payload, const std::string& line);
    // False when the joiner was refused and removed.
    bool handleJoin(size_t position, const std::string& payload, const std::string& line);
    bool handleShip(size_t position, const std::string& payload, const std::string& line);
    bool handlePart(size_t position, const std::string& payload, const std::string& line);
    bool handlePlun(size_t position, const std::string& payload, const std::string& line);
    bool handleTalk(size_t position, const std::string& payload, const std::string& line);
    bool handleVict(size_t position, const std::string& payload, const std::string& line);
    // Flushes what is queued (bounded) and closes once it has gone out.
    static void flushAndCloseAfterSending(Connection& connection);
    // What an accept did.
    enum AcceptResult { ACCEPT_NONE, ACCEPT_TAKEN, ACCEPT_REFUSED };
    AcceptResult acceptOne(Connection** stored);
    // Refuses an arrived connection: "MESG" and "KICK" (the reason), flushed, closed.
    static void refuse(Connection& connection, const std::string& message, const std::string& kickReason);
    // Appends the peer with its address's record limit on its writers.
    void appendPeer(const Connection& connection, uint32_t host);
    // The address summaries whose second is over, as records.
    void writeDueAddressSummaries();
    void logDrop(const Connection& connection, const std::string& reason);
    // Keeps the star in the plunder list as the peer's, making way within its share
    // when the list is full; false (not kept, though relayed all the same) when the
    // peer is beyond its share of a full list.
    bool keepPlunder(ServerPeer& peer, int32_t star);

    int32_t m_port;
    IPaddress m_address;
    TCPsocket m_listener;
    std::vector<ServerPeer> m_peers;
    std::vector<PlunderEntry> m_plunders;
    // Every star relayed in this game, each once.
    std::unordered_set<int32_t> m_relayedStars;
    AddressTable m_addresses;
    uint64_t m_nextSerial;
    bool m_restartRequested;
    bool m_logging;
};

// The replay of a plunder list: at most PLUNDER_BATCH_SIZE entries per payload, joined
// with single blanks, and never a payload whose "PLUN" line would not fit into a chunk.
std::vector<std::string> plunderReplayBatches(const std::vector<std::string>& entries);

// The clocks the server's loop reads. The loop makes `ticks` the process' tick source
// (world/util/clock.h) while it exists, so that the connections' stamps, their pings
// and the senders read the same clock as the loop; its end puts the earlier source
// back.
struct ServerClock {
    // Wall-clock time in whole seconds: the countdown and the uptime notices.
    int64_t (*seconds)();
    // Milliseconds: silence, keep-alive pings.
    TickSource ticks;
    // Sleeps that many milliseconds of this clock (between passes).
    SleepFunction sleep;
};

// The runtime library's time of day, a steady millisecond clock and a thread sleep.
ServerClock realServerClock();

// The state of the dedicated server's loop and one pass of it, on the clock given.
class ServerLoop {
public:
    // Makes the clock's ticks the tick source, builds the level-0 galaxy and starts the
    // first game. The server's listener, if any, is opened by the caller.
    ServerLoop(GameServer& server, const ServerClock& clock);
    // Puts back the tick source there was before the loop.
    ~ServerLoop();
    ServerLoop(const ServerLoop&) = delete;
    ServerLoop& operator=(const ServerLoop&) = delete;

    // One pass: the accepts (with their welcomes), pings, the uptime notice, the
    // countdown and the new game, flushes, the received lines, the silence drop. No
    // sleep.
    void runPass();

    int uptimeNoticeCount() const { return m_uptimeNoticeCount; }
    // -1 when no restart is pending, else the "WAIT" notices still to come.
    int restartCountdown() const { return m_restartCountdown; }

private:
    GameServer& m_server;
    ServerClock m_clock;
    TickSource m_previousTicks;
    int64_t m_serverStartTime;
    int m_uptimeNoticeCount;
    int m_restartCountdown;
    int64_t m_restartDeadline;
};

// The whole server on the clock given, with the address limits given: the listener
// (the process ends with "Server is already running!" and status 0 when it cannot be
// opened), the first game, then passes forever, each followed by `afterPass` (when
// set) and a sleep of SERVER_LOOP_SLEEP_MS on the clock. Does not return.
[[noreturn]] void serveForever(const ServerClock& clock, const std::function<void()>& afterPass = nullptr,
                               const AddressLimits& limits = AddressLimits());

// The server on the real clock; does not return, except by ending the process.
[[noreturn]] void runServer(const AddressLimits& limits = AddressLimits());

// The options after "--server" (argv[1]): each limit of AddressLimits as an option and
// a whole number, 0 turning it off: --per-address N, --join-credit N, --join-refill
// SECONDS, --plunders-per-captain N. False, with the error, for an unknown option or a
// missing or bad value.
bool parseServerOptions(int argc, char** argv, AddressLimits& limits, std::string& error);
// The usage line of the server's options.
std::string serverUsageText();
