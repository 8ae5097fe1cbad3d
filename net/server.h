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
// outside that share; plunders and wins are state every captain must have, so they
// wait outside the share too, in order, never refused (waiting plunders to one
// recipient are joined in lines of up to PLUNDER_BATCH_SIZE stars, and each sender's
// win is relayed once a game); chat is limited per sender (CHAT_BURST_LINES,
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
// the limit and how long to wait. A peer that has closed its connection leaves in the
// pass that finds it closed, once the lines it sent before are handled.
//
// Accepting and ending: the listener's queue is lengthened to LISTEN_QUEUE_LENGTH, so
// that a burst of captains, or a host that keeps hundreds of connection attempts in
// flight, waits there for the next pass rather than for the system's retries, and each
// pass takes in all that waits (up to ACCEPTS_PER_PASS_MAX), a refusal costing little:
// its two lines leave at once from the server's thread with a send that does not wait,
// never through the sender threads, so that taking in connections never waits on them.
// A refused or kicked connection, once its last lines have gone out, is shut down for
// writing and read until the peer ends its side or LINGER_MS have passed, then closed:
// the peer reads those lines and an end of stream, never a reset (which closing with
// its lines unread, a refused connection's "JOIN" say, would send). What the server
// holds at once, its captains and the connections that linger or whose last lines
// still go out, is bounded well below the process's descriptor limit
// (heldConnectionsBound, read when the listener opens): at the bound a pass takes in
// no more, and what arrives beyond waits in the system's listen queue until some have
// gone. Every socket's readiness is checked with poll, so no descriptor number can
// end the process.
//
// Plunders: a PLUN is relayed when it is one star id, not yet relayed in this game,
// not the game's prize star, and within its address's plunders of the game
// (AddressLimits::plundersPerCaptain for each captain the address has had joined at
// once), up to PLUNDER_GAME_MAX_STARS in a game. Every plunder relayed is kept for
// the joiners of the game, and a joiner's reply holds them all: "IDEN", "ARTI", one
// "PLAY" line for every other connection, then the replay of the kept stars in the
// order received as "PLUN" lines of PLUNDER_BATCH_SIZE. The replay is read from the
// kept list as it leaves: each flush fills the room its chunk has left, after what
// waits in the joiner's out-buffer, with the next replay lines (at most
// REPLAY_PASS_MAX_BYTES a pass), so that what is relayed to the joiner meanwhile goes
// out between them and never waits behind the replay. The replay runs to the end of
// the kept list, stars kept after the join included, and until it has, no plunder is
// relayed to that joiner (its replay carries it): each star reaches it once. A new
// game ends it before the new "ARTI".
//
// Flushes: each pass sends a connection's out-buffer chunk after chunk while fewer
// than LINK_WAITING_MAX_BYTES wait between the server and the peer's side (flushed
// and not yet sent, or sent and not yet acknowledged), none while that many wait, so
// that a long reply leaves at the pace its peer reads and no reader, however slow, has
// more than LINK_WAITING_MAX_BYTES and a chunk waiting for it. A joiner is not taken
// for a silent one while a long reply leaves: its side taking more of the reply counts
// as hearing from it, its silence limit is REPLY_SILENCE_MS until the reply has left,
// and the server's keep-alive "PING" goes ahead of what waits.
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
// The silence limit of a joiner while a long reply leaves, and for as long again once
// its side has taken all of it: its receive window opens only after every half buffer
// it reads (some 64 KB by default), and its buffer may still hold 128 KB of the reply
// when the server's side is done, which a reader of a few KB a second (a slow machine's
// frames) takes this long to read before it answers a "PING".
const int32_t REPLY_SILENCE_MS = 30000;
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
// Bytes that may wait between the server and a peer's side (in the sender's queue, or
// sent and not yet acknowledged) before a pass's flushes stop handing it further
// chunks: eight chunks (4 KB), some 80 KB a second at a pass every 50 ms even where
// the peer's side takes nothing within the pass, twice what a client reads in its
// frames, while a peer that reads slowly is never sent more than this and a chunk
// ahead of what its side has taken, so that its sends never stall and a keep-alive
// queued ahead waits behind no more than that.
const size_t LINK_WAITING_MAX_BYTES = 8 * NET_SEND_CHUNK;
// Replay lines written to one joiner in one pass at most (8 KB, some 860 stars): at
// most 160 KB a second to a joiner that reads as fast as it can, so that a pass never
// spends itself on one reply, whose link budget mostly bounds it anyway.
const size_t REPLAY_PASS_MAX_BYTES = 2 * LINK_WAITING_MAX_BYTES;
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
// what the server remembers of them. All of them are kept for the replay to joiners:
// 10,000 lines of ten 8-digit ids, about 950 KB, which a joiner's out-buffer never
// holds at once (the reply is written as it leaves).
const size_t PLUNDER_GAME_MAX_STARS = 100000;
// The listen queue asked for: connections the system completes and holds for the
// server between two passes. The network library asks for 5, so that a burst of
// captains overflowed it and most waited for the system's retries (a second and more);
// a host that keeps hundreds of attempts in flight would fill a short one too. The
// kernel caps it at net.core.somaxconn (/proc/sys/net/core/somaxconn: 4096 on Linux
// since 5.4, 128 before), which then applies instead.
const int LISTEN_QUEUE_LENGTH = 1024;
// Connections taken in per pass at most: as many as the queue holds, so that a joiner
// behind hundreds of attempts that are refused is taken in at the next pass. A refusal
// costs the server some 30 microseconds, its lines going out with one send that does
// not wait and its end read in a later pass: a pass that refuses a whole queue takes
// some 30 ms more.
const int ACCEPTS_PER_PASS_MAX = LISTEN_QUEUE_LENGTH;
// The most connections the server holds at once however high the descriptor limit
// (its captains, and those that linger or whose last lines still go out): every pass
// looks at each lingering one, some microseconds each, and 2,048 of them are a few
// milliseconds of a 50 ms pass. Far above what a burst of captains needs and above a
// host's thousand refused attempts in flight.
const size_t HELD_CONNECTIONS_MAX = 2048;
// Descriptors kept free beside those the process had when the listener opened, for
// what it may open besides its connections (the network library's, the C library's).
const uint64_t DESCRIPTORS_RESERVED = 16;
// The connections the server holds at once for a process whose soft descriptor limit
// is `limit` (RLIMIT_NOFILE; RLIM_INFINITY or any huge value alike) with `inUse`
// descriptors open already: half of what the reserve leaves, at most
// HELD_CONNECTIONS_MAX, at least one. Half, so that whatever the limit the server
// stays well below it: at the usual 1,024 some 500, which no failed accept (EMFILE)
// and no descriptor past select's 1,024 ever comes near.
size_t heldConnectionsBound(uint64_t limit, uint64_t inUse);
// How long a refused or kicked connection is read, once its last lines have gone out
// and it is shut down for writing, before it is closed even though the peer has not
// ended its side: a client that reads its "KICK" closes within a frame or two, and a
// lossy path has seconds' worth of retries in this. While its lines still go out, the
// sender's bound on bytes the peer leaves untaken holds (CLOSED_SEND_TIMEOUT_MS).
const int32_t LINGER_MS = 2000;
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
    // Its source address, as the network library keeps it (0 without a socket).
    uint32_t host = 0;
    // Its win has been relayed in this game.
    bool winRelayed = false;
    // Where its join reply is: its replay still to be written (the kept plunders from
    // replayNext on, as its flushes take them); written whole, its side still taking a
    // long reply (the flushed bytes through its end: replyEndsAt); or taken whole, at
    // replyTakenTicks, its longer silence limit running on for REPLY_SILENCE_MS.
    enum ReplyStage { REPLY_NONE, REPLY_REPLAYING, REPLY_LEAVING, REPLY_TAKEN };
    ReplyStage replyStage = REPLY_NONE;
    size_t replayNext = 0;
    // A long join reply (one whose replay was not written whole in the pass after the
    // join): its silence limit is REPLY_SILENCE_MS, and its side taking more of the
    // reply counts as hearing from it (one that only watches sends nothing meanwhile);
    // the bytes its side had taken when it was last heard from so.
    bool longReply = false;
    uint64_t replyEndsAt = 0;
    uint64_t replyTaken = 0;
    uint32_t replyTakenTicks = 0;
};

