/*
 * Prints one report from the current work area to the printer device, driven by named run
 * variables that the report's own routines can change between calls. WYDRUK0 sets up those
 * variables and the start and end hooks, then hands over to a custom printer or to WYDRUKUJ.
 * WYDRUKUJ prompts for paper, opens the document, walks the records and closes with a footer,
 * while SPR_STRONY breaks pages on the line counter LW. The cargo, the filter description, the
 * saved indexes and the current page head live in one static RunState, so a nested run must put
 * back what it changes. A separate stack of call sites supplies the parts of the report key.
 */
#include "printing/report_run.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "catalog/tempindex.hpp"
#include "printing/printer_module.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/device.hpp"
#include "runtime/console/pace.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/messages.hpp"
#include "screen/output/output_routing.hpp"
#include "screen/registers/engine.hpp"
#include "startup/datasets/datasets.hpp"
#include "startup/identity.hpp"
#include "startup/users/user.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

// There is one slot for this, not a stack: a second save before a restore replaces the first.
struct SavedIndexes {
    int area = 0;
    int order = 0;
    std::vector<std::string> files;
};

struct RunState {
    Value cargo;
    std::vector<std::string> filter_description;
    std::optional<SavedIndexes> saved_indexes;
    // The page-head routine found once for the run of WYDRUKUJ (SPR_STRONY calls it at every break).
    const rt::FunctionRegistry::Entry* page_head = nullptr;
    // Kept beside the entry so that SPR_STRONY can tell whether NZ still leads to the same routine
    // before it reuses the pointer.
    std::string page_head_name;
};

RunState& state() {
    static RunState s;
    return s;
}

// Turns a report code into the suffix of a routine name: the text "A1" stays "A1" and the number
// 12 becomes "12", giving "WLIN12". A missing variable or a value of another type gives "", so the
// bare prefix is looked up.
std::string code_text(const Value* nz) {
    if (!nz) return "";
    if (nz->is_text()) return nz->text();
    if (nz->is_number()) return rt::fmt::str_trimmed(nz->num(), rt::settings());
    return "";
}
std::string nz_text() { return code_text(rt::memvars().find("NZ")); }

// A routine found by name, called in a frame of its name; a missing one is the runtime's undefined-function error
// when it is called.
struct Routine {
    std::string name;
    const rt::FunctionRegistry::Entry* entry = nullptr;

    static Routine find(std::string_view prefix) {
        Routine r;
        r.name = rt::upper(std::string(prefix) + nz_text());
        r.entry = rt::functions().find(r.name);
        return r;
    }
    void call(std::vector<Value>& args) const {
        if (!entry || !entry->fn) {
            rt::functions().call(name, args);
            return;
        }
        rt::ProcFrame frame(entry->name);
        entry->fn(args);
    }
    // With the cargo as the last argument, by reference.
    void call_with_cargo(std::vector<Value> args) const {
        // The routine works on the last slot of args, and that slot is written back afterwards.
        // During the call the slot, not state().cargo, decides what the cargo will be, so a
        // routine must change its argument for the change to last, and must leave that argument
        // last.
        args.push_back(state().cargo);
        call(args);
        state().cargo = args.back();
    }
};

std::vector<CallSite>& caller_stack() {
    static std::vector<CallSite> s;
    return s;
}

void call_named(const std::string& name) {
    std::vector<Value> none;
    rt::functions().call(rt::fmt::alltrim(name), none);
}

rt::dbf::WorkArea* current_table() {
    rt::dbf::WorkArea& wa = rt::dbf::Workspace::instance().current();
    return wa.used() ? &wa : nullptr;
}

// LW is raised before writing, so it holds the row of the last line written, not of the next free
// one. A run that starts with LW = 1 puts its first line on row 2.
void out_line(std::string_view text) {
    set_run_number("LW", run_number("LW") + 1);
    WINDEVPOS(static_cast<int>(run_number("LW")), 0);
    WINDEVOUT(Value(std::string(text)));
}

std::string number_text(double v) { return rt::fmt::str_trimmed(rt::fmt::Num{v, {0, 0}}, rt::settings()); }

}  // namespace

