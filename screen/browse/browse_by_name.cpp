/*
 * Makes the browsers, the pickers and their helper routines callable by name with a list of xBase
 * values. The usual path is that a registered lambda reads its positional arguments, builds the
 * typed structure the C++ function expects, runs that function on the shared console and wraps the
 * result in a Value. Optional arguments that are absent get defaults, while the functions working
 * on an input field stop through field_of when the first argument is no field. Blocks become
 * closures that run later, while the browser is working, and an empty closure means that no block
 * was passed.
 */
#include "screen/browse/browse_by_name.hpp"

#include "runtime/console/console.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/expr.hpp"
#include "screen/browse/browse.hpp"
#include "screen/browse/browse_internal.hpp"
#include "screen/forms/form_controls.hpp"

namespace hr {

// Has to stand outside the unnamed namespace below: inside it the name would have internal linkage
// and the call in DS_SEARCH_ would not link.
void search_row_callback(int row);

namespace {

using rt::Value;
using namespace rt::args;

// An empty function tells CONDSKIP that there is no condition. A block result that is not logical,
// such as NIL, counts as true, so only an explicit false rejects a record.
std::function<bool()> logical_block(const Value& b) {
    if (!b.is_block()) return {};
    return [b] {
        Value v = rt::eval_block(b);
        return !v.is_logical() || v.logical();
    };
}

// A result that is not text goes through cell_text without a picture, so a number is formatted
// under the current settings and NIL becomes an empty text.
std::function<std::string()> text_block(const Value& b) {
    if (!b.is_block()) return {};
    return [b] {
        Value v = rt::eval_block(b);
        return v.is_text() ? v.text() : browse_detail::cell_text(v, {});
    };
}

// The reference points into the object the argument holds, so changes reach the caller's own
// field. No object and an object of another class both end in bad_args, which must not return
// because no value follows it.
BGet& field_of(const char* fn, Args a) {
    const Value& v = arg(a, 0);
    if (v.is_object())
        if (auto* g = dynamic_cast<BGet*>(v.object().get())) return *g;
    bad_args(fn, a);
}

// MYDBLIST's arguments from position `at` on: displayBlock, header, order, prefix, title, sumBlock, footerBlock,
// searchLength, searchColumn, searchPrefixBlock, always, fixedFont.
DbList db_list(Args a, std::size_t at) {
    // `at` lets functions with leading arguments share this layout: for MYDBDEFAULT it is 2, which
    // puts the display block at argument 2 and the search length at argument 9.
    DbList l;
    l.display_block = arg(a, at);
    l.header = text_or(a, at + 1);
    l.order = int_or(a, at + 2, 0);
    l.prefix = arg(a, at + 3);
    l.title = text_or(a, at + 4);
    // The two blocks work only as a pair; with just one of them given, neither the sum nor the
    // footer is set.
    if (arg(a, at + 5).is_block() && arg(a, at + 6).is_block()) {
        l.sum = [b = arg(a, at + 5)] { rt::eval_block(b); };
        l.footer = text_block(arg(a, at + 6));
    }
    l.search_length = int_or(a, at + 7, 0);
    l.search_column = int_or(a, at + 8, 0);
    l.search_prefix = text_block(arg(a, at + 9));
    l.always = logical_or(a, at + 10, false);
    return l;
}

// Reads the arguments KELPBROWSE and MYLISTCHOOSE have in common. Argument 9 means a condition
// block to one and a logical to the other, so each caller takes it itself.
TableBrowser table_browser(Args a) {
    TableBrowser b;
    // The span must not reach past the arguments really passed; browser_box gives -1 for each side
    // it does not find.
    b.box = browser_box(std::span<const Value>(a.data(), std::min<std::size_t>(a.size(), 4)));
    b.columns = browser_columns(arg(a, 4));
    b.search = browser_search(arg(a, 5));
    b.titles = browser_titles(arg(a, 6));
    // Clamped before the cast so that no Align outside 0 to 2 can arise: 7 becomes 2 and -1
    // becomes 0.
    b.align = static_cast<Align>(std::clamp(int_or(a, 7, 0), 0, 2));
    return b;
}

}  // namespace

void register_browse_functions(rt::FunctionRegistry& r) {
    r.add("MYDBLIST", [](Args a) { return Value::integer(MYDBLIST(rt::console(), db_list(a, 0))); });
    r.add("MYDBCHOOSE", [](Args a) { return Value::integer(MYDBCHOOSE(rt::console(), db_list(a, 0))); });
    r.add("MYDBDEFAULT", [](Args a) {
        BGet& g = field_of("MYDBDEFAULT", a);
        std::function<Value()> value;
        if (arg(a, 1).is_block()) value = [b = arg(a, 1)] { return rt::eval_block(b); };
        return Value(MYDBDEFAULT(rt::console(), g, value, db_list(a, 2)));
    });
    r.add("MYDBSEARCH", [](Args a) {
        BGet& g = field_of("MYDBSEARCH", a);
        return Value(MYDBSEARCH(rt::console(), g, db_list(a, 1)));
    });
    r.add("KELPBROWSE", [](Args a) {
        TableBrowser b = table_browser(a);
        b.condition_block = arg(a, 9);
        return Value::integer(KELPBROWSE(rt::console(), b));
    });
    r.add("MYLISTCHOOSE", [](Args a) {
        TableBrowser b = table_browser(a);
        rt::Array out;
        for (auto rec : MYLISTCHOOSE(rt::console(), b, logical_or(a, 9, false))) out.push_back(Value::integer(rec));
        return Value::array(std::move(out));
    });
    r.add("KELPABROWSE", [](Args a) {
        ArrayBrowser b;
        b.box = browser_box(std::span<const Value>(a.data(), std::min<std::size_t>(a.size(), 4)));
        // With true, a column's second element is a subscript unless its fifth element marks it as
        // an expression.
        b.columns = browser_columns(arg(a, 4), true);
        const Value& spec = arg(a, 5);
        // Gives NIL when the argument is no array or is too short, so each setting below falls
        // back to its own default.
        auto item = [&spec](std::size_t i) -> Value {
            return spec.is_array() && spec.array_items().size() > i ? spec.array_items()[i] : Value();
        };
        b.start_text = item(1).is_text() ? item(1).text() : std::string();
        b.search_column = item(2).is_number() ? static_cast<int>(item(2).number()) : 0;
        b.start_pos = item(3).is_number() ? static_cast<int>(item(3).number()) : 1;
        b.start_row = item(4).is_number() ? static_cast<int>(item(4).number()) : 0;
        b.titles = browser_titles(arg(a, 6));
        // The alignment is argument 8 here, not 7 as in table_browser, because the data takes
        // position 7.
        b.align = static_cast<Align>(std::clamp(int_or(a, 8, 0), 0, 2));
        // User keys {key, block}: the block gets the position, the end flag and the continue flag by reference.
        if (arg(a, 10).is_array())
            for (const Value& u : arg(a, 10).array_items()) {
                // A malformed entry is passed over and the remaining keys still take effect.
                if (!u.is_array() || u.array_items().size() < 2 || !u.array_items()[0].is_number()) continue;
                ArrayBrowser::UserKey k;
                k.key = static_cast<int>(u.array_items()[0].number());
                k.action = [blk = u.array_items()[1]](int& pos, bool& end, bool& go_on) {
                    std::vector<Value> args{Value::integer(pos), Value(end), Value(go_on)};
                    rt::eval_block(blk, std::span<Value>(args));
                    // The block's assignments land in `args` and are copied back one by one. A
                    // slot that now has another type is ignored: if the block sets the end flag to
                    // 5, `end` keeps its earlier value.
                    if (args[0].is_number()) pos = static_cast<int>(args[0].number());
                    if (args[1].is_logical()) end = args[1].logical();
                    if (args[2].is_logical()) go_on = args[2].logical();
                };
                b.user_keys.push_back(std::move(k));
            }
        Value data = arg(a, 7);
        int final_row = 0;
        const int r = KELPABROWSE(rt::console(), data, b, &final_row);
        // Returns the last row through the caller's own array. The start row is read from the same
        // element, so a later call with this array begins with that row. A shorter array is first
        // grown to five elements.
        if (spec.is_array()) {
            auto& items = spec.array_items();
            if (items.size() < 5) items.resize(5);
            items[4] = Value::integer(final_row);
        }
        return Value::integer(r);
    });
    r.add("SZPERACZ",
          [](Args a) { return Value(SZPERACZ(rt::console(), text_or(a, 0), text_or(a, 1), logical_or(a, 2, false))); });
    r.add("MYLISTBOX", [](Args a) {
        BGet& g = field_of("MYLISTBOX", a);
        TableBrowser b;
        // The field takes argument 0, so the box starts at 1. With three arguments in all, the
        // span holds two values, top and left, and the other sides become -1.
        b.box = browser_box(std::span<const Value>(a.data() + std::min<std::size_t>(a.size(), 1),
                                                   std::min<std::size_t>(a.size() > 0 ? a.size() - 1 : 0, 4)));
        b.columns = browser_columns(arg(a, 5));
        b.search = browser_search(arg(a, 6));
        std::function<Value()> value;
        const Value& spec = arg(a, 6);
        // browser_search uses elements 0 to 3 of this array, which leaves the fifth for the value
        // block.
        if (spec.is_array() && spec.array_items().size() > 4 && spec.array_items()[4].is_block())
            value = [blk = spec.array_items()[4]] { return rt::eval_block(blk); };
        return Value(MYLISTBOX(rt::console(), g, b, value));
    });
    // No browse object reaches the functions called by name.
    r.add("BROWSESTART", [](Args a) -> Value { bad_args("BROWSESTART", a); });
    // Only positive numbers are taken, as record numbers are unsigned. An argument that is no
    // array gives an empty list, which clears the marks.
    r.add("SETCHECK", [](Args a) {
        std::vector<std::uint32_t> recs;
        if (arg(a, 0).is_array())
            for (const Value& v : arg(a, 0).array_items())
                if (v.is_number() && v.number() > 0) recs.push_back(static_cast<std::uint32_t>(v.number()));
        SETCHECK(recs);
        return Value();
    });
    r.add("EWIDTAB", [](Args a) {
        PickList p;
        p.top = int_or(a, 0, 0);
        p.left = int_or(a, 1, 0);
        p.bottom = int_or(a, 2, 0);
        p.right = int_or(a, 3, 0);
        // A scope text is the text of a block, as the register engine takes it.
        const Value& scope = arg(a, 4);
        // A text of blanks leaves the scope unset, just like a missing argument, instead of being
        // compiled.
        if (scope.is_text() && !rt::fmt::alltrim(scope.text()).empty())
            p.scope = Value(rt::compile_block(scope.text()));
        else if (scope.is_block())
            p.scope = scope;
        p.filter = text_or(a, 5);
        p.code = text_or(a, 6);
        p.key_handler = text_or(a, 7);
        // The frame is on unless the caller turns it off; the other switches here are off by
        // default.
        p.frame = logical_or(a, 9, true);
        p.header = text_or(a, 10);
        p.keys_line = logical_or(a, 11, false);
        p.search = logical_or(a, 12, false);
        p.search_length = int_or(a, 13, 0);
        p.search_column = int_or(a, 14, 0);
        p.lines_per_record = int_or(a, 15, 1);
        p.help_name = text_or(a, 16);
        p.tab_block = arg(a, 17);
        p.dialog = logical_or(a, 18, false);
        return Value::integer(EWIDTAB(rt::console(), p));
    });
    r.add("SZUKLIT", [](Args) { return Value::integer(SZUKLIT()); });
    // The comma operator runs the void call first and then yields NIL as the result; BROWSEEPILOG
    // below does the same.
    r.add("DS_SEARCH_", [](Args a) { return search_row_callback(int_or(a, 0, 0)), Value(); });
    r.add("MYBLOCKTOP", [](Args a) { return Value(MYBLOCKTOP(arg(a, 0))); });
    r.add("MYBLOCKBOTTOM", [](Args a) { return Value(MYBLOCKBOTTOM(arg(a, 0))); });
    r.add("CONDSKIP", [](Args a) {
        // Without a count the move is one record forward.
        return Value::integer(CONDSKIP(static_cast<long>(num_or(a, 0, 1)), logical_block(arg(a, 1))));
    });
    r.add("BROWSEPROLOG", [](Args a) {
        // Missing lower corners come from the console's size at the time of the call; BROWSEPROLOG
        // then limits the rectangle to the screen.
        BROWSEPROLOG(rt::console(), int_or(a, 0, 0), int_or(a, 1, 0), int_or(a, 2, rt::console().maxrow()),
                     int_or(a, 3, rt::console().maxcol()));
        return Value();
    });
    r.add("BROWSEEPILOG", [](Args) { return BROWSEEPILOG(rt::console()), Value(); });
    // The browsers keep no log: these three do nothing.
    r.add("STARTLOG", [](Args) { return Value(); });
    r.add("ENDLOG", [](Args) { return Value(); });
    r.add("WRITELOG", [](Args) { return Value(); });
}

}  // namespace hr
