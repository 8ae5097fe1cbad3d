/*
 * Each Connection is a handle over one Shared state held through a shared_ptr, so every copy sees
 * the same send link, id, receive state and drop log, while the outgoing queue and the timers
 * belong to the handle itself. Outgoing lines wait in m_lines as numbered QueuedLine entries: the
 * front has number m_firstLine, ahead lines sit first, a source's latest line is rewritten in
 * place, and list lines gather items. flush packs whole lines into a chunk of at most
 * NET_SEND_CHUNK bytes, scrambles it and hands it to the sender. Receiving unscrambles the stream,
 * splits it at "\n" and carries the unterminated rest to the next receive. Ids come lowest-free
 * from a sorted global list and go back once, on close or when the last copy is destroyed.
 */
#include "net/connection.h"

#include <algorithm>
#include <mutex>

#include "SDL.h"
#include "net/drop_log.h"
#include "net/scrambler.h"
#include "net/sender.h"
#include "world/util/clock.h"
#include "world/util/log.h"

// What every copy of one connection shares. Destroyed with the last copy, on the
// main thread; the sender threads hold only the link.
struct Connection::Shared {
    // Null for a connection made without a socket; every method that uses the link checks it
    // first.
    std::shared_ptr<SendLink> link;
    // Given by allocateId; stays -1 when there is no socket.
    int32_t id = -1;
    // True while this state's id is still in g_connIds, so the id is released only once.
    bool idHeld = false;
    // Chooses, in the destructor, between closing the link at once and closing it after what it
    // has queued is sent.
    bool ownsSocket = false;
    // Receive side: the unterminated end of the last receive, the scrambler state
    // after its last byte, and whether the rest of an overlong line is being skipped.
    std::string tail;
    // unscrambleStream continues from this state, so the scrambling of one receive carries on into
    // the next.
    int32_t unscrambleState = SCRAMBLE_START_STATE;
    bool skippingLine = false;
    // Bytes the last receive returned.
    int lastReceiveBytes = 0;
    // A receive found the stream ended (0 bytes from a ready socket) or reset.
    bool peerClosed = false;
    // Limits how many drop lines are written, and yields a count of those held back for a summary.
    DropLog dropLog;
    // When set, drop lines and summaries go to it instead of the log.
    DropLineWriter dropLineWriter;

    ~Shared();
    void releaseId();
};

namespace {

// Never destroyed: a connection held in file-level state elsewhere (the client's)
// may give its id back while the program's statics are being torn down.
std::vector<int32_t>& g_connIds = *new std::vector<int32_t>();

// Takes the lowest id not in the sorted list. For {0,1,3}, id goes 0, 1, 2, then stops at 3
// because 2 < 3, and 2 is inserted before 3. For {1,2} it stops at once and inserts 0 at the
// front; an empty list gives 0.
int32_t allocateId()
{
    int32_t id = 0;
    auto at = g_connIds.begin();
    for (; at != g_connIds.end(); ++at) {
        if (id < *at)
            break;
        id = *at + 1;
    }
    // Where the walk stopped keeps the list in order.
    g_connIds.insert(at, id);
    return id;
}

}  // namespace

void Connection::Shared::releaseId()
{
    // Only the holder releases, and only once: a second close of a stale copy must not
    // free an id that has since gone to another connection.
    if (!idHeld)
        return;
    // Ids in the list are unique, so this removes exactly one entry.
    g_connIds.erase(std::remove(g_connIds.begin(), g_connIds.end(), id), g_connIds.end());
    idHeld = false;
}

// Runs when the last copy goes. An owned socket is closed at once; otherwise the link closes once
// its queued data has gone.
Connection::Shared::~Shared()
{
    if (link) {
        if (ownsSocket)
            link->close();
        else
            link->closeAfterSending();
    }
    releaseId();
}

// The SDL and SDL_net set-up runs only on the first call, and SDL_Init only when no SDL subsystem
// is up yet. ignoreBrokenPipe runs on every call.
void initNetworking()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ignoreBrokenPipe();
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
            SDL_Init(SDL_INIT_NOPARACHUTE);
        SDLNet_Init();
    });
    ignoreBrokenPipe();
}

// The ids in use, in ascending order.
const std::vector<int32_t>& connectionIdsInUse() { return g_connIds; }

