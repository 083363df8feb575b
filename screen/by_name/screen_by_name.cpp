/*
 * Makes the program's helper functions callable by name through the function registry.
 * register_screen_functions runs the registrars of the neighbouring screen modules, then the add_*
 * groups defined here. A typical entry is a lambda that reads its runtime arguments, calls the C++
 * function of the same name and wraps the result in a Value. Arguments are read in two ways: num,
 * text and date raise an argument error on a wrong type, while the *_or readers fall back to a
 * default. Output parameters are written back into the caller's argument slots, and results with
 * several parts travel as arrays that a partner function can take back.
 */
#include "screen/by_name/screen_by_name.hpp"

#include "runtime/xbase/args.hpp"
#include "screen/changes/change_viewer.hpp"
#include "screen/viewer/viewer_by_name.hpp"

#include <string>
#include <vector>

#include "common/amount_in_words.hpp"
#include "common/area_state.hpp"
#include "common/binaryfile.hpp"
#include "common/cpxchange.hpp"
#include "common/date_periods.hpp"
#include "common/filenames.hpp"
#include "common/money.hpp"
#include "common/provinces.hpp"
#include "common/textfiles.hpp"
#include "common/values.hpp"
#include "common/winutil.hpp"
#include "runtime/get/get.hpp"
#include "runtime/xbase/error.hpp"
#include "screen/browse/browse_by_name.hpp"
#include "screen/dialogs/file_name_fields.hpp"
#include "screen/dialogs/signals.hpp"
#include "screen/screen_helpers.hpp"
#include "screen/search/search_by_name.hpp"

