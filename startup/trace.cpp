/*
 * Keeps the run's start-up state in one object and offers plain functions that work on its two
 * traces. The navigation trace is an array that TRACEREAD fills from disk and TRACESAVE writes
 * back, while the form trace lives in memory only. XTYPE stands apart: it evaluates an expression
 * and reports its type. A registered reset returns the whole state, both traces included, to its
 * initial value.
 */
#include "startup/trace.hpp"

#include "common/alert_hook.hpp"
#include "common/arraytext.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/functions.hpp"
#include "startup/state.hpp"

using rt::operator""_cp;

namespace hr {

// Built on first use, so it is ready for whichever caller comes first. A reset assigns into the
// same object, which keeps references to it valid.
StartupState& startup_state() {
    static StartupState state;
    return state;
}

// ---- navigation trace ------------------------------------------------------------------------------------------

void NavigationTrace::init() { slots_ = rt::Value::array(static_cast<std::size_t>(kTraceSlots)); }

long NavigationTrace::size() const { return static_cast<long>(slots_.array_items().size()); }

bool NavigationTrace::set(std::optional<long> slot, rt::Value value) {
    rt::Array& a = slots_.array_items();
    if (!slot) {
        a.push_back(std::move(value));
        return true;
    }
    if (*slot < 1 || *slot > kTraceMaxSlot) return false;
    // Growing fills the gap with NIL: with 50 slots, setting slot 53 resizes to 53, leaves 51 and
    // 52 NIL and writes index 52.
    if (*slot > size()) a.resize(static_cast<std::size_t>(*slot));
    a[static_cast<std::size_t>(*slot - 1)] = std::move(value);
    return true;
}

rt::Value NavigationTrace::get(long slot) const {
    if (slot < 1 || slot > size()) return {};
    return slots_.array_items()[static_cast<std::size_t>(slot - 1)];
}

// A slot holding 0, an empty text or NIL counts as not existing, although get still returns its
// value.
bool NavigationTrace::exists(std::optional<long> slot) const {
    return slot && *slot >= 1 && *slot <= size() && !rt::is_empty(get(*slot));
}

void TRACEINIT() { startup_state().trace.init(); }
bool TRACESET(std::optional<long> slot, rt::Value value) { return startup_state().trace.set(slot, std::move(value)); }
rt::Value TRACEGET(long slot) { return startup_state().trace.get(slot); }
bool TRACEEXIST(std::optional<long> slot) { return startup_state().trace.exists(slot); }

void TRACEREAD() {
    NavigationTrace& t = startup_state().trace;
    rt::Value v;
    if (!READARRAY(kTraceFile, v) || !v.is_array()) {
        t.init();
        return;
    }
    // Pads a shorter saved array with NIL and cuts a longer one, so the loop below can read
    // indexes 0 to 49 without a check.
    v.array_items().resize(static_cast<std::size_t>(kTraceSlots));
    t.init();
    for (long i = 1; i <= kTraceSlots; ++i) t.set(i, v.array_items()[static_cast<std::size_t>(i - 1)]);
}

bool TRACESAVE() { return WRITEARRAY(kTraceFile, startup_state().trace.slots()); }

// Starting only creates empty slots; values from an earlier run come back through TRACEREAD.
void TRACE_START() { TRACEINIT(); }
void TRACE_STOP() { TRACESAVE(); }

// ---- form trace ------------------------------------------------------------------------------------------------

void FormTrace::set(std::string_view alias, rt::Value key) { keys_[rt::upper(alias)] = std::move(key); }

// NIL may also be a stored key, so only exists tells the two cases apart.
rt::Value FormTrace::get(std::string_view alias) const {
    auto it = keys_.find(rt::upper(alias));
    return it == keys_.end() ? rt::Value() : it->second;
}

// Unlike the navigation trace, an entry counts even when its stored value is empty.
bool FormTrace::exists(std::string_view alias) const { return keys_.count(rt::upper(alias)) != 0; }

void FormTrace::clear(std::string_view alias) { keys_.erase(rt::upper(alias)); }

void TR35INIT() { startup_state().form_trace.clear_all(); }
void TR35SET(std::string_view alias, rt::Value key) { startup_state().form_trace.set(alias, std::move(key)); }
rt::Value TR35GET(std::string_view alias) { return startup_state().form_trace.get(alias); }
bool TR35EXIST(std::string_view alias) { return startup_state().form_trace.exists(alias); }
void TR35CLEAR(std::string_view alias) { startup_state().form_trace.clear(alias); }
void TR35SAVE() {}
void TR35START() { TR35INIT(); }
void TR35_STOP() { TR35SAVE(); }

// ---- XTYPE -----------------------------------------------------------------------------------------------------

std::string XTYPE(const rt::Value& expression, bool show) {
    if (!expression.is_text()) {
        if (show) show_alert("Błąd typu wyrażenia !"_cp);
        return "U";
    }
    if (rt::is_empty(expression)) {
        if (show) show_alert("Wyrażenie puste !"_cp);
        return "U";
    }
    // The text is really evaluated, so its side effects take place. For example, "1+1" yields a
    // number and so the letter N.
    try {
        rt::ProtectedSection guard;
        return std::string(1, rt::eval_text(expression.text()).type_letter());
    } catch (const rt::Error& e) {
        if (show) show_alert(e.info().description.empty() ? rt::error_summary(e.info()) : e.info().description);
        return "U";
    } catch (const std::exception& e) {
        // Exception texts are converted from UTF-8 to CP852 before they reach the alert hook.
        if (show) show_alert(rt::utf8_to_cp852(e.what(), '?', nullptr));
        return "U";
    }
}

namespace {

// Constructing this object registers the reset, so it must stay even though nothing refers to it
// by name.
const rt::StateReset startup_reset("startup: start-up state", [] { startup_state() = StartupState{}; });

}  // namespace

}  // namespace hr
