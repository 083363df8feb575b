/*
 * Walks records through a fetch block and prints them with nested groups, page heads and closing
 * lines. The run reads the printer settings, opens the document, then for each record prints the
 * headers that are due, updates the counter and the group values, prints the detail and fetches
 * the next record to see which groups end. All blocks go through print_block, which decides on
 * page breaks, and then write, which sends lines to the printer device or gathers them as
 * spreadsheet rows. The current line, page and interruption flag are shared by these steps.
 */
#include "printing/lists/list_print.hpp"

#include <algorithm>

#include "printing/lists/outline.hpp"
#include "printing/lists/sheet_rows.hpp"
#include "printing/printer_module.hpp"
#include "printing/report_run.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/device.hpp"
#include "runtime/console/pace.hpp"
#include "runtime/format/date.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/messages.hpp"
#include "screen/output/output_routing.hpp"
#include "startup/users/user.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

// call_with puts this many values after a block's own arguments and takes the same number back, so
// both loops depend on it.
constexpr std::size_t kVars = 10;
using Vars = std::array<Value, kVars>;

std::string number_text(double v) { return rt::fmt::str_trimmed(rt::fmt::Num{v, {0, 0}}, rt::settings()); }
std::string today() { return rt::fmt::dtoc(rt::Date::today(), rt::settings()); }

// A block called with its own arguments and the variables after them; the variables come back changed.
Value call_with(const Value& block, std::vector<Value> own, Vars& vars) {
    // Anything but a block gives NIL and leaves the variables as they were, so optional headers,
    // footers and key blocks need no check at the call.
    if (!block.is_block()) return Value();
    const std::size_t n = own.size();
    own.insert(own.end(), vars.begin(), vars.end());
    Value r = rt::eval_block(block, std::span<Value>(own));
    for (std::size_t i = 0; i < kVars; ++i) vars[i] = std::move(own[n + i]);
    return r;
}

// Values of different types differ, so a key going from the number 5 to the text "5" ends the
// group. Two NILs are equal, so a level without a key block never changes.
bool same_key(const Value& a, const Value& b) {
    if (a.type() != b.type()) return false;
    if (a.is_nil()) return true;
    if (a.is_array() || a.is_block() || a.is_object() || a.is_hash()) return a == b;
    return rt::xb_exact_equal(a, b);
}

// Counts 1, 2, 3 from a NIL start; a previous value that is not a number starts again at 1.
Value counter_default(const Value& previous) {
    return previous.is_number() ? Value::number(previous.number() + 1, 0) : Value::integer(1);
}

// One group level, the outermost first in the list. key belongs to the group being printed and
// next_key to the record just fetched; starts means that the header is still due.
struct Group {
    Value key_block, header, footer, accumulator, keep;
    Value value, key, next_key;
    bool starts = true;
};

// Gives NIL for a non-array or an index past the end. The result is a reference into the array, so
// it must not outlive it.
const Value& at(const Value& a, std::size_t i) {
    static const Value nil;
    return a.is_array() && i < a.array_items().size() ? a.array_items()[i] : nil;
}

// Lines of a title or header argument: a text, or a list of lines (texts, or rows of cells for a spreadsheet).
std::vector<Value> lines_in(Value v) {
    if (v.is_block()) v = rt::eval_block(v);
    std::vector<Value> out;
    if (v.is_text()) out.push_back(v);
    // An element that is neither text nor array becomes an empty line, which keeps the line count;
    // a whole argument of another type, such as NIL, gives no lines.
    if (v.is_array())
        for (const Value& x : v.array_items()) out.push_back(x.is_text() || x.is_array() ? x : Value(""));
    return out;
}

// The same as texts; a row of cells counts as an empty line.
std::vector<std::string> texts_of(const Value& v) {
    std::vector<std::string> out;
    for (const Value& x : lines_in(v)) out.push_back(x.is_text() ? x.text() : std::string());
    return out;
}

class ListPrinter {
public:
    explicit ListPrinter(const MyPrintArgs& a) : a_(a) {}

    int run();

private:
    // The lines of a block as they go out: texts, or rows of cells for a spreadsheet.
    std::vector<Value> lines_of(const Value& produced) const;
    // Prints one block; false once the print is interrupted.
    bool print_block(const Value& produced, int extra, bool new_page, bool closing);
    bool start_page();
    bool write(const std::vector<Value>& lines, std::size_t from, std::size_t count);
    bool esc_pressed();