std::string report_firm_line(int n) {
    Value v = SETDRVRPAR(n);
    return v.is_text() ? v.text() : std::string();
}

std::string report_module_title() { return module_identity().nsss; }

// ---- report key

ReportCaller::ReportCaller(std::source_location where) {
    caller_stack().push_back({function_name_of(where.function_name()), static_cast<int>(where.line())});
}

// Removes the newest entry without checking whose it is, so these objects must end in the reverse
// order of their creation, as local variables do.
ReportCaller::~ReportCaller() { caller_stack().pop_back(); }

// The parameter list is cut off first, so that blanks and "::" inside parameter types cannot
// mislead the later searches: "void hr::f(const std::string&)" becomes "void hr::f", then "hr::f",
// then "f". Text without a parenthesis is taken whole.
std::string function_name_of(std::string_view sig) {
    auto paren = sig.find('(');
    std::string_view head = sig.substr(0, paren);
    auto blank = head.rfind(' ');
    if (blank != std::string_view::npos) head = head.substr(blank + 1);
    auto colons = head.rfind("::");
    if (colons != std::string_view::npos) head = head.substr(colons + 2);
    return std::string(head);
}

std::vector<CallSite> report_callers() {
    std::vector<CallSite> out(caller_stack().rbegin(), caller_stack().rend());
    return out;
}

// Nothing separates the report name from the first site: "LIST" with the sites f:10 and g:20 gives
// "LISTf-10-g-20". The last character is dropped only when there are sites, otherwise the name
// itself would lose a letter.
std::string report_key(const Value& report_name, const std::vector<CallSite>& sites) {
    std::string key = report_name.is_text() ? report_name.text() : std::string();
    for (const CallSite& s : sites) key += s.name + "-" + std::to_string(s.line) + "-";
    if (!sites.empty()) key.pop_back();
    return key;
}

// ---- run variables and hooks

double run_number(std::string_view name, double def) {
    Value* v = rt::memvars().find(name);
    return v && v->is_number() ? v->number() : def;
}

void set_run_number(std::string_view name, double v) { rt::memvars().assign(name, Value::number(v, 0)); }

void call_hook(std::string_view name) {
    std::vector<Value> none;
    rt::functions().call(name, none);
}

void call_report_routine(std::string_view prefix, std::vector<Value> args) {
    Routine::find(prefix).call_with_cargo(std::move(args));
}

Value& report_cargo() { return state().cargo; }

// Because NIL only reads, the cargo cannot be cleared through this function; report_cargo() gives
// direct access for that.
Value SETCARGODR(const Value& value) {
    Value old = state().cargo;
    if (!value.is_nil()) state().cargo = value;
    return old;
}

const std::vector<std::string>& JAKIFILTR() { return state().filter_description; }
void JAKIFILTR(std::vector<std::string> lines) { state().filter_description = std::move(lines); }
void clear_filter_description() { state().filter_description.clear(); }

void KTOREIND(bool restore) {
    RunState& s = state();
    auto& ws = rt::dbf::Workspace::instance();
    if (!restore) {
        SavedIndexes saved;
        saved.area = ws.current_number();
        saved.order = ws.current().used() ? ws.current().order() : 0;
        saved.files = ws.current().used() ? INFOIND() : std::vector<std::string>{};
        s.saved_indexes = std::move(saved);
        return;
    }
    // Nothing saved: the shared folder's TMPfhs.NTX may be another station's.
    if (!s.saved_indexes) return;
    // The slot is emptied before the work starts, so a second restoring call returns early and
    // does not erase the file again.
    SavedIndexes saved = std::move(*s.saved_indexes);
    s.saved_indexes.reset();
    ws.select(saved.area);
    if (ws.current().used()) {
        RESTIND(saved.files);
        // An order number counts positions in the list of open indexes, so it is set only after
        // RESTIND and only when it fits. With a saved order of 3 and two indexes open, the order
        // stays as RESTIND left it.
        if (saved.order > 0 && saved.order <= static_cast<int>(ws.current().order_count()))
            ws.current().set_order(saved.order);
    }
    std::error_code ec;
    rt::fs::erase_file("TMPfhs.NTX", ec);
}

// ---- the run

