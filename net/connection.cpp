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
    std::shared_ptr<SendLink> link;
    int32_t id = -1;
    bool idHeld = false;
    bool ownsSocket = false;
    // Receive side: the unterminated end of the last receive, the scrambler state
    // after its last byte, and whether the rest of an overlong line is being skipped.
    std::string tail;
    int32_t unscrambleState = SCRAMBLE_START_STATE;
    bool skippingLine = false;
    // Bytes the last receive returned.
    int lastReceiveBytes = 0;
    // A receive found the stream ended (0 bytes from a ready socket) or reset.
    bool peerClosed = false;
    DropLog dropLog;
    DropLineWriter dropLineWriter;

    ~Shared();
    void releaseId();
};

namespace {

// Never destroyed: a connection held in file-level state elsewhere (the client's)
// may give its id back while the program's statics are being torn down.
std::vector<int32_t>& g_connIds = *new std::vector<int32_t>();

int32_t allocateId()
{
    int32_t id = 0;
    for (int32_t used : g_connIds) {
        if (id < used)
            break;
        id = used + 1;
    }
    g_connIds.push_back(id);
    std::sort(g_connIds.begin(), g_connIds.end());
    return id;
}

}  // namespace

void Connection::Shared::releaseId()
{
    // Only the holder releases, and only once: a second close of a stale copy must not
    // free an id that has since gone to another connection.
    if (!idHeld)
        return;
    g_connIds.erase(std::remove(g_connIds.begin(), g_connIds.end(), id), g_connIds.end());
    idHeld = false;
}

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

const std::vector<int32_t>& connectionIdsInUse() { return g_connIds; }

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

void Connection::close()
{
    writePendingSummaries();
    if (m_shared->link)
        m_shared->link->close();
    m_shared->releaseId();
}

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

SendLink::LingerState Connection::discardUntilPeerEnds()
{
    return m_shared->link ? m_shared->link->discardReceived() : SendLink::LINGER_ENDED;
}

void Connection::closeSocket()
{
    writePendingSummaries();
    if (m_shared->link)
        m_shared->link->close();
}

TCPsocket Connection::socket() const { return m_shared->link ? m_shared->link->socket() : nullptr; }

bool Connection::ownsSocket() const { return m_shared->ownsSocket; }

void Connection::setOwnsSocket(bool owns) { m_shared->ownsSocket = owns; }

void Connection::countActivity(bool active)
{
    if (active)
        ++m_activity;
    else
        m_activity = 0;
}

void Connection::markReceived() { m_lastReceiveTicks = currentTicks(); }

void Connection::markPingSent() { m_lastPingTicks = currentTicks(); }

int32_t Connection::msSinceReceive() const { return static_cast<int32_t>(currentTicks() - m_lastReceiveTicks); }

int32_t Connection::msSincePing() const { return static_cast<int32_t>(currentTicks() - m_lastPingTicks); }

void Connection::queueCommand(const std::string& command, const std::string& payload)
{
    queueLine(command + " " + payload);
}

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
    m_outBuffer += line;
    m_outBuffer += '\n';
}

void Connection::queueAhead(const std::string& line)
{
    if (!acceptsOutgoing(line))
        return;
    const std::string whole = line + '\n';
    // The ahead lines are whole lines at the front; the same text is one of them only
    // where it starts at a line start.
    for (size_t start = 0; start < m_aheadBytes;) {
        const size_t end = m_outBuffer.find('\n', start) + 1;
        if (m_outBuffer.compare(start, end - start, whole) == 0)
            return;
        start = end;
    }
    // The lines behind keep their stream positions: the buffer's start moves back.
    m_outBuffer.insert(m_aheadBytes, whole);
    m_aheadBytes += whole.size();
    m_bufferStart -= static_cast<int64_t>(whole.size());
}

void Connection::queueLatest(const std::string& command, const std::string& payload)
{
    queueLatestLine(OWN_LATEST, command + " " + payload);
}

void Connection::queueLatestFrom(int32_t source, const std::string& command, const std::string& payload)
{
    if (source < 0)
        queueCommand(command, payload);
    else
        queueLatestLine(source, command + " " + payload);
}

size_t Connection::latestIndex(int32_t source) const
{
    size_t index = 0;
    while (index < m_latestLines.size() && m_latestLines[index].source != source)
        ++index;
    return index;
}