namespace hr {

namespace {

using rt::Value;
using namespace rt::args;

// Strict reader for a required number. The v.number() after the check relies on bad_args not
// returning. The name passed as fn is what the error reports, so it should match the registered
// one.
double num(Args a, std::size_t i, const char* fn) {
    const Value& v = arg(a, i);
    if (!v.is_number()) bad_args(fn, a);
    return v.number();
}
// Returns a reference into the argument itself, not a copy, so it must not be kept past the call
// or past a write to that slot.
const std::string& text(Args a, std::size_t i, const char* fn) {
    const Value& v = arg(a, i);
    if (!v.is_text()) bad_args(fn, a);
    return v.text();
}
rt::Date date(Args a, std::size_t i, const char* fn) {
    const Value& v = arg(a, i);
    if (!v.is_date()) bad_args(fn, a);
    return v.date();
}
Value text_array(const std::vector<std::string>& items) {
    rt::Array arr;
    for (const auto& s : items) arr.emplace_back(s);
    return Value::array(std::move(arr));
}

// Amounts that cannot be spelled become the runtime's argument error with the reason as its description.
template <class F>
Value words(const char* fn, Args a, F f) {
    // f runs inside the try so that a spelling failure is translated here; exceptions of other
    // types pass through unchanged.
    try {
        return Value(f());
    } catch (const AmountInWordsError& e) {
        // The arguments are copied into a vector so that the error carries the values of the
        // failing call.
        rt::throw_error(rt::EG_ARG, kLibrarySub, e.what(), fn, std::vector<Value>(a.begin(), a.end()));
    }
}

// The lambda captures the name pointer, not a copy of the string, so it must outlive the registry
// entry; the callers here pass string literals.
void add_date_fn(rt::FunctionRegistry& r, const char* name, rt::Date (*f)(rt::Date)) {
    r.add(name, [name, f](Args a) { return Value(f(date(a, 0, name))); });
}

// SET KEY bindings travel as code blocks called with (procedure, line, variable).
rt::KeyBlock binding_of_block(const Value& v) { return v.is_block() ? rt::key_block_of(v) : rt::KeyBlock{}; }

// The reverse of binding_of_block. An empty binding becomes NIL, which binding_of_block turns back
// into an empty one, so "no binding on this key" survives a trip through SAVESETKEY and
// RESTSETKEY. The block holds its own copy of k and can outlive the binding it was made from.
Value block_of_binding(const rt::KeyBlock& k) {
    if (!k) return Value();
    return Value(rt::make_native_block([k](Args a) {
        rt::KeyCallContext ctx;
        // An argument that is missing or of another type leaves its context field at the default
        // instead of raising an error.
        if (arg(a, 0).is_text()) ctx.proc = arg(a, 0).text();
        if (arg(a, 1).is_number()) ctx.line = static_cast<int>(arg(a, 1).number());
        if (arg(a, 2).is_text()) ctx.var = arg(a, 2).text();
        k(ctx);
        return Value();
    }));
}

// The value goes to the test unchecked, because NIL and wrong types are legitimate questions here
// and must give an answer, not an argument error.
void add_type_test(rt::FunctionRegistry& r, const char* name, bool (*f)(const Value&)) {
    r.add(name, [f](Args a) { return Value(f(arg(a, 0))); });
}

// Rounding and comparing money, amounts in words.
void add_money_functions(rt::FunctionRegistry& r) {
    r.add("XROUND", [](Args a) {
        int d = int_or(a, 1, 0);
        // d reaches the rounding as given; only the number of decimals attached to the result is
        // limited to 0 to 16. So d = 20 attaches 16, and d = -2 attaches 0.
        return Value::number(XROUND(num(a, 0, "XROUND"), d), d > 0 ? std::min(d, 16) : 0);
    });
    r.add("N", [](Args a) {
        // Without a second argument two decimals are used, where XROUND uses none. A negative d is
        // still passed to N, but the result then carries 0 decimals.
        int d = int_or(a, 1, 2);
        return Value::number(N(num(a, 0, "N"), d), d > 0 ? d : 0);
    });
    r.add("EQ", [](Args a) { return Value(EQ(num(a, 0, "EQ"), num(a, 1, "EQ"), int_or(a, 2, 2))); });
    r.add("GT", [](Args a) { return Value(GT(num(a, 0, "GT"), num(a, 1, "GT"), int_or(a, 2, 2))); });
    r.add("GE", [](Args a) { return Value(GE(num(a, 0, "GE"), num(a, 1, "GE"), int_or(a, 2, 2))); });

    // Amounts in words.
    r.add("SLOWNIE", [](Args a) {
        // Anything that is not a number gives the text "0" here, while DEKLIZLGR and FORM_SLOWNIE
        // raise an argument error for it.
        if (!arg(a, 0).is_number()) return Value("0");
        return words("SLOWNIE", a, [&] { return SLOWNIE(arg(a, 0).number()); });
    });
    r.add("DEKLIZLGR", [](Args a) { return words("DEKLIZLGR", a, [&] { return DEKLIZLGR(num(a, 0, "DEKLIZLGR")); }); });
    r.add("FORM_SLOWNIE", [](Args a) {
        // The required arguments are read before words() is entered, so a wrong type is reported
        // before any spelling starts. The inner lambda may hold references to them because words()
        // runs it at once.
        double amount = num(a, 0, "FORM_SLOWNIE");
        const std::string& currency = text(a, 1, "FORM_SLOWNIE");
        return words("FORM_SLOWNIE", a, [&] {
            // The third argument counts only when it is text; otherwise the shorter call leaves
            // the choice to FORM_SLOWNIE's own default.
            return arg(a, 2).is_text() ? FORM_SLOWNIE(amount, currency, arg(a, 2).text())
                                       : FORM_SLOWNIE(amount, currency);
        });
    });
}

// Dates and code pages.
void add_date_and_code_page_functions(rt::FunctionRegistry& r) {
    add_date_fn(r, "BEGINMONTH", BEGINMONTH);
    add_date_fn(r, "ENDMONTH", ENDMONTH);
    add_date_fn(r, "BEGINKWART", BEGINKWART);
    add_date_fn(r, "ENDKWART", ENDKWART);
    add_date_fn(r, "BEGINWEEK", BEGINWEEK);
    add_date_fn(r, "ENDWEEK", ENDWEEK);
    add_date_fn(r, "BOD", BOD);
    add_date_fn(r, "EOD", EOD);
    r.add("DATALL", [](Args a) {
        const Value& v = arg(a, 0);
        // Text passes through unchanged, so a value that is already formatted can be given again.
        // Other values that are not dates, NIL included, become an empty string rather than an
        // error.
        if (v.is_text()) return v;
        if (!v.is_date()) return Value("");
        return Value(DATALL(v.date(), text_or(a, 1, "yyyy.mm.dd")));
    });
    r.add("KOLDNIROB", [](Args a) { return Value::integer(KOLDNIROB(date(a, 0, "KOLDNIROB"))); });

    // Code pages.
    r.add("CPXCHANGE", [](Args a) {
        const std::string& t = text(a, 0, "CPXCHANGE");
        std::ptrdiff_t added = 0;
        std::string out;
        try {
            out = CPXCHANGE(t, int_or(a, 1, 0), int_or(a, 2, 0), &added);
        } catch (const std::invalid_argument&) {
            // Turns the C++ exception into the runtime's argument error, so callers by name see
            // the same kind of failure as for a wrong type.
            bad_args("CPXCHANGE", a);
        }
        // The count goes back through the fourth argument, and only if the caller passed one,
        // since writing a[3] on a shorter call would run past the arguments. A failed conversion
        // never gets this far, so the slot then keeps its old value.
        if (a.size() > 3) a[3] = Value::integer(added);
        return Value(std::move(out));
    });
    r.add("INITPLSET", [](Args) {
        INITPLSET();
        return Value();
    });
}

// Type tests, small helpers, text and binary files, file names.
void add_value_and_file_functions(rt::FunctionRegistry& r) {
    add_type_test(r, "ISCHAR", ISCHAR);
    add_type_test(r, "ISNUM", ISNUM);
    add_type_test(r, "ISDATE", ISDATE);
    add_type_test(r, "ISARRAY", ISARRAY);
    add_type_test(r, "ISOBJECT", ISOBJECT);
    add_type_test(r, "ISBLOCK", ISBLOCK);
    add_type_test(r, "ISLOGIC", ISLOGIC);
    add_type_test(r, "ISUNDEFINED", ISUNDEFINED);
    add_type_test(r, "ISNIL", ISNIL);
    add_type_test(r, "ISNECHAR", ISNECHAR);
    add_type_test(r, "ISGET", ISGET);
    r.add("BEZ", [](Args a) { return Value(BEZ(text(a, 0, "BEZ"), text(a, 1, "BEZ"))); });
    r.add("PUSTE", [](Args a) { return PUSTE(arg(a, 0)); });

    // Text files.
    r.add("OPENTEXTFILE",
          [](Args a) { return Value::integer(OPENTEXTFILE(text(a, 0, "OPENTEXTFILE"), logical_or(a, 1, false))); });
    r.add("FREADLINE", [](Args a) {
        std::optional<std::string> line;
        // The line terminator is the fifth argument and defaults to CR LF; the fourth is not read.
        // A missing handle is passed on as -1.
        int rc = FREADLINE(int_or(a, 0, -1), line, int_or(a, 2, 1024), text_or(a, 4, "\r\n"));
        // The slot becomes NIL when no line was delivered, which keeps that case apart from an
        // empty line, delivered as "". The return code is handed back separately.
        if (a.size() > 1) a[1] = line ? Value(std::move(*line)) : Value();
        return Value::integer(rc);
    });
    r.add("READTEXTFILE", [](Args a) {
        const std::string& file = text(a, 0, "READTEXTFILE");
        if (!arg(a, 1).is_block()) bad_args("READTEXTFILE", a);
        rt::BlockRef block = arg(a, 1).block();
        // Adapts the caller's code block to the reader's callback. Each line becomes one block
        // call with two arguments, and the block's answer is handed back to the reader as a bool.
        bool ok = READTEXTFILE(
            file,
            [&](const TextFileLine& l) {
                std::vector<Value> call;
                // A comment line arrives as (text, 0) and a data line as (array of fields, line
                // number), so the block can tell them apart by the type of its first argument.
                if (l.comment) {
                    call = {Value(l.text), Value::integer(0)};
                } else {
                    call = {text_array(l.fields), Value::integer(l.number)};
                }
                // Any block result that counts as empty, such as NIL, .F. or 0, is passed to the
                // reader as false.
                return !rt::is_empty(block->call(call));
            },
            logical_or(a, 2, false), text_or(a, 3, ","));
        return Value(ok);
    });

    // The binary file object.
    r.add("FILENEW", [](Args) { return Value(rt::ObjectRef(FILENEW())); });

    // File names.
    r.add("CHKGENFNAME", [](Args a) {
        // A missing, non-text or empty name gives an empty string without calling CHKGENFNAME.
        if (!arg(a, 0).is_text() || arg(a, 0).text().empty()) return Value("");
        return Value(CHKGENFNAME(arg(a, 0).text(), text_or(a, 1, "_")));
    });
    r.add("EXTENSION", [](Args a) { return Value(EXTENSION(text(a, 0, "EXTENSION"), text_or(a, 1, "DBF"))); });
    r.add("IS_FILE", [](Args a) { return Value(IS_FILE(text(a, 0, "IS_FILE"), text_or(a, 1, "DBF"))); });
    r.add("CAN_OPEN", [](Args a) { return Value(CAN_OPEN(int_or(a, 0, 1))); });
    r.add("FILES", [](Args) { return Value::integer(FILES()); });
    r.add("NEWVALIDFILE", [](Args a) {
        // The second argument is judged by emptiness, not by type: a non-empty text or number
        // switches the flag on just as .T. does, and a missing argument leaves it off. VALIDFILE
        // reads it the same way.
        return Value::integer(NEWVALIDFILE(text_or(a, 0, "DBF"), !rt::is_empty(arg(a, 1)), int_or(a, 2, 0)));
    });
    r.add("VALIDFILE",
          [](Args a) { return Value(VALIDFILE(text_or(a, 0, "DBF"), !rt::is_empty(arg(a, 1)), int_or(a, 2, 0))); });
    r.add("CAN_CREATE", [](Args a) { return Value(CAN_CREATE(text_or(a, 0, ""), logical_or(a, 1, false))); });
}

// Provinces, the screen and keys (on the installed console), the work area's position.
void add_province_and_screen_functions(rt::FunctionRegistry& r) {
    r.add("GETWOJ", [](Args) { return text_array(GETWOJ()); });
    r.add("GETWOJR", [](Args) { return text_array(GETWOJR()); });
    r.add("PODAJWOJEW", [](Args a) {
        // The cast gives null for an object of another class, so such an object ends in the same
        // argument error as a value that is no object at all.
        auto* g = arg(a, 0).is_object() ? dynamic_cast<rt::Get*>(arg(a, 0).object().get()) : nullptr;
        if (!g) bad_args("PODAJWOJEW", a);
        return Value::integer(PODAJWOJEW(*g));
    });
    r.add("JAKIEWOJ", [](Args a) { return Value(JAKIEWOJ(text_or(a, 0, ""))); });

    // Screen and keys (on the installed console).
    r.add("SSCREEN", [](Args a) {
        // A number in the first place selects the form with coordinates, where missing ones count
        // as 0; otherwise the form without arguments is called. The result is [top, left, bottom,
        // right, saved text], the layout RSCREEN reads.
        ScreenArea s = arg(a, 0).is_number()
                           ? SSCREEN(int_or(a, 0, 0), int_or(a, 1, 0), int_or(a, 2, 0), int_or(a, 3, 0))
                           : SSCREEN();
        return Value::array({Value::integer(s.top), Value::integer(s.left), Value::integer(s.bottom),
                             Value::integer(s.right), Value(std::move(s.saved))});
    });
    r.add("RSCREEN", [](Args a) {
        const Value& v = arg(a, 0);
        // A value that is no array, or has fewer than five items, is quietly ignored, so restoring
        // something that was never saved does nothing. A long enough array with wrong item types
        // is an argument error.
        if (!v.is_array() || v.array_items().size() < 5) return Value();
        const rt::Array& x = v.array_items();
        if (!x[0].is_number() || !x[1].is_number() || !x[2].is_number() || !x[3].is_number() || !x[4].is_text())
            bad_args("RSCREEN", a);
        RSCREEN({static_cast<int>(x[0].number()), static_cast<int>(x[1].number()), static_cast<int>(x[2].number()),
                 static_cast<int>(x[3].number()), x[4].text()});
        return Value();
    });
    r.add("SAVESETKEY", [](Args a) {
        std::vector<int> keys;
        // One key or an array of keys is accepted, and items that are not numbers are skipped. Any
        // other first argument leaves the list empty.
        if (arg(a, 0).is_array()) {
            for (const auto& k : arg(a, 0).array_items())
                if (k.is_number()) keys.push_back(static_cast<int>(k.number()));
        } else if (arg(a, 0).is_number()) {
            keys.push_back(static_cast<int>(arg(a, 0).number()));
        }
        rt::Array out;
        // Each result item is a [key, block] pair, with NIL for a key that had no binding, ready
        // to be given to RESTSETKEY. A second argument that is not a block is passed on as an
        // empty binding.
        for (auto& [key, block] : SAVESETKEY(keys, binding_of_block(arg(a, 1))))
            out.push_back(Value::array({Value::integer(key), block_of_binding(block)}));
        return Value::array(std::move(out));
    });
    r.add("RESTSETKEY", [](Args a) {
        if (!arg(a, 0).is_array()) return Value();
        SavedKeys saved;
        for (const auto& pair : arg(a, 0).array_items()) {
            // Malformed pairs are skipped one by one, so the rest are still restored. The size
            // test must come before the look at item 0.
            if (!pair.is_array() || pair.array_items().size() < 2 || !pair.array_items()[0].is_number()) continue;
            saved.emplace_back(static_cast<int>(pair.array_items()[0].number()),
                               binding_of_block(pair.array_items()[1]));
        }
        RESTSETKEY(saved);
        return Value();
    });
    r.add("CURSOR", [](Args a) {
        int shape = int_or(a, 0, -1);
        rt::Console& c = rt::console();
        // The old shape is read before any change, as it is the return value. A call without
        // arguments gives shape -1, which fails the range test below and so only asks for the
        // current shape.
        rt::CursorShape prev = c.cursor_shape();
        if (shape >= 0 && shape <= 4) c.set_cursor_shape(static_cast<rt::CursorShape>(shape));
        return Value::integer(static_cast<int>(prev));
    });
    r.add("VSCROLLBAR", [](Args a) {
        // The first five arguments are required and lose their fractions by truncation; the sixth
        // is optional and defaults to 0.
        VSCROLLBAR(static_cast<int>(num(a, 0, "VSCROLLBAR")), static_cast<int>(num(a, 1, "VSCROLLBAR")),
                   static_cast<int>(num(a, 2, "VSCROLLBAR")), static_cast<long>(num(a, 3, "VSCROLLBAR")),
                   static_cast<long>(num(a, 4, "VSCROLLBAR")), int_or(a, 5, 0));
        return Value();
    });

    // Work-area position.
    r.add("SS_AREA", [](Args) {
        AreaState s = SS_AREA();
        // The order area, record, order is what SR_AREA expects back.
        return Value::array({Value::integer(s.area), Value::integer(s.record), Value::integer(s.order)});
    });
    r.add("SR_AREA", [](Args a) {
        const Value& v = arg(a, 0);
        if (!v.is_array()) return Value();
        const rt::Array& x = v.array_items();
        // Missing or non-numeric items count as 0, so a short array is completed rather than
        // refused.
        auto item = [&](std::size_t i) { return i < x.size() && x[i].is_number() ? x[i].number() : 0.0; };
        // A negative record number is raised to 0 before the cast, because converting a negative
        // double to an unsigned type is undefined: -1 becomes 0, while 12 stays 12.
        SR_AREA({static_cast<int>(item(0)), static_cast<std::uint32_t>(item(1) > 0 ? item(1) : 0),
                 static_cast<int>(item(2))});
        return Value();
    });
}

// Registry and Windows utilities.
void add_registry_functions(rt::FunctionRegistry& r) {
    r.add("WIN_REGDELETEKEY", [](Args a) { return Value(WIN_REGDELETEKEY(text(a, 0, "WIN_REGDELETEKEY"))); });
    r.add("WIN_REGCLEARKEY", [](Args a) { return Value(WIN_REGCLEARKEY(text(a, 0, "WIN_REGCLEARKEY"))); });
    r.add("WIN_REGDELVALUE", [](Args a) { return Value(WIN_REGDELVALUE(text(a, 0, "WIN_REGDELVALUE"))); });
    r.add("WIN_REGKEYEXIST", [](Args a) { return Value(WIN_REGKEYEXIST(text(a, 0, "WIN_REGKEYEXIST"))); });
    r.add("WIN_REGKEYEMPTY", [](Args a) { return Value(WIN_REGKEYEMPTY(text(a, 0, "WIN_REGKEYEMPTY"))); });
    r.add("WIN_REGCOUNTKEYS", [](Args a) { return Value::integer(WIN_REGCOUNTKEYS(text(a, 0, "WIN_REGCOUNTKEYS"))); });
    r.add("WIN_REGCOUNTVALUES",
          [](Args a) { return Value::integer(WIN_REGCOUNTVALUES(text(a, 0, "WIN_REGCOUNTVALUES"))); });
    r.add("WIN_REGENUMKEY", [](Args a) {
        std::string name;
        long rc = WIN_REGENUMKEY(text(a, 0, "WIN_REGENUMKEY"), int_or(a, 1, 0), name);
        // The name is written back only on return code 0 and only if the caller passed a third
        // argument. On any other code the caller's variable keeps its old value, so the code must
        // be tested before the name is used. WIN_REGENUMVALUE follows the same rule.
        if (rc == 0 && a.size() > 2) a[2] = Value(name);
        return Value::integer(rc);
    });
    r.add("WIN_REGENUMVALUE", [](Args a) {
        std::string name;
        long rc = WIN_REGENUMVALUE(text(a, 0, "WIN_REGENUMVALUE"), int_or(a, 1, 0), name);
        if (rc == 0 && a.size() > 2) a[2] = Value(name);
        return Value::integer(rc);
    });
    r.add("WIN_REGCLEARKELPKEY", [](Args a) {
        return Value::integer(
            WIN_REGCLEARKELPKEY(text(a, 0, "WIN_REGCLEARKELPKEY"), text_or(a, 1, ""), text_or(a, 2, "")));
    });
    r.add("CHKREGRESULT", [](Args a) { return Value(CHKREGRESULT(logical_or(a, 0, false))); });
    r.add("GETKEYSTATE", [](Args a) { return Value::integer(GETKEYSTATE(int_or(a, 0, 0))); });
    r.add("GETPARENTPID", [](Args a) { return Value::integer(GETPARENTPID(int_or(a, 0, -1))); });
    r.add("GETPROCESSESNT", [](Args) {
        const auto list = GETPROCESSESNT();
        // The result is flat, two items per entry: entry k fills items 2k and 2k+1. The array is
        // sized for the whole list, but filling stops at the first empty entry. With three entries
        // of which the last is empty, items 0 to 3 are set and 4 and 5 stay as created.
        Value out = Value::array(list.size() * 2);
        auto& items = out.array_items();
        std::size_t i = 0;
        for (const auto& p : list) {
            if (!p) break;
            items[i++] = Value::integer(p->first);
            items[i++] = Value(p->second);
        }
        return out;
    });
    r.add("ALIASES", [](Args) { return Value(ALIASES()); });
    r.add("FILEVERSINFO", [](Args a) {
        std::vector<std::string> names;
        if (arg(a, 0).is_array())
            for (const auto& v : arg(a, 0).array_items()) names.push_back(v.is_text() ? v.text() : "");
        std::optional<std::string_view> file;
        // The view points into the argument's own text, which stays in place during the call. A
        // missing or empty name leaves the optional unset.
        if (arg(a, 2).is_text() && !arg(a, 2).text().empty()) file = arg(a, 2).text();
        return text_array(FILEVERSINFO(names, file));
    });
}

}  // namespace

void register_screen_functions(rt::FunctionRegistry& r) {
    register_signal_functions(r);
    register_browse_functions(r);
    register_search_functions(r);
    register_change_viewer_functions(r);
    register_viewer_functions(r);
    // The groups above are reachable only through these calls, so a new group must be added to
    // this list.
    add_money_functions(r);
    add_date_and_code_page_functions(r);
    add_value_and_file_functions(r);
    add_province_and_screen_functions(r);
    add_registry_functions(r);
}

}  // namespace hr
