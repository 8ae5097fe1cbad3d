#include "net/sender.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <list>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

#include "net/socket_descriptor.h"
#include "world/util/clock.h"
#include "world/util/log.h"

namespace {

// Sender threads ever started; chunks ever handed over; chunks not yet sent or dropped.
std::atomic<uint64_t> g_sendersStarted(0);
std::atomic<uint64_t> g_chunksHanded(0);
std::atomic<int64_t> g_chunksWaiting(0);
// Sockets of links that are not closed yet.
std::atomic<int> g_openSockets(0);

using SteadyClock = std::chrono::steady_clock;

const char* const NULL_SOCKET_WARNING = "WARNING!! Socket became null before message could be sent";

// Reads of at most 4 KB that one look at a lingering link makes: a peer that keeps
// sending cannot hold its reader for long.
const int LINGER_READS_PER_CALL = 4;

// A sender thread sends on sockets whose peer may be gone; whatever the process-wide
// disposition is at that moment (the networking library restores the default when it
// shuts down), a broken pipe must not end the process from this thread.
void blockBrokenPipeInThisThread()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// Sends one chunk with one blocking send, or reports that there is no socket for it;
// reports a short send and one that took longer than SLOW_SEND_WARNING_MS. The bytes
// the send took (0 without a socket).
int sendChunk(SendLink& link, TCPsocket socket, const std::string& text)
{
    if (!socket) {
        link.warn(NULL_SOCKET_WARNING);
        return 0;
    }
    uint32_t start = currentTicks();
    int length = static_cast<int>(text.size());
    int result = SDLNet_TCP_Send(socket, text.data(), length);
    if (result < length)
        link.warn("An error occured sending a message result = " + std::to_string(result) +
                  " len = " + std::to_string(length));
    int32_t elapsed = static_cast<int32_t>(currentTicks() - start);
    if (elapsed > SLOW_SEND_WARNING_MS)
        link.warn("WARNING!! Excessive time sending message time = " + std::to_string(elapsed) + "ms");
    return result > 0 ? result : 0;
}

}  // namespace

void ignoreBrokenPipe()
{
    struct sigaction action;
    sigaction(SIGPIPE, nullptr, &action);
    if (action.sa_handler != SIG_IGN) {
        action.sa_handler = SIG_IGN;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        sigaction(SIGPIPE, &action, nullptr);
    }
}

// The pool of sender threads, one for the process. Its state is guarded by one
// mutex, a link's own state by the link's mutex; a link's mutex may be taken while the
// pool's is held, never the other way round.
class SenderPool {
public:
    // What the pool knows of one of its threads.
    struct Thread {
        // Taking links from the queue (not idle, not standing by).
        bool serving = false;
        // Inside one link's chunk, since `since`.
        bool sending = false;
        SteadyClock::time_point since;
    };

    // Never destroyed: pool threads may still wait while the program's statics go.
    static SenderPool& instance()
    {
        static SenderPool* pool = new SenderPool();
        return *pool;
    }

    void linkOpened()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_openLinks;
    }

    void linkClosed()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (--m_openLinks == 0)
            m_idleWake.notify_all();
    }

    // Main thread: a link got its first waiting chunk. False when no thread exists to
    // serve it and none could be started (the link is then taken back).
    bool schedule(const std::shared_ptr<SendLink>& link)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ready.push_back(link);
        if (!liveServerLocked(SteadyClock::now())) {
            if (!requestLocked(m_servePending) && m_threads.empty()) {
                m_ready.pop_back();
                return false;
            }
        } else {
            ensureStandbyLocked();
        }
        return true;
    }

    void run(Thread* me)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            if (m_standbyPending > 0) {
                --m_standbyPending;
                standBy(lock, *me);
                continue;
            }
            if (m_servePending > 0) {
                --m_servePending;
                serve(lock, *me);
                continue;
            }
            if ((m_openLinks == 0 && m_ready.empty()) || m_idle >= SENDER_THREADS_KEPT_IDLE)
                break;
            ++m_idle;
            m_idleWake.wait(lock);
            --m_idle;
        }
        for (auto it = m_threads.begin(); it != m_threads.end(); ++it) {
            if (&*it == me) {
                m_threads.erase(it);
                break;
            }
        }
    }

    int threadCount()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<int>(m_threads.size());
    }

    // Every chunk done, and the threads gone once no link is open.
    bool settled()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return g_chunksWaiting.load() == 0 && (m_openLinks > 0 || m_threads.empty());
    }