// A null socket gives a handle with shared state but no link and id -1, which the other methods
// treat as disconnected. Both timers start at the opening, so the silence and ping intervals count
// from then.
Connection::Connection(TCPsocket socket)
    : m_shared(std::make_shared<Shared>()), m_id(-1), m_activity(0), m_lastReceiveTicks(0),
      m_lastPingTicks(0)
{
    if (!socket)
        return;
    ignoreBrokenPipe();
    m_shared->link = std::make_shared<SendLink>(socket);
    m_id = allocateId();
    m_shared->id = m_id;
    m_shared->idHeld = true;
    m_lastReceiveTicks = currentTicks();
    m_lastPingTicks = m_lastReceiveTicks;
}

// Summaries are written before the link closes and drops what it has not sent. The id is released
// as well.
void Connection::close()
{
    writePendingSummaries();
    if (m_shared->link)
        m_shared->link->close();
    m_shared->releaseId();
}

// Like close, but the link first sends what it already holds.
void Connection::closeAfterSending()
{
    writePendingSummaries();
    if (m_shared->link)
        m_shared->link->closeAfterSending();
    m_shared->releaseId();
}

void Connection::lingerAfterSending()
{
    writePendingSummaries();
    if (m_shared->link)
        m_shared->link->lingerAfterSending();
    m_shared->releaseId();
}

// Scrambles the whole out-buffer and asks the link to send it at once and then linger. If the link
// is busy, the lines go through the normal flush path behind its chunks. Each flush pops lines or
// returns false, so the loop ends. Returns false only when the send failed or there is no link;
// the queue is emptied in every case.
bool Connection::lingerAfterSendingNow()
{
    writePendingSummaries();
    bool lingering = false;
    if (m_shared->link) {
        const std::string lines = scrambleText(outBuffer());
        const SendLink::SendNowResult result = m_shared->link->sendNowAndLinger(lines);
        if (result == SendLink::SEND_NOW_BUSY) {
            // Behind chunks the sender still has: these lines go the same way.
            while (m_queuedBytes > 0 && flush()) {
            }
            m_shared->link->lingerAfterSending();
        }
        lingering = result != SendLink::SEND_NOW_FAILED;
    }
    dropWaitingLines();
    m_shared->releaseId();
    return lingering;
}

// Without a link, the peer counts as already ended.
SendLink::LingerState Connection::discardUntilPeerEnds()
{
    return m_shared->link ? m_shared->link->discardReceived() : SendLink::LINGER_ENDED;
}

// Unlike close, this keeps the id and the ownership flag.
void Connection::closeSocket()
{
    writePendingSummaries();
    if (m_shared->link)
        m_shared->link->close();
}

TCPsocket Connection::socket() const { return m_shared->link ? m_shared->link->socket() : nullptr; }

bool Connection::ownsSocket() const { return m_shared->ownsSocket; }

void Connection::setOwnsSocket(bool owns) { m_shared->ownsSocket = owns; }

// Counts consecutive active calls; one inactive call resets the count to zero.
void Connection::countActivity(bool active)
{
    if (active)
        ++m_activity;
    else
        m_activity = 0;
}

void Connection::markReceived() { m_lastReceiveTicks = currentTicks(); }

void Connection::markPingSent() { m_lastPingTicks = currentTicks(); }

// The tick difference is cast to int32_t.
int32_t Connection::msSinceReceive() const { return static_cast<int32_t>(currentTicks() - m_lastReceiveTicks); }

int32_t Connection::msSincePing() const { return static_cast<int32_t>(currentTicks() - m_lastPingTicks); }

void Connection::queueCommand(const std::string& command, const std::string& payload)
{
    queueLine(command + " " + payload);
}

// The +1 counts the "\n" that queueing appends. Only the first four characters, the command, are
// logged, never the line's text.
bool Connection::acceptsOutgoing(const std::string& line) const
{
    // A line that cannot leave in one chunk would block the out-buffer for good, and the
    // owner would drop this connection for it; a peer could thus have its long relayed
    // line cost every other player the connection. Such a line is dropped here instead.
    // A line break inside the line would end it early and let the rest be read as a
    // line of its own: typed or relayed text could forge a command.
    if (line.find_first_of("\r\n") != std::string::npos) {
        logLine("WARNING!! Dropped an outgoing " + line.substr(0, 4) +
                " line holding a line break for connection " + std::to_string(m_id));
        return false;
    }
    if (line.size() + 1 > static_cast<size_t>(NET_SEND_CHUNK)) {
        logLine("WARNING!! Dropped an outgoing " + line.substr(0, 4) + " line of " +
                std::to_string(line.size() + 1) + " bytes for connection " + std::to_string(m_id));
        return false;
    }
    return true;
}