Value report_code() {
    if (Value* zbs = rt::memvars().find("ZBS"); zbs && zbs->is_text()) return *zbs;
    if (Value* nt = rt::memvars().find("NT")) return *nt;
    return Value();
}

// A hook of a type other than block or text is ignored and the routines decide. For code 12 a
// print needs WGLO12, WNAG12 and WLIN12, a preview ENAG12 and ELIN12. WKON is not checked here;
// WYDRUKUJ calls it only when the cargo is not NIL.
bool report_can_run(bool preview) {
    const Value* how = rt::memvars().find(preview ? "CZYM_PRZEG" : "CZYM_DRUK");
    if (how && how->is_block()) return true;
    if (how && how->is_text()) return rt::functions().contains(rt::fmt::alltrim(how->text()));
    const Value code = report_code();
    const std::string nz = code_text(&code);
    for (const char* prefix :
         preview ? std::vector<const char*>{"ENAG", "ELIN"} : std::vector<const char*>{"WGLO", "WNAG", "WLIN"})
        if (!rt::functions().contains(rt::upper(prefix + nz))) return false;
    return true;
}

bool run_cancelled() {
    Value* twyb = rt::memvars().find("TWYB");
    if (twyb && twyb->is_text() && (twyb->text() == "R" || twyb->text() == "\x1b")) {
        *twyb = Value("R");
        return true;
    }
    return false;
}

void WYDRUK0(const Value& report_name) {
    RT_PROC("WYDRUK0");
    // Must be read before ZBS is declared below, because report_code looks that variable up by
    // name.
    const Value nz = report_code();
    rt::PrivateScope vars;
    vars.declare("T", Value("D"));
    vars.declare("LW", Value::integer(1));
    vars.declare("LS", Value::integer(1));
    vars.declare("LP", Value::integer(0));
    vars.declare("NZ", nz);
    vars.declare("ZBS", nz);
    vars.declare("TWYB", Value(" "));
    // The rewind comes before STARTWYDR, so a record position chosen by the hook survives:
    // WYDRUKUJ without a scope starts from wherever the table stands.
    if (rt::dbf::WorkArea* wa = current_table()) wa->go_top();
    call_hook("STARTWYDR");
    // A cancelled run leaves here without calling ENDWYDR, so STARTWYDR cannot count on it for
    // cleaning up.
    if (run_cancelled()) return;
    // Looked up after the start hook, so a CZYM_DRUK set there still counts.
    Value* how = rt::memvars().find("CZYM_DRUK");
    if (how && how->is_text()) {
        call_named(how->text());
    } else if (how && how->is_block()) {
        rt::eval_block(*how, {report_name});
    } else {
        WYDRUKUJ(Value(), report_name);
    }
    call_hook("ENDWYDR");
}