private:
    SenderPool() = default;

    // A thread that will reach the waiting links soon: one about to start serving, one
    // between two chunks, or one in a send that has not yet run SEND_STALL_MS.
    bool liveServerLocked(SteadyClock::time_point now) const
    {
        if (m_servePending > 0)
            return true;
        for (const Thread& thread : m_threads) {
            if (thread.serving && (!thread.sending || now - thread.since < std::chrono::milliseconds(SEND_STALL_MS)))
                return true;
        }
        return false;
    }

    bool serverBetweenChunksLocked() const
    {
        if (m_servePending > 0)
            return true;
        for (const Thread& thread : m_threads) {
            if (thread.serving && !thread.sending)
                return true;
        }
        return false;
    }

    // Links wait while every serving thread is inside a send: someone must watch those
    // sends, in case one of them never returns.
    void ensureStandbyLocked()
    {
        if (!m_ready.empty() && !m_standby && m_standbyPending == 0 && !serverBetweenChunksLocked())
            requestLocked(m_standbyPending);
    }

    // Wakes an idle thread for a role (serving or standing by), or starts one; false
    // when neither was possible.
    bool requestLocked(int& pending)
    {
        ++pending;
        if (m_idle > m_servePending + m_standbyPending - 1) {
            m_idleWake.notify_one();
            return true;
        }
        m_threads.emplace_back();
        Thread* record = &m_threads.back();
        pthread_t thread;
        int rc = pthread_create(&thread, nullptr, envelopeThread, record);
        if (rc == 0) {
            ++g_sendersStarted;
            pthread_detach(thread);
            return true;
        }
        m_threads.pop_back();
        --pending;
        if (rc == ENOMEM)
            logLine("Network Envelope Error 12!  No new threads are being created!");
        return false;
    }

    // Sends one chunk of each waiting link in turn until none waits.
    void serve(std::unique_lock<std::mutex>& lock, Thread& me)
    {
        me.serving = true;
        while (!m_ready.empty()) {
            std::shared_ptr<SendLink> link = std::move(m_ready.front());
            m_ready.pop_front();
            me.sending = true;
            me.since = SteadyClock::now();
            ensureStandbyLocked();
            lock.unlock();
            link->serveOneChunk();
            lock.lock();
            // Done with the chunk before the link can be handed over again, so that its
            // next flush finds this thread between chunks rather than in a send.
            me.sending = false;
            if (link->keepScheduled()) {
                m_ready.push_back(std::move(link));
            } else {
                // The last holder of a link frees it (and closes its socket) unlocked.
                lock.unlock();
                link.reset();
                lock.lock();
            }
        }
        me.serving = false;
        // Idle threads that stayed while the last links drained may end now.
        if (m_openLinks == 0)
            m_idleWake.notify_all();
    }

    // Watches the serving threads while links wait; serves them itself once no serving
    // thread is live any more (each is stuck in a send).
    void standBy(std::unique_lock<std::mutex>& lock, Thread& me)
    {
        m_standby = true;
        while (!m_ready.empty()) {
            SteadyClock::time_point now = SteadyClock::now();
            if (!liveServerLocked(now)) {
                m_standby = false;
                serve(lock, me);
                return;
            }
            // The earliest moment at which a send now running becomes a stalled one (sends
            // stalled already are past watching).
            SteadyClock::time_point deadline = now + std::chrono::milliseconds(SEND_STALL_MS);
            for (const Thread& thread : m_threads) {
                SteadyClock::time_point stalledAt = thread.since + std::chrono::milliseconds(SEND_STALL_MS);
                if (thread.serving && thread.sending && stalledAt > now)
                    deadline = std::min(deadline, stalledAt);
            }
            m_standbyWake.wait_until(lock, deadline + std::chrono::milliseconds(1));
        }
        m_standby = false;
    }

    std::mutex m_mutex;
    std::condition_variable m_idleWake;
    std::condition_variable m_standbyWake;
    // Links with waiting chunks, none of them being served.
    std::deque<std::shared_ptr<SendLink>> m_ready;
    std::list<Thread> m_threads;
    int m_idle = 0;
    // Roles asked of idle or new threads that have not taken them yet.
    int m_servePending = 0;
    int m_standbyPending = 0;
    bool m_standby = false;
    int m_openLinks = 0;
};