void Connection::queueLine(const std::string& line)
{
    if (!acceptsOutgoing(line))
        return;
    // Source -1 means the line is tagged to no source.
    m_lines.push_back(QueuedLine{line + '\n', -1});
    m_queuedBytes += line.size() + 1;
}

// Ahead lines stay at the front in the order they were queued. An identical ahead line that is
// already waiting is not queued again, so repeated PINGs do not stack up.
void Connection::queueAhead(const std::string& line)
{
    if (!acceptsOutgoing(line))
        return;
    const std::string whole = line + '\n';
    for (size_t i = 0; i < m_aheadLines; ++i) {
        if (m_lines[i].text == whole)
            return;
    }
    // The lines behind keep their numbers: the ahead line numbers back from the first.
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(m_aheadLines), QueuedLine{whole, -1});
    // Line numbers are m_firstLine plus the index. Take front number 10 with one ahead line:
    // before, the ahead line is 10 and the next is 11. After, m_firstLine is 9, the old ahead line
    // is 9, the new one is 10, and the next is still 11.
    --m_firstLine;
    // The lines ahead that were there keep their numbers: each moves one back.
    for (std::pair<int32_t, uint64_t>& latest : m_latestLines) {
        // m_firstLine + 1 + m_aheadLines is the old first number behind the ahead lines, 11 in the
        // example, so only references to the old ahead lines are moved back.
        if (latest.second < m_firstLine + 1 + m_aheadLines)
            --latest.second;
    }
    if (m_listOpen && m_listLine < m_firstLine + 1 + m_aheadLines)
        --m_listLine;
    ++m_aheadLines;
    m_queuedBytes += whole.size();
}

// OWN_LATEST is the source key for this connection's own replaceable line.
void Connection::queueLatest(const std::string& command, const std::string& payload)
{
    queueLatestLine(OWN_LATEST, command + " " + payload);
}

// A negative source queues a plain line that is never replaced.
void Connection::queueLatestFrom(int32_t source, const std::string& command, const std::string& payload)
{
    if (source < 0)
        queueCommand(command, payload);
    else
        queueLatestLine(source, command + " " + payload);
}

// Returns the list's size when the source has no waiting latest line.
size_t Connection::latestIndex(int32_t source) const
{
    size_t index = 0;
    while (index < m_latestLines.size() && m_latestLines[index].first != source)
        ++index;
    return index;
}

// Each source has at most one waiting latest line. A newer one overwrites its text where it waits,
// so it keeps its place in the queue. Replacing "SHIP a\n" (7 bytes) with "SHIP bc\n" (8 bytes)
// adds 1 to m_queuedBytes.
void Connection::queueLatestLine(int32_t source, const std::string& line)
{
    if (!acceptsOutgoing(line))
        return;
    const std::string whole = line + '\n';
    const size_t index = latestIndex(source);
    if (index == m_latestLines.size()) {
        m_lines.push_back(QueuedLine{whole, -1});
        m_queuedBytes += whole.size();
        // The number of the line just pushed, the last one in the queue.
        m_latestLines.emplace_back(source, m_firstLine + m_lines.size() - 1);
        return;
    }
    std::string& waiting = lineText(m_latestLines[index].second);
    m_queuedBytes = m_queuedBytes - waiting.size() + whole.size();
    waiting = whole;
}

// An item joins the open list line only when the command matches, the line holds fewer than
// maxItems items, and the longer line still fits a chunk. "PLUN 3 7\n" is 9 bytes; adding "12"
// makes 9+1+2 = 12 bytes, giving "PLUN 3 7 12\n". Otherwise the item starts a new list line.
void Connection::queueListItem(const std::string& command, const std::string& item, size_t maxItems)
{
    const std::string line = command + " " + item;
    // A refused line opens no list, so the next item does not append to a line that was never
    // queued.
    if (!acceptsOutgoing(line))
        return;
    if (m_listOpen && m_listCommand == command && m_listItems < maxItems &&
        lineText(m_listLine).size() + 1 + item.size() <= static_cast<size_t>(NET_SEND_CHUNK)) {
        // Before the list line's "\n".
        std::string& listed = lineText(m_listLine);
        listed.insert(listed.size() - 1, " " + item);
        m_queuedBytes += item.size() + 1;
        ++m_listItems;
        return;
    }
    queueLine(line);
    m_listOpen = true;
    m_listLine = m_firstLine + m_lines.size() - 1;
    m_listItems = 1;
    m_listCommand = command;
}