void WYDRUKUJ(const Value& scope, const Value& document_name) {
    RT_PROC("WYDRUKUJ");
    RunState& s = state();
    // Runs on every way out, including a refused paper prompt and an exception. It gives an
    // enclosing run its cargo and page head back and leaves the screen as the output device,
    // whatever the device was before.
    struct Restore {
        RunState& s;
        Value cargo;
        const rt::FunctionRegistry::Entry* head;
        std::string head_name;
        ~Restore() {
            rt::output_device().set_device(rt::DeviceKind::Screen);
            s.cargo = cargo;
            s.page_head = head;
            s.page_head_name = head_name;
        }
    } restore{s, s.cargo, s.page_head, s.page_head_name};

    if (!POCZDR()) return;
    if (Value* first = rt::memvars().find("poczwydr"); first && first->is_text()) call_named(first->text());
    STARTPRINTDOC(document_name.is_text() ? document_name.text() : std::string());

    const Routine global = Routine::find("WGLO");
    const Routine head = Routine::find("WNAG");
    const Routine line = Routine::find("WLIN");
    s.page_head = head.entry;
    s.page_head_name = head.name;
    global.call_with_cargo({});
    // Three NILs tell the head routine that this is the opening page; at later breaks SPR_STRONY
    // passes LP, LS and LW in their place.
    head.call_with_cargo({Value(), Value(), Value()});

    const bool scoped = !rt::is_empty(scope);
    if (scoped) SCOPEHOME(scope);
    // The loop ends at the first record outside the scope instead of skipping it, so the current
    // order must keep the records of the scope together.
    auto in_scope = [&] { return !scoped || ISINSCOPE(scope); };

    rt::Console& c = rt::console();
    bool interrupted = false;
    rt::Pace pace;
    for (;;) {
        rt::dbf::WorkArea* wa = current_table();
        if (!wa || wa->eof() || !in_scope()) break;
        // Only Esc counts; any other key waiting is dropped so it cannot hide a later Esc. A few times a second:
        // looking shows the screen, which would cost more than the row.
        if (pace.due() && c.inkey() == rt::key::Esc &&
            alert(c, "Wciśnięto klawisz ESC;Przerwać wydruk ?"_cp, {"Nie", "Tak"}, 1) == 2) {
            interrupted = true;
            break;
        }
        // Counted before the page check, so a page head printed at this break receives the number
        // of the record about to follow it.
        set_run_number("LP", run_number("LP") + 1);
        if (!SPR_STRONY(0, static_cast<int>(run_number("LW")))) {
            interrupted = true;
            break;
        }
        line.call_with_cargo({});
        // The named function takes over moving the record pointer. It must get to the end of the
        // table or out of the scope at some point, or the same records print until Esc.
        if (Value* skip = rt::memvars().find("skipwydr"); skip && skip->is_text()) {
            call_named(skip->text());
        } else if (rt::dbf::WorkArea* now = current_table()) {
            now->skip(1);
        }
    }
    // Stays false after Esc or a refused sheet, also when the refusal comes at this last page
    // check. KONDR then prints the interrupted footer, and ENDPRINTDOC closes the document in
    // either case.
    bool completed = false;
    if (!interrupted) {
        completed = SPR_STRONY();
        if (completed) {
            if (!s.cargo.is_nil()) Routine::find("WKON").call_with_cargo({});
            call_hook("KONWYDR");
        }
    }
    KONDR(Value(completed));
    ENDPRINTDOC();
}

bool SPR_STRONY(int lines_needed, std::optional<int> line) {
    if (output_routing().spreadsheet_in_use()) return true;
    const int at = line ? *line : static_cast<int>(run_number("LW"));
    // A line that exactly fills the page still fits: with 60 lines per page, LW 58 and 2 lines
    // needed stay, while 3 needed break the page.
    if (at + lines_needed <= printer_module().lines_per_page()) return true;
    new_report_page();
    set_run_number("LS", run_number("LS") + 1);
    set_run_number("LW", 1);
    if (!PAPIER()) return false;
    KOMESC();
    RunState& s = state();
    Routine head;
    // NZ is a variable that routines may change during the run. The stored entry is used only
    // while its name matches the current code; otherwise the head is looked up again.
    if (s.page_head && rt::upper(s.page_head_name) == rt::upper("WNAG" + nz_text())) {
        head.name = s.page_head_name;
        head.entry = s.page_head;
    } else {
        head = Routine::find("WNAG");
    }
    head.call_with_cargo(
        {Value::number(run_number("LP"), 0), Value::number(run_number("LS"), 0), Value::number(run_number("LW"), 0)});
    return true;
}

// The prompt and the message go out while the screen is the device; only then is the printer
// selected and its position set to 0, 0. On false the device is still the screen.
bool POCZDR() {
    rt::output_device().set_device(rt::DeviceKind::Screen);
    if (!PAPIER()) return false;
    KOMESC();
    rt::output_device().set_device(rt::DeviceKind::Printer);
    WINSETPRC(0, 0);
    return true;
}

bool PAPIER() {
    if (printer_module().auto_feed()) return true;
    return alert(rt::console(), "Proszę założyć papier na drukarkę"_cp, {"Kontynuacja", "Rezygnacja"}, 1) != 2;
}

