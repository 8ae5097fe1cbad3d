/*
 * Keeps the per-address counts the server consults when a connection arrives, joins, plunders or
 * leaves; each lives in an Entry that entry() finds or creates and stamps with a rising use count.
 * When the table is full, makeRoom drops an idle entry, or else the least recently used one
 * without an open connection, before the new one goes in. newGame resets plunder counts and the
 * captains joined at once, and erases idle entries; settleCredits has every join credit take in
 * its refill about hourly. AddressRecordLimit guards its DropLog with a mutex because records come
 * from several threads.
 */
#include "net/address_table.h"

#include <algorithm>

#include "world/util/clock.h"

namespace {

// Whole seconds, rounded up, of a wait in milliseconds: at least 1.
uint32_t waitSeconds(uint32_t ms) { return std::max<uint32_t>(1, (ms + 999) / 1000); }

// How often the join credits take in what they have refilled: far more often than the
// 32-bit ticks wrap (49 days), at a cost of one walk of the table an hour.
const uint32_t CREDIT_SETTLE_INTERVAL_MS = 3600 * 1000;

}  // namespace

// The due count is taken before admitting, so the caller writes the finished second's summary
// ahead of the new record; the connection id is stored even when refused, so the summary names the
// last one that tried.
bool AddressRecordLimit::admit(int32_t connectionId, int& due)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    due = m_log.takeDueSummary();
    m_lastConnection = connectionId;
    return m_log.admit();
}

int AddressRecordLimit::takeDueSummary(int32_t& connectionId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    connectionId = m_lastConnection;
    return m_log.takeDueSummary();
}

std::string addressRecordSummaryText(int count)
{
    return std::to_string(count) + " more records of connections from this address held back in the last second";
}

// Credit is clamped to at least 1 and refill seconds to at least 0, then turned into milliseconds:
// the defaults give 8 and 4000.
AddressTable::Entry::Entry(const AddressLimits& limits)
    : joinCredit(std::max(limits.joinCredit, 1), static_cast<uint32_t>(std::max(limits.joinRefillSeconds, 0)) * 1000),
      records(std::make_shared<AddressRecordLimit>())
{
}

AddressTable::AddressTable(const AddressLimits& limits) : m_limits(limits), m_settledTicks(currentTicks()) {}

void AddressTable::settleCredits()
{
    const uint32_t now = currentTicks();
    // Unsigned subtraction keeps the interval right across a wrap of the ticks.
    if (now - m_settledTicks < CREDIT_SETTLE_INTERVAL_MS)
        return;
    m_settledTicks = now;
    for (auto& item : m_entries)
        item.second.joinCredit.settle();
}

bool AddressTable::idle(const Entry& entry) const
{
    // With the join credit turned off, its state is ignored, so such an entry is idle once it has
    // no connections or plunders.
    return entry.connections == 0 && entry.plunders == 0 && (m_limits.joinCredit <= 0 || entry.joinCredit.full());
}

void AddressTable::makeRoom()
{
    // Nothing left to remember first; else whatever has no connection and was used
    // longest ago. At most MAX_CONNECTIONS entries have a connection, so there is one.
    auto chosen = m_entries.end();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->second.connections > 0)
            continue;
        // An idle entry is taken at once; otherwise the loop keeps the one with the smallest
        // lastUse.
        if (idle(it->second)) {
            chosen = it;
            break;
        }
        if (chosen == m_entries.end() || it->second.lastUse < chosen->second.lastUse)
            chosen = it;
    }
    if (chosen != m_entries.end())
        m_entries.erase(chosen);
}

AddressTable::Entry& AddressTable::entry(uint32_t host)
{
    auto found = m_entries.find(host);
    if (found == m_entries.end()) {
        if (m_entries.size() >= ADDRESS_TABLE_MAX_ENTRIES)
            makeRoom();
        found = m_entries.emplace(host, Entry(m_limits)).first;
    }
    // m_uses is pre-incremented, so every entry touched gets a distinct, rising stamp.
    found->second.lastUse = ++m_uses;
    return found->second;
}

AddressAdmission AddressTable::admitConnection(uint32_t host)
{
    Entry& address = entry(host);
    AddressAdmission admission;
    if (m_limits.connections > 0 && address.connections >= m_limits.connections) {
        const std::string limit = std::to_string(m_limits.connections);
        admission.admitted = false;
        admission.message = "This address already has " + limit +
                            " connections to the server, the most it takes from one address.  Try again once "
                            "one of them has closed.";
        admission.kickReason = "Too many connections from this address (" + limit +
                               " at once); try again once one has closed";
        return admission;
    }
    // Checked only after the connection limit passed, so a refusal for too many connections takes
    // no credit; both settings must be positive for this check.
    if (m_limits.joinCredit > 0 && m_limits.joinRefillSeconds > 0 && !address.joinCredit.admit()) {
        const std::string limit = std::to_string(m_limits.joinCredit) + " at once, then one every " +
                                  std::to_string(m_limits.joinRefillSeconds) + " s";
        // Rounded up to whole seconds with a floor of 1: 1500 ms reads as 2 s, 0 ms as 1 s.
        const std::string wait = std::to_string(waitSeconds(address.joinCredit.msUntilAdmit())) + " s";
        admission.admitted = false;
        admission.message = "This address has connected too often lately (" + limit + ").  Try again in " + wait + ".";
        admission.kickReason = "Too many connections from this address lately (" + limit + "); try again in " + wait;
        return admission;
    }
    ++address.connections;
    return admission;
}

void AddressTable::addConnection(uint32_t host) { ++entry(host).connections; }

void AddressTable::removeConnection(uint32_t host, bool joined)
{
    auto found = m_entries.find(host);
    if (found == m_entries.end())
        return;
    Entry& address = found->second;
    // Clamped at 0, and an unknown address is ignored, so an unmatched removal never drives a
    // count negative.
    address.connections = std::max(0, address.connections - 1);
    if (joined)
        address.joined = std::max(0, address.joined - 1);
}

void AddressTable::noteJoined(uint32_t host)
{
    Entry& address = entry(host);
    ++address.joined;
    address.mostJoined = std::max(address.mostJoined, address.joined);
}

size_t AddressTable::gamePlunderLimit(uint32_t host) const
{
    if (m_limits.plundersPerCaptain <= 0)
        return 0;
    // A connection that has not joined plunders as one captain: joining gains nothing.
    auto found = m_entries.find(host);
    // Example: mostJoined 3 with 1024 per captain gives 3072 plunders this game.
    const int captains = found == m_entries.end() ? 1 : std::max(found->second.mostJoined, 1);
    return static_cast<size_t>(m_limits.plundersPerCaptain) * static_cast<size_t>(captains);
}

bool AddressTable::admitPlunder(uint32_t host)
{
    // Computed before entry() may create the entry, so a new address gets the limit of one
    // captain.
    const size_t limit = gamePlunderLimit(host);
    Entry& address = entry(host);
    if (limit > 0 && address.plunders >= limit)
        return false;
    ++address.plunders;
    return true;
}

void AddressTable::newGame()
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        it->second.plunders = 0;
        // Captains who left last game stop raising this game's plunder limit.
        it->second.mostJoined = it->second.joined;
        if (idle(it->second))
            it = m_entries.erase(it);
        else
            ++it;
    }
}

std::shared_ptr<AddressRecordLimit> AddressTable::recordLimit(uint32_t host) { return entry(host).records; }