void Connection::queueLatestLine(int32_t source, const std::string& line)
{
    if (!acceptsOutgoing(line))
        return;
    const std::string whole = line + '\n';
    const size_t index = latestIndex(source);
    if (index == m_latestLines.size()) {
        m_outBuffer += whole;
        m_latestLines.push_back(
            LatestLine{source, m_bufferStart + static_cast<int64_t>(m_outBuffer.size()), whole.size()});
        return;
    }
    // The lines behind the waiting one move by the change in its length.
    const int64_t oldEnd = m_latestLines[index].end;
    const size_t oldBytes = m_latestLines[index].bytes;
    const int64_t shift = static_cast<int64_t>(whole.size()) - static_cast<int64_t>(oldBytes);
    shiftTracked(oldEnd, shift);
    const size_t start = static_cast<size_t>(oldEnd - m_bufferStart) - oldBytes;
    m_outBuffer.replace(start, oldBytes, whole);
    LatestLine& waiting = m_latestLines[index];
    waiting.end = oldEnd + shift;
    waiting.bytes = whole.size();
}

void Connection::shiftTracked(int64_t at, int64_t by)
{
    for (auto behind = m_sourcedLines.rbegin(); behind != m_sourcedLines.rend() && behind->end > at; ++behind)
        behind->end += by;
    for (LatestLine& line : m_latestLines) {
        if (line.end > at)
            line.end += by;
    }
    if (m_listOpen && m_listEnd > at)
        m_listEnd += by;
}

void Connection::queueListItem(const std::string& command, const std::string& item, size_t maxItems)
{
    const std::string line = command + " " + item;
    if (!acceptsOutgoing(line))
        return;
    if (m_listOpen && m_listCommand == command && m_listItems < maxItems &&
        m_listBytes + 1 + item.size() <= static_cast<size_t>(NET_SEND_CHUNK)) {
        // Before the list line's "\n": the line, and whatever follows it, grows.
        const int64_t at = m_listEnd - 1;
        m_outBuffer.insert(static_cast<size_t>(at - m_bufferStart), " " + item);
        shiftTracked(at, static_cast<int64_t>(item.size() + 1));
        m_listBytes += item.size() + 1;
        ++m_listItems;
        return;
    }
    m_outBuffer += line;
    m_outBuffer += '\n';
    m_listOpen = true;
    m_listEnd = m_bufferStart + static_cast<int64_t>(m_outBuffer.size());
    m_listBytes = line.size() + 1;
    m_listItems = 1;
    m_listCommand = command;
}

void Connection::closeList() { m_listOpen = false; }

void Connection::queueCommandFrom(int32_t source, const std::string& command, const std::string& payload)
{
    const size_t before = m_outBuffer.size();
    queueCommand(command, payload);
    const size_t bytes = m_outBuffer.size() - before;
    if (bytes == 0 || source < 0)
        return;
    m_sourcedLines.push_back(SourcedLine{m_bufferStart + static_cast<int64_t>(m_outBuffer.size()), source, bytes});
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
    for (SourcedLine& line : m_sourcedLines) {
        if (line.source == source)
            line.source = -1;
    }
    m_sourceBytes.erase(m_sourceBytes.begin() + static_cast<std::ptrdiff_t>(index));
}

void Connection::dropLinesFrom(int32_t source)
{
    if (source < 0)
        return;
    // The source's lines by their stream ends, in stream order, its latest among them.
    std::vector<std::pair<int64_t, size_t>> ranges;
    std::deque<SourcedLine> kept;
    for (const SourcedLine& line : m_sourcedLines) {
        if (line.source == source)
            ranges.emplace_back(line.end, line.bytes);
        else
            kept.push_back(line);
    }
    const size_t latest = latestIndex(source);
    if (latest < m_latestLines.size()) {
        const LatestLine& line = m_latestLines[latest];
        ranges.insert(std::upper_bound(ranges.begin(), ranges.end(), std::make_pair(line.end, line.bytes)),
                      std::make_pair(line.end, line.bytes));
        m_latestLines.erase(m_latestLines.begin() + static_cast<std::ptrdiff_t>(latest));
    }
    if (ranges.empty())
        return;
    m_sourcedLines.swap(kept);
    const size_t index = sourceIndex(source);
    if (index < m_sourceBytes.size())
        m_sourceBytes.erase(m_sourceBytes.begin() + static_cast<std::ptrdiff_t>(index));
    removeQueuedRanges(ranges);
}

void Connection::removeQueuedRanges(const std::vector<std::pair<int64_t, size_t>>& ranges)
{
    std::string kept;
    kept.reserve(m_outBuffer.size());
    size_t copied = 0;
    for (const auto& range : ranges) {
        const size_t end = static_cast<size_t>(range.first - m_bufferStart);
        kept.append(m_outBuffer, copied, end - range.second - copied);
        copied = end;
    }
    kept.append(m_outBuffer, copied, std::string::npos);
    m_outBuffer.swap(kept);
    // A line that stays moves up by the bytes taken out before it.
    const auto removedBefore = [&ranges](int64_t end) {
        size_t removed = 0;
        for (const auto& range : ranges) {
            if (range.first > end)
                break;
            removed += range.second;
        }
        return static_cast<int64_t>(removed);
    };
    for (SourcedLine& line : m_sourcedLines)
        line.end -= removedBefore(line.end);
    for (LatestLine& line : m_latestLines)
        line.end -= removedBefore(line.end);
    if (m_listOpen)
        m_listEnd -= removedBefore(m_listEnd);
}

