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

std::atomic<int> g_activeSenders(0);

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
    : m_socket(socket), m_open(socket != nullptr), m_closeWhenDrained(false), m_workerActive(false),
      m_sending(false), m_pendingBytes(0)
{
}

SendLink::~SendLink()
{
    // Workers hold the link while they run, so none is left here and the queue is empty.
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

void SendLink::closeSocketLocked()
{
    if (m_socket) {
        SDLNet_TCP_Close(m_socket);
        m_socket = nullptr;
    }
}

void SendLink::close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = false;
    m_closeWhenDrained = false;
    // A send in progress keeps the socket; its worker closes it when the send returns.
    if (!m_sending)
        closeSocketLocked();
}

void SendLink::closeAfterSending()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_open)
        return;
    m_open = false;
    if (m_workerActive)
        m_closeWhenDrained = true;
    else
        closeSocketLocked();
}

bool SendLink::enqueue(NetworkEnvelope* envelope, bool& startWorker)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    startWorker = false;
    if (!m_open)
        return false;
    m_pendingBytes += envelope->text.size();
    if (m_workerActive) {
        m_queue.push_back(envelope);
    } else {
        m_workerActive = true;
        startWorker = true;
    }
    return true;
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
        if (!m_open && !m_closeWhenDrained)
            closeSocketLocked();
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
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pendingBytes -= finishedBytes;
    if (m_queue.empty()) {
        m_workerActive = false;
        if (m_closeWhenDrained) {
            m_closeWhenDrained = false;
            closeSocketLocked();
        }
        return nullptr;
    }
    NetworkEnvelope* next = m_queue.front();
    m_queue.pop_front();
    return next;
}

bool startEnvelope(NetworkEnvelope* envelope)
{
    if (!envelope)
        return false;
    if (!envelope->link) {
        delete envelope;
        return false;
    }
    SendLink& link = *envelope->link;
    bool startWorker = false;
    if (!link.enqueue(envelope, startWorker)) {
        logLine(NULL_SOCKET_WARNING);
        delete envelope;
        return false;
    }
    if (!startWorker)
        return true;

    ++g_activeSenders;
    pthread_t thread;
    int rc = pthread_create(&thread, nullptr, envelopeThread, envelope);
    if (rc == 0) {
        pthread_detach(thread);
        return true;
    }
    // No worker: this chunk is dropped. Nothing else can be queued on the link, since
    // chunks only queue up behind a running worker.
    --g_activeSenders;
    link.nextEnvelope(envelope->text.size());
    delete envelope;
    if (rc == ENOMEM)
        logLine("Network Envelope Error 12!  No new threads are being created!");
    return false;
}

void* envelopeThread(void* argument)
{
    blockBrokenPipeInThisThread();
    NetworkEnvelope* envelope = static_cast<NetworkEnvelope*>(argument);
    std::shared_ptr<SendLink> link = envelope->link;
    while (envelope) {
        link->sendChunk(envelope->text);
        size_t bytes = envelope->text.size();
        delete envelope;
        envelope = link->nextEnvelope(bytes);
    }
    // The last holder of a link closes its socket on release; count the worker as done
    // only after that.
    link.reset();
    --g_activeSenders;
    return nullptr;
}

int activeSenderCount() { return g_activeSenders.load(); }

bool waitForSenders(uint32_t timeoutMs)
{
    for (uint32_t waited = 0; waited <= timeoutMs; ++waited) {
        if (g_activeSenders.load() == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return g_activeSenders.load() == 0;
}