    // Held by reference: the arguments must live as long as the printer.
    const MyPrintArgs& a_;
    // A spreadsheet has no pages: its rows are gathered and sent at the end.
    bool sheet_ = false;
    SheetRows rows_;
    int page_length_ = 66;
    bool auto_feed_ = true;
    int width_ = 0;
    // The next line to fill on the page, from 1; write moves it by one per element, so a text with
    // line breaks inside still counts as one.
    int line_ = 1;
    // 0 until the first block is printed, which is how print_block knows that the first page is
    // still to be started.
    int page_ = 0;
    std::vector<std::string> titles_, headers_;
    std::vector<Value> header_lines_;
    std::string new_page_code_, new_line_code_, init_code_, density_;
    bool interrupted_ = false;
    // The look for Esc, a few times a second.
    rt::Pace pace_;
};

std::vector<Value> ListPrinter::lines_of(const Value& produced) const {
    std::vector<Value> out;
    if (produced.is_text()) {
        out.push_back(produced);
    } else if (produced.is_array()) {
        const auto& items = produced.array_items();
        const bool only_texts = std::all_of(items.begin(), items.end(), [](const Value& v) { return v.is_text(); });
        // all_of is true for an empty list, so without this exit a spreadsheet would get a row
        // with no cells.
        if (items.empty()) return out;
        if (sheet_ && only_texts) {
            // A list of texts is one row of cells for a spreadsheet.
            out.push_back(produced);
        } else {
            // For a spreadsheet a list of rows: its texts stay text lines, which the rows of the run turn into
            // cells.
            for (const Value& v : items) out.push_back(v.is_text() || (sheet_ && v.is_array()) ? v : Value(""));
        }
    }
    return out;
}

// True once the user has chosen to stop; any answer but the first counts as stopping. On paper a
// note of the interruption is printed before returning, and the device goes back to the screen.
bool ListPrinter::esc_pressed() {
    if (!rt::has_console() || !pace_.due()) return false;
    rt::Console& c = rt::console();
    if (c.inkey() != rt::key::Esc) return false;
    const int answer = alert(c, "Naciścięto klawisz ESCape w trakcie wydruku"_cp, {"Kontynuować"_cp, "Przerwać"_cp}, 1);
    if (answer == 1) return false;
    if (!sheet_) {
        rt::output_device().set_device(rt::DeviceKind::Printer);
        WINDEVOUT(Value(new_line_code_ + "PRZERWANO RAPORT   dnia " + today() + new_line_code_));
        rt::output_device().set_device(rt::DeviceKind::Screen);
    }
    return true;
}

bool ListPrinter::start_page() {
    ++page_;
    line_ = 1;
    if (sheet_) {
        // The column heads, once; no titles, no paper, no page heading.
        for (const Value& h : header_lines_) rows_.add(h);
        return true;
    }
    // With manual feed the run waits for paper before every page, the first included. Refusing
    // sets interrupted_, which ends the run; with no console there is nobody to ask and printing
    // goes on.
    if (!auto_feed_ && rt::has_console()) {
        const std::string first = titles_.empty() ? std::string() : titles_.front();
        if (alert(rt::console(), first + ";" + " Str. " + number_text(page_) + ";Proszę załozyć papier na drukarkę"_cp,
                  {"Kontynuować"_cp, "Przerwać"_cp}, 1) != 1) {
            interrupted_ = true;
            return false;
        }
    }
    if (rt::has_console())
        CMT(rt::console(), "Trwa wydruk - klawisz 'Esc' przerywa drukowanie "_cp + " Str. " + number_text(page_));
    std::vector<Value> lead;
    lead.push_back(Value(page_ == 1 ? init_code_ : std::string()));
    // Page 1 gets no new page code, as nothing has been printed yet. The code leads the second
    // line, so the empty first line of a later page goes out ahead of it.
    const std::string start = (page_ > 1 ? new_page_code_ : std::string()) + density_;
    if (a_.with_headings) {
        const std::string left = "DATA " + today() + " ";
        const std::string right = " Str. " + number_text(page_);
        // The title is centred in what the date and page number leave: at width 80, with a
        // ten-character date and page 1, that is 80 - 16 - 7 = 57 columns.
        const int middle = std::max(0, width_ - static_cast<int>(left.size() + right.size()));
        lead.push_back(Value(start + left + rt::fmt::padc(report_module_title(), middle) + right));
    } else {
        lead.push_back(Value(start));
    }
    if (page_ == 1 && !titles_.empty()) {
        lead.push_back(Value(std::string(static_cast<std::size_t>(std::max(0, width_)), '=')));
        // The three bars and the 35-column firm field take 38 columns, so width 80 leaves 42 for
        // the title.
        const int inner = std::max(0, width_ - 38);
        std::vector<std::string> t = titles_;
        while (t.size() < 3) t.emplace_back();
        for (std::size_t i = 0; i < t.size(); ++i) {
            const std::string firm =
                i < 3 ? rt::fmt::padc(rt::fmt::alltrim(report_firm_line(7 + static_cast<int>(i))), 35)
                      : std::string(35, ' ');
            lead.push_back(Value("|" + rt::fmt::padc(t[i], inner) + "|" + firm + "|"));
        }
    }
    lead.push_back(Value(std::string(static_cast<std::size_t>(std::max(0, width_)), '-')));
    for (const std::string& h : headers_) lead.push_back(Value(h));
    return write(lead, 0, lead.size());
}

