/*
 * Keeps one process-wide table from register code to callback object, and forwards the slots of a
 * NamedRegister to functions looked up by name. Each forwarded slot builds its function name from
 * a prefix and the code, then goes through call_callback, which carries the value array out and
 * back. Registers are added before they can be found; the table is also handed to the state reset
 * at the end.
 */
#include "screen/registers/register.hpp"

#include <map>
#include <stdexcept>

#include "runtime/format/strings.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/functions.hpp"

namespace hr {

namespace {

// Indexed by the number of the Slot, so the order must follow the enum: Slot::Fill is 6 and picks
// "Us_", which with the code RODZ makes "Us_RODZ".
constexpr std::array<const char*, kSlotCount> kPrefixes = {"Ds_", "Szuk", "grup", "nag", "Str_",
                                                           "Rp_", "Us_",  "Gt_",  "Sp_", "Kas_"};

// Adding, finding and removing all go through this key, so " rodz " and "RODZ" mean one entry.
std::string code_key(std::string_view code) { return rt::upper(rt::fmt::alltrim(code)); }

// A local static is built on first use, so a register can be added from another file's static
// initialiser whatever the order of start-up.
std::map<std::string, std::shared_ptr<RegisterCallbacks>>& table() {
    static std::map<std::string, std::shared_ptr<RegisterCallbacks>> t;
    return t;
}

[[noreturn]] void not_supplied() { throw std::logic_error("register callback called without being supplied"); }

rt::Value text(char c) { return rt::Value(std::string(1, c)); }

}  // namespace

std::string callback_name(Slot slot, std::string_view code) {
    return kPrefixes[static_cast<std::size_t>(slot)] + std::string(code);
}

// Reached only when a slot is called that the class does not override; callers ask supplies()
// first. As not_supplied() never returns, the bool slots need no return value.
void RegisterCallbacks::row(int, char, bool, rt::Value&) { not_supplied(); }
void RegisterCallbacks::search(int, rt::Value&) { not_supplied(); }
void RegisterCallbacks::group(rt::Value&) { not_supplied(); }
void RegisterCallbacks::header(rt::Value&) { not_supplied(); }
void RegisterCallbacks::bar_setup(char, rt::Value&) { not_supplied(); }
void RegisterCallbacks::write(char, rt::Value&) { not_supplied(); }
void RegisterCallbacks::fill(char, rt::Value&) { not_supplied(); }
void RegisterCallbacks::form(int, char, rt::Value&) { not_supplied(); }
bool RegisterCallbacks::check(char, rt::Value&) { not_supplied(); }
bool RegisterCallbacks::may_delete(int, rt::Value&) { not_supplied(); }

void missing_callback(std::string_view name, std::string_view code) {
    rt::ErrorInfo e;
    e.gen_code = rt::EG_NOFUNC;
    e.sub_code = rt::base_sub::kNoFunction;
    e.description = "Undefined function";
    e.operation = std::string(name);
    e.args = {rt::Value(std::string(code))};
    throw rt::Error(std::move(e));
}

rt::Value call_callback(std::string_view name, std::vector<rt::Value> args, rt::Value& values) {
    const auto* entry = rt::functions().find(name);
    if (entry == nullptr || !entry->fn) missing_callback(name, "");
    // Pads with NIL so that the value array always lands at index 3: check() gives only the mode,
    // so two NILs follow it.
    args.resize(3);
    args.push_back(values);
    rt::Value result = rt::functions().call(name, std::span<rt::Value>(args));
    // The function works on args, not on the caller's variable; without this copy an array
    // replaced by fill would be lost. If the call throws, the caller's value is not reassigned.
    values = args[3];
    return result;
}

// The same test as in call_callback: an entry without a function counts as absent.
bool NamedRegister::supplies(Slot slot) const {
    const auto* e = rt::functions().find(callback_name(slot, code_));
    return e != nullptr && e->fn;
}

void NamedRegister::row(int r, char mode, bool highlight, rt::Value& values) {
    call_callback(callback_name(Slot::Row, code_), {rt::Value::integer(r), text(mode), rt::Value(highlight)}, values);
}
void NamedRegister::search(int r, rt::Value& values) {
    call_callback(callback_name(Slot::Search, code_), {rt::Value::integer(r), text('S')}, values);
}
void NamedRegister::group(rt::Value& values) { call_callback(callback_name(Slot::Group, code_), {}, values); }
void NamedRegister::header(rt::Value& values) { call_callback(callback_name(Slot::Header, code_), {}, values); }
void NamedRegister::bar_setup(char mode, rt::Value& values) {
    call_callback(callback_name(Slot::BarSetup, code_), {text(mode)}, values);
}
void NamedRegister::write(char mode, rt::Value& values) {
    call_callback(callback_name(Slot::Write, code_), {text(mode)}, values);
}
void NamedRegister::fill(char mode, rt::Value& values) {
    call_callback(callback_name(Slot::Fill, code_), {text(mode)}, values);
}
void NamedRegister::form(int r, char mode, rt::Value& values) {
    call_callback(callback_name(Slot::Form, code_), {rt::Value::integer(r), text(mode)}, values);
}
bool NamedRegister::check(char mode, rt::Value& values) {
    rt::Value v = call_callback(callback_name(Slot::Check, code_), {text(mode)}, values);
    // Only a logical true accepts; a function that returns NIL or a number rejects the values.
    return v.is_logical() && v.logical();
}
bool NamedRegister::may_delete(int r, rt::Value& values) {
    rt::Value v = call_callback(callback_name(Slot::Delete, code_), {rt::Value::integer(r), text('K')}, values);
    // As in check(), a result that is not logical refuses the deletion.
    return v.is_logical() && v.logical();
}

void add_register(std::string_view code, std::shared_ptr<RegisterCallbacks> callbacks) {
    std::string key = code_key(code);
    if (!callbacks) throw std::logic_error("register " + key + " without callbacks");
    // emplace leaves an existing entry alone, so after the throw the first registration still
    // stands.
    if (!table().emplace(key, std::move(callbacks)).second)
        throw std::logic_error("register " + key + " is registered twice");
}

void add_named_register(std::string_view code) {
    // The object keeps the trimmed code in the case given; only the table key is upper-cased.
    add_register(code, std::make_shared<NamedRegister>(std::string(rt::fmt::alltrim(code))));
}

bool remove_register(std::string_view code) { return table().erase(code_key(code)) > 0; }

// Returns a shared owner, so callbacks in use stay alive even if the register is removed or the
// table cleared meanwhile.
std::shared_ptr<RegisterCallbacks> find_register(std::string_view code) {
    auto it = table().find(code_key(code));
    return it == table().end() ? nullptr : it->second;
}

void reset_registers() { table().clear(); }

namespace {

const rt::StateReset registers_reset("screen: register table", reset_registers);

}  // namespace

}  // namespace hr
