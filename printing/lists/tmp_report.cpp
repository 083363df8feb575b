/*
 * Prints or previews a report made of ready-made text lines. The caller's block puts the lines
 * into a temporary table, one per record in the field TXT, and the general report run then takes
 * them from there. Opening the table, declaring the private variables, filling, committing and
 * going to the top must come in that order, since the heading and line functions read the current
 * record and the variables TMPHEAD and LW. The table lives only as long as the run and is closed
 * and erased at its end.
 */
#include "printing/lists/tmp_report.hpp"

#include <algorithm>

#include "catalog/descriptor.hpp"
#include "catalog/opener.hpp"
#include "printing/preview.hpp"
#include "printing/report_run.hpp"
#include "runtime/console/console.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/frame/frame.hpp"
#include "screen/output/output_routing.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;
using namespace rt::args;

namespace {

rt::dbf::WorkArea& tmp_area() { return rt::dbf::Workspace::instance().area(kTmpArea); }

// A closed area, the end of the table and a TXT that holds no text all read as an empty line, so
// the callers need no checks of their own.
std::string tmp_text() {
    rt::dbf::WorkArea& wa = tmp_area();
    if (!wa.used() || wa.eof()) return "";
    const Value v = wa.get("TXT");
    return v.is_text() ? v.text() : std::string();
}

// TMPHEAD is looked up at each call, so what the fill block stored there is seen; a missing
// variable, a shorter array or an element that is not text gives an empty heading.
std::string head_item(std::size_t i) {
    const Value* h = rt::memvars().find("TMPHEAD");
    if (!h || !h->is_array() || i >= h->array_items().size()) return "";
    const Value& v = h->array_items()[i];
    return v.is_text() ? v.text() : std::string();
}

// The fallback of 80 equals the TXT length that TMPOPEN gives a table without a field list.
int field_width() {
    rt::dbf::WorkArea& wa = tmp_area();
    if (!wa.used()) return 80;
    for (std::size_t i = 0; i < wa.field_count(); ++i)
        if (rt::upper(wa.field(static_cast<int>(i)).name) == "TXT") return wa.field(static_cast<int>(i)).len;
    return 80;
}

// LW holds the row last written, so it is raised before the text goes out: with LW at 4 the text
// lands on row 5.
void next_line(std::string_view text) {
    set_run_number("LW", run_number("LW") + 1);
    WINDEVPOS(static_cast<int>(run_number("LW")), 0);
    WINDEVOUT(Value(std::string(text)));
}

void WNAGTMP() {
    const std::string header = head_item(2);
    // A heading may be wider than the lines: a TXT of 80 with a heading of 100 characters gives a
    // width of 100.
    const int width = std::max(field_width(), static_cast<int>(header.size()));
    N_POCZ(width, Value(head_item(0)), Value(head_item(1)), Value());
    if (!rt::fmt::empty_text(header)) next_line(header);
}

// A leading space marks a line with a prefix of two bytes: the value of the second goes to
// SPR_STRONY, and the text starts at the third. A space, a byte of value 5 and "Razem" call
// SPR_STRONY(5) and write "Razem"; when that call returns false, the line is not written.
void WLINTMP() {
    const std::string t = tmp_text();
    if (!t.empty() && t[0] == ' ') {
        // Without the cast, a byte above 127 could turn into a negative number where char is
        // signed.
        const int need = t.size() > 1 ? static_cast<unsigned char>(t[1]) : 0;
        if (!SPR_STRONY(need)) return;
        next_line(rt::fmt::rtrim(t.size() > 2 ? std::string_view(t).substr(2) : std::string_view()));
    } else {
        next_line(rt::fmt::rtrim(t));
    }
}

void ENAGTMP() {
    RAMA(head_item(0));
    const std::string header = head_item(2);
    const Value* colour = rt::memvars().find("C_1");
    WINDEVPOS(kPreviewMenuRow + 2, 2);
    WINDEVOUT(Value(rt::fmt::padr(rt::fmt::empty_text(header) ? head_item(0) : header, 77)),
              colour && colour->is_text() ? colour->text() : std::string());
    // The preview of ready-made lines has nothing to search or group by.
    if (Value* menu = rt::memvars().find("WM_P"); menu && menu->is_array()) {
        auto& items = menu->array_items();
        // Indexes count from zero, so these are the fifth and sixth entries; a shorter menu is
        // left as it is.
        for (std::size_t i : {std::size_t{4}, std::size_t{5}})
            if (i < items.size()) items[i] = Value(false);
    }
}

void ELINTMP(int row) {
    std::string t = tmp_text();
    // The prefix that WLINTMP acts on is only cut off here, so the preview shows the same text as
    // the printout.
    if (!t.empty() && t[0] == ' ') t = t.size() > 2 ? t.substr(2) : std::string();
    WINDEVPOS(row, 2);
    WINDEVOUT(Value(rt::fmt::padr(t, 77)));
}

}  // namespace

