#include "staffing/record_group.hpp"

#include <stdexcept>

#include "catalog/locks.hpp"
#include "common/area_state.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"

namespace hr {

namespace {

using rt::dbf::ws;

bool same_alias(std::string_view a, std::string_view b) { return rt::upper(a) == rt::upper(b); }

}  // namespace

RecordGroup::RecordGroup(std::string operation, std::string subject) {
    journal_.emplace(std::move(operation), std::move(subject), "PRACOW");
}

RecordGroup::~RecordGroup() {
    if (done_) return;
    try {
        give_up();
    } catch (...) {}
}

bool RecordGroup::take(std::string_view alias) {
    const int area = ws().area_of(alias);
    if (area == 0) return false;
    auto& wa = ws().area(area);
    if (wa.eof() || wa.deleted() || wa.recno() == 0) return false;
    const std::uint32_t rec = wa.recno();
    for (const Taken& t : taken_)
        if (t.area == area && t.recno == rec) return true;
    const bool held = wa.is_locked(rec);
    if (!held) {
        const AreaState caller = SS_AREA();
        ws().select(area);
        // Asked, so that a record held by another station is named as the reason and can be tried again.
        const bool ok = LOCKREC(true, true, true);
        SR_AREA({caller.area, 0, 0});
        if (!ok) return false;
        wa.go_to(rec);
    }
    taken_.push_back({std::string(alias), area, rec, false, held});
    return true;
}

bool RecordGroup::add(std::string_view alias) {
    const int area = ws().area_of(alias);
    if (area == 0) return false;
    const AreaState caller = SS_AREA();
    ws().select(area);
    const bool ok = ADDRECALL(false, true);
    SR_AREA({caller.area, 0, 0});
    if (!ok) return false;
    taken_.push_back({std::string(alias), area, ws().area(area).recno(), true, false});
    return true;
}

std::uint32_t RecordGroup::record_of(std::string_view alias) const {
    for (const Taken& t : taken_)
        if (same_alias(t.alias, alias)) return t.recno;
    return 0;
}

rt::dbf::WorkArea& RecordGroup::at(std::string_view alias) {
    for (const Taken& t : taken_)
        if (same_alias(t.alias, alias)) {
            auto& wa = ws().area(t.area);
            if (wa.recno() != t.recno) wa.go_to(t.recno);
            return wa;
        }
    throw std::logic_error("record group: nothing taken of " + std::string(alias));
}

void RecordGroup::finish() {
    // A commit that fails leaves the group to be given up (the destructor).
    for (const Taken& t : taken_) ws().area(t.area).commit();
    // Every record is on disk: the operation is done before any of them is let go.
    if (journal_) journal_->finish();
    journal_.reset();
    done_ = true;
    for (auto it = taken_.rbegin(); it != taken_.rend(); ++it)
        if (!it->held_before) ws().area(it->area).unlock_record(it->recno);
    taken_.clear();
}

void RecordGroup::give_up() {
    done_ = true;
    const AreaState caller = SS_AREA();
    // Each step on its own: after a failed write the others are still undone and every lock let go.
    auto quietly = [](auto&& step) {
        try {
            rt::ProtectedSection guard;
            step();
        } catch (const std::exception&) {}
    };
    // The group's own journal puts back everything it wrote, the rows it added included, through tables opened
    // afresh (a record a failed write left half in its indexes is repaired at that open before it is written
    // again); joined to an outer operation's journal, which undoes only at its end, the added rows are blanked
    // here.
    const bool blank_added = !journal_ || journal_->joined();
    for (auto it = taken_.rbegin(); it != taken_.rend(); ++it) {
        auto& wa = ws().area(it->area);
        if (it->added && blank_added)
            quietly([&] {
                ws().select(it->area);
                wa.go_to(it->recno);
                CZYSCREK();
                wa.delete_record();
                wa.commit();
            });
        // A change the journal refused is dropped here, not written later.
        quietly([&] { wa.flush(); });
        if (!it->held_before) quietly([&] { wa.unlock_record(it->recno); });
    }
    taken_.clear();
    quietly([&] { SR_AREA({caller.area, 0, 0}); });
    // Whatever was written goes back (the added rows were blanked above).
    journal_.reset();
}

}  // namespace hr
