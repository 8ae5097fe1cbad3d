// What the dedicated server counts per source address (IPv4), beside the flood rules
// that count per connection: a captain who parts and connects again is a new
// connection from the same address, so whatever coming back could gain is bounded
// here, in one table that the server's accept, its join and plunder handlers and its
// log writers ask.
//
// Per address: the connections open at once; a join credit, taken by every
// connection the server takes in (a refused one takes none) and refilled at a rate;
// the plunders kept and relayed in the current game, so many for each captain the
// address has had joined at once in it; and a bound on the log records about its
// connections (AddressRecordLimit), since every churned connection is a new link with
// a fresh limit of its own. Every limit is set by AddressLimits, 0 turning it off.
//
// An entry lives while a connection of its address is open, while the current game
// holds plunders of it, or while its join credit refills; beyond that it is dropped at
// the next new game or when room is needed. The table holds at most
// ADDRESS_TABLE_MAX_ENTRIES: a new address makes way for the entry without a
// connection that was used longest ago (at most MAX_CONNECTIONS have one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "net/drop_log.h"
#include "net/rate_limit.h"

// Addresses the table remembers at once: far more than a game sees, a few hundred
// kilobytes at most.
const size_t ADDRESS_TABLE_MAX_ENTRIES = 4096;

// The per-address limits, each 0 for none. The defaults let a household of eight play
// and come back as people do, and no more.
struct AddressLimits {
    // Connections open at once from one address.
    int connections = 8;
    // Connections taken in at once from one address, then one per refill.
    int joinCredit = 8;
    int joinRefillSeconds = 4;
    // Plunders kept and relayed in a game for each captain the address has had joined
    // at once in it.
    int plundersPerCaptain = 1024;
};

// The log records about one address's connections, through one rate limit shared by
// all of them (DropLog: a handful a second in full, then a count). Used from the
// server's thread and from sender threads at once.
class AddressRecordLimit {
public:
    // Whether a record may be written now; when not, it is counted. `due` is set to the
    // count of a second that is over, which the caller writes first (0: none).
    bool admit(int32_t connectionId, int& due);
    // The count of held-back records whose second is over, taken, and the id of the
    // connection last recorded, for the summary's columns.
    int takeDueSummary(int32_t& connectionId);

private:
    std::mutex m_mutex;
    DropLog m_log;
    int32_t m_lastConnection = -1;
};

// "N more records of connections from this address held back in the last second".
std::string addressRecordSummaryText(int count);

// What the table says of a connection that arrives.
struct AddressAdmission {
    bool admitted = true;
    // When refused: the "MESG" and the "KICK" reason, each naming the limit and how long
    // to wait.
    std::string message;
    std::string kickReason;
};

class AddressTable {
public:
    explicit AddressTable(const AddressLimits& limits = AddressLimits());

    // A connection from the address arrives: admitted within both the connections at
    // once and the join credit (then counted as open, and a credit taken), else refused
    // with the reasons.
    AddressAdmission admitConnection(uint32_t host);
    // A connection from the address is counted as open without the arrival's checks
    // (one the server is handed rather than one it accepts).
    void addConnection(uint32_t host);
    // A connection from the address has gone; `joined` when it had joined.
    void removeConnection(uint32_t host, bool joined);
    // A connection from the address has joined.
    void noteJoined(uint32_t host);
    // Whether a plunder of the address fits within its plunders of this game (it is
    // then counted).
    bool admitPlunder(uint32_t host);
    // How many plunders the address may have in this game (plundersPerCaptain for each
    // captain it has had joined at once): 0 when there is no limit.
    size_t gamePlunderLimit(uint32_t host) const;
    // A new game: every plunder count starts again, each address's captains joined at
    // once from those joined now, and entries with nothing left to remember go.
    void newGame();
    // Called every pass: about once an hour of ticks, every join credit takes in what it
    // has refilled, so that a credit that refills for longer than the ticks take to
    // wrap (a burst of 1,000 at one a day) is measured right.
    void settleCredits();
    // The rate limit of the records about the address's connections.
    std::shared_ptr<AddressRecordLimit> recordLimit(uint32_t host);
    // Calls `write` with the address, the id last recorded and the count, for every
    // address whose held-back records' second is over.
    template <typename Writer> void takeDueSummaries(Writer write)
    {
        for (auto& item : m_entries) {
            int32_t id = -1;
            const int due = item.second.records->takeDueSummary(id);
            if (due > 0)
                write(item.first, id, due);
        }
    }
    size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        explicit Entry(const AddressLimits& limits);

        int connections = 0;
        int joined = 0;
        // Most captains joined at once in the current game.
        int mostJoined = 0;
        size_t plunders = 0;
        LineRateLimit joinCredit;
        std::shared_ptr<AddressRecordLimit> records;
        // When it was last asked for, in table uses, for the choice of what makes way.
        uint64_t lastUse = 0;
    };

    Entry& entry(uint32_t host);
    // Whether the entry has nothing the limits still need.
    bool idle(const Entry& entry) const;
    // Makes room for one more entry.
    void makeRoom();

    AddressLimits m_limits;
    std::unordered_map<uint32_t, Entry> m_entries;
    uint64_t m_uses = 0;
    uint32_t m_settledTicks;
};