// The next item starts a new line even when its command matches.
void Connection::closeList() { m_listOpen = false; }

// A byte count of zero means acceptsOutgoing refused the line, so there is nothing to tag. A
// tagged line's bytes count toward waitingBytesFrom for its source.
void Connection::queueCommandFrom(int32_t source, const std::string& command, const std::string& payload)
{
    const size_t before = m_queuedBytes;
    queueCommand(command, payload);
    const size_t bytes = m_queuedBytes - before;
    if (bytes == 0 || source < 0)
        return;
    m_lines.back().source = source;
    const size_t index = sourceIndex(source);
    if (index < m_sourceBytes.size())
        m_sourceBytes[index].second += bytes;
    else
        m_sourceBytes.emplace_back(source, bytes);
}

size_t Connection::sourceIndex(int32_t source) const
{
    size_t index = 0;
    while (index < m_sourceBytes.size() && m_sourceBytes[index].first != source)
        ++index;
    return index;
}

size_t Connection::waitingBytesFrom(int32_t source) const
{
    const size_t index = sourceIndex(source);
    return index < m_sourceBytes.size() ? m_sourceBytes[index].second : 0;
}

// The source's lines stay queued but are untagged: no longer replaced, counted or dropped by
// source.
void Connection::forgetSource(int32_t source)
{
    if (source < 0)
        return;
    const size_t latest = latestIndex(source);
    if (latest < m_latestLines.size())
        m_latestLines.erase(m_latestLines.begin() + static_cast<std::ptrdiff_t>(latest));
    const size_t index = sourceIndex(source);
    if (index == m_sourceBytes.size())
        return;
    for (QueuedLine& line : m_lines) {
        if (line.source == source)
            line.source = -1;
    }
    m_sourceBytes.erase(m_sourceBytes.begin() + static_cast<std::ptrdiff_t>(index));
}

// A latest line carries no source tag, so it is cleared here through its own entry.
void Connection::dropLinesFrom(int32_t source)
{
    if (source < 0)
        return;
    // Taken out where they wait: emptied, so that the other lines keep their numbers.
    for (QueuedLine& line : m_lines) {
        if (line.source == source) {
            m_queuedBytes -= line.text.size();
            line.text.clear();
            line.source = -1;
        }
    }
    const size_t latest = latestIndex(source);
    if (latest < m_latestLines.size()) {
        std::string& text = lineText(m_latestLines[latest].second);
        m_queuedBytes -= text.size();
        text.clear();
        m_latestLines.erase(m_latestLines.begin() + static_cast<std::ptrdiff_t>(latest));
    }
    const size_t index = sourceIndex(source);
    if (index < m_sourceBytes.size())
        m_sourceBytes.erase(m_sourceBytes.begin() + static_cast<std::ptrdiff_t>(index));
}

// Before the front line leaves, this updates every record that points at it: its source's byte
// count, a latest entry with its number, an open list on it, and the ahead count. m_firstLine then
// advances to the new front.
void Connection::popFrontLine()
{
    const uint64_t number = m_firstLine;
    const QueuedLine& line = m_lines.front();
    m_queuedBytes -= line.text.size();
    const size_t index = line.source >= 0 ? sourceIndex(line.source) : m_sourceBytes.size();
    if (index < m_sourceBytes.size()) {
        m_sourceBytes[index].second -= line.text.size();
        // That was the source's last waiting line.
        if (m_sourceBytes[index].second == 0)
            m_sourceBytes.erase(m_sourceBytes.begin() + static_cast<std::ptrdiff_t>(index));
    }
    m_latestLines.erase(std::remove_if(m_latestLines.begin(), m_latestLines.end(),
                                       [number](const std::pair<int32_t, uint64_t>& latest) {
                                           return latest.second == number;
                                       }),
                        m_latestLines.end());
    if (m_listOpen && m_listLine == number)
        m_listOpen = false;
    if (m_aheadLines > 0)
        --m_aheadLines;
    m_lines.pop_front();
    ++m_firstLine;
}