SendLink::SendLink(TCPsocket socket)
    : m_socket(socket), m_fd(connectedDescriptor(socket)), m_open(socket != nullptr), m_closeWhenDrained(false),
      m_lingering(false), m_scheduled(false), m_sending(false), m_pendingBytes(0)
{
    if (m_socket)
        ++g_openSockets;
    if (m_open)
        SenderPool::instance().linkOpened();
}

SendLink::~SendLink()
{
    // Whatever the last second held back is counted before the link goes.
    writePendingWarningSummary();
    // The pool holds a link while chunks wait for it, so the queue is empty here.
    for (NetworkEnvelope* envelope : m_queue)
        delete envelope;
    if (m_open)
        SenderPool::instance().linkClosed();
    closeSocketLocked();
}

TCPsocket SendLink::socket() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_open ? m_socket : nullptr;
}

bool SendLink::isOpen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_open && m_socket;
}

size_t SendLink::pendingBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pendingBytes;
}

bool SendLink::sendInProgress() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sending;
}

size_t SendLink::unacknowledgedBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return unacknowledgedBytesLocked();
}

size_t SendLink::unacknowledgedBytesLocked() const
{
    int queued = 0;
    if (m_fd < 0 || ioctl(m_fd, SIOCOUTQ, &queued) != 0 || queued < 0)
        return 0;
    return static_cast<size_t>(queued);
}

uint64_t SendLink::bytesTakenByPeer() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const size_t unacknowledged = unacknowledgedBytesLocked();
    return m_bytesSent > unacknowledged ? m_bytesSent - unacknowledged : 0;
}

void SendLink::closeSocketLocked()
{
    if (m_socket) {
        // The number goes back to the system here, and the next socket opened may be
        // given it at once: nothing of this link may use it from now on.
        m_fd = -1;
        SDLNet_TCP_Close(m_socket);
        m_socket = nullptr;
        --g_openSockets;
    }
}

void SendLink::endSendOfClosedLinkLocked()
{
    if (m_fd >= 0 && SteadyClock::now() - m_sendStarted >= std::chrono::milliseconds(SEND_STALL_MS))
        ::shutdown(m_fd, SHUT_RDWR);
    else
        limitUntakenBytesLocked();
}

void SendLink::limitUntakenBytesLocked()
{
    if (m_fd < 0)
        return;
    unsigned int timeout = CLOSED_SEND_TIMEOUT_MS;
    setsockopt(m_fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &timeout, sizeof(timeout));
}

void SendLink::close()
{
    bool wasOpen = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        wasOpen = m_open;
        m_open = false;
        m_closeWhenDrained = false;
        // A chunk in a sender's hands keeps the socket; the sender closes it when done,
        // and drops the chunks still waiting as their turn comes.
        if (!m_sending)
            closeSocketLocked();
        else if (m_socket)
            endSendOfClosedLinkLocked();
    }
    if (wasOpen)
        SenderPool::instance().linkClosed();
}

void SendLink::closeAfterSending() { endAfterSending(false); }

