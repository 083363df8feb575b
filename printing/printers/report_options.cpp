/*
 * Turns rows of filter conditions into a filter expression and readable lines, checks them, and
 * stores or loads them together with the other report options. In a row list, column 0 marks the
 * end, and the routines here stop at it. SPRNAW and SPRLUB are meant to run before the text is
 * built, since SPRLUB also fixes the joins. The second half gives access to the printer module:
 * its code table, configuration, one-document mode, and margins worked out for the page printer.
 * Two settings, a summing flag and a font, live in a small state object that a registered reset
 * returns to its defaults.
 */
#include "printing/printers/report_options.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/alert_hook.hpp"
#include "common/values.hpp"
#include "printing/printer_module.hpp"
#include "printing/printers/printer_open.hpp"
#include "printing/std_printer.hpp"
#include "runtime/console/console.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/settings.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/memfile.hpp"
#include "runtime/xbase/sets.hpp"
#include "runtime/xbase/transform.hpp"
#include "screen/dialogs/dialog.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

// The depth is simply the length, so the text must hold parentheses and nothing else; a blank
// would count as one more.
int depth(std::string_view parens) { return static_cast<int>(parens.size()); }

// Columns count from 1. Any number outside the list gives an empty string, which is static so that
// the returned reference stays valid.
const std::string& at(const std::vector<std::string>& v, int column) {
    static const std::string none;
    return column >= 1 && column <= static_cast<int>(v.size()) ? v[static_cast<std::size_t>(column - 1)] : none;
}

using rt::fmt::trimmed;

}  // namespace

bool SPRNAW(const std::vector<FilterRow>& rows) {
    int open = 0;
    for (const FilterRow& r : rows) {
        if (r.column == 0) break;
        // Parentheses around one condition cancel out.
        open += depth(r.left) - depth(r.right);
        // More closed than opened at this point is an error that later rows cannot repair: a ")"
        // in row 1 and a "(" in row 2 would add up to 0. Leaving the loop at -1 keeps the result
        // non-zero, so the warning follows.
        if (open < 0) break;
    }
    if (open == 0) return true;
    show_alert("Błędne ustawienie nawiasów !!"_cp);
    return false;
}

// Checks all relations first and changes joins only afterwards, so a refused list comes back
// unaltered. Joins ' ', 'U', '&' become '&', 'U', ' ': a missing one means "and", and the last row
// has nothing to join to.
bool SPRLUB(std::vector<FilterRow>& rows) {
    std::size_t n = 0;
    while (n < rows.size() && rows[n].column != 0) ++n;
    for (std::size_t i = 0; i < n; ++i)
        if (trimmed(rows[i].relation).empty()) {
            show_alert("Błędnie zdefiniowane relacje !"_cp);
            return false;
        }
    for (std::size_t i = 0; i < n; ++i)
        if (rows[i].join == ' ') rows[i].join = '&';
    if (n > 0) rows[n - 1].join = ' ';
    return true;
}

// Writes a value as source text for the expression compiler. Dates go through ctod with the
// current date settings, so the filter has to be evaluated under the same date format to mean the
// same day.
std::string filter_literal(const Value& value) {
    if (value.is_date()) return "ctod(\"" + rt::fmt::dtoc(value.date(), rt::settings()) + "\")";
    if (value.is_number()) return rt::fmt::str_trimmed(value.num(), rt::settings());
    const std::string t = value.is_text() ? value.text() : text_of(value);
    // Picks a quote that does not occur in the text, since the closing quote would otherwise come
    // too early.
    if (t.find('"') == std::string::npos) return "\"" + t + "\"";
    if (t.find('\'') == std::string::npos) return "'" + t + "'";
    // Both kinds of quotes: double-quoted pieces joined by CHR(34), so the value never ends its literal.
    std::string out = "(";
    std::size_t at = 0;
    for (;;) {
        // Cuts at each double quote. The text a"b'c becomes ("a"+CHR(34)+"b'c"); the outer
        // parentheses keep the sum together when an operator or a function is put around it.
        const std::size_t q = t.find('"', at);
        out += "\"" + t.substr(at, q == std::string::npos ? q : q - at) + "\"";
        if (q == std::string::npos) break;
        out += "+CHR(34)+";
        at = q + 1;
    }
    return out + ")";
}