// Emptied lines add nothing to the text.
std::string Connection::outBuffer() const
{
    std::string text;
    text.reserve(m_queuedBytes);
    for (const QueuedLine& line : m_lines)
        text += line.text;
    return text;
}

// A PING is queued only after KEEPALIVE_SILENCE_MS without receiving and KEEPALIVE_INTERVAL_MS
// since the last ping. A PING placed ahead is not doubled.
void Connection::keepAlive(KeepAlivePlacement placement)
{
    if (msSinceReceive() > KEEPALIVE_SILENCE_MS && msSincePing() > KEEPALIVE_INTERVAL_MS) {
        if (placement == KEEPALIVE_AHEAD)
            queueAhead("PING");
        else
            queueLine("PING");
        markPingSent();
    }
}

size_t Connection::pendingSendBytes() const { return m_shared->link ? m_shared->link->pendingBytes() : 0; }

uint64_t Connection::bytesTakenByPeer() const { return m_shared->link ? m_shared->link->bytesTakenByPeer() : 0; }

bool Connection::sendInProgress() const { return m_shared->link && m_shared->link->sendInProgress(); }

// Counts the handle's own queue together with what the link still holds.
bool Connection::dropOverQueued()
{
    // A peer that stopped reading: what waits is given up rather than kept without bound.
    if (m_queuedBytes + pendingSendBytes() <= NET_MAX_QUEUED_BYTES)
        return false;
    dropWaitingLines();
    return true;
}

void Connection::dropWaitingLines()
{
    // m_firstLine moves past the dropped lines, so a line number is never given out twice.
    m_firstLine += m_lines.size();
    m_lines.clear();
    m_queuedBytes = 0;
    m_aheadLines = 0;
    m_latestLines.clear();
    m_sourceBytes.clear();
    m_listOpen = false;
}

size_t Connection::linkWaitingBytes() const
{
    return m_shared->link ? m_shared->link->pendingBytes() + m_shared->link->unacknowledgedBytes() : 0;
}

// Returns true on an empty queue. Returns false when the queue was dropped, when nothing fit, or
// when sendRaw found no socket. Emptied lines are zero bytes long, so they pass into the chunk and
// are popped at no cost.
bool Connection::flush()
{
    if (m_queuedBytes == 0)
        return true;
    if (dropOverQueued())
        return false;
    // Whole lines from the front, lines taken out passed over; a first line too long
    // for a chunk (queueLine lets none in) stays.
    std::string chunk;
    while (!m_lines.empty() && chunk.size() + m_lines.front().text.size() <= static_cast<size_t>(NET_SEND_CHUNK)) {
        chunk += m_lines.front().text;
        popFrontLine();
    }
    if (chunk.empty())
        return false;
    m_flushedBytes += chunk.size();
    return sendRaw(chunk);
}

// Without a socket this is a single flush. Otherwise it flushes while the link holds less than
// linkWaitingMax, asking the filler to queue at most a chunk's remaining room each round. It stops
// when nothing is queued.
bool Connection::flushWhileLinkTakes(size_t linkWaitingMax, const ChunkFiller& filler)
{
    if (!socket())
        return flush();
    if (dropOverQueued())
        return false;
    while ((filler || m_queuedBytes > 0) && linkWaitingBytes() < linkWaitingMax) {
        if (filler && m_queuedBytes < static_cast<size_t>(NET_SEND_CHUNK))
            filler(NET_SEND_CHUNK - m_queuedBytes);
        if (m_queuedBytes == 0)
            break;
        if (!flush())
            return false;
    }
    return true;
}

// The envelope passed to startEnvelope carries the shared link and the scrambled chunk.
bool Connection::sendRaw(const std::string& chunk)
{
    std::string scrambled = scrambleText(chunk);
    if (!socket())
        return false;
    startEnvelope(new NetworkEnvelope{m_shared->link, scrambled});
    return true;
}

// A negative result marks the peer closed. Zero bytes return nothing. Positive bytes are
// unscrambled with the state carried over from the last receive.
std::string Connection::receiveAvailable()
{
    m_shared->lastReceiveBytes = 0;
    if (!m_shared->link)
        return "";
    char buffer[NET_RECV_CHUNK];
    const int received = m_shared->link->receive(buffer, sizeof(buffer));
    if (received < 0) {
        m_shared->peerClosed = true;
        return "";
    }
    m_shared->lastReceiveBytes = received;
    if (received == 0)
        return "";
    return unscrambleStream(std::string(buffer, static_cast<size_t>(received)), m_shared->unscrambleState);
}

