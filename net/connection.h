// One TCP line connection, shared by client and server: lines are queued in an
// out-buffer and leave, scrambled, in chunks of whole lines at each flush; received
// bytes are unscrambled and split into lines, a line split over two receives included.
// Tick stamps let the owner send keep-alive pings and give silent peers up; a receive
// that finds the stream ended or reset tells the owner that the peer has closed it.
//
// Three kinds of line keep their place apart from the order of the rest: keep-alive
// lines queued ahead go out with the next flush, before what already waits (at most
// one of each text waits so); a line queued as the latest of its kind (the
// connection's own, or one source's: a relayed ship report) waits at most once, a
// newer one taking its place; and list items (plundered stars) join the waiting list
// line of their command while it has room. The other lines leave in the order queued.
// An owner may write lines as they leave (a long reply read from its own list): a
// flush that goes on while the link takes asks it for lines to fill the chunk, after
// whatever waits, so that none of them ever waits in the out-buffer.
// A line may be queued on behalf of another connection (a relay, queueCommandFrom):
// the connection then knows how many bytes each source still has waiting in its
// out-buffer, so that an owner can bound what one source adds to it.
// Log lines about dropped received lines are rate-limited per link (DropLog) and, like
// the summary of what a second held back, written by the link's drop writer (a plain
// line on standard output unless the owner sets one); the summary comes at the latest
// when the link closes, before the close. The sender's warnings about this link's
// chunks go to its warning writer when the owner sets one (net/sender.h).
//
// A Connection is a copyable value. All copies share one link (socket, send queue,
// receive state), so closing any copy closes them all and a copy never sends on a
// socket that another copy has closed. The link finds the socket's descriptor once and
// receives through it with poll, so that any descriptor number works (net/sender.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SDL_net.h"
#include "net/sender.h"

const int NET_SEND_CHUNK = 512;
const int NET_RECV_CHUNK = 1024;
const int32_t KEEPALIVE_SILENCE_MS = 5000;
const int32_t KEEPALIVE_INTERVAL_MS = 1000;
// Longest received line kept, without its "\n"; a longer one is dropped.
const size_t NET_MAX_LINE = 1023;
// Most bytes a connection may hold unsent (out-buffer plus flushed chunks waiting for
// the socket); beyond it the peer is taken for one that stopped reading.
const size_t NET_MAX_QUEUED_BYTES = 1024 * 1024;

// Once per process: ignores SIGPIPE and initialises SDL (no subsystem) and SDL_net.
void initNetworking();

// Ids in use in this process, ascending (module state g_connIds).
const std::vector<int32_t>& connectionIdsInUse();

// "a.b.c.d" of an IPv4 address as the network library keeps it (network order in
// memory).
std::string hostText(uint32_t host);

class Connection;

// Writes a link's drop line, or (`summary` set) the summary of its held-back ones, in
// the owner's log format.
typedef std::function<void(const Connection& link, const std::string& text, bool summary)> DropLineWriter;

class Connection {
public:
    // With a socket: the smallest free id and fresh tick stamps. Without: id -1.
    explicit Connection(TCPsocket socket = nullptr);
    Connection(const Connection& other) = default;
    Connection& operator=(const Connection& other) = default;
    // The last copy to go closes the link: at once when it owns its socket, else after
    // the chunks already flushed have gone out. Its id is then free again.
    ~Connection() = default;

    // Each of the closes first writes the summaries still held back
    // (writePendingSummaries), while the link still names its peer.
    // Closes the socket (waiting chunks are dropped) and frees the id.
    void close();
    // Frees the id at once but lets the chunks already flushed go out before the socket
    // is closed (a refusal or a kick whose last lines must arrive).
    void closeAfterSending();
    // As closeAfterSending, the id freed at once, but the link then lingers: shut down
    // for writing once the flushed chunks have gone out, so that the peer reads them and
    // an end of stream, and kept for reading (discardUntilPeerEnds) until close().
    void lingerAfterSending();
    // After lingerAfterSending: once the flushed chunks have gone out, reads and
    // discards what the peer has sent, without waiting; where the link is
    // (SendLink::LingerState: LINGER_ENDED once nothing more can come, the peer having
    // ended its side or the socket gone, so that close() sends the peer no reset).
    SendLink::LingerState discardUntilPeerEnds();
    // For a refusal: the whole out-buffer (a few lines) goes out at once from this
    // thread with a send that does not wait (SendLink::sendNowAndLinger), not through
    // the sender threads, and the link lingers as after lingerAfterSending; the id is
    // free at once. False when the socket did not take the lines (its peer has gone):
    // the link is closed, and there is nothing to linger.
    bool lingerAfterSendingNow();
    // Closes the socket and drops waiting chunks but keeps the id (the client's
    // disconnect, which replaces the whole connection right after).
    void closeSocket();