// Appends one condition per row, with its parentheses and join. With case ignored, field F,
// relation "= " and text ab give upper(F)= upper("ab"). The relation codes are two characters
// wide, so "$ " includes its blank.
std::string SYNFILTR(const std::vector<FilterRow>& rows, const FilterColumns& columns, bool case_sensitive) {
    std::string out;
    for (const FilterRow& r : rows) {
        if (r.column == 0) break;
        const std::string field = trimmed(at(columns.fields, r.column));
        const bool text = !r.value.is_date() && !r.value.is_number();
        std::string lit = filter_literal(r.value);
        std::string fld = field;
        std::string cond;
        if (r.relation == "$ " && !text) {
            // A date column: the month number typed equals the date's month.
            if (r.value.is_date()) lit = std::to_string(r.value.date().ymd().month);
            cond = lit + "= month(" + fld + ")";
        } else {
            if (text && !case_sensitive) {
                // Both sides are raised to upper case; changing only one would make mixed-case
                // values miss.
                lit = "upper(" + lit + ")";
                fld = "upper(" + fld + ")";
            }
            // "$" asks whether its left side occurs in its right side, so the literal goes first
            // here, while other relations start with the field.
            cond = r.relation == "$ " ? lit + "$ " + fld : fld + r.relation + lit;
        }
        out += r.left + cond + r.right;
        if (r.join == '&') out += ".and.";
        if (r.join == 'U') out += ".or.";
    }
    // The last row may still carry a join, for example when SPRLUB has not run; a dangling
    // operator would make the expression invalid.
    if (out.ends_with(".and.")) out.resize(out.size() - 5);
    if (out.ends_with(".or.")) out.resize(out.size() - 4);
    return out;
}

// Builds the same conditions for a reader, with column names and pictures instead of fields and
// literals. Unlike SYNFILTR it does not remove a join after the last row, so SPRLUB should have
// blanked it before.
std::vector<std::string> FLT2NPOCZ(const std::vector<FilterRow>& rows, const FilterColumns& columns) {
    std::vector<std::string> out;
    for (const FilterRow& r : rows) {
        if (r.column == 0) break;
        const std::string picture = at(columns.pictures, r.column);
        std::string shown = rt::transform_value(r.value, picture);
        if (r.value.is_text()) shown = "\"" + shown + "\"";
        std::string line = r.left + " " + at(columns.names, r.column) + r.relation + shown + " " + r.right;
        if (r.join == '&') line += " i ";
        if (r.join == 'U') line += " lub ";
        out.push_back(std::move(line));
    }
    return out;
}

// ---- standards

std::string dew_row_text(const FilterRow& r) {
    // Fixed positions that dew_row_from_text relies on: 0-1 left, 2-3 right, 4-5 column, 6 join,
    // 7-8 relation, 9 type letter, value from 10. Left "(", no right, column 3, join '&', relation
    // "= " and number 12 give "(    3&= N12".
    std::string out = rt::fmt::padr(r.left, 2) + rt::fmt::padr(r.right, 2) + rt::fmt::padl(std::to_string(r.column), 2);
    out += r.join;
    out += rt::fmt::padr(r.relation, 2);
    if (r.value.is_number()) {
        out += "N" + rt::fmt::str_trimmed(r.value.num(), rt::settings());
    } else if (r.value.is_date()) {
        out += "D" + rt::fmt::dtoc(r.value.date(), rt::settings());
    } else {
        out += "C" + (r.value.is_text() ? r.value.text() : std::string());
    }
    return out;
}

std::optional<FilterRow> dew_row_from_text(std::string_view t) {
    // Ten characters are the fixed part, so a row with an empty value is still accepted. A leading
    // "!" is the end mark written by save_report_standard.
    if (t.size() < 10 || t.substr(0, 1) == "!") return std::nullopt;
    FilterRow r;
    r.left = trimmed(t.substr(0, 2));
    r.right = trimmed(t.substr(2, 2));
    r.column = std::atoi(std::string(t.substr(4, 2)).c_str());
    r.join = t[6];
    r.relation = std::string(t.substr(7, 2));
    const std::string value(t.substr(10));
    switch (t[9]) {
        case 'N':
            // The number of decimals is taken from the digits after the point, so 12.50 keeps two
            // and 12 has none.
            r.value = Value::number(
                std::atof(value.c_str()),
                value.find('.') == std::string::npos ? 0 : static_cast<int>(value.size() - value.find('.') - 1));
            break;
        case 'D': r.value = Value(rt::fmt::ctod(value, rt::settings())); break;
        default: r.value = Value(value); break;
    }
    // Column 0 means the end of the list elsewhere, so such a row must not get into it.
    if (r.column <= 0) return std::nullopt;
    return r;
}