class GameServer {
public:
    // Initialises the network library and fills the captain-name pool.
    explicit GameServer(const AddressLimits& limits = AddressLimits());
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Listens on SERVER_PORT on every local address, with a queue of
    // LISTEN_QUEUE_LENGTH, and sets the bound on connections held at once from the
    // descriptor limit; false when the listener cannot be opened.
    bool openListener();
    // Accepts every connection that waits, up to ACCEPTS_PER_PASS_MAX, while the
    // process holds fewer connections than its bound (heldConnectionsBound).
    void acceptWaitingConnections();
    // The connections the server holds at most (heldConnectionsBound; its maximum
    // until the listener opens).
    size_t heldConnectionsMax() const { return m_heldMax; }
    // Reads and discards what each lingering connection's peer still sends, once its
    // last lines have gone out, and closes those whose peer has ended its side or that
    // have been shut down for writing LINGER_MS.
    void closeLingeringConnections();
    void pingIdleConnections();
    bool takeRestartRequest();
    // Inactivity kicks, an empty plunder list, a new prize and its "ARTI" to all.
    void startNewGame();
    void kickInactiveConnections();
    // Drops each peer that had been silent for more than SILENCE_TIMEOUT_MS (a joiner
    // whose long reply leaves: REPLY_SILENCE_MS) when its lines were last taken in
    // (processIncoming): what it sent while the server did not run, stopped in the
    // middle of a pass say, waits unread and is no silence.
    void dropSilentConnections();
    // Flushes every connection while its link takes (LINK_WAITING_MAX_BYTES), a
    // joiner's chunks filled with its replay; one whose flush fails is dropped as a
    // silent one.
    void flushConnections();
    // The ways a logged line goes out: to one connection, logged with it; to all, or all
    // but the one at a position, logged once without a connection.
    void sendTo(Connection& recipient, const std::string& command, const std::string& payload);
    void sendToAll(const std::string& command, const std::string& payload);
    void sendToAllBut(size_t position, const std::string& command, const std::string& payload);
    // How a relayed line waits at a recipient: in order within the sender's share (chat);
    // as the sender's newest line of its kind, taking the place of the one before (ship
    // reports); in order outside the share, never refused (wins); or as one more star
    // of a waiting plunder line of up to PLUNDER_BATCH_SIZE, else in order at the end,
    // outside the share and never refused (plunders).
    enum RelayWait { RELAY_IN_SHARE, RELAY_NEWEST, RELAY_ALWAYS, RELAY_LISTED };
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
    // Flushes what is queued (bounded) and ends the connection once it has gone out,
    // lingering. Its id is free at once.
    void flushAndEnd(Connection& connection);
    // Takes in one waiting connection, refused or not; false when none waits.
    bool acceptOne();
    // Refuses an arrived connection: "MESG" and "KICK" (the reason), sent at once,
    // ended, lingering (Connection::lingerAfterSendingNow).
    void refuse(Connection& connection, const std::string& message, const std::string& kickReason);
    // Appends the peer with its address's record limit on its writers.
    void appendPeer(const Connection& connection, uint32_t host);
    // The address summaries whose second is over, as records.
    void writeDueAddressSummaries();
    void logDrop(const Connection& connection, const std::string& reason);
    // Queues the peer's next replay lines that fit into `room`, as far as
    // REPLAY_PASS_MAX_BYTES less `written` (the pass's replay so far, which it adds
    // to); the replay's end once it has caught up with the kept list.
    void continueReplay(ServerPeer& peer, size_t room, size_t& written);
    // The replay is over (it has caught up, a new game came, or the peer leaves): its
    // one record in the log, and a long reply goes on leaving.
    void endReplay(ServerPeer& peer);
    // While the peer's long join reply leaves: when its side has taken more of it since
    // the last look, the peer is heard from (Connection::markReceived); REPLY_SILENCE_MS
    // after its side has taken all of it, the reply has left.
    void noteReplyTaken(ServerPeer& peer);
    // "ARTI" with the current game setup to one connection, after which no plunder
    // line waiting there takes further stars.
    void queueGameSetup(Connection& recipient);

    int32_t m_port;
    IPaddress m_address;
    TCPsocket m_listener;
    std::vector<ServerPeer> m_peers;
    // Every star relayed in this game, in the order received: what joiners are replayed.
    std::vector<int32_t> m_plunders;
    // Every star relayed in this game, each once.
    std::unordered_set<int32_t> m_relayedStars;
    AddressTable m_addresses;
    // Refused and kicked connections that linger, and since when each has been shut
    // down for writing (its last lines gone out).
    struct LingeringConnection {
        Connection connection;
        bool shutDown;
        uint32_t since;
    };
    std::vector<LingeringConnection> m_lingering;
    size_t m_heldMax;
    bool m_restartRequested;
    bool m_logging;
};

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
    // countdown and the new game, flushes, the received lines, the silence drop, the
    // lingering connections' ends. No sleep.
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
// parseServerOptions for a program's entry: on an error, "quorvex: " and the error,
// then the usage line, on standard error, and false (the program then ends with
// status 2).
bool readServerOptions(int argc, char** argv, AddressLimits& limits);
