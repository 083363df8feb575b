/*
 * Makes MEMOEDIT callable by name: checks the types of the positional arguments, fills a
 * MemoOptions from them and runs the editor. A user function given by name is wrapped in a
 * callback that the editor calls with a mode and the cursor position.
 */
#include "screen/memo/memo_by_name.hpp"

#include <memory>
#include <string>
#include <vector>

#include "runtime/xbase/args.hpp"
#include "runtime/xbase/error.hpp"
#include "screen/memo/memo_editor.hpp"

namespace hr {

namespace {

using rt::Value;
using namespace rt::args;

constexpr int kMemoArgError = 1127;

Value memoedit(Args a) {
    auto wrong = [&] { bad_args("MEMOEDIT", a, kMemoArgError); };
    auto number_or_nil = [&](std::size_t i) {
        if (!arg(a, i).is_nil() && !arg(a, i).is_number()) wrong();
    };
    auto logical_or_nil = [&](std::size_t i) {
        if (!arg(a, i).is_nil() && !arg(a, i).is_logical()) wrong();
    };
    if (!arg(a, 0).is_nil() && !arg(a, 0).is_text()) wrong();
    // Types are checked for all positions before a value is used; NIL passes and later takes its
    // default.
    for (std::size_t i : {1u, 2u, 3u, 4u, 7u, 8u, 9u, 10u, 11u, 12u}) number_or_nil(i);
    logical_or_nil(5);
    logical_or_nil(13);
    const Value& fn = arg(a, 6);
    if (!fn.is_nil() && !fn.is_text() && !fn.is_logical()) wrong();

    rt::Console& c = rt::console();
    MemoOptions o;
    o.top = int_or(a, 1, 0);
    o.left = int_or(a, 2, 0);
    o.bottom = int_or(a, 3, c.maxrow());
    o.right = int_or(a, 4, c.maxcol());
    // Tested after the defaults are in, so a top below the screen's last row is caught too. Equal
    // edges pass and give a window of one row or column.
    if (o.top > o.bottom || o.left > o.right) wrong();
    o.edit = logical_or(a, 5, true);
    // Left unset when omitted: the editor then wraps at the window's width.
    if (auto n = int_opt(a, 7)) o.line_length = *n;
    o.tab_size = int_or(a, 8, 3);
    o.text_row = int_or(a, 9, 1);
    o.text_col = int_or(a, 10, 0);
    o.window_row = int_or(a, 11, 0);
    o.window_col = int_or(a, 12, 0);
    o.free_keys = logical_or(a, 13, false);
    // False in place of a function name means show the text and return; true is accepted and
    // changes nothing.
    bool display_only = fn.is_logical() && !fn.logical();
    if (fn.is_text() && !fn.text().empty()) {
        std::string name = fn.text();
        o.user = [name](int mode, int row, int col, TextEditor& e) {
            std::vector<Value> args{Value::integer(mode), Value::integer(row), Value::integer(col),
                                    Value(rt::ObjectRef(std::make_shared<MemoEditorObject>(e)))};
            Value r = rt::functions().call(name, args);
            // An answer that is not a number counts as 0, which also ends the start-up calls in
            // TextEditor::run.
            return r.is_number() ? static_cast<int>(r.number()) : 0;
        };
    }
    std::string text = arg(a, 0).is_text() ? arg(a, 0).text() : std::string();
    return Value(MEMOEDIT(c, text, o, display_only));
}

}  // namespace

void register_memo_functions(rt::FunctionRegistry& r) { r.add("MEMOEDIT", memoedit); }

}  // namespace hr
