// The register groups and hot keys by name.
#include <optional>

#include "runtime/console/console.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/functions.hpp"
#include "screen/registers/groups.hpp"
#include "screen/registers/groups_internal.hpp"

namespace hr {

namespace {

using rt::Value;
using namespace rt::args;

// Yields nullopt for a missing argument as well as for one that is no usable number; fractions are
// truncated, so 5.9 gives 5. Functions that only look something up turn nullopt into NIL or .F.,
// while those that must have a key go through required_key.
std::optional<int> key_of(Args a, std::size_t i) { return groups_detail::int_of(arg(a, i)); }

// For functions that cannot work without a key. The dereference relies on bad_args not returning,
// since k is empty on that path.
int required_key(Args a, std::size_t i, const char* fn) {
    auto k = key_of(a, i);
    if (!k) bad_args(fn, a);
    return *k;
}

// (action, label, level, condition, help) from argument `from` on.
EntrySpec spec_of(Args a, std::size_t from) {
    // A field is taken only when its argument has the expected type and otherwise keeps its
    // default, so a caller can skip a position by passing NIL. With `from` = 1 the action is
    // argument 1 and the help argument 5; with `from` = 2 they are arguments 2 and 6, after two
    // keys.
    EntrySpec s;
    if (arg(a, from).is_block()) s.action = arg(a, from).block();
    if (arg(a, from + 1).is_text()) s.label = arg(a, from + 1).text();
    // A missing level stays empty, which is distinct from level 0.
    s.level = groups_detail::int_of(arg(a, from + 2));
    if (arg(a, from + 3).is_block()) s.condition = arg(a, from + 3).block();
    if (arg(a, from + 4).is_text()) s.help = arg(a, from + 4).text();
    return s;
}

// One overload serves lookups that give a pointer, the other entries handed back by value; an
// empty one becomes NIL in both.
Value entry_value(const GroupEntry* e) { return e ? e->to_array() : Value(); }
Value entry_value(const std::optional<GroupEntry>& e) { return e ? e->to_array() : Value(); }
// NIL covers both an absent entry and an entry without a label, so the caller cannot tell the two
// apart.
Value label_of(const std::optional<GroupEntry>& e) { return e && e->label ? Value(*e->label) : Value(); }

// One item of the entry under the key (NIL when absent): 1 action, 2 label, 4 condition.
Value entry_item(const GroupEntry* e, std::size_t item) {
    // The item number is 1-based as in xBase arrays, so item 2 reads element 1. The numbers used
    // here depend on the order in which to_array lays out the fields.
    if (!e) return Value();
    return e->to_array().array_items()[item - 1];
}

using Finder = const GroupEntry* (*)(int);

// Builds three names from one suffix: "EWID" gives GETLABELEWID, GETACTIONEWID and GETCONDEWID.
// The lambdas copy the function pointer because they outlive this call.
void add_getters(rt::FunctionRegistry& r, const char* suffix, Finder find) {
    const std::string s(suffix);
    r.add("GETLABEL" + s, [find](Args a) { return key_of(a, 0) ? entry_item(find(*key_of(a, 0)), 2) : Value(); });
    r.add("GETACTION" + s, [find](Args a) { return key_of(a, 0) ? entry_item(find(*key_of(a, 0)), 1) : Value(); });
    r.add("GETCOND" + s, [find](Args a) { return key_of(a, 0) ? entry_item(find(*key_of(a, 0)), 4) : Value(); });
}

}  // namespace

void register_group_functions(rt::FunctionRegistry& r) {
    // EWGRDO stands as the marker for the whole set, so a second call on the same registry changes
    // nothing. It has to remain among the names added below.
    if (r.contains("EWGRDO")) return;
    r.add("EWGRADD", [](Args a) {
        EWGRADD(required_key(a, 0, "EWGRADD"), spec_of(a, 1));
        return Value();
    });
    r.add("HKEYADD", [](Args a) {
        HKEYADD(required_key(a, 0, "HKEYADD"), spec_of(a, 1));
        return Value();
    });
    r.add("EWGRCLEAR", [](Args) {
        EWGRCLEAR();
        return Value();
    });
    r.add("AHKEYDEL", [](Args) {
        AHKEYDEL();
        return Value();
    });
    r.add("AEWGRDEL", [](Args) {
        AEWGRDEL();
        return Value();
    });
    // Deleting answers with the label of the removed entry, not the entry itself. Without a
    // numeric key nothing is deleted and the result is NIL.
    r.add("HKEYDEL", [](Args a) { return key_of(a, 0) ? label_of(HKEYDEL(*key_of(a, 0))) : Value(); });
    r.add("EWGRDEL", [](Args a) { return key_of(a, 0) ? label_of(EWGRDEL(*key_of(a, 0))) : Value(); });
    r.add("HKEYGET", [](Args) { return GETHOTKEYS(); });
    r.add("EWGRGET", [](Args) { return GETACTIONS(); });
    // Same result as HKEYGET; EWGRGET and GETACTIONS are paired in the same way.
    r.add("GETHOTKEYS", [](Args) { return GETHOTKEYS(); });
    r.add("GETACTIONS", [](Args) { return GETACTIONS(); });
    r.add("HKEYSET", [](Args a) {
        HKEYSET(arg(a, 0));
        return Value();
    });
    r.add("EWGRSET", [](Args a) {
        EWGRSET(arg(a, 0));
        return Value();
    });
    // Both keys are required, and the fields of the entry start at the third argument.
    r.add("HKEYCHANGE", [](Args a) {
        return entry_value(
            HKEYCHANGE(required_key(a, 0, "HKEYCHANGE"), required_key(a, 1, "HKEYCHANGE"), spec_of(a, 2)));
    });
    r.add("EWGRCHANGE", [](Args a) {
        return entry_value(
            EWGRCHANGE(required_key(a, 0, "EWGRCHANGE"), required_key(a, 1, "EWGRCHANGE"), spec_of(a, 2)));
    });
    r.add("GETEWID", [](Args a) { return key_of(a, 0) ? entry_value(GETEWID(*key_of(a, 0))) : Value(); });
    r.add("GETFUNC", [](Args a) { return key_of(a, 0) ? entry_value(GETFUNC(*key_of(a, 0))) : Value(); });
    // The && keeps the condition from being evaluated when there is no key; the result is then .F.
    // rather than NIL.
    r.add("EVALCONDEWID", [](Args a) { return Value(key_of(a, 0) && EVALCONDEWID(*key_of(a, 0))); });
    r.add("EVALCONDFUNC", [](Args a) { return Value(key_of(a, 0) && EVALCONDFUNC(*key_of(a, 0))); });
    add_getters(r, "EWID", GETEWID);
    add_getters(r, "FUNC", GETFUNC);

    // Registers a procedure without arguments that answers NIL. The helper may hold r by reference
    // as it is used only inside this function, but the stored lambda needs its own copy of fn.
    auto simple = [&r](const char* name, void (*fn)()) {
        r.add(name, [fn](Args) {
            fn();
            return Value();
        });
    };
    simple("SET_T", SET_T);
    simple("UNSET_T", UNSET_T);
    simple("HKKEYSET", HKKEYSET);
    simple("EGKEYSET", EGKEYSET);
    simple("HKKEYUNSET", HKKEYUNSET);
    simple("EGKEYUNSET", EGKEYUNSET);
    simple("EWGREPILOG", EWGREPILOG);
    simple("STARTGREWID", STARTGREWID);
    simple("POZYCJA", POZYCJA);

    // A second argument .T. (a window of its own thread) runs the group as without it: one thread.
    r.add("EWGRDO", [](Args a) {
        EWGRDO(arg(a, 0));
        return Value();
    });
    r.add("CONDRUNACT", [](Args a) {
        // Without a numeric argument the key is the last one read by the console, or 0 when there
        // is no console. The has_console test must come first because value_or evaluates its
        // argument even when a key was given.
        CONDRUNACT(key_of(a, 0).value_or(rt::has_console() ? rt::console().last_key() : 0));
        return Value();
    });
    r.add("CONDHOTKEY", [](Args a) {
        CONDHOTKEY(key_of(a, 0).value_or(rt::has_console() ? rt::console().last_key() : 0));
        return Value();
    });
    r.add("CONDRIGHT", [](Args a) {
        // Anything but an array is passed on as a null entry, so that CONDRIGHT itself shows the
        // refusal and gives .F.
        if (!arg(a, 0).is_array()) return Value(CONDRIGHT(nullptr));
        GroupEntry e = GroupEntry::from_array(arg(a, 0));
        return Value(CONDRIGHT(&e));
    });
    r.add("EWGRPROLOG", [](Args) { return Value(EWGRPROLOG()); });
    r.add("ENDEWID", [](Args a) {
        // Three states are passed on: .T., .F., or unset when the second argument is not logical.
        std::optional<bool> flag;
        if (arg(a, 1).is_logical()) flag = arg(a, 1).logical();
        return Value(ENDEWID(key_of(a, 0).value_or(0), flag));
    });
    r.add("ISACTIV", [](Args a) { return Value(key_of(a, 0) && ISACTIV(*key_of(a, 0))); });
    r.add("ISONTOP", [](Args a) { return Value(key_of(a, 0) && ISONTOP(*key_of(a, 0))); });
    r.add("SETIMAGE", [](Args a) {
        auto old = SETIMAGE(StackSlot::from_array(arg(a, 0)));
        return old ? old->to_array() : Value();
    });
    r.add("EWGRMACTIONS", [](Args) { return Value::integer(EWGRMACTIONS(rt::console())); });
    r.add("RUN_ACTION", [](Args a) { return Value(RUN_ACTION(arg(a, 0))); });
    r.add("OFF_MODI", [](Args a) {
        // Without a numeric level, level 6 is checked.
        OFF_MODI(key_of(a, 0).value_or(6), arg(a, 1));
        return Value();
    });
    r.add("EWGRDESCRIPT", [](Args a) {
        EWGRDESCRIPT(text_or(a, 0, "KLAWISZEFUNKCYJNE"));
        return Value();
    });
    r.add("FKEYDESC", [](Args a) {
        auto code = key_of(a, 0);
        // The number must equal its truncated value: 28 gives "F1", while 28.5 gives an empty
        // string instead of the name of key 28. The test of code comes first, so number() is read
        // only from a numeric argument.
        if (!code || arg(a, 0).number() != static_cast<double>(*code)) return Value("");
        return Value(FKEYDESC(*code));
    });
}

}  // namespace hr