// Gives the name of the new table, or nothing on failure. The table stays open in kTmpArea, and
// closing and erasing it is left to the caller.
std::optional<std::string> TMPOPEN(const Value& fields) {
    std::error_code ec;
    rt::fs::TempFile reserved = rt::fs::make_temp_file("", "$", ".DBF", ec);
    if (ec) return std::nullopt;
    const std::string name = reserved.name();
    // Only the name is kept; the reserved file goes before DBFOPEN is called with that name.
    reserved.remove();
    Value field_list =
        fields.is_array() && !fields.array_items().empty()
            ? fields
            : Value::array({Value::array({Value("TXT"), Value("C"), Value::integer(80), Value::integer(0)})});
    Value desc = Value::array({Value::integer(kTmpArea), Value("TMP"), Value(".\\"), Value(), Value(name), Value(),
                               Value(), Value::array(0), field_list});
    std::optional<Descriptor> d = descriptor_from_value(desc);
    if (!d) return std::nullopt;
    d->folder = ".\\";
    // An rt::Error while opening ends like a refused opening, so callers have one kind of failure
    // to handle.
    try {
        rt::ProtectedSection guard;
        if (!DBFOPEN(*d, "AEX")) return std::nullopt;
    } catch (const rt::Error&) {
        return std::nullopt;
    }
    return name;
}

void TMPADDLINE(const std::string& text) {
    rt::dbf::WorkArea& wa = tmp_area();
    if (!wa.used()) return;
    wa.append_blank();
    wa.put("TXT", Value(text));
}

// True only when WYDRUK ran and returned true; a table that cannot be opened, a fill block that
// does not return true and a table without records all give false.
bool TMPREPORT(const Value& fill_block, const Value& fields, const Value& run_at_once) {
    RT_PROC("TMPREPORT");
    rt::Console* c = rt::has_console() ? &rt::console() : nullptr;
    const std::string screen = c ? c->save_screen(0, 0, c->maxrow(), c->maxcol()) : std::string();
    auto restore = [&] {
        if (c) c->restore_screen(0, 0, c->maxrow(), c->maxcol(), screen);
    };
    // Noted before TMPOPEN, so that the caller's work area can be selected again at the end.
    const int area_before = rt::dbf::Workspace::instance().current_number();
    const std::optional<std::string> file = TMPOPEN(fields);
    if (!file) {
        if (c) alert(*c, "Brak dostępu do zbioru tymczasowego!"_cp);
        return false;
    }
    // Cleans up on every way out, exceptions included. The table is closed before its file is
    // erased, and errors are swallowed because one leaving a destructor would end the program.
    struct Erase {
        std::string file;
        int area;
        ~Erase() {
            try {
                rt::dbf::Workspace& ws = rt::dbf::Workspace::instance();
                ws.area(kTmpArea).close();
                std::error_code ec;
                rt::fs::erase_file(file, ec);
                ws.select(area);
            } catch (...) {}
        }
    } erase{*file, area_before};

    bool ran = false;
    {
        rt::PrivateScope vars;
        for (const char* n : {"NT", "NZ", "ZB", "ZBS"}) vars.declare(n, Value("TMP"));
        // Declared before the fill block runs, so the block can set the headings: the first two go
        // to N_POCZ, the third is the line above the text.
        vars.declare("TMPHEAD", Value::array({Value(""), Value(""), Value("")}));
        vars.declare("T", Value("D"));
        vars.declare("LW", Value::integer(0));
        vars.declare("LS", Value::integer(1));
        vars.declare("LP", Value::integer(0));
        vars.declare("TWYB", Value(" "));
        rt::dbf::Workspace::instance().select(kTmpArea);
        const Value filled = fill_block.is_block() ? rt::eval_block(fill_block) : Value();
        // Only a logical true goes on; a missing block or any other result cancels the report.
        if (filled.is_logical() && filled.logical()) {
            restore();
            // The fill block may have left another work area selected.
            rt::dbf::Workspace::instance().select(kTmpArea);
            rt::dbf::WorkArea& wa = tmp_area();
            wa.commit();
            // Appending leaves the table at its last record, and the report has to start from the
            // first.
            wa.go_top();
            if (!wa.eof()) {
                // Only the type of the argument counts, not its text.
                if (run_at_once.is_text()) {
                    WYDRUKUJ(Value(), Value());
                    // Back to the first record, so that WYDRUK starts there wherever WYDRUKUJ left
                    // the table.
                    wa.go_top();
                    vars.declare("czy_zb", Value(true));
                }
                ran = WYDRUK();
            }
        }
    }
    tmp_area().close();
    restore();
    return ran;
}

void register_tmp_report_functions(rt::FunctionRegistry& r) {
    r.add("TMPOPEN", [](Args a) {
        std::optional<std::string> f = TMPOPEN(arg(a, 0));
        return f ? Value(*f) : Value();
    });
    r.add("TMPADDLINE", [](Args a) {
        TMPADDLINE(text_or(a, 0));
        return Value();
    });
    r.add("TMPREPORT", [](Args a) { return Value(TMPREPORT(arg(a, 0), arg(a, 1), arg(a, 2))); });
    r.add("WGLOTMP", [](Args) { return Value(); });
    r.add("WNAGTMP", [](Args) {
        WNAGTMP();
        return Value();
    });
    r.add("WLINTMP", [](Args) {
        WLINTMP();
        return Value();
    });
    r.add("ENAGTMP", [](Args) {
        ENAGTMP();
        return Value();
    });
    r.add("ELINTMP", [](Args a) {
        // The default row is the one just below the heading that ENAGTMP writes.
        ELINTMP(int_or(a, 0, kPreviewMenuRow + 3));
        return Value();
    });
}

}  // namespace hr
