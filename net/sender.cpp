#include "net/sender.h"

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "world/util/clock.h"
#include "world/util/log.h"

namespace {

// Worker threads alive; workers not idle on an open link (busy with a chunk, or
// ending); workers ever started; chunks ever handed over.
std::atomic<int> g_activeSenders(0);
std::atomic<int> g_busySenders(0);
std::atomic<uint64_t> g_sendersStarted(0);
std::atomic<uint64_t> g_chunksHanded(0);

const char* const NULL_SOCKET_WARNING = "WARNING!! Socket became null before message could be sent";

// A worker sends on sockets whose peer may be gone; whatever the process-wide
// disposition is at that moment (the networking library restores the default when it
// shuts down), a broken pipe must not end the process from this thread.
void blockBrokenPipeInThisThread()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace

void writeOutputLine(const std::string& line) { logLine(line); }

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

SendLink::SendLink(TCPsocket socket)
    : m_socket(socket), m_open(socket != nullptr), m_closeWhenDrained(false), m_workerStarted(false),
      m_workerIdle(false), m_chunkTaken(false), m_sending(false), m_pendingBytes(0)
{
}

SendLink::~SendLink()
{
    // A worker holds the link while it runs, so none is left here and the queue is empty.
    for (NetworkEnvelope* envelope : m_queue)
        delete envelope;
    if (m_socket)
        SDLNet_TCP_Close(m_socket);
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

void SendLink::closeSocketLocked()
{
    if (m_socket) {
        SDLNet_TCP_Close(m_socket);
        m_socket = nullptr;
    }
}

bool SendLink::wakeWorkerLocked()
{
    // The waker counts the worker busy again, so that waitForSenders never sees a gap
    // between this call and the worker's waking. The caller notifies after unlocking,
    // so that the worker does not wake into a held lock.
    if (!m_workerIdle)
        return false;
    m_workerIdle = false;
    ++g_busySenders;
    return true;
}

void SendLink::close()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_open = false;
    m_closeWhenDrained = false;
    // A chunk in the worker's hands keeps the socket; the worker closes it when done.
    if (!m_chunkTaken)
        closeSocketLocked();
    bool wake = wakeWorkerLocked();
    lock.unlock();
    if (wake)
        m_wake.notify_one();
}

void SendLink::closeAfterSending()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_open)
        return;
    m_open = false;
    if (m_chunkTaken || !m_queue.empty())
        m_closeWhenDrained = true;
    else
        closeSocketLocked();
    bool wake = wakeWorkerLocked();
    lock.unlock();
    if (wake)
        m_wake.notify_one();
}

bool SendLink::enqueue(NetworkEnvelope* envelope, bool& startWorker)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    startWorker = false;
    if (!m_open)
        return false;
    m_pendingBytes += envelope->text.size();
    m_queue.push_back(envelope);
    ++g_chunksHanded;
    if (!m_workerStarted) {
        m_workerStarted = true;
        startWorker = true;
        // Counted before the thread exists, so that waitForSenders waits for it.
        ++g_activeSenders;
        ++g_busySenders;
        return true;
    }
    bool wake = wakeWorkerLocked();
    lock.unlock();
    if (wake)
        m_wake.notify_one();
    return true;
}

void SendLink::workerFailed(NetworkEnvelope* envelope)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only the main thread queues, and it queued nothing since: this chunk is alone.
        m_queue.clear();
        m_pendingBytes -= envelope->text.size();
        m_workerStarted = false;
        if (!m_open)
            closeSocketLocked();
    }
    --g_activeSenders;
    --g_busySenders;
    delete envelope;
}

void SendLink::sendChunk(const std::string& text)
{
    uint32_t start = currentTicks();
    TCPsocket socket = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_open || m_closeWhenDrained)
            socket = m_socket;
        m_sending = socket != nullptr;
    }
    if (!socket) {
        logLine(NULL_SOCKET_WARNING);
        return;
    }
    int length = static_cast<int>(text.size());
    int result = SDLNet_TCP_Send(socket, text.data(), length);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sending = false;
    }
    if (result < length)
        logLine("An error occured sending a message result = " + std::to_string(result) +
                " len = " + std::to_string(length));
    int32_t elapsed = static_cast<int32_t>(currentTicks() - start);
    if (elapsed > SLOW_SEND_WARNING_MS)
        logLine("WARNING!! Excessive time sending message time = " + std::to_string(elapsed) + "ms");
}

NetworkEnvelope* SendLink::nextEnvelope(size_t finishedBytes)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_pendingBytes -= finishedBytes;
    m_chunkTaken = false;
    // Closed while the chunk was in hand: the socket is closed right after its send.
    if (!m_open && !m_closeWhenDrained)
        closeSocketLocked();
    for (;;) {
        if (!m_queue.empty()) {
            NetworkEnvelope* next = m_queue.front();
            m_queue.pop_front();
            m_chunkTaken = true;
            return next;
        }
        if (!m_open) {
            m_closeWhenDrained = false;
            closeSocketLocked();
            return nullptr;
        }
        m_workerIdle = true;
        --g_busySenders;
        m_wake.wait(lock, [this] { return !m_workerIdle; });
    }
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
    bool startWorker = false;
    if (!link->enqueue(envelope, startWorker)) {
        logLine(NULL_SOCKET_WARNING);
        delete envelope;
        return false;
    }
    if (!startWorker)
        return true;

    pthread_t thread;
    std::shared_ptr<SendLink>* held = new std::shared_ptr<SendLink>(link);
    int rc = pthread_create(&thread, nullptr, envelopeThread, held);
    if (rc == 0) {
        ++g_sendersStarted;
        pthread_detach(thread);
        return true;
    }
    delete held;
    link->workerFailed(envelope);
    if (rc == ENOMEM)
        logLine("Network Envelope Error 12!  No new threads are being created!");
    return false;
}

void* envelopeThread(void* argument)
{
    blockBrokenPipeInThisThread();
    std::shared_ptr<SendLink>* held = static_cast<std::shared_ptr<SendLink>*>(argument);
    std::shared_ptr<SendLink> link = std::move(*held);
    delete held;
    size_t finished = 0;
    while (NetworkEnvelope* envelope = link->nextEnvelope(finished)) {
        link->sendChunk(envelope->text);
        finished = envelope->text.size();
        delete envelope;
    }
    // The last holder of a link closes its socket on release; count the worker as done
    // only after that.
    link.reset();
    --g_activeSenders;
    --g_busySenders;
    return nullptr;
}

int activeSenderCount() { return g_activeSenders.load(); }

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
    for (uint32_t waited = 0; waited <= timeoutMs; ++waited) {
        if (g_busySenders.load() == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return g_busySenders.load() == 0;
}