    // The open socket, or null.
    TCPsocket socket() const;
    int32_t id() const { return m_id; }
    const std::string& name() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }
    // Shared by every copy: when set, the last copy closes the link without sending
    // what is still waiting.
    bool ownsSocket() const;
    void setOwnsSocket(bool owns);

    // true adds one to the activity count, false resets it to 0.
    void countActivity(bool active);
    bool activityAboveOne() const { return m_activity > 1; }
    int32_t activity() const { return m_activity; }

    void markReceived();
    void markPingSent();
    int32_t msSinceReceive() const;
    int32_t msSincePing() const;

    // command, one blank (also before an empty payload), payload, "\n"; refused as
    // queueLine refuses.
    void queueCommand(const std::string& command, const std::string& payload);
    // line and "\n". A line holding "\n" or "\r", and one that would not fit into one
    // chunk with its "\n" (more than NET_SEND_CHUNK - 1 bytes), is dropped with a line
    // on standard output.
    void queueLine(const std::string& line);
    // A keep-alive line ("PING", "PONG") and "\n", ahead of every line not queued
    // ahead: the next flush sends it first, so it never waits behind a long out-buffer.
    // Left out while the same line already waits ahead; refused as queueLine refuses.
    void queueAhead(const std::string& line);
    // command, blank, payload and "\n" as the one waiting line of its kind: when a line
    // queued this way still waits, the new one takes its place in the out-buffer (so it
    // leaves as soon as the old one would have); else it is queued at the end. A line
    // that queueLine would refuse is dropped and leaves a waiting one as it was.
    void queueLatest(const std::string& command, const std::string& payload);
    // True while a line queued with queueLatest waits in the out-buffer.
    bool latestWaiting() const { return latestIndex(OWN_LATEST) < m_latestLines.size(); }
    // queueLatest for one source (a relayed line that only its newest version is
    // worth): at most one such line of the source waits, a newer one taking its place.
    // Its bytes are not counted as the source's (waitingBytesFrom). Source -1 queues
    // it as queueCommand does.
    void queueLatestFrom(int32_t source, const std::string& command, const std::string& payload);
    // `item` as one more item of the waiting list line of the command (one queued this
    // way that holds fewer than `maxItems` items and still fits a chunk with it; items
    // are joined by single blanks), else as the first item of a new list line at the
    // end. An item may thus leave ahead of lines queued before it: for lines whose order
    // among the others does not matter. Not counted as any source's; refused as
    // queueLine refuses.
    void queueListItem(const std::string& command, const std::string& item, size_t maxItems);
    // The waiting list line takes no more items: what is queued from now on must not go
    // ahead of the lines queued next (a new game's setup).
    void closeList();

    // queueCommand on behalf of the connection with id `source` (a relayed line): its
    // bytes count as that source's until a flush takes them. Source -1 (a connection
    // without a socket) is not counted.
    void queueCommandFrom(int32_t source, const std::string& command, const std::string& payload);
    // Bytes of the source's lines waiting in the out-buffer, "\n" included.
    size_t waitingBytesFrom(int32_t source) const;
    // The source's waiting lines no longer count as its own, and its latest line is
    // no longer replaced (it has gone; a later connection may be given its id). They
    // still leave as queued.
    void forgetSource(int32_t source);
    // The source's waiting lines, its latest line among them, are taken out of the
    // out-buffer (its relays are not to be delivered after all); the other lines keep
    // their order.
    void dropLinesFrom(int32_t source);

    enum KeepAlivePlacement { KEEPALIVE_IN_ORDER, KEEPALIVE_AHEAD };
    // Queues "PING" after more than KEEPALIVE_SILENCE_MS of silence, at most one per
    // KEEPALIVE_INTERVAL_MS: at the end of the out-buffer, or ahead (queueAhead).
    void keepAlive(KeepAlivePlacement placement = KEEPALIVE_IN_ORDER);
    // Sends at most one chunk of whole lines, at most NET_SEND_CHUNK bytes. False when
    // there is no socket (the chunk is dropped), when more than NET_MAX_QUEUED_BYTES
    // are waiting (the buffer is dropped: the peer stopped reading), and when the first
    // line does not fit into one chunk (the buffer stays; queueLine lets no such line in).
    bool flush();
    // Fills the room left in the next chunk (NET_SEND_CHUNK bytes less what waits in the
    // out-buffer) with lines queued at the end, or queues nothing.
    typedef std::function<void(size_t room)> ChunkFiller;
    // Flushes chunk after chunk while fewer than `linkWaitingMax` bytes wait between
    // here and the peer's side (flushed and not yet sent, or sent and not yet
    // acknowledged), none when that many wait already: what waits there stays below
    // linkWaitingMax plus one chunk whatever the peer's pace, a peer that reads fast
    // takes a long out-buffer in a few passes, and a line queued ahead never waits
    // behind more. Before each chunk that has room left, `filler` (when set) may queue
    // lines to fill it. The chunks still leave one at a time, in order. False as flush,
    // the out-buffer cap checked also when nothing is flushed; without a socket, as
    // flush.
    bool flushWhileLinkTakes(size_t linkWaitingMax, const ChunkFiller& filler = nullptr);
    // Bytes the flushes have taken from the out-buffer since the connection was made.
    uint64_t flushedBytes() const { return m_flushedBytes; }
    // Bytes of the flushed chunks the peer's side has taken (SendLink::bytesTakenByPeer).
    uint64_t bytesTakenByPeer() const;
    // Scrambles a chunk and hands it to the link's sender; false without a socket.
    bool sendRaw(const std::string& chunk);

    // The unscrambled text of at most one receive (no wait), or "". The scrambler state
    // carries over from the previous receive, and 0 bytes are kept for receiveLines.
    std::string receiveAvailable();
    // The lines completed by at most one receive, without "\n". An unterminated tail is
    // kept for the next call; overlong lines and lines holding a 0 byte are dropped
    // with a rate-limited drop line (a plain "WARNING!!" line, or the reason through
    // the drop writer). Writes the drop and sender-warning summaries that are due first.
    std::vector<std::string> receiveLines();
    // Whether the last receive took all the NET_RECV_CHUNK bytes it could: the peer
    // probably has more waiting than one receive takes.
    bool lastReceiveFilled() const;
    // Whether a receive found that the peer has closed the connection (the end of the
    // stream, or a reset, also one that came before the link was made): nothing more
    // will come after what was received before.
    bool peerClosed() const;

    // The log line of a received line that was dropped, through the link's rate limit
    // and its drop writer.
    void logReceivedDrop(const std::string& text) const;
    // Whether the link's rate limit lets a drop line be written now (for owners that
    // write it in a format of their own); when not, the drop is counted. Writes the
    // summary that is due first.
    bool admitDropLine() const;
    // Writes the summary of every drop line held back so far at once, its second over
    // or not: for an owner about to record the end of the link, so that the count
    // comes before that record. Nothing when nothing was held back.
    void writePendingDropSummary() const;
    // Shared by every copy; null writes drop lines and summaries as plain lines (logLine).
    void setDropLineWriter(DropLineWriter writer);
    // The writer of the sender's warnings about this link's chunks, rate-limited like
    // the drop lines (SendLink::setWarningWriter); null, as at first, writes each as a
    // plain line. Shared by every copy; it outlives the connection while chunks drain,
    // so it must not refer to the owner.
    void setSendWarningWriter(SendWarningWriter writer);
    // Writes both summaries held back so far, the drop lines' and the sender warnings':
    // for an owner about to record the end of the link. Sender warnings that come
    // later are summed up when the link ends.
    void writePendingSummaries() const;

    // "a.b.c.d", "Disconnected" without a socket, "Unknown" without a peer address.
    std::string peerAddressText() const;
    // The peer's IPv4 address as the network library keeps it (network order in
    // memory); 0 without a socket or a peer address.
    uint32_t peerHost() const;

    // The waiting lines, in the order they will leave.
    std::string outBuffer() const;
    // Bytes waiting in the out-buffer.
    size_t queuedBytes() const { return m_queuedBytes; }
    // Flushed bytes not yet sent or dropped, shared by every copy.
    size_t pendingSendBytes() const;
    // True while a sender thread holds a chunk and the socket to send it on.
    bool sendInProgress() const;

