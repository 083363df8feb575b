/*
 * Publishes the register engine, the key bar and the form state to callers that know functions
 * only by name. Each entry unpacks positional arguments, puts defaults in place of missing ones,
 * calls the typed function and wraps its result as a value. Key blocks are converted in both
 * directions, and the key bar is tied to the list of the running engine when there is one.
 */
#include "screen/registers/registers_by_name.hpp"

#include "runtime/console/console.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/expr.hpp"
#include "screen/registers/engine.hpp"
#include "screen/registers/engine_hooks.hpp"
#include "screen/registers/engine_internal.hpp"
#include "screen/registers/form_state.hpp"
#include "screen/registers/key_bar.hpp"
#include "screen/registers/register.hpp"

namespace hr {

namespace {

using rt::Value;
using namespace rt::args;

// Adapts a routine without arguments or result: the caller by name gets NIL.
Value nil_after(void (*fn)()) {
    fn();
    return Value();
}

// Keeps "not given" apart from false: an argument that is not logical gives nullopt, not false.
std::optional<bool> flag_opt(Args a, std::size_t i) {
    const Value& v = arg(a, i);
    return v.is_logical() ? std::optional<bool>(v.logical()) : std::nullopt;
}

// The block holds its own copy of the key block and runs it with a default context; arguments it
// is evaluated with are ignored. An empty key block becomes NIL.
Value block_of(const rt::KeyBlock& k) {
    if (!k) return Value();
    return Value(rt::make_native_block([k](std::span<Value>) {
        k(rt::KeyCallContext{});
        return Value();
    }));
}

// The counterpart of block_of: a value that is not a block gives an empty key block. The captured
// copy of the value keeps the block available while the key is bound, and it receives proc, line
// and var in that order.
rt::KeyBlock key_of(const Value& v) {
    if (!v.is_block()) return {};
    return [v](const rt::KeyCallContext& ctx) {
        rt::eval_block(v, {Value(ctx.proc), Value::integer(ctx.line), Value(ctx.var)});
    };
}

// Arguments by index: 0 row, 1 column, 2 spacing, 3 labels, 5 default item, 6 help names, 7 list
// window; index 4 is not read. Without a console the result is 0, the same as leaving with Esc.
Value key_bar(Args a) {
    if (!rt::has_console()) return Value::integer(0);
    KeyBarArgs k;
    k.row = int_or(a, 0, 0);
    k.col = int_or(a, 1, 0);
    k.spacing = int_or(a, 2, 1);
    if (arg(a, 3).is_array()) k.labels = arg(a, 3).array_items();
    k.deflt = int_or(a, 5, 1);
    // An entry that is not text still takes its place, so help names stay aligned with item
    // numbers.
    if (arg(a, 6).is_array())
        for (const Value& h : arg(a, 6).array_items()) k.help.push_back(h.is_text() ? h.text() : "");
    // The window alone is not enough: lines, cursor row and movement come from the engine, so
    // without a running one the bar gets no list.
    if (Engine* e = current_engine(); e != nullptr && arg(a, 7).is_array()) {
        KeyBarList l;
        const auto& r = arg(a, 7).array_items();
        // Missing or non-numeric elements count as 0: {5, 2} gives top 5, left 2, bottom 0 and
        // right 0.
        auto at = [&](std::size_t i) { return i < r.size() && r[i].is_number() ? static_cast<int>(r[i].number()) : 0; };
        l.top = at(0);
        l.left = at(1);
        l.bottom = at(2);
        l.right = at(3);
        l.lines = e->lines();
        // These closures hold a bare engine pointer, so they must not be kept beyond the engine's
        // life.
        l.cursor_row = [e] { return e->cursor_row(); };
        l.move = [e](int n) { e->move_by(n); };
        k.list = l;
    }
    return Value::integer(HACHOICE(rt::console(), k));
}

}  // namespace

void register_register_functions(rt::FunctionRegistry& r) {
    // EWIDENGR stands for the whole set: a second call on the same registry adds nothing. It
    // therefore has to stay among the names added below.
    if (r.contains("EWIDENGR")) return;
    r.add("EWIDENGR", [](Args a) { return EWIDENGR(a); });
    r.add("HACHOICE", key_bar);
    r.add("EWCHOICE", key_bar);
    r.add("ISE_F", [](Args) { return Value(ISE_F()); });
    r.add("ISINSCOPE", [](Args a) { return Value(ISINSCOPE(arg(a, 0))); });
    r.add("SCOPEHOME", [](Args a) { return Value(SCOPEHOME(arg(a, 0))); });
    r.add("SETCONJ", [](Args a) { return Value(SETCONJ(flag_opt(a, 0))); });
    r.add("MW_LINIA", [](Args a) { return Value::integer(MW_LINIA(int_opt(a, 0))); });
    r.add("SETMWEWID", [](Args a) { return Value(SETMWEWID(flag_opt(a, 0))); });
    // Without an array, keys stays nullopt; with one, a missing element becomes an empty binding.
    r.add("SETTABKLAW", [](Args a) {
        std::optional<TabKeys> keys;
        if (arg(a, 0).is_array()) {
            const auto& b = arg(a, 0).array_items();
            auto at = [&](std::size_t i) { return i < b.size() ? key_of(b[i]) : rt::KeyBlock{}; };
            keys = TabKeys{at(0), at(1), at(2)};
        }
        TabKeys old = SETTABKLAW(keys);
        // The previous bindings come back in the order the argument is read, so a caller can pass
        // this array in again to restore them.
        return Value::array({block_of(old.tab), block_of(old.ctrl_f1), block_of(old.alt_f1)});
    });
    r.add("CZPOL", [](Args) { return nil_after(CZPOL); });
    r.add("WYSCAL", [](Args a) {
        WYSCAL(int_or(a, 0, 0), int_or(a, 1, 0), int_or(a, 2, 0));
        return Value();
    });
    r.add("ZAPL_REK", [](Args) { return nil_after(ZAPL_REK); });
    r.add("ZGAS_REK", [](Args) { return nil_after(ZGAS_REK); });
    r.add("USTZERO", [](Args) { return nil_after(USTZERO); });
    r.add("LUP", [](Args) { return nil_after(LUP); });
    r.add("LDOWN", [](Args) { return nil_after(LDOWN); });
    r.add("LPGUP", [](Args) { return nil_after(LPGUP); });
    r.add("LPGDN", [](Args) { return nil_after(LPGDN); });
    r.add("LHOME", [](Args) { return nil_after(LHOME); });
    r.add("LEND", [](Args) { return nil_after(LEND); });
    r.add("PFSZUKAJ", [](Args) { return nil_after(PFSZUKAJ); });
    r.add("PFDOPISZ", [](Args) { return nil_after(PFDOPISZ); });
    r.add("PFAKTUAL", [](Args) { return nil_after(PFAKTUAL); });
    r.add("PFKASUJ", [](Args) { return nil_after(PFKASUJ); });
    r.add("PFGRUPA", [](Args) { return nil_after(PFGRUPA); });
    r.add("PFWYDRUK", [](Args) { return nil_after(PFWYDRUK); });
    r.add("SETT", [](Args) { return nil_after(SETT); });
    r.add("UNSETT", [](Args) { return nil_after(UNSETT); });
    r.add("SECUNSETT", [](Args) { return nil_after(SECUNSETT); });
    r.add("SECSETT", [](Args) { return nil_after(SECSETT); });
    r.add("MOUSEINLIST", [](Args a) {
        return Value::integer(MOUSEINLIST(int_or(a, 0, 0), int_or(a, 1, 0), int_or(a, 2, 0), int_or(a, 3, 0),
                                          int_or(a, 4, 0), int_or(a, 5, 0)));
    });
    r.add("HITTEST", [](Args a) {
        return Value::integer(HITTEST(int_or(a, 0, 0), int_or(a, 1, 0), int_or(a, 2, 0), int_or(a, 3, 0),
                                      int_or(a, 4, 0), int_or(a, 5, 0), int_or(a, 6, 0), int_or(a, 7, 1)));
    });
    // The first two arguments default to -1, which differs from a real 0; the last two stay absent
    // when not given.
    r.add("MOUSEINDOWN",
          [](Args a) { return Value(MOUSEINDOWN(int_or(a, 0, -1), int_or(a, 1, -1), int_opt(a, 2), int_opt(a, 3))); });
    r.add("MOUSEINUP",
          [](Args a) { return Value(MOUSEINUP(int_or(a, 0, -1), int_or(a, 1, -1), int_opt(a, 2), int_opt(a, 3))); });
    r.add("MOUSEINESC", [](Args a) { return Value(MOUSEINESC(int_or(a, 0, -1), int_or(a, 1, -1))); });
    // Under the same guard as the rest, so these too are added once per registry.
    register_form_state_functions(r);
}

}  // namespace hr
