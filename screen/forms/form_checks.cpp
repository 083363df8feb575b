/*
 * Decides whether a form field's value may stand: filled in, within a range, free of forbidden
 * characters, or absent from or present in a table. Each check reads the value through
 * field_value, and some pass it through the caller's map first. The table checks share one search
 * over the current work area, run inside a keeper that restores the order and record. Most
 * refusals go through refuse, which sounds a tone, shows the alert and reports to the runtime;
 * RANGECHECK only reports.
 */
#include "screen/forms/form_checks.hpp"

#include "runtime/format/strings.hpp"
#include "runtime/xbase/functions.hpp"

#include "common/alert_hook.hpp"
#include "runtime/console/console.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/expr.hpp"

using rt::operator""_cp;

namespace hr {

namespace {

using rt::Value;

void refuse(std::string_view message) {
    if (rt::has_console()) rt::console().tone(100, 1);
    show_alert(message);
    rt::refuse_value(std::string(message), true);
}

// A bound of a range as the message shows it.
std::string shown(const Value& v) {
    if (v.is_text()) return v.text();
    return rt::fmt::trim_blanks(rt::display_text(v));
}

// The types are compared first, so the number 1 and the text "1" differ.
bool equal_values(const Value& a, const Value& b) { return a.type() == b.type() && rt::xb_exact_equal(a, b); }

// Puts the area's order and record back when the check is done.
class AreaKeeper {
public:
    explicit AreaKeeper(rt::dbf::WorkArea& wa) : wa_(wa), order_(wa.order()), rec_(wa.recno()), eof_(wa.eof()) {}
    ~AreaKeeper() {
        try {
            rt::ProtectedSection guard;
            wa_.set_order(order_);
            // A record number cannot bring back the position past the end, so it is reached again
            // by stepping off the last record. If go_bottom already ends there, no step is made.
            if (eof_) {
                wa_.go_bottom();
                if (!wa_.eof()) wa_.skip(1);
            } else {
                wa_.go_to(rec_);
            }
        } catch (...) {
            // The check's own result stands; a failure to reposition shows at the next table call.
        }
    }
    // Past the end there is no record to leave out, and 0 is what value_in_table takes as none
    // skipped.
    std::uint32_t record() const { return eof_ ? 0 : rec_; }

private:
    rt::dbf::WorkArea& wa_;
    int order_;
    std::uint32_t rec_;
    bool eof_;
};

// Whether a record other than `skip` (0: none skipped) holds the value.
bool value_in_table(const Value& v, const TableKey& key, std::uint32_t skip) {
    auto& wa = rt::dbf::Workspace::instance().current();
    if (!wa.used()) return false;
    if (const int* order = std::get_if<int>(&key)) {
        wa.set_order(*order);
        if (!wa.seek(v)) return false;
        if (skip == 0 || wa.recno() != skip) return true;
        // The record being edited was found first: another one with the same key follows it, if any.
        std::string k = wa.order_key();
        // Equal keys stand next to each other in the order. If record 5 is being edited and the
        // seek finds it, a following record 9 with the same key is the duplicate.
        wa.skip(1);
        // Without a key expression there is nothing to compare the next record by, so no second
        // match is reported.
        if (wa.eof() || k.empty()) return false;
        return rt::xb_equal(rt::compile(k)->eval(), v);
    }
    const auto& fn = std::get<std::function<Value()>>(key);
    // The function reads the current record, so the scan must move the work area itself; the
    // caller's AreaKeeper undoes that.
    for (wa.go_top(); !wa.eof(); wa.skip(1)) {
        if (skip != 0 && wa.recno() == skip) continue;
        if (equal_values(fn(), v)) return true;
    }
    return false;
}

}  // namespace

// Focus alone is not enough: until the buffer has been changed, the variable is read.
Value field_value(BGet& g) { return g.has_focus() && g.changed() ? g.buffer_value() : g.var_get(); }

bool NKONTRW(BGet& g, ValueMap map, std::optional<std::string> message) {
    Value v = field_value(g);
    if (map) v = map(v);
    if (!rt::is_empty(v)) return true;
    if (message)
        refuse(*message);
    else if (map)
        refuse("Wprowadzono błędne/niepełne dane!"_cp);
    else
        refuse("Pole musi być wypełnione!"_cp);
    return false;
}

bool NKONTRD(BGet& g, bool adding, const TableKey& key, ValueMap map) {
    Value v = field_value(g);
    if (map) v = map(v);
    auto& wa = rt::dbf::Workspace::instance().current();
    // With no table open nothing can be repeated, so the check passes; NKONTRR refuses in the same
    // case.
    if (!wa.used()) return true;
    bool dup;
    {
        // The block ends before refuse is called, so the table is back in place when the alert
        // appears.
        AreaKeeper keep(wa);
        dup = value_in_table(v, key, adding ? 0 : keep.record());
    }
    if (!dup) return true;
    refuse("Powtórzenie wartości pola!"_cp);
    return false;
}

bool RANGECHECK(BGet& g, const Value& low, const Value& high) {
    // A field the form has not changed passes: its value came from elsewhere.
    if (!g.changed() && !g.touched && !g.changed_in_form) return true;
    Value v = field_value(g);
    // Both bounds belong to the range: 1 to 10 accepts 1 and 10. A value whose type differs from
    // either bound is refused without being compared.
    if (v.type() == low.type() && v.type() == high.type() && rt::xb_compare(v, low, ">=") >= 0 &&
        rt::xb_compare(v, high, "<=") <= 0)
        return true;
    rt::refuse_value("Wartość spoza zakresu "_cp + shown(low) + " - " + shown(high));
    return false;
}

bool NKONTRR(BGet& g, const TableKey& key, ValueMap map, std::variant<std::monostate, std::string, MessageFn> message) {
    Value v = field_value(g);
    if (map) v = map(v);
    auto& wa = rt::dbf::Workspace::instance().current();
    bool found = false;
    if (wa.used()) {
        AreaKeeper keep(wa);
        found = value_in_table(v, key, 0);
    }
    if (found) return true;
    // A message function receives the value after the map, the same one the default text shows.
    if (auto* s = std::get_if<std::string>(&message))
        refuse(*s);
    else if (auto* f = std::get_if<MessageFn>(&message))
        refuse((*f)(v));
    else
        refuse("Brak " + rt::fmt::trim_blanks(v.is_text() ? v.text() : rt::display_text(v)));
    return false;
}

bool NKONTRS(BGet& g, const std::string& characters) {
    Value v = field_value(g);
    std::string t = rt::fmt::trim_blanks(v.is_text() ? v.text() : rt::display_text(v));
    std::string bad = characters + "@?\"'";
    // The message names the first forbidden character in the text, not in the list: "a?@" reports
    // the question mark.
    auto p = t.find_first_of(bad);
    if (p == std::string::npos) return true;
    refuse("Niedozwolony znak: \"" + std::string(1, t[p]) + "\"");
    return false;
}

}  // namespace hr