bool ListPrinter::write(const std::vector<Value>& lines, std::size_t from, std::size_t count) {
    if (sheet_) {
        for (std::size_t i = from; i < from + count && i < lines.size(); ++i) rows_.add(lines[i]);
        return true;
    }
    rt::OutputDevice& d = rt::output_device();
    // The device is the printer only while lines go out; between blocks it is the screen, where
    // messages and questions appear.
    d.set_device(rt::DeviceKind::Printer);
    for (std::size_t i = from; i < from + count && i < lines.size(); ++i) {
        const Value& l = lines[i];
        WINDEVOUT(Value((l.is_text() ? l.text() : std::string()) + new_line_code_));
        ++line_;
    }
    d.set_device(rt::DeviceKind::Screen);
    return true;
}

// Returns false only with interrupted_ set, and the run relies on this to tell a stop from a
// normal end. extra is the number of lines that must still fit after the block.
bool ListPrinter::print_block(const Value& produced_arg, int extra, bool new_page, bool closing) {
    if (interrupted_) return false;
    const std::vector<Value> lines = lines_of(produced_arg);
    const int n = static_cast<int>(lines.size());
    if (page_ == 0) {
        if (!start_page()) return false;
    } else if (!sheet_ && !a_.split_blocks && (new_page || line_ + n - 1 + extra > page_length_)) {
        if (!start_page()) return false;
    } else if (!sheet_ && a_.split_blocks && new_page) {
        if (!start_page()) return false;
    }
    if (esc_pressed()) {
        interrupted_ = true;
        return false;
    }
    if (!a_.split_blocks || sheet_) return write(lines, 0, lines.size());
    std::size_t done = 0;
    while (done < lines.size()) {
        int fit = page_length_ - line_ - 1 - extra;
        if (fit < 1) {
            if (!start_page()) return false;
            // Even a fresh page takes at least one line of the block.
            fit = std::max(1, page_length_ - line_ - 1 - extra);
        }
        const std::size_t portion = std::min(lines.size() - done, static_cast<std::size_t>(fit));
        write(lines, done, portion);
        done += portion;
        // Continues the example: line_ is now 65, so the next page is started at once, except
        // after the closing lines, which nothing follows.
        if (line_ + 1 == page_length_ && !closing && !start_page()) return false;
    }
    return true;
}

