// Sending, the only network work off the main thread, and the socket it sends on.
//
// Ownership: every copy of a connection shares one SendLink (the socket, its
// descriptor and the ordered queue of its flushed chunks), and the sender pool holds
// a link while chunks wait for it; whichever holder is last frees the link, which
// closes a socket still open. The socket's descriptor is found once, when the link is
// made (net/socket_descriptor.h), and used only under the link's mutex, the lock
// under which the socket is closed: the number goes back to the system at that
// close, and the next socket opened may be given it at once, so a link never acts
// on a number it no longer holds (another captain's socket, by then). The receive
// goes through the link for that reason too, checked with poll, which takes any
// descriptor number (select's sets end at FD_SETSIZE, 1,024, and the C library
// aborts the process beyond). While a sender thread sends a chunk, that thread alone may close the socket: a
// close meanwhile marks the link closed, lets the chunk in hand go out, and the thread
// closes the socket when its send returns. So a socket is never closed under a send,
// and a chunk never leaves on a socket that a close (or a later connection given the
// same id) has taken over. A closed link drops its waiting chunks with the null-socket
// warning; closeAfterSending lets the flushed ones go out first, and lingerAfterSending
// then only shuts the socket down for writing and keeps it for reading until the owner
// closes it (a socket closed with the peer's bytes unread sends a reset, which may
// cost the peer the last lines before it reads them). A refusal's few lines need no
// sender: sendNowAndLinger sends them from the owner's thread without waiting and
// lingers at once, so that taking in connections never waits on the sender threads. Neither way does a
// send to a peer that never reads outlive the close, holding a thread and a socket
// for good: a close ends one already past SEND_STALL_MS by shutting the socket down,
// and otherwise the peer gets CLOSED_SEND_TIMEOUT_MS to take the bytes sent to it
// before the connection is aborted.
//
// The pool: a small set of threads shared by every link of the process sends the
// chunks, one chunk at a time per link and in flush order, with the networking
// library's blocking send. A flush hands its link to the pool and starts no thread
// while the pool has one to spare; one thread usually serves a whole pass of flushes,
// one chunk of each waiting link in turn, which costs one wake-up per pass instead of
// a thread per chunk. Idle threads wait for the next flush; SENDER_THREADS_KEPT_IDLE
// of them stay, the rest end, and all end once no link is open.
//
// A peer that stops reading blocks the send to it. So while a pool thread sends and
// other links wait, a stand-by thread watches it: a send still running after
// SEND_STALL_MS is taken for a stalled peer, and the stand-by serves the waiting links
// in its place (a new stand-by is woken, or started when none is spare). A stalled
// peer thus holds back only its own chunks, at the cost of one thread per hanging
// send, until the peer reads again or its connection is dropped and the send fails.
//
// Warnings: what goes wrong with a link's chunk (no socket any more, a short send, a
// slow one) is a plain line on standard output, unless the link's owner sets a
// warning writer: then the warnings are rate-limited per link like the drop lines
// (DropLog: a few a second in full, then a count), and the writer writes each warning
// and each count in the owner's log format. A count still held back is written when
// the owner asks (the link's close) and at the latest when the link goes, so none is
// lost, also of warnings that come after the connection's end.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "SDL_net.h"
#include "net/drop_log.h"

// The longest send that is not reported as slow.
const int32_t SLOW_SEND_WARNING_MS = 1000;
// A send running longer than this while other links wait is taken for one to a peer
// that stopped reading, and the other links are served by another thread. Well under
// a server pass (50 ms), so that the others' relays keep their pass; a send on a busy
// machine that merely takes this long costs at most a spare thread.
const int32_t SEND_STALL_MS = 20;
// Once its link is closed, how long bytes sent may stay untaken by the peer before
// the connection is aborted (and the send in progress fails); a peer that reads takes
// a chunk in far less.
const uint32_t CLOSED_SEND_TIMEOUT_MS = 1000;
// Idle pool threads kept beyond the ones a pass needs (one sending, one standing by);
// a further idle thread (left over from a stall) ends.
const int SENDER_THREADS_KEPT_IDLE = 2;