bool save_report_standard(const std::string& path, const ReportOptionsSet& set) {
    std::vector<rt::MemEntry> entries = {{"DEW_WERS", Value(set.type)},
                                         {"DEW_SORT", Value(set.sort)},
                                         {"DEW_FILTR", Value(set.filter)},
                                         {"DEW_SUM", Value(set.sum)},
                                         {"DEW_FCASE", Value(set.case_sensitive)}};
    int n = 0;
    for (const FilterRow& r : set.rows) {
        // The format has 20 numbered places for rows; further rows are not saved.
        if (r.column == 0 || n == 20) break;
        entries.push_back({"DEW_FIL" + std::to_string(++n), Value(dew_row_text(r))});
    }
    // Marks the end after the last row. With all 20 places used there is no room for a mark, and
    // the loader stops by its own count.
    if (n < 20) entries.push_back({"DEW_FIL" + std::to_string(n + 1), Value("!")});
    try {
        rt::ProtectedSection guard;
        std::error_code ec;
        // The error code is not looked at, because a file that does not exist yet is the normal
        // case for a new standard.
        rt::fs::erase_file(path, ec);
        rt::write_mem_file(rt::fs::native_path(path), entries);
        return true;
    } catch (const rt::Error&) {
        return false;
    }
}

// An unreadable file gives nullopt, while a readable one with an unknown type or a failing filter
// is returned with valid set to false, so the caller can tell the cases apart and still see the
// contents.
std::optional<LoadedStandard> load_report_standard(const std::string& path, const std::vector<std::string>& types) {
    std::vector<rt::MemEntry> entries;
    try {
        rt::ProtectedSection guard;
        entries = rt::read_mem_file(rt::fs::native_path(path));
    } catch (const rt::Error&) {
        return std::nullopt;
    }
    auto find = [&](const std::string& name) -> const Value* {
        for (const rt::MemEntry& e : entries)
            if (e.name == name) return &e.value;
        return nullptr;
    };
    auto text = [&](const char* name, std::string deflt) {
        // Missing entries and entries of the wrong type both fall back to the default, so a
        // partial file still loads.
        const Value* v = find(name);
        return v && v->is_text() ? v->text() : deflt;
    };
    LoadedStandard out;
    ReportOptionsSet& s = out.set;
    s.type = text("DEW_WERS", "");
    s.sort = text("DEW_SORT", "1");
    s.filter = text("DEW_FILTR", "");
    s.sum = text("DEW_SUM", "NIE");
    const Value* fcase = find("DEW_FCASE");
    s.case_sensitive = fcase && fcase->is_logical() && fcase->logical();
    for (int n = 1; n <= 20; ++n) {
        const Value* v = find("DEW_FIL" + std::to_string(n));
        if (!v || !v->is_text()) break;
        std::optional<FilterRow> r = dew_row_from_text(v->text());
        // Rows must follow each other without a gap: the first missing, non-text or unreadable one
        // ends the list.
        if (!r) break;
        s.rows.push_back(std::move(*r));
    }
    // An empty list of types means that any type is accepted.
    if (!types.empty() && std::find(types.begin(), types.end(), s.type) == types.end()) out.valid = false;
    if (!trimmed(s.filter).empty()) {
        // Read from a file: only the restricted expressions.
        try {
            rt::ProtectedSection guard;
            // The value is dropped; what counts is whether the filter can be compiled and
            // evaluated in the present state, so the same file may be valid in one situation and
            // not in another.
            rt::compile(s.filter, rt::CompileMode::Pure)->eval();
        } catch (const rt::Error&) {
            out.valid = false;
        }
    }
    return out;
}

int PRNGETCODE(int code) {
    const std::vector<std::string>& labels = printer_module().code_labels();
    if (labels.empty()) {
        show_alert("Nie zainicjowany sterownik drukarki"_cp);
        return 0;
    }
    if (!rt::has_console()) return 0;
    // The first label belongs to code 5, hence the shift by 4. Code 7 preselects entry 3, and
    // choosing entry 3 returns 7. A code without a label starts at the first entry; leaving the
    // list without a choice returns 0.
    const int start = code >= 5 && code - 4 <= static_cast<int>(labels.size()) ? code - 4 : 1;
    const int choice = alert_list(rt::console(), "Wybierz kod sterujący"_cp, labels, start);
    return choice > 0 ? choice + 4 : 0;
}

// n selects the view: 1 the codes, 2 their labels, 3 the code numbers, anything else an empty
// Value. Three labels give the numbers 5, 6 and 7, matching PRNGETCODE.
Value PRNPARINTER(int n) {
    PrinterModule& m = printer_module();
    if (n == 1) return Value::array(m.codes());
    Value out = Value::array(0);
    for (std::size_t i = 0; i < m.code_labels().size(); ++i)
        out.array_items().push_back(n == 2 ? Value(m.code_labels()[i]) : Value::integer(static_cast<long long>(i + 5)));
    return n == 2 || n == 3 ? out : Value();
}

