/*
 * Makes the dialogs callable by name with untyped arguments. Each registered lambda picks its
 * arguments by position, converts them, fills in defaults for those not given, calls the typed
 * function on the shared console and wraps the answer in a Value; functions without an answer give
 * an empty Value. Results passed by reference are written back into the argument slots.
 * Registration also installs the dialog hooks and the opener's console interface, before the first
 * name is added.
 */
#include "screen/dialogs/dialogs_by_name.hpp"

#include "runtime/xbase/args.hpp"

#include <optional>
#include <string>
#include <vector>

#include "runtime/console/console.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/file_dialog.hpp"
#include "screen/dialogs/messages.hpp"
#include "screen/dialogs/odometer.hpp"
#include "screen/dialogs/opener_dialogs.hpp"

namespace hr {

namespace {

using rt::Value;
using namespace rt::args;

// A spinner argument is on when it is not empty.
bool not_empty(const Value& v) {
    if (v.is_nil()) return false;
    if (v.is_logical()) return v.logical();
    // Text counts by its length, so a single blank is on, while a number is on when it is not
    // zero. Kinds not tested here, such as arrays, are on.
    if (v.is_text()) return !v.text().empty();
    if (v.is_number()) return v.number() != 0;
    return true;
}

// A text argument; an empty one counts as not given (the defaults apply).
std::optional<std::string> text_opt(Args a, std::size_t i) {
    if (!arg(a, i).is_text() || arg(a, i).text().empty()) return std::nullopt;
    return arg(a, i).text();
}

}  // namespace

void register_dialog_functions(rt::FunctionRegistry& r) {
    install_dialog_hooks();
    set_opener_ui(console_opener_ui());
    r.add("MYALERT", [](Args a) { return MYALERT(rt::console(), a); });
    r.add("WIN_GETSAVEFILENAME", [](Args a) {
        // A third argument that is not an array of text pairs gives no filters, and the dialog
        // then offers its own "*.*" entry. The filter index counts from 1.
        return Value(WIN_GETSAVEFILENAME(rt::console(), text_or(a, 0), text_opt(a, 1), file_filters(arg(a, 2)),
                                         int_or(a, 3, 524290), text_or(a, 4), text_or(a, 5), int_or(a, 6, 1)));
    });
    r.add("WIN_GETOPENFILENAME", [](Args a) {
        return Value(WIN_GETOPENFILENAME(rt::console(), text_or(a, 0), text_opt(a, 1), file_filters(arg(a, 2)),
                                         int_or(a, 3, 524288), text_or(a, 4), text_or(a, 5), int_or(a, 6, 1)));
    });
    r.add("WIN_OPENSAVEFILE", [](Args a) {
        // The typed function fills in handle and name by reference, so both need local variables
        // here.
        int handle = -1;
        std::string name = text_or(a, 1);
        const bool ok =
            WIN_OPENSAVEFILE(rt::console(), handle, name, text_opt(a, 2), file_filters(arg(a, 3)), int_or(a, 4, 524290),
                             text_or(a, 5), text_or(a, 6), int_or(a, 7, 1), logical_or(a, 8, false));
        // The slots are written on success alone: after a cancel or a failed open the arguments
        // keep their values. The size checks cover calls made with fewer arguments.
        if (ok) {
            if (!a.empty()) a[0] = Value::integer(handle);
            if (a.size() > 1) a[1] = Value(name);
        }
        return Value(ok);
    });
    // Title, flags and start folder are arguments 0, 1 and 3; argument 2 is not read.
    r.add("WIN_BROWSEFORFOLDER", [](Args a) {
        return Value(C_BROWSEFORFOLDER(rt::console(), text_opt(a, 0), int_or(a, 1, 80), text_opt(a, 3)));
    });
    // The same dialog with the arguments one place further on: title, flags and start folder are
    // 1, 2 and 4, and arguments 0 and 3 are not read.
    r.add("C_BROWSEFORFOLDER", [](Args a) {
        return Value(C_BROWSEFORFOLDER(rt::console(), text_opt(a, 1), int_or(a, 2, 80), text_opt(a, 4)));
    });
    r.add("DLGALERTPROLOG", [](Args a) {
        std::optional<std::string> color, title;
        // Unlike text_opt, an empty text counts as given here: an empty title stays empty instead
        // of becoming the default one.
        if (arg(a, 4).is_text()) color = arg(a, 4).text();
        if (arg(a, 6).is_text()) title = arg(a, 6).text();
        // A missing row or column becomes -1, which centres the window. A missing height or width
        // becomes 1.
        DLGALERTPROLOG(rt::console(), int_opt(a, 0).value_or(-1), int_opt(a, 1).value_or(-1), int_opt(a, 2).value_or(1),
                       int_opt(a, 3).value_or(1), color, logical_or(a, 5, true), title);
        return Value();
    });
    r.add("DLGALERTEPILOG", [](Args) {
        DLGALERTEPILOG(rt::console());
        return Value();
    });
    r.add("VACHOICE", [](Args a) {
        std::vector<std::string> items;
        // An element that is not text becomes an empty item instead of being skipped, so the items
        // after it keep their positions.
        if (arg(a, 2).is_array())
            for (const auto& v : arg(a, 2).array_items()) items.push_back(v.is_text() ? v.text() : std::string());
        return Value::integer(VACHOICE(rt::console(), int_opt(a, 0).value_or(0), int_opt(a, 1).value_or(0), items,
                                       int_opt(a, 3).value_or(1), text_or(a, 4), help_names(arg(a, 5))));
    });
    r.add("SETKBUFFER", [](Args a) {
        SETKBUFFER(text_or(a, 0));
        return Value();
    });
    r.add("MYALCHADD", [](Args a) { return MYALCHADD(arg(a, 0), arg(a, 1), arg(a, 2)); });
    r.add("MYALCHSED", [](Args a) { return Value(MYALCHSED(text_or(a, 0), arg(a, 1))); });
    // A second name for the same call as MYALCHSED.
    r.add("CHOOSED", [](Args a) { return Value(MYALCHSED(text_or(a, 0), arg(a, 1))); });
    r.add("CHOOSER", [](Args a) {
        return Value(
            CHOOSER(rt::console(), text_or(a, 0), multi_items(arg(a, 1)), text_or(a, 2), not_empty(arg(a, 3))));
    });
    r.add("ODOMETER1", [](Args a) {
        // The last argument goes through not_empty, so a logical, a number or a text can switch
        // the spinner on.
        ODOMETER1(rt::console(), text_or(a, 0), text_or(a, 1), num_or(a, 2, 0), num_or(a, 3, 0), not_empty(arg(a, 4)));
        return Value();
    });
    r.add("ODOMETER0", [](Args a) {
        ODOMETER0(rt::console(), text_or(a, 0));
        return Value();
    });
    r.add("ODOMETER2", [](Args a) {
        ODOMETER2(rt::console(), text_or(a, 0), text_or(a, 1), num_or(a, 2, 0), num_or(a, 3, 0), text_or(a, 4),
                  num_or(a, 5, 0), num_or(a, 6, 0), not_empty(arg(a, 7)));
        return Value();
    });
    r.add("ODOMETERYY", [](Args a) {
        // Without a row the box goes to the last row of the console.
        ODOMETERYY(rt::console(), int_opt(a, 0).value_or(rt::console().maxrow()), num_or(a, 1, 0), num_or(a, 2, 0),
                   text_or(a, 3));
        return Value();
    });
    r.add("SMIGLO", [](Args a) {
        SMIGLO(rt::console(), int_opt(a, 0).value_or(0), int_opt(a, 1).value_or(0));
        return Value();
    });
    r.add("CMT", [](Args a) {
        CMT(rt::console(), text_or(a, 0));
        return Value();
    });
    r.add("KOMENT", [](Args a) {
        // Seconds and position are passed on as optional values, so KOMENT itself decides what a
        // missing one means.
        return Value::integer(
            KOMENT(rt::console(), text_or(a, 0), num_opt(a, 1), logical_or(a, 2, false), int_opt(a, 3), int_opt(a, 4)));
    });
    r.add("CZEKAJ",
          [](Args a) { return Value::integer(CZEKAJ(rt::console(), text_or(a, 0), logical_or(a, 1, false))); });
    r.add("UWAGA", [](Args a) {
        // Just the first character of the third argument is used; 0 stands for none, which also
        // avoids reading an empty string.
        std::string d = text_or(a, 2);
        return Value(UWAGA(rt::console(), text_or(a, 0), logical_or(a, 1, true), d.empty() ? 0 : d[0]));
    });
    r.add("PRZERWA", [](Args) { return Value::integer(PRZERWA(rt::console())); });
    // The type of the first argument tells the two forms apart: (5, "text", 3) carries a row,
    // while ("text", 3) has none and its other arguments sit one place earlier.
    r.add("KOMUWAGA", [](Args a) {
        // KOMUWAGA([row,] text, seconds)
        if (arg(a, 0).is_number())
            KOMUWAGA(rt::console(), int_opt(a, 0), text_or(a, 1), num_opt(a, 2));
        else
            KOMUWAGA(rt::console(), std::nullopt, text_or(a, 0), num_opt(a, 1));
        return Value();
    });
    r.add("ADDCONTEXTMENU", [](Args a) { return Value(ADDCONTEXTMENU(rt::console(), arg(a, 0), arg(a, 1))); });
    r.add("CLEARCONTEXT", [](Args a) {
        CLEARCONTEXT(logical_or(a, 0, false));
        return Value();
    });
    r.add("SETCONTEXT", [](Args) {
        SETCONTEXT();
        return Value();
    });
    for (const char* name : {"MSGEXCLAMATION", "MSGSTOP", "MSGOKCANCEL", "MSGYESNO"})
        r.add(name, [](Args) { return Value(); });
}

}  // namespace hr
