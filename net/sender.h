// Sending, the only network work off the main thread. Every copy of a connection
// shares one SendLink: the socket, the ordered queue of flushed chunks and the state
// that lets one worker thread at a time send them in flush order. A link that is
// closed drops its waiting chunks, and its socket is never closed under a send.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "SDL_net.h"

// The longest send that is not reported as slow.
const int32_t SLOW_SEND_WARNING_MS = 1000;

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
    // Closes a socket still open: nothing can reach this link any more.
    ~SendLink();
    SendLink(const SendLink&) = delete;
    SendLink& operator=(const SendLink&) = delete;

    // The socket while the link is open for sending and receiving, else null.
    TCPsocket socket() const;
    bool isOpen() const;
    // Bytes of flushed chunks not yet sent or dropped.
    size_t pendingBytes() const;

    // Closes now: waiting chunks are dropped with the null-socket warning; the socket is
    // closed at once, or right after the send in progress ends.
    void close();
    // Takes no further chunks, lets the ones already flushed go out, then closes.
    void closeAfterSending();

private:
    friend bool startEnvelope(NetworkEnvelope* envelope);
    friend void* envelopeThread(void* envelope);

    // Main thread: queue a chunk, or say that a worker must be started for it.
    bool enqueue(NetworkEnvelope* envelope, bool& startWorker);
    // Worker: sends one chunk on the socket, or reports that there is none.
    void sendChunk(const std::string& text);
    // Worker: the next chunk, or null when the queue ran dry (the worker then ends).
    NetworkEnvelope* nextEnvelope(size_t finishedBytes);
    void closeSocketLocked();

    mutable std::mutex m_mutex;
    TCPsocket m_socket;
    bool m_open;
    bool m_closeWhenDrained;
    bool m_workerActive;
    bool m_sending;
    size_t m_pendingBytes;
    std::deque<NetworkEnvelope*> m_queue;
};

// Hands a chunk to its link: starts a detached worker when none is running for the
// link, else queues the chunk behind the others. An envelope without a link, or one
// whose link is closed, is dropped. Takes ownership of the envelope.
bool startEnvelope(NetworkEnvelope* envelope);
// Body of a worker thread: sends the envelope's chunk and then the link's later chunks
// in order, one at a time, reporting failed and slow sends; frees every envelope.
void* envelopeThread(void* envelope);

// Worker threads currently running (tests and orderly shutdown).
int activeSenderCount();
// Waits until no worker runs, at most about timeoutMs; true when they all ended.
bool waitForSenders(uint32_t timeoutMs);
