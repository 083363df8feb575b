/*
 * Hands out and checks employee numbers, and keeps stations from using the same one twice. The
 * lookups go through ByNumber, which opens the employee table in number order for the length of a
 * block, and compare keys in the form number_key gives. The checks take a NumberLock; its
 * instances share one process-wide state, so a check made inside a caller's lock just goes one
 * level deeper.
 */
#include "employees/card/card_numbers.hpp"

#include <optional>

#include "catalog/table_use.hpp"
#include "common/alert_hook.hpp"
#include "common/area_state.hpp"
#include "employees/field_checks.hpp"
#include "runtime/console/console.hpp"
#include "runtime/dbf/table.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/lock_file.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"

using rt::operator""_cp;

namespace hr {

namespace {

using rt::dbf::ws;

using rt::fmt::trim_blanks;

// Reads the leading digits only: "  12" gives 12, blank text gives 0. Stopping once the value
// passes 100000000 keeps the multiplication from overflowing even a 32-bit long.
long number_value(std::string_view s) {
    std::string t = trim_blanks(s);
    long v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
        if (v > 100000000) break;
    }
    return v;
}

// The open employee table under order 8 (NREWID) meanwhile; its order and record come back afterwards.
struct ByNumber : TableUse {
    ByNumber() : TableUse(IfOpen{}, "PRACOW", 8) {}
    // The order is tested too, since a seek by number under another order would compare the wrong
    // key.
    bool ok() { return TableUse::ok() && wa().order() == 8; }
};

bool refuse(const std::string& message) { return refuse_field(message); }

// The lock file while held, and how deep.
struct LockState {
    std::optional<rt::fs::LockFile> file;
    int depth = 0;
};
LockState& lock_state() {
    static LockState s;
    return s;
}

}  // namespace

std::string number_key(std::string_view number) {
    std::string t = trim_blanks(number);
    // "000001" is number 1: kept with its zeros it would pass the used-number check beside "     1".
    if (!t.empty() && t.find_first_not_of("0123456789") == std::string::npos) {
        // "000012" becomes "    12" and "000" becomes "     0". Text with other characters in it
        // is only trimmed and padded.
        const auto first = t.find_first_not_of('0');
        t = first == std::string::npos ? "0" : t.substr(first);
    }
    return rt::fmt::padl(t, 6);
}

// Relies on right-aligned keys, where "    99" sorts before "   100", so the bottom record holds
// the highest number. An empty table gives 1. No lock is held on return, so the result is a
// proposal that must be checked again when it is written.
std::string NPIERWSZY() {
    long next = 1;
    {
        ByNumber t;
        if (t.ok()) {
            auto& wa = t.wa();
            wa.go_bottom();
            if (!wa.eof()) next = number_value(wa.get_text(wa.field_index("NREWID"))) + 1;
        }
    }
    if (next > 999999 || next < 1) next = 1;
    return rt::fmt::padl(std::to_string(next), 6);
}

bool number_is_free(std::string_view number) {
    if (number_value(number) <= 0) return false;
    NumberLock lock;
    ByNumber t;
    if (!t.ok()) return true;
    return !t.wa().seek(rt::Value(number_key(number)));
}

bool NOWYN(std::string_view number) {
    if (number_value(number) <= 0) return refuse("Numer ewidencyjny musi być większy od zera"_cp);
    // Digits typed over a right-aligned number leave blanks between them: no number any table can find.
    if (trim_blanks(number).find_first_not_of("0123456789") != std::string::npos)
        return refuse("Numer ewidencyjny może zawierać tylko cyfry"_cp);
    // The message is built inside the block and shown after it, so neither the lock nor the
    // changed table order lasts while a person reads the refusal.
    std::string message;
    {
        NumberLock lock;
        ByNumber t;
        if (!t.ok()) return true;
        auto& wa = t.wa();
        if (!wa.seek(rt::Value(number_key(number)))) return true;
        std::string status = wa.get_text(wa.field_index("ZWOLN"));
        message = "Numer już użyty dla pracownika"_cp;
        if (status == "T")
            message += " zwolnionego";
        else if (status == "P")
            message += " przeniesionego";
        message += ":;" + trim_blanks(wa.get_text(wa.field_index("NAZWISKO"))) + " " +
                   trim_blanks(wa.get_text(wa.field_index("IMIE")));
    }
    return refuse(message);
}

NumberLock::NumberLock() {
    LockState& s = lock_state();
    // A nested lock only counts; taking the file again would block on the lock this process
    // already holds.
    if (s.depth > 0) {
        ++s.depth;
        held_ = true;
        return;
    }
    int area = ws().area_of("PRACOW");
    if (area == 0 || !ws().area(area).used()) return;
    rt::fs::LockFile lock(ws().area(area).table().path() + ".LCK");
    if (!lock.held()) return;
    // The lock moves into the shared state, and depth and held_ are set only now, so a failed
    // attempt leaves nothing for the destructor to undo.
    s.file.emplace(std::move(lock));
    s.depth = 1;
    held_ = true;
}

NumberLock::~NumberLock() {
    if (!held_) return;
    LockState& s = lock_state();
    if (--s.depth == 0) s.file.reset();  // the file goes with the lock
}

void reset_number_lock() {
    LockState& s = lock_state();
    s.file.reset();
    s.depth = 0;
}

namespace {

const rt::StateReset number_lock_reset("employees: number lock", reset_number_lock);

}  // namespace

}  // namespace hr