// Makes a send to a vanished peer an error result instead of a process-ending signal.
// Runs once per process, however often it is called.
void ignoreBrokenPipe();

class SendLink;
class SenderPool;

// Writes one warning line, or (`summary` set) the count of those held back, about a
// link. Called on sender threads and on the main thread, at times on both at once, and
// possibly after the link's connection has ended: it must be safe to call from any
// thread and refer to nothing that may be gone by then.
typedef std::function<void(const std::string& text, bool summary)> SendWarningWriter;

// One flushed, already scrambled chunk on its way to its link's socket.
struct NetworkEnvelope {
    std::shared_ptr<SendLink> link;
    std::string text;
};

class SendLink {
public:
    explicit SendLink(TCPsocket socket);
    // Closes a socket still open: nothing can reach this link any more. The pool holds
    // a link while it has chunks for it, so none is waiting here.
    ~SendLink();
    SendLink(const SendLink&) = delete;
    SendLink& operator=(const SendLink&) = delete;

    // The socket while the link is open for sending and receiving, else null.
    TCPsocket socket() const;
    bool isOpen() const;
    // Bytes of flushed chunks not yet sent or dropped.
    size_t pendingBytes() const;
    // True from the moment a sender thread takes a chunk with the socket to send it on
    // until it has done with it: a close meanwhile no longer drops that chunk as a
    // waiting one (it ends the send only once the send has stalled).
    bool sendInProgress() const;
    // Bytes sent that the peer's side has not acknowledged yet, as the kernel holds them
    // (0 when the socket cannot tell, or has gone).
    size_t unacknowledgedBytes() const;
    // Bytes of this link's chunks that the peer's side has taken: sent, and
    // acknowledged. It rises while the peer reads (its receive window stays shut while
    // it does not), so that an owner can tell a slow reader from one that reads nothing.
    uint64_t bytesTakenByPeer() const;

    // Closes now: waiting chunks are dropped with the null-socket warning; the socket is
    // closed at once, or right after the send in progress ends (which a peer that
    // never reads no longer holds up, see above).
    void close();
    // Takes no further chunks, lets the ones already flushed go out (unless the peer
    // leaves them untaken, see above), then closes.
    void closeAfterSending();
    // As closeAfterSending, but once the flushed chunks have gone out the socket is
    // shut down for writing only: the peer reads them and then an end of stream, and
    // what it still sends is read (discardReceived) until close() ends the link.
    void lingerAfterSending();
    // Where a lingering link is: its flushed chunks still going out; shut down for
    // writing, the peer's side still open; or nothing more can come (the peer's end of
    // stream or reset, or no socket any more), so that close() now sends no reset.
    enum LingerState { LINGER_SENDING, LINGER_OPEN, LINGER_ENDED };
    // After lingerAfterSending, on the owner's thread: reads and discards what the peer
    // has sent, without waiting, once the chunks have gone out; where the link is.
    LingerState discardReceived();

    // On the owner's thread, without waiting: at most `size` bytes that have arrived
    // (their count); 0 when nothing waits or the link is closed; -1 once the peer has
    // ended the stream or reset it (also when the socket was no longer connected when
    // the link was made: its descriptor could not be confirmed).
    int receive(char* buffer, size_t size);

    enum SendNowResult {
        // Sent whole; the link lingers as after lingerAfterSending, shut down for
        // writing already.
        SEND_NOW_DONE,
        // The socket did not take it all at once (its peer has gone, or the link was
        // closed): the link is closed, and a short send is warned of.
        SEND_NOW_FAILED,
        // Flushed chunks still wait for the sender: nothing was done.
        SEND_NOW_BUSY,
    };
    // For a refusal's few lines (scrambled): sends them on the owner's thread with one
    // send that does not wait, which a fresh socket's buffer takes whole, then ends
    // the link as lingerAfterSending does.
    SendNowResult sendNowAndLinger(const std::string& bytes);

