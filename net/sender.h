// Sending, the only network work off the main thread. Every copy of a connection
// shares one SendLink: the socket, the ordered queue of flushed chunks and the one
// worker thread that sends them. The worker starts with the link's first chunk,
// sends the chunks one at a time in flush order, waits for the next one while the
// queue is empty, and ends once the link is closed and nothing is left for it; a
// flush therefore never starts a thread on a link that has one. Each link has a
// worker of its own, so a peer that stops reading holds back only its own chunks.
// A link that is closed drops its waiting chunks, and its socket is never closed
// under a send.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "SDL_net.h"

// The longest send that is not reported as slow.
const int32_t SLOW_SEND_WARNING_MS = 1000;

// Writes one whole line to standard output through logLine (world/util/log.h).
void writeOutputLine(const std::string& line);

// Makes a send to a vanished peer an error result instead of a process-ending signal.
// Runs once per process, however often it is called.
void ignoreBrokenPipe();

class SendLink;

// One flushed, already scrambled chunk on its way to its link's socket.
struct NetworkEnvelope {
    std::shared_ptr<SendLink> link;
    std::string text;
};

class SendLink {
public:
    explicit SendLink(TCPsocket socket);
    // Closes a socket still open: nothing can reach this link any more. A worker holds
    // its link until the link is closed, so the owner closes it (Connection does).
    ~SendLink();
    SendLink(const SendLink&) = delete;
    SendLink& operator=(const SendLink&) = delete;

    // The socket while the link is open for sending and receiving, else null.
    TCPsocket socket() const;
    bool isOpen() const;
    // Bytes of flushed chunks not yet sent or dropped.
    size_t pendingBytes() const;
    // True while the worker is inside a send on the socket.
    bool sendInProgress() const;

    // Closes now: waiting chunks are dropped with the null-socket warning; the socket is
    // closed at once, or right after the send in progress ends. The worker then ends.
    void close();
    // Takes no further chunks, lets the ones already flushed go out, then closes.
    void closeAfterSending();

private:
    friend bool startEnvelope(NetworkEnvelope* envelope);
    friend void* envelopeThread(void* link);

    // Main thread: queue a chunk, and say whether the link's worker must be started.
    bool enqueue(NetworkEnvelope* envelope, bool& startWorker);
    // Main thread: the worker could not be started; its chunk is dropped.
    void workerFailed(NetworkEnvelope* envelope);
    // Worker: sends one chunk on the socket, or reports that there is none.
    void sendChunk(const std::string& text);
    // Worker: counts the last chunk as done and waits for the next one; null once the
    // link is closed and nothing waits (the worker then ends).
    NetworkEnvelope* nextEnvelope(size_t finishedBytes);
    // Marks an idle worker busy; true when it must then be notified.
    bool wakeWorkerLocked();
    void closeSocketLocked();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    TCPsocket m_socket;
    bool m_open;
    bool m_closeWhenDrained;
    // A worker thread serves this link (from the first chunk until it ends).
    bool m_workerStarted;
    // The worker waits for a chunk or for the close.
    bool m_workerIdle;
    // The worker has taken a chunk and not finished it: the socket is its to close.
    bool m_chunkTaken;
    bool m_sending;
    size_t m_pendingBytes;
    std::deque<NetworkEnvelope*> m_queue;
};

// Hands a chunk to its link: queues it for the link's worker, and starts that worker
// (a detached thread) when the link has none yet. An envelope without a link, or one
// whose link is closed, is dropped. Takes ownership of the envelope.
bool startEnvelope(NetworkEnvelope* envelope);
// Body of a link's worker thread (the argument is a heap-allocated
// std::shared_ptr<SendLink>, which it takes over): sends the link's chunks in order,
// one at a time, reporting failed and slow sends, frees every envelope, and ends once
// the link is closed and drained.
void* envelopeThread(void* link);

// Worker threads alive, idle ones of open links included.
int activeSenderCount();
// Worker threads started since the process began, and chunks handed to them.
uint64_t senderThreadsStarted();
uint64_t chunksHandedToSenders();
// The three counters as one log text:
// "Sender threads: <started> started, <alive> running; <chunks> chunks handed over".
std::string senderCountersText();
// Waits until every chunk flushed so far has been sent or dropped and the worker of
// every closed link has ended, at most about timeoutMs; true when that happened. The
// idle workers of open links do not count.
bool waitForSenders(uint32_t timeoutMs);
