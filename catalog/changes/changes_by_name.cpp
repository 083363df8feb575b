/*
 * Exposes the change register to name-based callers, turning loosely typed arguments into the
 * typed calls and the results back into values. An audited edit runs in two steps: the start call
 * writes a snapshot back into the caller's first argument, and the end call takes that value and
 * appends the differences to the caller's second. Text arguments that arrive as another type go
 * through change_value_text in most of the calls.
 */
#include "catalog/changes/changes.hpp"

#include "common/alert_hook.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/functions.hpp"

namespace hr {

namespace {

using rt::Value;
using namespace rt::args;

// Reads rows of {field, before, after}. Rows that are empty or not arrays are skipped, and missing
// trailing items stay nil: {"CENA", 5} gives before 5 and after nil.
std::vector<Change> changes_of(const Value& v) {
    std::vector<Change> out;
    if (!v.is_array()) return out;
    for (const Value& e : v.array_items()) {
        if (!e.is_array() || e.array_items().empty()) continue;
        const auto& c = e.array_items();
        Change ch;
        ch.field = c[0].is_text() ? c[0].text() : change_value_text(c[0]);
        if (c.size() > 1) ch.before = c[1];
        if (c.size() > 2) ch.after = c[2];
        out.push_back(std::move(ch));
    }
    return out;
}

std::string text_arg(Args a, std::size_t i) {
    const Value& v = arg(a, i);
    return v.is_text() ? v.text() : change_value_text(v);
}

}  // namespace

void register_change_register_functions(rt::FunctionRegistry& r) {
    r.add("ZMIAINI", [](Args) { return Value(ZMIAINI()); });
    r.add("REJZMIA_START", [](Args a) {
        Value snapshot = arg(a, 0);
        bool ok = REJZMIA_START(snapshot, text_or(a, 1));
        // Written back even when the call returned false, so the caller's variable reflects
        // whatever the start call left in the snapshot.
        if (!a.empty()) a[0] = snapshot;
        return Value(ok);
    });
    r.add("REJZMIA_END", [](Args a) {
        std::vector<Change> changes;
        bool ok = REJZMIA_END(arg(a, 0), changes);
        // Rows are added after those already in the caller's array, so one array can collect
        // several records; a non-array argument is replaced first.
        if (a.size() > 1) {
            if (!a[1].is_array()) a[1] = Value::array();
            for (auto& c : changes)
                a[1].array_items().push_back(Value::array(rt::Array{Value(c.field), c.before, c.after}));
        }
        return Value(ok);
    });
    r.add("REJZMIA_ZAP", [](Args a) {
        bool ok = REJZMIA_ZAP(changes_of(arg(a, 0)), text_or(a, 1));
        // Success answers nil, not true, so a caller has to test for false.
        return ok ? Value() : Value(false);
    });
    r.add("ZAPRZ", [](Args a) {
        ZAPRZ(changes_of(arg(a, 0)), text_arg(a, 1), text_arg(a, 2), text_arg(a, 3), text_arg(a, 4), text_arg(a, 5),
              static_cast<std::uint32_t>(std::max(0, int_or(a, 6, 0))));
        return Value();
    });
    r.add("REJZMIA_NOWY", [](Args) {
        REJZMIA_NOWY();
        return Value();
    });
    r.add("REJMEMO", [](Args a) {
        REJMEMO(int_or(a, 0, 0), text_arg(a, 1));
        return Value();
    });
    r.add("LZBA", [](Args) {
        show_alert(watched_list_text('A'));
        return Value();
    });
    r.add("LZBD", [](Args) {
        show_alert(watched_list_text('D'));
        return Value();
    });
    r.add("LZBK", [](Args) {
        show_alert(watched_list_text('K'));
        return Value();
    });
    r.add("REJZMIA", [](Args) { return Value(); });
    r.add("REJKAS", [](Args) { return Value(); });
}

}  // namespace hr
