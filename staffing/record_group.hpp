// The records one operation changes, taken before any of them is written: a table has no transactions, so an
// operation asks everything first, then takes every record (locks on existing rows, new rows added and held), and
// only then writes them all. A group given up leaves every table as it was: the locks are released, the rows it
// added are blanked and left deleted for reuse. Everything the group writes is journaled (catalog/journal.hpp),
// so that a process dying half way leaves no half of it after the next open.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/journal.hpp"
#include "runtime/dbf/workarea.hpp"

namespace hr {

class RecordGroup {
public:
    // The operation and whom it concerns, as the notice of an interrupted one names them (code page 852).
    RecordGroup(std::string operation, std::string subject);
    ~RecordGroup();
    RecordGroup(const RecordGroup&) = delete;
    RecordGroup& operator=(const RecordGroup&) = delete;

    // The current record of the open alias, locked within PRNTR (keeping the other locks); false when the table
    // is not open, at its end, deleted or held by another station (after the question "Ponowić dostęp" /
    // "Rezygnacja" that says so). The record stays current.
    bool take(std::string_view alias);
    // A new blank row of the alias (a deleted one reused when it can be), locked and current; false when refused.
    bool add(std::string_view alias);

    // Everything taken: commit every table touched and release the locks. Rows added stay.
    void finish();
    // Nothing of the group stays: added rows blanked and deleted, locks released. (The destructor does this for a
    // group neither finished nor given up.)
    void give_up();

    // The record taken or added for an alias (0 when none).
    std::uint32_t record_of(std::string_view alias) const;
    // Makes the alias's taken record current and returns its work area (the caller writes its fields).
    rt::dbf::WorkArea& at(std::string_view alias);

private:
    struct Taken {
        std::string alias;
        int area = 0;
        std::uint32_t recno = 0;
        bool added = false;
        bool held_before = false;  // the caller held the lock already: it is not ours to release
    };
    std::vector<Taken> taken_;
    bool done_ = false;
    std::optional<OperationJournal> journal_;
};

}  // namespace hr