void SendLink::lingerAfterSending() { endAfterSending(true); }

void SendLink::endAfterSending(bool linger)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_open)
            return;
        m_open = false;
        m_lingering = linger;
        if (m_sending || !m_queue.empty()) {
            m_closeWhenDrained = true;
            // The flushed chunks may wait for a peer that never reads them.
            limitUntakenBytesLocked();
        } else if (linger) {
            shutDownForWritingLocked();
        } else {
            closeSocketLocked();
        }
    }
    SenderPool::instance().linkClosed();
}

void SendLink::shutDownForWritingLocked()
{
    if (!m_socket)
        return;
    if (m_fd < 0 || ::shutdown(m_fd, SHUT_WR) != 0)
        closeSocketLocked();
}

SendLink::LingerState SendLink::discardReceived()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_socket)
        return LINGER_ENDED;
    if (m_sending || !m_queue.empty() || m_closeWhenDrained)
        return LINGER_SENDING;
    if (m_fd < 0)
        return LINGER_ENDED;
    char buffer[4096];
    for (int reads = 0; reads < LINGER_READS_PER_CALL; ++reads) {
        const ssize_t got = ::recv(m_fd, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (got == 0)
            return LINGER_ENDED;
        if (got < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? LINGER_OPEN : LINGER_ENDED;
    }
    return LINGER_OPEN;
}

int SendLink::receive(char* buffer, size_t size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_open || !m_socket)
        return 0;
    // A socket whose descriptor could not be confirmed when the link was made was no
    // longer connected then: its peer has gone.
    if (m_fd < 0)
        return -1;
    // poll takes any descriptor number, where select's sets end at FD_SETSIZE.
    pollfd ready{m_fd, POLLIN, 0};
    if (::poll(&ready, 1, 0) <= 0)
        return 0;
    const ssize_t got = ::recv(m_fd, buffer, size, MSG_DONTWAIT);
    if (got > 0)
        return static_cast<int>(got);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return 0;
    return -1;
}

SendLink::SendNowResult SendLink::sendNowAndLinger(const std::string& bytes)
{
    ssize_t sent = -1;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_open)
            return SEND_NOW_FAILED;
        if (m_sending || !m_queue.empty())
            return SEND_NOW_BUSY;
        m_open = false;
        m_lingering = true;
        if (m_fd >= 0)
            sent = ::send(m_fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent == static_cast<ssize_t>(bytes.size())) {
            m_bytesSent += bytes.size();
            shutDownForWritingLocked();
        } else {
            closeSocketLocked();
        }
    }
    SenderPool::instance().linkClosed();
    if (sent == static_cast<ssize_t>(bytes.size()))
        return SEND_NOW_DONE;
    warn("An error occured sending a message result = " + std::to_string(sent) +
         " len = " + std::to_string(bytes.size()));
    return SEND_NOW_FAILED;
}

void SendLink::setWarningWriter(SendWarningWriter writer)
{
    std::lock_guard<std::mutex> lock(m_warningMutex);
    m_warningWriter = std::move(writer);
}

void SendLink::warn(const std::string& text)
{
    SendWarningWriter writer;
    int due = 0;
    bool admitted = false;
    {
        std::lock_guard<std::mutex> lock(m_warningMutex);
        writer = m_warningWriter;
        if (writer) {
            due = m_warningLog.takeDueSummary();
            admitted = m_warningLog.admit();
        }
    }
    if (!writer) {
        logLine(text);
        return;
    }
    if (due > 0)
        writer(senderWarningSummaryText(due), true);
    if (admitted)
        writer(text, false);
}

void SendLink::writeDueWarningSummary() { writeWarningSummary(false); }

void SendLink::writePendingWarningSummary() { writeWarningSummary(true); }