void Connection::takeSourcedBytes(size_t bytes)
{
    m_bufferStart += static_cast<int64_t>(bytes);
    const int64_t taken = m_bufferStart;
    m_latestLines.erase(std::remove_if(m_latestLines.begin(), m_latestLines.end(),
                                       [taken](const LatestLine& line) { return line.end <= taken; }),
                        m_latestLines.end());
    if (m_listOpen && m_listEnd <= taken)
        m_listOpen = false;
    while (!m_sourcedLines.empty() && m_sourcedLines.front().end <= m_bufferStart) {
        const SourcedLine line = m_sourcedLines.front();
        m_sourcedLines.pop_front();
        const size_t index = line.source >= 0 ? sourceIndex(line.source) : m_sourceBytes.size();
        if (index == m_sourceBytes.size())
            continue;
        m_sourceBytes[index].second -= line.bytes;
        // That was the source's last waiting line.
        if (m_sourceBytes[index].second == 0)
            m_sourceBytes.erase(m_sourceBytes.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

void Connection::clearSources()
{
    m_bufferStart += static_cast<int64_t>(m_outBuffer.size());
    m_sourcedLines.clear();
    m_sourceBytes.clear();
    m_latestLines.clear();
    m_listOpen = false;
}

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

bool Connection::dropOverQueued()
{
    // A peer that stopped reading: what waits is given up rather than kept without bound.
    if (m_outBuffer.size() + pendingSendBytes() <= NET_MAX_QUEUED_BYTES)
        return false;
    clearSources();
    m_outBuffer.clear();
    m_aheadBytes = 0;
    return true;
}

size_t Connection::linkWaitingBytes() const
{
    return m_shared->link ? m_shared->link->pendingBytes() + m_shared->link->unacknowledgedBytes() : 0;
}

bool Connection::flush()
{
    if (m_outBuffer.empty())
        return true;
    if (dropOverQueued())
        return false;
    std::string chunk;
    if (m_outBuffer.size() <= static_cast<size_t>(NET_SEND_CHUNK)) {
        chunk.swap(m_outBuffer);
    } else {
        size_t last = m_outBuffer.rfind('\n', NET_SEND_CHUNK - 1);
        if (last == std::string::npos)
            return false;
        chunk = m_outBuffer.substr(0, last + 1);
        m_outBuffer.erase(0, last + 1);
    }
    // The chunk holds whole lines from the front: the ahead lines (far shorter than a
    // chunk) are all in it, and each latest line is in it or still waits whole.
    m_aheadBytes = 0;
    takeSourcedBytes(chunk.size());
    m_flushedBytes += chunk.size();
    return sendRaw(chunk);
}

bool Connection::flushWhileLinkTakes(size_t linkWaitingMax, const ChunkFiller& filler)
{
    if (!socket())
        return flush();
    if (dropOverQueued())
        return false;
    while ((filler || !m_outBuffer.empty()) && linkWaitingBytes() < linkWaitingMax) {
        if (filler && m_outBuffer.size() < static_cast<size_t>(NET_SEND_CHUNK))
            filler(NET_SEND_CHUNK - m_outBuffer.size());
        if (m_outBuffer.empty())
            break;
        if (!flush())
            return false;
    }
    return true;
}

bool Connection::sendRaw(const std::string& chunk)
{
    std::string scrambled = scrambleText(chunk);
    if (!socket())
        return false;
    startEnvelope(new NetworkEnvelope{m_shared->link, scrambled});
    return true;
}

std::string Connection::receiveAvailable()
{
    m_shared->lastReceiveBytes = 0;
    TCPsocket sock = socket();
    if (!sock)
        return "";
    SDLNet_SocketSet set = SDLNet_AllocSocketSet(1);
    if (!set)
        return "";
    std::string text;
    SDLNet_TCP_AddSocket(set, sock);
    if (SDLNet_CheckSockets(set, 0) > 0 && SDLNet_SocketReady(sock)) {
        char buffer[NET_RECV_CHUNK];
        int received = SDLNet_TCP_Recv(sock, buffer, NET_RECV_CHUNK);
        m_shared->lastReceiveBytes = received;
        if (received > 0)
            text = unscrambleStream(std::string(buffer, static_cast<size_t>(received)), m_shared->unscrambleState);
        else
            m_shared->peerClosed = true;
    }
    SDLNet_FreeSocketSet(set);
    return text;
}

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

std::string hostText(uint32_t host)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&host);
    return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." + std::to_string(bytes[2]) + "." +
           std::to_string(bytes[3]);
}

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
