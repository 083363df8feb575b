/*
 * Makes the lock registry callable by name. One group of functions only unpacks arguments and
 * forwards them; the BS group performs a lock, unlock, append or close on the current work area
 * and then brings the rows up to date. It does so itself only for tables not opened through
 * LOGRDD, because that layer already reports its own operations. Failed locks go through record,
 * which can hand the holder's text back in the caller's argument.
 */
#include "catalog/locks_registry/locks_registry.hpp"

#include "catalog/opener.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

namespace {

using rt::Value;
using namespace rt::args;

rt::dbf::WorkArea* current_table() {
    auto& wa = rt::dbf::Workspace::instance().current();
    return wa.used() ? &wa : nullptr;
}

// Tables opened through the driver layer report their locks themselves; the wrappers record only for the others.
bool needs_own_record(rt::dbf::WorkArea& wa) { return wa.driver().name() != "LOGRDD"; }

// Uses the same naming as the driver layer, so rows written by either way match the same keys.
std::string table_of(rt::dbf::WorkArea& wa) { return registry_table_name(wa.table().path()); }

// Records a lock or reports its holder; with a holder slot argument the message goes there.
void record(bool ok, rt::dbf::WorkArea& wa, std::optional<std::uint32_t> rec, Args a, std::size_t slot_arg) {
    if (!needs_own_record(wa)) return;
    if (ok) {
        BSETLOCKS(false, wa.number(), table_of(wa), rec);
        return;
    }
    std::string slot;
    // The slot counts as given by the number of arguments, whatever its type; it is overwritten
    // even when no holder was found, then with an empty text.
    bool with_slot = a.size() > slot_arg;
    BSETLOCKS(true, wa.number(), table_of(wa), rec, with_slot ? &slot : nullptr);
    if (with_slot) a[slot_arg] = Value(slot);
}

}  // namespace