void SendLink::writeWarningSummary(bool pendingToo)
{
    SendWarningWriter writer;
    int count = 0;
    {
        std::lock_guard<std::mutex> lock(m_warningMutex);
        if (!m_warningWriter)
            return;
        writer = m_warningWriter;
        count = pendingToo ? m_warningLog.takePendingSummary() : m_warningLog.takeDueSummary();
    }
    if (count > 0)
        writer(senderWarningSummaryText(count), true);
}

bool SendLink::enqueue(NetworkEnvelope* envelope, bool& schedule)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    schedule = false;
    if (!m_open)
        return false;
    m_pendingBytes += envelope->text.size();
    m_queue.push_back(envelope);
    ++g_chunksHanded;
    ++g_chunksWaiting;
    if (!m_scheduled) {
        m_scheduled = true;
        schedule = true;
    }
    return true;
}

void SendLink::dropWaiting()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (NetworkEnvelope* envelope : m_queue) {
        m_pendingBytes -= envelope->text.size();
        --g_chunksWaiting;
        delete envelope;
    }
    m_queue.clear();
    m_scheduled = false;
    if (!m_open && !m_sending)
        closeSocketLocked();
}

bool SendLink::serveOneChunk()
{
    NetworkEnvelope* envelope = nullptr;
    TCPsocket socket = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        envelope = m_queue.front();
        m_queue.pop_front();
        // The chunk's turn: the socket is looked up now, not at the flush.
        socket = m_open || m_closeWhenDrained ? m_socket : nullptr;
        m_sending = socket != nullptr;
        m_sendStarted = SteadyClock::now();
    }
    const int sent = sendChunk(*this, socket, envelope->text);
    size_t bytes = envelope->text.size();
    delete envelope;
    bool more = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pendingBytes -= bytes;
        m_bytesSent += static_cast<uint64_t>(sent);
        m_sending = false;
        more = !m_queue.empty();
        if (!m_open && (!m_closeWhenDrained || !more)) {
            // Closed while the chunk was in hand, or closed after sending and now drained
            // (a lingering link is then shut down for writing only).
            if (m_closeWhenDrained && m_lingering)
                shutDownForWritingLocked();
            else
                closeSocketLocked();
            m_closeWhenDrained = false;
        }
    }
    // Counted as done only now that its socket is closed if it had to be.
    --g_chunksWaiting;
    return more;
}

bool SendLink::keepScheduled()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_scheduled = !m_queue.empty();
    return m_scheduled;
}

bool startEnvelope(NetworkEnvelope* envelope)
{
    if (!envelope)
        return false;
    if (!envelope->link) {
        delete envelope;
        return false;
    }
    std::shared_ptr<SendLink> link = envelope->link;
    bool schedule = false;
    if (!link->enqueue(envelope, schedule)) {
        link->warn(NULL_SOCKET_WARNING);
        delete envelope;
        return false;
    }
    if (schedule && !SenderPool::instance().schedule(link)) {
        link->dropWaiting();
        return false;
    }
    return true;
}

void* envelopeThread(void* thread)
{
    blockBrokenPipeInThisThread();
    SenderPool::instance().run(static_cast<SenderPool::Thread*>(thread));
    return nullptr;
}

std::string senderWarningSummaryText(int count)
{
    return std::to_string(count) + " more sender warnings in the last second";
}

int activeSenderCount() { return SenderPool::instance().threadCount(); }

int openLinkSockets() { return g_openSockets.load(); }

uint64_t senderThreadsStarted() { return g_sendersStarted.load(); }

uint64_t chunksHandedToSenders() { return g_chunksHanded.load(); }

std::string senderCountersText()
{
    return "Sender threads: " + std::to_string(senderThreadsStarted()) + " started, " +
           std::to_string(activeSenderCount()) + " running; " + std::to_string(chunksHandedToSenders()) +
           " chunks handed over";
}

bool waitForSenders(uint32_t timeoutMs)
{
    SenderPool& pool = SenderPool::instance();
    for (uint32_t waited = 0; waited <= timeoutMs; ++waited) {
        if (pool.settled())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return pool.settled();
}