private:
    // The checks of queueLine: false, with a line on standard output, for a line that
    // must not be sent.
    bool acceptsOutgoing(const std::string& line) const;
    // Writes the summary of that many held-back drop lines; nothing for 0.
    void writeDropSummary(int count) const;
    // A received line dropped for what it is ("received line holding a zero byte"),
    // through the rate limit: a record of "what: dropped" through the drop writer, or
    // a plain warning line naming this connection.
    void dropReceivedLine(const std::string& what) const;
    // Writes a drop line (or a summary) through the drop writer, or as a plain line.
    void writeDropLine(const std::string& text, bool summary) const;
    // Takes the first waiting line out of the out-buffer: it no longer counts as its
    // source's, nor as a latest line or the list line.
    void popFrontLine();
    // Gives up what waits when more than NET_MAX_QUEUED_BYTES do (out-buffer and
    // flushed chunks not yet sent): true when it did.
    bool dropOverQueued();
    // Empties the out-buffer: no line waits any more, of any kind or source.
    void dropWaitingLines();
    // Flushed bytes not yet sent, and sent bytes not yet acknowledged.
    size_t linkWaitingBytes() const;
    // The source's place in m_sourceBytes; its size when the source has none.
    size_t sourceIndex(int32_t source) const;
    // The source's place in m_latestLines; its size when none of its waits.
    size_t latestIndex(int32_t source) const;
    // Queues the line as the source's latest (OWN_LATEST: the connection's own).
    void queueLatestLine(int32_t source, const std::string& line);
    // The waiting line with that number (QueuedLine).
    std::string& lineText(uint64_t number) { return m_lines[static_cast<size_t>(number - m_firstLine)].text; }

    // The key of the line queued with queueLatest among the latest lines.
    static const int32_t OWN_LATEST = -1;

    // One waiting line with its "\n" (empty once taken out: dropLinesFrom), and the
    // source whose share it counts in (-1: none). Lines are known by their number,
    // counted up as lines are queued at the end and down for those queued ahead, which
    // no later change to the lines before or behind them moves.
    struct QueuedLine {
        std::string text;
        int32_t source;
    };

    struct Shared;
    std::shared_ptr<Shared> m_shared;
    // The out-buffer, oldest line first, and the number of its first line; lines queued
    // ahead number back from it.
    std::deque<QueuedLine> m_lines;
    uint64_t m_firstLine = 1ULL << 62;
    // Bytes waiting in the out-buffer.
    size_t m_queuedBytes = 0;
    // Lines at the front of the out-buffer queued ahead.
    size_t m_aheadLines = 0;
    // The waiting latest lines, at most one per source, by source and line number.
    std::vector<std::pair<int32_t, uint64_t>> m_latestLines;
    // The waiting list line, by its number, items and command; m_listOpen is false when
    // none takes items.
    bool m_listOpen = false;
    uint64_t m_listLine = 0;
    size_t m_listItems = 0;
    std::string m_listCommand;
    uint64_t m_flushedBytes = 0;
    // Waiting bytes per source with lines in the out-buffer.
    std::vector<std::pair<int32_t, size_t>> m_sourceBytes;
    std::string m_name;
    int32_t m_id;
    int32_t m_activity;
    uint32_t m_lastReceiveTicks;
    uint32_t m_lastPingTicks;
};
