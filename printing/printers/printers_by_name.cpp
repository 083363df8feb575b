/*
 * Binds the printer list, configuration, dialog and report option routines to names in a function
 * registry, so that callers can reach them by text. Each entry is a thin adapter: it reads loosely
 * typed arguments, puts defaults in place of unusable ones, calls the typed routine and wraps the
 * result in a Value, or returns an empty Value where there is nothing to report. Some adapters
 * also write results back into their argument slots. Those working on the current configuration or
 * the active report options fetch that shared state at call time, so registration itself needs no
 * open printer and no options screen.
 */
#include "printing/printers/printers_by_name.hpp"

#include <algorithm>
#include <optional>

#include "printing/printer_module.hpp"
#include "printing/printer_text.hpp"
#include "printing/printers/printer_dialogs.hpp"
#include "printing/printers/printer_list.hpp"
#include "printing/printers/printers_cfg.hpp"
#include "printing/printers/report_options.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/memvar.hpp"

namespace hr {

using rt::Value;
using namespace rt::args;

namespace {

// A flag counts as set only when the argument is a logical true; a number or text in its place
// gives false, with no conversion.
bool flag_of(Args a, std::size_t i) {
    const Value& v = arg(a, i);
    return v.is_logical() && v.logical();
}

// A flag setter: with a logical argument the flag is set; the previous value.
template <bool (*Set)(bool), bool (*Get)()>
Value flag_setter(Args a) {
    // Set and Get are template arguments, so each pair yields an ordinary function with nothing
    // captured. An argument that is not logical changes nothing and just reads the flag, which
    // lets one name serve as both setter and getter.
    const Value& v = arg(a, 0);
    return Value(v.is_logical() ? Set(v.logical()) : Get());
}

// Adapter for routines with neither arguments nor a result: whatever the caller passes is ignored
// and an empty Value comes back.
template <void (*F)()>
Value action(Args) {
    F();
    return Value();
}

// A variable that does not exist and one that holds something other than text both give an empty
// string, so callers need no test of their own.
std::string text_of_var(const char* name) {
    const Value* v = rt::memvars().find(name);
    return v && v->is_text() ? v->text() : std::string();
}

}  // namespace

// Fills the registry with the names of this module. The names are the interface: renaming one
// breaks the callers that look it up by text, even though the C++ code still compiles.
void register_printers_functions(rt::FunctionRegistry& r) {
    r.add("SETCHANGEPRN", flag_setter<SETCHANGEPRN, GETCHANGEPRN>);
    r.add("GETCHANGEPRN", [](Args) { return Value(GETCHANGEPRN()); });
    r.add("SETCHOICESCRN", flag_setter<SETCHOICESCRN, GETCHOICESCRN>);
    r.add("GETCHOICESCRN", [](Args) { return Value(GETCHOICESCRN()); });
    r.add("CZYT_PAR_DRUK", [](Args) {
        CZYT_PAR_DRUK();
        return Value();
    });
    r.add("PRNGETCONFIG", [](Args) {
        PRNGETCONFIG();
        return Value();
    });
    r.add("PRNSGETDEFAULT", [](Args) { return Value::integer(PRNSGETDEFAULT()); });
    r.add("PRNSCHOICE", [](Args) { return Value::integer(PRNSCHOICE()); });
    r.add("PRNSLIST", [](Args a) { return Value::integer(PRNSLIST(flag_of(a, 0), flag_of(a, 1), flag_of(a, 2))); });
    r.add("WINCHOICEPRNPROPERTY", [](Args) { return Value::integer(WINCHOICEPRNPROPERTY()); });
    // The argument is handed over as it is, not converted, because PRNSSETPRN takes a Value and
    // decides on its type itself.
    r.add("PRNSSETPRN", [](Args a) { return Value(PRNSSETPRN(arg(a, 0))); });
    r.add("PRNSSETDEFAULT", [](Args a) { return Value::integer(PRNSSETDEFAULT(int_or(a, 0, 0))); });
    r.add("WINPRNSETTORAP", [](Args a) { return Value(WINPRNSETTORAP(text_or(a, 0))); });
    r.add("WINPRNGETFROMRAP", [](Args a) { return Value(WINPRNGETFROMRAP(text_or(a, 0))); });
    r.add("PRNSSAVECONFIG", [](Args) { return Value(PRNSSAVECONFIG()); });
    r.add("WINPRNSSCAN", [](Args a) { return Value::integer(WINPRNSSCAN(text_or(a, 0))); });
    r.add("WINCHKPRINTER", [](Args a) { return Value(WINCHKPRINTER(text_or(a, 0))); });
    r.add("ISPRNDEVICE", [](Args a) { return Value::integer(ISPRNDEVICE(text_or(a, 0))); });
    r.add("ISPRNINWIN", [](Args a) { return Value(ISPRNINWIN(text_or(a, 0))); });
    r.add("ISPRNPDF", [](Args a) { return Value(ISPRNPDF(text_or(a, 0))); });
    r.add("ISVIRTUAL", [](Args a) { return Value(ISVIRTUAL(text_or(a, 0))); });
    r.add("CHECKNAME", [](Args a) { return Value(CHECKNAME(text_or(a, 0), text_or(a, 1))); });
    r.add("PRNSLISTCONFIG", [](Args a) { return PRNSLISTCONFIG(flag_of(a, 0)); });
    r.add("WINISPRNDEFAULT", [](Args) { return Value::integer(WINISPRNDEFAULT()); });
    r.add("WINPRNINITCONFIG", [](Args a) {
        // Works on a copy of the caller's array. When the second argument is no array, the routine
        // starts from an empty configuration instead of failing.
        PrinterConfig c = arg(a, 1).is_array() ? arg(a, 1).array_items() : PrinterConfig{};
        const bool ok = WINPRNINITCONFIG(text_or(a, 0), c);
        // The filled configuration goes back into the second slot even when the routine reported
        // failure. The size test is needed because the slot exists only if the caller passed that
        // argument.
        if (a.size() > 1) a[1] = Value::array(std::move(c));
        return Value(ok);
    });
    r.add("WINPRNINITPGPRMS", [](Args a) {
        // The array is both input and output here, so without one there is nothing to fill and the
        // call ends early.
        if (a.empty() || !a[0].is_array()) return Value();
        PrinterConfig c = a[0].array_items();
        WINPRNINITPGPRMS(c);
        // The routine changed a local copy; without this assignment the argument slot would keep
        // the old values.
        a[0] = Value::array(std::move(c));
        return Value();
    });
    r.add("WINPRNSREAD", [](Args) { return Value::integer(WINPRNSREAD()); });
    r.add("PRNSSYNCHR", [](Args) {
        PRNSSYNCHR();
        return Value();
    });
    r.add("WINPRNSCHECKDEF", [](Args) {
        WINPRNSCHECKDEF();
        return Value();
    });
    r.add("SETDEFPRINTER", [](Args a) { return Value(SETDEFPRINTER(text_or(a, 0))); });
    r.add("WINPRNADDWIN", [](Args) {
        WINPRNADDWIN();
        return Value();
    });
    r.add("SYSTEMPRNSTORE", [](Args) {
        SYSTEMPRNSTORE();
        return Value();
    });
    r.add("SYSTEMPRNRESTORE", [](Args) {
        SYSTEMPRNRESTORE();
        return Value();
    });
    r.add("PRNGETDOTDRIVER", [](Args a) { return Value(PRNGETDOTDRIVER(text_or(a, 0))); });
    r.add("WINDOTDRVRSLIST", [](Args) { return WINDOTDRVRSLIST(); });
    r.add("HTMLCONVERT", [](Args a) { return Value(HTMLCONVERT(text_or(a, 0))); });

    // The dialogs.
    r.add("WINPRNSET", [](Args a) { return Value::integer(WINPRNSET(int_or(a, 0, 1))); });
    r.add("WINPRNSSET", [](Args a) {
        WINPRNSSET(int_or(a, 0, 1));
        return Value();
    });
    // Two names lead to the same configuration dialog, so a change to this body affects both.
    for (const char* name : {"PRNSETCONFIG", "SETUP"})
        r.add(name, [](Args) {
            PRNSETCONFIG();
            return Value();
        });
    r.add("WINPRNSETPARAM", [](Args a) {
        const bool ok = WINPRNSETPARAM(int_or(a, 0, 0), text_or(a, 1), int_or(a, 2, 0));
        // The outcome is returned and, when a fourth argument was passed, stored there too, so
        // callers may use either way of reading it.
        if (a.size() > 3) a[3] = Value(ok);
        return Value(ok);
    });
    r.add("WINTSTRPT", [](Args) {
        WINTSTRPT();
        return Value();
    });
    r.add("WINTSTFRM", [](Args) {
        WINTSTFRM();
        return Value();
    });
    r.add("WINASSISTRPT", [](Args) { return Value(WINASSISTRPT()); });
    r.add("WINTSTPRNWIDTH", [](Args a) {
        Value lines = Value::array(0);
        for (const std::string& l : WINTSTPRNWIDTH(int_or(a, 0, 80))) lines.array_items().push_back(Value(l));
        return lines;
    });
    r.add("WINPRNFROMWIN", [](Args) {
        WINPRNFROMWIN();
        return Value();
    });
    r.add("WINADDPRN", [](Args) {
        WINADDPRN();
        return Value();
    });
    r.add("WINDELPRN", [](Args) {
        WINDELPRN();
        return Value();
    });
    r.add("WINUPDATEPRN", [](Args) {
        update_current();
        return Value();
    });
    r.add("WINPRNCHNG", [](Args a) {
        switch_to(int_or(a, 0, 1));
        return Value();
    });
    r.add("WINCLEARDEF", [](Args) {
        clear_other_defaults();
        return Value();
    });
    r.add("WINCHNGSTD", [](Args a) {
        change_kind(int_or(a, 0, 0));
        return Value();
    });
    r.add("WINNEWPRNS", [](Args) {
        // The routine returns plain strings, while callers by name expect an array Value, so the
        // list is rebuilt item by item. No new devices give an empty array, not an empty Value.
        Value out = Value::array(0);
        for (const std::string& d : new_devices()) out.array_items().push_back(Value(d));
        return out;
    });
    r.add("TSTDEVOUT", [](Args) { return Value(TSTDEVOUT()); });
    r.add("WINFONTSLIST", [](Args a) {
        Value out = Value::array(0);
        for (const std::string& f : WINFONTSLIST(text_or(a, 0), int_or(a, 1, 238)))
            out.array_items().push_back(Value(f));
        return out;
    });
    r.add("WINOEMFONTSLIST", [](Args a) {
        Value out = Value::array(0);
        for (const std::string& f : WINOEMFONTSLIST(text_or(a, 0))) out.array_items().push_back(Value(f));
        return out;
    });
    r.add("OKFONT", [](Args a) { return Value(OKFONT(text_or(a, 0), text_or(a, 1))); });
    r.add("WINREFRESHFONT", [](Args) {
        // Measures with the live configuration of the printer module. The result is a pair with
        // rows first and columns second; callers depend on that order.
        const auto [rows, cols] = WINREFRESHFONT(printer_module().config());
        return Value::array({Value::integer(rows), Value::integer(cols)});
    });
    r.add("CHKMARGINS", [](Args a) {
        PrinterConfig& c = printer_module().config();
        // c refers to the live configuration, which CHKMARGINS may change, so the state before the
        // call has to be copied first. Passing c twice would make the old and new values the same
        // object.
        const PrinterConfig before = c;
        return Value(CHKMARGINS(c, text_or(a, 0, "LRTB"), logical_or(a, 1, true), before));
    });

    // The report options screen; the filter routines work on its rows.
    r.add("OBWYDR", [](Args) { return Value(OBWYDR()); });
    // Without a text argument the name comes from the memory variable ZBIOR as it stands at the
    // moment of the call, or is empty when that variable is missing or not text.
    r.add("DEFWYD", [](Args a) { return Value(DEFWYD(text_or(a, 0, text_of_var("ZBIOR")))); });
    r.add("DEFWYDZ", [](Args a) {
        // An optional keeps "no text given" apart from "empty text given"; falling back to an
        // empty string would merge the two cases.
        return Value(DEFWYDZ(arg(a, 0).is_text() ? std::optional<std::string>(arg(a, 0).text()) : std::nullopt));
    });
    r.add("DEFWYDS", action<DEFWYDS>);
    r.add("DEFWYDF", action<DEFWYDF>);
    // Callers count from 1, the routine from 0: argument 3 becomes index 2. The lower limit of 1
    // is applied before subtracting, so 0 or a negative number becomes index 0 instead of wrapping
    // to a huge unsigned value.
    r.add("DEFWYDF1",
          [](Args a) { return Value(DEFWYDF1(static_cast<std::size_t>(std::max(1, int_or(a, 0, 1)) - 1))); });
    r.add("DEFWYDF2", [](Args a) {
        // Same step from counting by 1 to counting by 0 as in DEFWYDF1, with the same lower limit.
        // The upper end is not limited here.
        DEFWYDF2(static_cast<std::size_t>(std::max(1, int_or(a, 0, 1)) - 1));
        return Value();
    });
    r.add("DEFWYDT", action<DEFWYDT>);
    r.add("DEFWYDU", action<DEFWYDU>);
    r.add("DEFWYDP", action<DEFWYDP>);
    r.add("DEFWYDWL", action<DEFWYDWL>);
    r.add("ZEROSTAND", action<ZEROSTAND>);
    r.add("ZERODEF", action<ZERODEF>);
    r.add("ZEROTAB", action<ZEROTAB>);
    r.add("PINFORM", [](Args a) {
        PINFORM(int_or(a, 0, 0));
        return Value();
    });
    r.add("PINFDISP", [](Args a) {
        PINFDISP(int_or(a, 0, 0), text_or(a, 1, ""));
        return Value();
    });
    r.add("FILC", [](Args a) {
        FILC(int_or(a, 0, 1));
        return Value();
    });
    r.add("RAMFIL", action<RAMFIL>);
    r.add("RAMFIL1", action<RAMFIL1>);
    r.add("KOMCHOICE1", action<KOMCHOICE1>);
    r.add("KOMGET", action<KOMGET>);
    r.add("PROGINFO", [](Args a) {
        PROGINFO(text_or(a, 0, ""));
        return Value();
    });
    r.add("RAMWYDZ", [](Args) {
        const std::optional<std::string> name = RAMWYDZ();
        // An empty Value, not an empty string, tells the caller that no name was supplied.
        return name ? Value(*name) : Value();
    });
    r.add("NWYBUZ1", [](Args) {
        Value items = Value::array(0);
        for (const std::string& n : NWYBUZ1()) items.array_items().push_back(Value(n));
        return items;
    });
    r.add("TKASOW", [](Args) { return Value(TKASOW()); });
    r.add("SPRNAW", [](Args) {
        ReportOptionsSet* s = active_options();
        // With no active report options there are no conditions to check, so the answer is true
        // and the caller can go on. The same holds for SPRLUB below.
        return Value(!s || SPRNAW(s->rows));
    });
    r.add("SPRLUB", [](Args) {
        ReportOptionsSet* s = active_options();
        // Not a pure check: SPRLUB also normalises the joins in the active rows, which SYNFILTR
        // and FLT2NPOCZ then read. Calling it before them gives them a consistent list.
        return Value(!s || SPRLUB(s->rows));
    });
    r.add("SYNFILTR", [](Args) {
        ReportOptionsSet* s = active_options();
        if (!s) return Value("");
        // The new filter is stored in the active options as well as returned, so a later save of
        // the options writes the text that was built last.
        s->filter = SYNFILTR(s->rows, *active_columns(), s->case_sensitive);
        return Value(s->filter);
    });
    r.add("FLT2NPOCZ", [](Args) {
        Value lines = Value::array(0);
        // Without active options the result is an empty array, so callers can loop over it without
        // a test.
        if (ReportOptionsSet* s = active_options())
            for (const std::string& l : FLT2NPOCZ(s->rows, *active_columns())) lines.array_items().push_back(Value(l));
        return lines;
    });

    // Hooks a report module may supply; empty here.
    for (const char* hook : {"PROGSUMA", "JESTESC", "TST", "TEST"}) r.add(hook, [](Args) { return Value(); });
    r.add("PRNGETCODE", [](Args a) { return Value::integer(PRNGETCODE(int_or(a, 0, 0))); });
    r.add("PRNPARINTER", [](Args a) { return PRNPARINTER(int_or(a, 0, 0)); });
    r.add("PRNCONFSG", [](Args a) { return PRNCONFSG(arg(a, 0)); });
    r.add("SETONEDOCUMENT", [](Args a) { return Value(SETONEDOCUMENT(arg(a, 0))); });
    r.add("WYDLIBSUM", [](Args a) { return Value(WYDLIBSUM(arg(a, 0))); });
    r.add("SETFONT", [](Args a) { return SETFONT(arg(a, 0)); });
    // The first argument is passed on unconverted because only its being nil matters: nil makes
    // the result 0. The millimetres come second and default to 0. The three other margin functions
    // follow the same pattern.
    r.add("RECALCLEFTMARGIN", [](Args a) { return Value::number(RECALCLEFTMARGIN(arg(a, 0), num_or(a, 1, 0))); });
    r.add("RECALCTOPMARGIN", [](Args a) { return Value::number(RECALCTOPMARGIN(arg(a, 0), num_or(a, 1, 0))); });
    r.add("RECALCRIGHTMARGIN", [](Args a) { return Value::number(RECALCRIGHTMARGIN(arg(a, 0), num_or(a, 1, 0))); });
    r.add("RECALCBOTTOMMARGIN", [](Args a) { return Value::number(RECALCBOTTOMMARGIN(arg(a, 0), num_or(a, 1, 0))); });
    r.add("WINSUPERSCRIPT", [](Args a) {
        // The switch is the second argument; the first one is not read. WINSUBSCRIPT uses the same
        // layout.
        WINSUPERSCRIPT(flag_of(a, 1));
        return Value();
    });
    r.add("WINSUBSCRIPT", [](Args a) {
        WINSUBSCRIPT(flag_of(a, 1));
        return Value();
    });
    r.add("WINCHKOPRN", [](Args a) { return Value(WINCHKOPRN(text_or(a, 0))); });
    r.add("PLCONVERT", [](Args a) {
        if (a.size() > 1) a[1] = Value::integer(0);
        WINCONVERT(text_or(a, 0));
        return Value();
    });
    r.add("TMP", [](Args a) {
        const Value& record = arg(a, 0);
        // The element at index 10 is the record's eleventh, so the record must have more than 10
        // items. A shorter record, or a third argument that is no array, skips this step but not
        // the next one.
        if (a.size() > 2 && a[2].is_array() && record.is_array() && record.array_items().size() > 10)
            a[2].array_items().push_back(record.array_items()[10]);
        // Independent of the record: the second argument is added to the fourth whenever that one
        // is an array.
        if (a.size() > 3 && a[3].is_array()) a[3].array_items().push_back(arg(a, 1));
        return Value();
    });
    r.add("ISLPT", [](Args a) { return Value(ISLPT(text_or(a, 0))); });
    r.add("ZERF_ZM", [](Args) {
        // Resets only those of the six variables that already exist. A missing one is not created,
        // so the call leaves the set of variables as it was.
        for (const char* n : {"F_ZMMAX", "F_ZM", "F_PI", "F_WI", "F_KO", "F_DR"})
            if (Value* v = rt::memvars().find(n)) *v = Value("");
        return Value();
    });
}

}  // namespace hr
