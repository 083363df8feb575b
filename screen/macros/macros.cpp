/*
 * Turns the definitions of F2 to F12 into blocks and binds the keys to them. The state is in three
 * public arrays shared by all functions here: TKLAWSTRING has the definitions, TKLAWBLOCK the
 * blocks that yield the text, TKLAWEVAL the blocks that type it. READTKLAW and DEFF fill the
 * strings and then run CMPTKLAW for each key. A key press goes through MacroKey to TKLAWEVAL,
 * which asks macro_text for the result of TKLAWBLOCK and puts it into the keyboard.
 */
#include "screen/macros/macros.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <stdexcept>

#include "runtime/console/console.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memfile.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/session_facts.hpp"

namespace hr {

namespace {

// The numbers are those of the keys; item 1 of the arrays is not used.
constexpr int kFirst = 2, kLast = 12;

// One of the PUBLIC arrays of 12 items, declared when the start-up has not done it.
rt::Value& macro_array(const char* name) {
    auto& vars = rt::memvars();
    rt::Value* v = vars.find(name);
    // A value that is no array or has fewer than 12 items is replaced as a whole. Only the strings
    // start as ""; items of the other arrays stay NIL, which the is_block tests take as not
    // compiled yet.
    if (!v || !v->is_array() || v->array_items().size() < 12) {
        if (!vars.exists(name)) vars.declare_public(name);
        auto arr = rt::Value::array(12);
        if (std::string(name) == "TKLAWSTRING")
            for (int i = kFirst; i <= kLast; ++i) arr.array_items()[static_cast<std::size_t>(i - 1)] = rt::Value("");
        vars.assign(name, arr);
        v = vars.find(name);
    }
    return *v;
}

// Numbers count from 1 as in the arrays, so n = 2 is the element at index 1.
rt::Value& item(const char* array, int n) { return macro_array(array).array_items()[static_cast<std::size_t>(n - 1)]; }

std::string defmem_name(int n) { return "DEFMEM" + std::to_string(n); }

std::filesystem::path native(const std::string& file) { return rt::fs::native_path(file); }

// A definition that is a code block: compiled only from the pure functions; nullopt otherwise.
std::optional<rt::Value> pure_block(const std::string& text) {
    if (text.size() < 2 || text.front() != '{' || text.back() != '}') return std::nullopt;
    rt::ProtectedSection own_errors;
    try {
        rt::ExprRef e = rt::compile(text, rt::CompileMode::Pure);
        rt::Value v = e->eval();
        // Braces alone do not make a block: "{1, 2}" is an array at best, so it is typed as
        // written.
        if (v.is_block()) return v;
    } catch (const rt::Error&) {}
    return std::nullopt;
}

// The binding of a macro key. Only these are taken back by ZER_DEF_KLAW and replaced by CZYT_DEF_KLAW: a key that
// another piece has bound (a register, the preview) stays its own.
struct MacroKey {
    int n;
    void operator()(const rt::KeyCallContext&) const {
        rt::Value& e = item("TKLAWEVAL", n);
        // Compiles on the first press when nothing has done it before, so binding the keys does
        // not depend on READTKLAW having run.
        if (!e.is_block()) CMPTKLAW(n);
        rt::eval_block(item("TKLAWEVAL", n));
    }
};

}  // namespace

// F2 gives -1 and F10 gives -9; F11 and F12 do not continue that row and have -40 and -41.
int macro_key(int n) { return n <= 10 ? -(n - 1) : n == 11 ? -40 : -41; }

std::string macro_file() {
    std::string file = session_facts().macro_file();
    return file.empty() ? std::string("DEZADEF.MEM") : file;
}

rt::Value CMPTKLAW(int n) {
    if (n < kFirst || n > kLast) return {};
    rt::Value& def = item("TKLAWSTRING", n);
    std::string text = def.is_text() ? std::string(rt::fmt::alltrim(def.text())) : std::string();
    rt::Value block;
    if (text.empty()) {
        block = rt::Value(rt::make_native_block([](std::span<rt::Value>) { return rt::Value(""); }));
    } else if (auto b = pure_block(text)) {
        block = *b;
    } else {
        block = rt::Value(rt::make_native_block([n](std::span<rt::Value>) {
            // Reads the definition when the key is pressed, not when it was compiled, and types it
            // with its outer blanks, although the kind of block was chosen from the trimmed text.
            rt::Value& d = item("TKLAWSTRING", n);
            return d.is_text() ? d : rt::Value("");
        }));
    }
    item("TKLAWBLOCK", n) = block;
    // Holds only the number, so the definition is evaluated anew at each press and a block using
    // the date gives the current one.
    item("TKLAWEVAL", n) = rt::Value(rt::make_native_block([n](std::span<rt::Value>) {
        std::string typed = macro_text(n);
        if (!typed.empty() && rt::has_console()) rt::console().keyboard(typed);
        return rt::Value();
    }));
    return block;
}

std::string macro_text(int n) {
    if (n < kFirst || n > kLast) return {};
    rt::Value& b = item("TKLAWBLOCK", n);
    if (!b.is_block()) CMPTKLAW(n);
    rt::Value r;
    rt::ProtectedSection own_errors;
    try {
        r = rt::eval_block(item("TKLAWBLOCK", n));
    } catch (const rt::Error&) {
        // A block that fails types nothing, and neither does one whose result is not text.
        return {};
    }
    return r.is_text() ? r.text() : std::string();
}

void READTKLAW(const std::optional<std::string>& file) {
    // 13 elements, so that the key number is the index; 0 and 1 stay empty.
    std::array<std::string, 13> defs{};
    rt::ProtectedSection own_errors;
    try {
        const auto path = native(file.value_or(macro_file()));
        // A missing file takes the same way out as an unreadable one: all definitions become
        // empty, none keeps its former text.
        if (!std::filesystem::exists(path)) throw std::runtime_error("no macro file");
        for (const auto& e : rt::read_mem_file(path))
            for (int n = kFirst; n <= kLast; ++n)
                if (e.name == defmem_name(n) && e.value.is_text()) defs[static_cast<std::size_t>(n)] = e.value.text();
    } catch (const std::exception&) {
        defs = {};
    }
    for (int n = kFirst; n <= kLast; ++n) item("TKLAWSTRING", n) = rt::Value(defs[static_cast<std::size_t>(n)]);
    for (int n = kFirst; n <= kLast; ++n) CMPTKLAW(n);
}

bool SAVETKLAW(const std::optional<std::string>& file) {
    std::vector<rt::MemEntry> entries;
    for (int n = kFirst; n <= kLast; ++n) {
        // An item that is not text is written as an empty one, so the file gets all eleven
        // entries.
        rt::Value& d = item("TKLAWSTRING", n);
        entries.push_back({defmem_name(n), rt::Value(d.is_text() ? d.text() : std::string())});
    }
    rt::ProtectedSection own_errors;
    try {
        rt::write_mem_file(native(file.value_or(macro_file())), entries);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void CZYT_DEF_KLAW() {
    if (!rt::has_console()) return;
    rt::Console& c = rt::console();
    for (int n = kFirst; n <= kLast; ++n) {
        const rt::KeyBlock* b = c.key_block(macro_key(n));
        // Binds a free key or one that already has a macro; another kind of block fails the target
        // test and is left.
        if (!b || b->target<MacroKey>()) c.set_key(macro_key(n), MacroKey{n});
    }
}

void ZER_DEF_KLAW() {
    if (!rt::has_console()) return;
    rt::Console& c = rt::console();
    for (int n = kFirst; n <= kLast; ++n) {
        const rt::KeyBlock* b = c.key_block(macro_key(n));
        if (b && b->target<MacroKey>()) c.set_key(macro_key(n), {});
    }
}

void DEFF() {
    if (!rt::has_console()) return;
    // The form's fields refer to these copies, so they must stay in place until MYALERT returns.
    // The definitions themselves change only after it.
    std::array<rt::Value, 13> values;
    AlertArgs a;
    a.message = "Podaj definicje klawiszy funkcyjnych:";
    // A form leaves out the fields wider than it can show: at 80 columns the prompt and 70 columns do not fit
    // (74 at most), so the fields scroll in what the screen leaves.
    const int shown = std::clamp(rt::console().screen_cols() - 11, 10, 70);
    const std::string picture = "@S" + std::to_string(shown);
    for (int n = kFirst; n <= kLast; ++n) {
        rt::Value& d = item("TKLAWSTRING", n);
        values[static_cast<std::size_t>(n)] = rt::Value(rt::fmt::padr(d.is_text() ? d.text() : "", 70));
        std::string prompt = n < 10 ? " F" + std::to_string(n) + ": " : "F" + std::to_string(n) + ": ";
        std::string name = "tKlawString[" + rt::fmt::padl(std::to_string(n), 2) + "]";
        a.fields.push_back(ALERTGET(rt::GetSetBlock::of(values[static_cast<std::size_t>(n)]), name, picture, {}, {},
                                    prompt, {}, "_KLAWFUN"));
    }
    const bool confirmed = MYALERT(rt::console(), a) != 0;
    for (int n = kFirst; n <= kLast; ++n) {
        rt::Value& d = item("TKLAWSTRING", n);
        // After a cancelled form the old definitions are only trimmed, and an item that is not
        // text becomes "".
        const rt::Value& v = confirmed ? values[static_cast<std::size_t>(n)] : d;
        d = rt::Value(std::string(rt::fmt::alltrim(v.is_text() ? v.text() : std::string())));
    }
    if (!confirmed) return;
    for (int n = kFirst; n <= kLast; ++n) CMPTKLAW(n);
    SAVETKLAW();
}

}  // namespace hr