int ListPrinter::run() {
    Vars vars;
    const Value first = call_with(a_.fetch, {Value(true)}, vars);
    // With no first record the run ends before the document is started.
    if (!first.is_logical() || !first.logical()) return 0;

    struct ScreenBack {
        ~ScreenBack() { rt::output_device().set_device(rt::DeviceKind::Screen); }
    } screen_back;
    PrinterModule& m = printer_module();
    sheet_ = active_spreadsheet() != nullptr;
    page_length_ = m.lines_per_page();
    auto_feed_ = m.auto_feed();
    titles_ = texts_of(a_.titles);
    // A number sets only the line width and prints no column heads; otherwise the longest header
    // line sets it. A width of 0 falls back to the printer's page width.
    if (a_.headers.is_number()) {
        width_ = std::max(0, static_cast<int>(a_.headers.number()));
    } else {
        header_lines_ = lines_in(a_.headers);
        for (const Value& h : header_lines_) headers_.push_back(h.is_text() ? h.text() : std::string());
        for (const std::string& h : headers_) width_ = std::max(width_, static_cast<int>(h.size()));
    }
    if (width_ == 0) width_ = m.page_width();
    new_line_code_ = m.code(prn::kNewLine);
    new_page_code_ = m.code(prn::kNewPage);
    init_code_ = m.code(3);
    rt::output_device().set_device(rt::DeviceKind::Printer);
    density_ = PRNWIDTH(width_);
    rt::output_device().set_device(rt::DeviceKind::Screen);
    STARTPRINTDOC(a_.document_name.is_text() ? a_.document_name.text()
                                             : (titles_.empty() ? std::string() : titles_.front()));

    const Value line_block = a_.detail.is_block() ? a_.detail : at(a_.detail, 0);
    const Value counter_block = a_.detail.is_block() ? Value() : at(a_.detail, 1);
    std::vector<Group> groups;
    if (a_.groups.is_array()) {
        for (const Value& g : a_.groups.array_items()) {
            Group x;
            x.key_block = at(g, 0);
            x.header = at(g, 1);
            x.footer = at(g, 2);
            // A level without its own accumulator uses the counter block; without that too, its
            // value counts the records of the group.
            x.accumulator = at(g, 3).is_block() ? at(g, 3) : counter_block;
            x.keep = at(g, 4);
            groups.push_back(std::move(x));
        }
    }
    for (Group& g : groups) g.key = call_with(g.key_block, {Value()}, vars);

    auto next_value = [&](const Value& block, const Value& previous) {
        return block.is_block() ? call_with(block, {previous}, vars) : counter_default(previous);
    };
    // Closes groups from the innermost out to down_to: with three levels and down_to 1, level 2
    // and then level 1. The kept variables are passed because vars already belongs to the next
    // record.
    auto footers = [&](std::size_t down_to, Vars& kept) {
        for (std::size_t i = groups.size(); i-- > down_to;) {
            Group& g = groups[i];
            if (!print_block(call_with(g.footer, {g.key, g.value}, kept), 0, false, false)) return false;
        }
        return true;
    };

    int count = 0;
    Value counter;
    Vars kept;
    bool detail_printed = false;
    for (;;) {
        ++count;
        for (Group& g : groups) {
            if (!g.starts) continue;
            g.starts = false;
            g.value = Value();
            int extra = 0;
            bool new_page = false;
            const Value keep = g.keep.is_block() ? call_with(g.keep, {g.key}, vars) : g.keep;
            if (keep.is_number()) extra = std::max(0, static_cast<int>(keep.number()));
            // A logical keep asks for a new page, but not before the first detail line, so the
            // report does not open with a page of headings alone.
            if (keep.is_logical() && keep.logical()) new_page = detail_printed;
            if (!print_block(call_with(g.header, {g.key}, vars), extra, new_page, false)) break;
        }
        // The break above leaves only the loop over groups; this one ends the run.
        if (interrupted_) break;
        counter = next_value(counter_block, counter);
        for (std::size_t i = groups.size(); i-- > 0;)
            groups[i].value = next_value(groups[i].accumulator, groups[i].value);
        if (!print_block(call_with(line_block, {counter}, vars), 0, false, false)) break;
        detail_printed = true;
        // Must come before the fetch, which may change the variables for the next record.
        kept = vars;
        const Value more = call_with(a_.fetch, {Value(false)}, vars);
        if (!more.is_logical() || !more.logical()) {
            footers(0, kept);
            break;
        }
        // The outermost level whose key changed; groups.size() means none, and then no footer is
        // printed. The key blocks of all levels are called even after a change is found.
        std::size_t changed = groups.size();
        for (std::size_t i = 0; i < groups.size(); ++i) {
            Group& g = groups[i];
            g.next_key = call_with(g.key_block, {g.key}, vars);
            if (changed == groups.size() && !same_key(g.next_key, g.key)) changed = i;
        }
        if (!footers(changed, kept)) break;
        // Keys move on only after the footers, which still need the old ones. All levels inside
        // the changed one start again too, even if their own key stayed the same.
        for (std::size_t i = 0; i < groups.size(); ++i) {
            Group& g = groups[i];
            if (i >= changed) {
                g.key = g.next_key;
                g.starts = true;
            }
            g.next_key = Value();
        }
    }
    // Without headings there are no closing lines at all, not even the caller's.
    if (!interrupted_ && a_.with_headings) {
        const Value closing = a_.closing.is_block() ? call_with(a_.closing, {counter}, kept) : a_.closing;
        if (!lines_of(closing).empty()) {
            print_block(closing, 0, false, true);
        } else if (!sheet_) {
            print_block(Value::array({Value(""), Value(list_print_end_line())}), 0, false, true);
        }
    }
    // Rows gathered before an interruption are sent as well, and the document is ended either way.
    if (sheet_) rows_.send();
    ENDPRINTDOC();
    return interrupted_ ? -1 : count;
}

}  // namespace

int MYPRINT(const MyPrintArgs& a) {
    RT_PROC("MYPRINT");
    return ListPrinter(a).run();
}

int MYPRINT(std::span<Value> args) {
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : Value(); };
    // A flag that is not logical, NIL included, takes its default.
    auto flag = [&](std::size_t i, bool def) { return arg(i).is_logical() ? arg(i).logical() : def; };
    MyPrintArgs a;
    a.fetch = arg(0);
    a.detail = arg(1);
    a.groups = arg(2);
    a.titles = arg(3);
    a.headers = arg(4);
    a.closing = arg(5);
    a.with_headings = flag(6, true);
    a.split_blocks = flag(7, false);
    // Argument 9 (the headings in a spreadsheet) is no longer needed: a spreadsheet always gets the titles and
    // the column heads.
    a.document_name = arg(9);
    return MYPRINT(a);
}

// Date and time are read when the line is built, which in a run is after the last footer.
std::string list_print_end_line() {
    return "KONIEC RAPORTU   dnia " + today() + " godz." + rt::fmt::time_now() + "  WYKONAŁ: "_cp + USER_NAME();
}

}  // namespace hr