void register_lock_registry_functions(rt::FunctionRegistry& r) {
    r.add("INITLOCKSDBF", [](Args) { return Value(INITLOCKSDBF()); });
    r.add("OPENLOCKS", [](Args a) { return Value(OPENLOCKS(text_or(a, 0))); });
    r.add("CLOSELOCKS", [](Args) {
        CLOSELOCKS();
        return Value();
    });
    r.add("BSETLOCKS", [](Args a) {
        if (!arg(a, 2).is_text()) return Value();
        std::optional<std::uint32_t> rec;
        // A missing, zero or negative number means the table as a whole.
        if (arg(a, 3).is_number() && arg(a, 3).number() > 0) rec = static_cast<std::uint32_t>(arg(a, 3).number());
        std::string slot;
        bool with_slot = a.size() > 4;
        BSETLOCKS(logical_or(a, 0, false), int_or(a, 1, 0), arg(a, 2).text(), rec, with_slot ? &slot : nullptr);
        // Unlike in record, the caller's argument is left alone when there is no text to hand
        // back.
        if (with_slot && !slot.empty()) a[4] = Value(slot);
        return Value();
    });
    r.add("BUNSETLOCKS", [](Args a) {
        // A negative record is raised to 0 before the cast; -5 would otherwise wrap to a huge
        // unsigned number.
        BUNSETLOCKS(int_or(a, 0, rt::dbf::Workspace::instance().current_number()), text_or(a, 1),
                    static_cast<std::uint32_t>(std::max(0, int_or(a, 2, 0))), logical_or(a, 3, false));
        return Value();
    });
    r.add("SETONLOCK", [](Args a) {
        std::optional<bool> on;
        // Any other argument leaves tracking as it is, so the call only asks for the current
        // setting.
        if (arg(a, 0).is_logical()) on = arg(a, 0).logical();
        return Value(SETONLOCK(on));
    });
    r.add("GETLOCKMESSAGE", [](Args) { return Value(GETLOCKMESSAGE()); });
    r.add("CLEARLOCKMESSAGE", [](Args) {
        CLEARLOCKMESSAGE();
        return Value();
    });
    r.add("ISOPENLOCKS", [](Args) { return Value(ISOPENLOCKS()); });
    r.add("TOLOCKS", [](Args a) { return Value(TOLOCKS(int_or(a, 0, 0))); });
    r.add("CLEARLOCKS", [](Args a) {
        CLEARLOCKS(logical_or(a, 0, false));
        return Value();
    });

    r.add("BSDBRLOCK", [](Args a) {
        auto* wa = current_table();
        if (!wa) return Value(false);
        bool given = arg(a, 0).is_number();
        std::uint32_t rec = given ? static_cast<std::uint32_t>(arg(a, 0).number()) : wa->recno();
        bool ok = wa->lock_record(rec, given);
        // Only a call without a number drops the table row, and it does so before the new record's
        // row is written.
        if (ok && !given && needs_own_record(*wa)) BUNSETLOCKS(wa->number(), table_of(*wa), 0);
        record(ok, *wa, rec, a, 1);
        return Value(ok);
    });
    r.add("BSDBRUNLOCK", [](Args a) {
        auto* wa = current_table();
        if (!wa) return Value();
        std::uint32_t rec = arg(a, 0).is_number() ? static_cast<std::uint32_t>(arg(a, 0).number()) : wa->recno();
        wa->unlock_record(rec);
        if (needs_own_record(*wa)) BUNSETLOCKS(wa->number(), table_of(*wa), rec);
        return Value();
    });
    r.add("BSFLOCK", [](Args a) {
        auto* wa = current_table();
        if (!wa) return Value(false);
        bool ok = wa->lock_file();
        record(ok, *wa, std::nullopt, a, 0);
        return Value(ok);
    });
    r.add("BSDBUNLOCK", [](Args) {
        auto* wa = current_table();
        if (!wa) return Value();
        wa->unlock_all();
        if (needs_own_record(*wa)) BUNSETLOCKS(wa->number(), table_of(*wa), 0);
        return Value();
    });
    r.add("BSDBUNLOCKALL", [](Args) {
        rt::dbf::Workspace::instance().unlock_everything();
        // With `all` the area, table and record arguments play no part.
        BUNSETLOCKS(0, {}, 0, true);
        return Value();
    });
    r.add("BSDBAPPEND", [](Args a) {
        auto* wa = current_table();
        if (!wa) return Value(true);
        bool release = logical_or(a, 0, true);
        // Taken before the append: if that fails, the holder is looked up under the number the new
        // record would have had, 11 for a table of 10.
        std::uint32_t next = wa->reccount() + 1;
        bool ok = wa->append_blank(!release);
        if (ok && release && needs_own_record(*wa)) BUNSETLOCKS(wa->number(), table_of(*wa), 0);
        record(ok, *wa, ok ? wa->recno() : next, a, 1);
        // The result is inverted: true means the append failed, in line with the answer for an
        // area without a table.
        return Value(!ok);
    });
    r.add("BSDBCLOSEAREA", [](Args) {
        auto& ws = rt::dbf::Workspace::instance();
        auto* wa = current_table();
        if (!wa) return Value();
        // Driver, number and name are read while the table is still open; after the close they
        // could not be asked for.
        bool own = needs_own_record(*wa);
        int n = wa->number();
        std::string t = table_of(*wa);
        ws.close(n);
        if (own) BUNSETLOCKS(n, t, 0);
        return Value();
    });
    r.add("BSDBCLOSEALL", [](Args) {
        // Rows go first, while the registry table can still be reached.
        BUNSETLOCKS(0, {}, 0, true);
        DBCLOSEANY();
        if (ISOPENLOCKS()) {
            // OPENLOCKS refuses while the open flag is set, so the registry has to be closed
            // properly before it can be opened anew.
            CLOSELOCKS();
            OPENLOCKS();
        }
        return Value();
    });
}

}  // namespace hr