bool PRNREADY(std::string_view port) {
    if (rt::upper(rt::fmt::alltrim(port)) != "LPT1") return true;
    // LPT1 is the device file of DOVUR_LPT1: ready when it can be opened for writing.
    for (;;) {
        // O_NONBLOCK keeps the open from waiting on a device that is not ready. Each failure asks
        // the user and tries again; without a console nobody can answer, so the result is false at
        // once.
        const int fd = ::open(rt::lpt1_device_file().c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
        if (!rt::has_console() ||
            alert(rt::console(), "Proszę przygotować drukarkę"_cp, {"Kontynuacja", "Rezygnacja"}, 1) == 2)
            return false;
    }
}

void KOMESC() {
    Value* ls = rt::memvars().find("LS");
    if (!ls || !ls->is_number()) return;
    std::string text = "Trwa wydruk - klawisz Esc przerywa drukowanie"_cp;
    if (!rt::memvars().exists("czynrstr")) text += ",  strona: " + number_text(ls->number());
    CMT(rt::console(), text);
}

// The value has three cases: true prints the closing line, false the interrupted line, and
// anything that is not logical only advances LW by one. With niedrukkom declared not even LW
// moves.
void KONDR(const Value& completed) {
    if (rt::memvars().exists("niedrukkom")) return;
    set_run_number("LW", run_number("LW") + 1);
    WINDEVPOS(static_cast<int>(run_number("LW")), 0);
    if (!completed.is_logical()) return;
    std::string text = completed.logical()
                           ? "KONIEC ZESTAWIENIA   DATA: "_cp + rt::fmt::dtoc(rt::Date::today(), rt::settings())
                           : "***** WYDRUK PRZERWANY !!! *****"_cp;
    text += " GODZ:" + rt::fmt::time_now() + "  WYKONAŁ: "_cp + USER_NAME();
    WINDEVOUT(Value(text));
}

void N_POCZ(int width, const Value& title1, const Value& title2, const Value& title3) {
    // A box line spends 38 characters outside the title: three bars and 35 for the firm. A first
    // title of 50 characters raises a width of 80 to 88, which leaves exactly 50 for it. The other
    // titles do not widen the page.
    if (title1.is_text()) width = std::max(width, static_cast<int>(title1.text().size()) + 38);
    const std::string left = "DATA " + rt::fmt::dtoc(rt::Date::today(), rt::settings()) + " ";
    const double page = run_number("LS", 1);
    const std::string right = " Str. " + number_text(page);
    // The module title is centred in what the date and page number leave: 80 wide with 16 on the
    // left and 7 on the right gives 57. The text from PRNWIDTH is not counted in the width.
    const int middle = width - static_cast<int>(left.size() + right.size());
    out_line(PRNWIDTH(width) + left + rt::fmt::padc(rt::fmt::alltrim(report_module_title()), std::max(0, middle)) +
             right);
    if (page == 1) {
        out_line(std::string(static_cast<std::size_t>(width), '='));
        const int inner = std::max(0, width - 38);
        auto box = [&](std::string_view title, std::string_view firm) {
            out_line("|" + rt::fmt::padc(title, inner) + "|" + rt::fmt::padc(firm, 35) + "|");
        };
        const Value* titles[] = {&title1, &title2, &title3};
        auto title_text = [](const Value* v) { return v->is_text() ? v->text() : std::string(); };
        const std::vector<std::string>& desc = JAKIFILTR();
        if (desc.empty()) {
            for (int i = 0; i < 3; ++i)
                box(rt::fmt::alltrim(title_text(titles[i])), rt::fmt::alltrim(report_firm_line(7 + i)));
        } else {
            std::vector<std::string> lines;
            for (const Value* t : titles)
                if (!rt::is_empty(*t) && t->is_text()) lines.push_back(t->text());
            lines.insert(lines.end(), desc.begin(), desc.end());
            while (lines.size() < 3) lines.emplace_back();
            for (std::size_t i = 0; i < lines.size(); ++i)
                box(lines[i], i < 3 ? report_firm_line(7 + static_cast<int>(i)) : std::string());
        }
    }
    out_line(std::string(static_cast<std::size_t>(width), '-'));
}

// Must run while no ReportCaller is alive, since each destructor takes an entry off the stack
// emptied here. Saved indexes are forgotten, not restored.
void reset_report_run() {
    state() = RunState{};
    caller_stack().clear();
}

namespace {

const rt::StateReset report_run_reset("printing: report run", reset_report_run);

}  // namespace

}  // namespace hr