// Due summaries are written before reading. With tail "PI" and a receive of "NG\nSH", this returns
// "PING" and keeps "SH" as the tail.
std::vector<std::string> Connection::receiveLines()
{
    Shared& shared = *m_shared;
    writeDropSummary(shared.dropLog.takeDueSummary());
    if (shared.link)
        shared.link->writeDueWarningSummary();
    std::string text = receiveAvailable();
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            break;
        size_t length = end - start;
        // The "\n" that ends a skipped overlong line ends the skip; the text before it is
        // discarded.
        if (shared.skippingLine) {
            shared.skippingLine = false;
        } else if (shared.tail.size() + length > NET_MAX_LINE) {
            dropReceivedLine("received line longer than " + std::to_string(NET_MAX_LINE) + " bytes");
        } else {
            std::string line = shared.tail + text.substr(start, length);
            if (line.find('\0') != std::string::npos)
                dropReceivedLine("received line holding a zero byte");
            else
                lines.push_back(line);
        }
        shared.tail.clear();
        start = end + 1;
    }
    // An unterminated rest that would pass NET_MAX_LINE is dropped at once, and skipping starts so
    // that its remainder is not read as a line.
    if (!shared.skippingLine && start < text.size()) {
        size_t rest = text.size() - start;
        if (shared.tail.size() + rest > NET_MAX_LINE) {
            dropReceivedLine("received line longer than " + std::to_string(NET_MAX_LINE) + " bytes");
            shared.tail.clear();
            shared.skippingLine = true;
        } else {
            shared.tail.append(text, start, rest);
        }
    }
    return lines;
}

// True when the receive filled the whole buffer, so more data may be waiting.
bool Connection::lastReceiveFilled() const { return m_shared->lastReceiveBytes >= NET_RECV_CHUNK; }

bool Connection::peerClosed() const { return m_shared->peerClosed; }

void Connection::logReceivedDrop(const std::string& text) const
{
    if (admitDropLine())
        writeDropLine(text, false);
}

void Connection::dropReceivedLine(const std::string& what) const
{
    if (!admitDropLine())
        return;
    if (m_shared->dropLineWriter)
        m_shared->dropLineWriter(*this, what + ": dropped", false);
    else
        logLine("WARNING!! Dropped a " + what + " from connection " + std::to_string(m_id));
}

void Connection::writeDropLine(const std::string& text, bool summary) const
{
    if (m_shared->dropLineWriter)
        m_shared->dropLineWriter(*this, text, summary);
    else
        logLine(text);
}

// A due summary is written before the next line is admitted, so the summary comes ahead of that
// line.
bool Connection::admitDropLine() const
{
    writeDropSummary(m_shared->dropLog.takeDueSummary());
    return m_shared->dropLog.admit();
}

void Connection::writePendingDropSummary() const { writeDropSummary(m_shared->dropLog.takePendingSummary()); }

void Connection::setDropLineWriter(DropLineWriter writer) { m_shared->dropLineWriter = std::move(writer); }

void Connection::setSendWarningWriter(SendWarningWriter writer)
{
    if (m_shared->link)
        m_shared->link->setWarningWriter(std::move(writer));
}

// Every close path calls this first, so the held-back counts come out before the connection ends.
void Connection::writePendingSummaries() const
{
    writePendingDropSummary();
    if (m_shared->link)
        m_shared->link->writePendingWarningSummary();
}

void Connection::writeDropSummary(int count) const
{
    if (count == 0)
        return;
    writeDropLine(dropSummaryText(count), true);
}

// SDL_net keeps host addresses in network byte order, so the bytes in memory order give the usual
// dotted form.
std::string hostText(uint32_t host)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&host);
    return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." + std::to_string(bytes[2]) + "." +
           std::to_string(bytes[3]);
}

// Returns 0 when there is no socket or no peer address.
uint32_t Connection::peerHost() const
{
    TCPsocket sock = socket();
    IPaddress* address = sock ? SDLNet_TCP_GetPeerAddress(sock) : nullptr;
    return address ? address->host : 0;
}

std::string Connection::peerAddressText() const
{
    TCPsocket sock = socket();
    if (!sock)
        return "Disconnected";
    IPaddress* address = SDLNet_TCP_GetPeerAddress(sock);
    if (!address)
        return "Unknown";
    return hostText(address->host);
}