    // Rate-limited warnings through the writer from now on; null: plain lines.
    void setWarningWriter(SendWarningWriter writer);
    // One warning about this link: through the writer and its rate limit, or a plain
    // line without a writer.
    void warn(const std::string& text);
    // Writes the count of held-back warnings whose second is over / all of them.
    void writeDueWarningSummary();
    void writePendingWarningSummary();

private:
    friend class SenderPool;
    friend bool startEnvelope(NetworkEnvelope* envelope);

    // Main thread: queues a chunk; `schedule` says that the link had none waiting and
    // must be handed to the pool.
    bool enqueue(NetworkEnvelope* envelope, bool& schedule);
    // Main thread: no sender thread could be started; the waiting chunks are dropped.
    void dropWaiting();
    // Sender thread: sends (or drops) the first waiting chunk and reports on it; true
    // when more chunks wait.
    bool serveOneChunk();
    // Sender thread, once done with a chunk: true when chunks wait and the link stays
    // with the pool, else the link is handed over again by its next flush.
    bool keepScheduled();
    void closeSocketLocked();
    size_t unacknowledgedBytesLocked() const;
    // closeAfterSending, lingering (lingerAfterSending) or not.
    void endAfterSending(bool linger);
    // The lingering link's last chunk has gone out: shut down for writing (closed when
    // the peer has gone already).
    void shutDownForWritingLocked();
    // Writes the count of held-back warnings: those whose second is over, or all.
    void writeWarningSummary(bool pendingToo);
    // close() with a send in progress: ends it if it has stalled, else bounds how long
    // the peer may leave its bytes untaken.
    void endSendOfClosedLinkLocked();
    // Aborts the connection once bytes sent stay untaken CLOSED_SEND_TIMEOUT_MS.
    void limitUntakenBytesLocked();

    mutable std::mutex m_mutex;
    TCPsocket m_socket;
    // The socket's descriptor, found when the link was made; -1 once the socket is
    // closed, or when it could not be confirmed.
    int m_fd;
    bool m_open;
    bool m_closeWhenDrained;
    // Once drained, shut down for writing and kept for reading (lingerAfterSending).
    bool m_lingering;
    // Handed to the pool: waiting in its queue of links, or being served.
    bool m_scheduled;
    // A sender thread holds a chunk and the socket to send it on: the socket is its
    // to close.
    bool m_sending;
    std::chrono::steady_clock::time_point m_sendStarted;
    size_t m_pendingBytes;
    // Bytes the sends have taken, since the link was made.
    uint64_t m_bytesSent = 0;
    std::deque<NetworkEnvelope*> m_queue;

    // The warnings' writer and rate limit, apart from m_mutex: a warning is written
    // outside every lock of the link.
    std::mutex m_warningMutex;
    SendWarningWriter m_warningWriter;
    DropLog m_warningLog;
};

// "N more sender warnings in the last second".
std::string senderWarningSummaryText(int count);

// Hands a chunk to its link and the link to the pool, starting a sender thread only
// when none is spare. An envelope without a link, or one whose link is closed, is
// dropped, as is the chunk when no sender thread exists and none can be started.
// Takes ownership of the envelope.
bool startEnvelope(NetworkEnvelope* envelope);
// Body of a pool thread (the argument is the pool's record of the thread): serves
// links with waiting chunks, stands by while another thread sends, and ends when the
// pool has threads enough to spare or no link is open any more.
void* envelopeThread(void* thread);

// Sender threads alive.
int activeSenderCount();
// Sockets of this process's links not closed yet: its connections' descriptors, those
// of connections that linger or whose last chunks still go out included.
int openLinkSockets();
// Sender threads started since the process began, and chunks handed to them.
uint64_t senderThreadsStarted();
uint64_t chunksHandedToSenders();
// The three counters as one log text:
// "Sender threads: <started> started, <alive> running; <chunks> chunks handed over".
std::string senderCountersText();
// Waits until every chunk flushed so far has been sent or dropped (sockets of closed
// links closed), and, when no link is open any more, until the sender threads have
// ended; at most about timeoutMs. True when that happened.
bool waitForSenders(uint32_t timeoutMs);