Value PRNCONFSG(const Value& config) {
    PrinterModule& m = printer_module();
    // Taken before the assignment, which overwrites the configuration. An argument that is no
    // array only reads it.
    Value old = Value::array(m.config());
    if (config.is_array()) m.config() = PrinterModule::extend_config(config.array_items());
    return old;
}

bool SETONEDOCUMENT(const Value& flag) {
    PrinterModule& m = printer_module();
    const bool old = m.one_document();
    // The mode can be on only for the page printer kind. Any argument but a logical true, even a
    // missing one, switches it off, so this function cannot be used just to read the mode.
    const bool on = flag.is_logical() && flag.logical() && m.kind() == prn::kKindStd;
    m.set_one_document(on);
    if (auto* std_prn = dynamic_cast<Win_StdPrn*>(m.printer().get())) std_prn->set_one_document(on);
    // Only the change from on to off ends the shared document: the kept printer is let go and the
    // open one closed. Switching off twice does nothing more.
    if (old && !on) {
        m.kept_printer().reset();
        close_printer();
    }
    return old;
}

namespace {

// Values that outlast a single call; the initial values here are also what the reset restores.
struct LibraryState {
    bool summing = false;
    Value font = Value("N");
};

LibraryState& library() {
    static LibraryState s;
    return s;
}

const rt::StateReset library_reset("printing: report options library", [] { library() = LibraryState{}; });

// Null when no printer is current or it is of another class, so each caller has to test the
// result.
Win_StdPrn* page_printer() { return dynamic_cast<Win_StdPrn*>(printer_module().printer().get()); }

// 25.4 millimetres make an inch. Fractions are cut, not rounded: 10 mm at 600 dpi is 236.2, which
// gives 236.
double dots(double mm, int dpi) { return std::floor(mm * dpi / 25.4); }

}  // namespace

bool WYDLIBSUM(const Value& flag) {
    const bool old = library().summing;
    // Anything but a logical value leaves the flag alone, so a call without an argument reads it.
    if (flag.is_logical()) library().summing = flag.logical();
    return old;
}

Value SETFONT(const Value& value) {
    Value old = library().font;
    // Any value except nil is stored, with no check of its type; nil only reads the current one.
    if (!value.is_nil()) library().font = value;
    return old;
}

double RECALCLEFTMARGIN(const Value& present, double mm) {
    Win_StdPrn* p = page_printer();
    // Of the first argument only nil matters. Nil, like the lack of a page printer, gives 0, which
    // a caller cannot tell from a margin of 0 mm.
    return present.is_nil() || !p ? 0 : dots(mm, p->print_quality());
}

double RECALCTOPMARGIN(const Value& present, double mm) {
    Win_StdPrn* p = page_printer();
    return present.is_nil() || !p ? 0 : dots(mm, p->print_quality());
}

double RECALCRIGHTMARGIN(const Value& present, double mm) {
    Win_StdPrn* p = page_printer();
    // The result is a position counted from the left margin, not a width of the margin: page width
    // 4960, 10 mm at 600 dpi and left margin 100 give 4960 - 236 - 100 + 1 = 4625.
    return present.is_nil() || !p ? 0 : p->page_width() - dots(mm, p->print_quality()) - p->left_margin() + 1;
}

double RECALCBOTTOMMARGIN(const Value& present, double mm) {
    Win_StdPrn* p = page_printer();
    // The vertical counterpart, counted from the top margin: height 7016, 10 mm at 600 dpi and top
    // margin 50 give 6731.
    return present.is_nil() || !p ? 0 : p->page_height() - dots(mm, p->print_quality()) - p->top_margin() + 1;
}

void WINSUPERSCRIPT(bool on) {
    if (Win_StdPrn* p = page_printer()) p->super_script(on);
}

void WINSUBSCRIPT(bool on) {
    if (Win_StdPrn* p = page_printer()) p->sub_script(on);
}

bool WINCHKOPRN(std::string_view name) {
    // Tests a printer by trying to create it through a temporary object. destroy() runs after a
    // failed create() as well.
    Win_StdPrn p{std::string(name)};
    const bool ok = p.create();
    p.destroy();
    return ok;
}

// Case is ignored but the rest must match exactly, so "lpt1" is accepted while "LPT1:" and "LPT2"
// are not.
bool ISLPT(std::string_view port) { return rt::upper(port) == "LPT1"; }

}  // namespace hr
