/*
 * Runs a report into an Excel, XML or CSV file and, where the settings say so, opens the result. A
 * destination function sets the date format, asks for the file, creates a driver and installs it
 * in the shared state and the output routing; rows given to EXCELDEVOUT then go to that driver
 * until the run ends. The guards for date format, printing and installed driver undo their change
 * on every way out, early returns included. The settings are read from the public variables anew
 * at each use.
 */
#include "printing/spreadsheet/spreadsheet_output.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

#include "common/alert_hook.hpp"
#include "printing/printer_module.hpp"
#include "printing/report_run.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/device.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/settings.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/file_dialog.hpp"
#include "screen/dialogs/messages.hpp"
#include "screen/forms/form_controls.hpp"
#include "startup/datasets/seams.hpp"
#include "startup/stores/stores.hpp"

extern char** environ;

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

// A pointer is set only while its Installed guard lives. The separator outlasts the runs and is
// never empty, which the calls to front() rely on.
struct SheetState {
    std::shared_ptr<TXMLDrvr> xml;
    std::shared_ptr<TCSVDrvr> csv;
    std::shared_ptr<TXlsxDrvr> book;
    std::string separator = ",";
};

SheetState& state() {
    static SheetState s;
    return s;
}

const rt::StateReset sheet_reset("printing: spreadsheet drivers", [] { state() = SheetState{}; });

void tell(std::string_view text) { show_alert(text); }

// A spreadsheet file that could not be written: its cause, once; false.
template <class Driver>
bool said_failure(const Driver& d) {
    tell("Podczas próby wygenerowania raportu wystąpił błąd.;"_cp + d.error());
    return false;
}

// A variable that is missing or of another type counts as the default.
bool logical_var(const char* name, bool deflt) {
    Value* v = rt::memvars().find(name);
    return v && v->is_logical() ? v->logical() : deflt;
}

std::string text_var(const char* name, std::string deflt) {
    Value* v = rt::memvars().find(name);
    return v && v->is_text() ? v->text() : deflt;
}

// The driver is the routing's spreadsheet output for the extent of a run, and the module's.
template <class D>
struct Installed {
    // The slot answers the queries such as ISXML, the routing directs the output; both are set and
    // cleared together, also when the report throws.
    std::shared_ptr<D>& slot;
    Installed(std::shared_ptr<D>& s, std::shared_ptr<D> d) : slot(s) {
        slot = d;
        output_routing().set_spreadsheet(std::move(d));
    }
    ~Installed() {
        output_routing().set_spreadsheet(nullptr);
        slot.reset();
    }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;
};

// Configuration item 17 (printing active) for the extent of a run.
struct PrintingOn {
    Value old = PRNCONFGET(prn::kPrinting, Value(true));
    ~PrintingOn() { PRNCONFGET(prn::kPrinting, old); }
};

std::string default_name(std::string_view report) {
    const std::string r(rt::fmt::alltrim(report));
    return r.empty() ? module_short_name() + "_raport" : r;
}

// An empty result means no file was chosen, and the destinations stop there; without a console
// nobody can be asked, so it is returned at once.
std::string save_dialog(std::string_view report, std::string_view title, FileFilter filter, std::string folder,
                        std::string extension) {
    if (!rt::has_console()) return {};
    return WIN_GETSAVEFILENAME(rt::console(), default_name(report), std::string(title), {std::move(filter)},
                               kOfnExplorer | kOfnOverwritePrompt, std::move(folder), std::move(extension));
}

// Splits program parameters at blanks; a part in double quotes is one argument without its quotes.
std::vector<std::string> split_params(std::string_view params) {
    std::vector<std::string> out;
    std::string cur;
    // The flag any tells an empty quoted argument from a run of blanks: a "" b gives three parts,
    // the middle one empty, while a and b with two blanks between them give two. Quotes inside a
    // word join it, so x"1 2"y is the one part x1 2y.
    bool quoted = false, any = false;
    for (char c : params) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any) out.push_back(std::move(cur));
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    // If the closing quote is absent, the rest of the text, blanks included, ends up in this last
    // part.
    if (any) out.push_back(std::move(cur));
    return out;
}

void report_start_failure(const std::string& program, const std::string& params, int error) {
    tell("Wywołanie programu:;"_cp + program + ";z parametrami:;" + params + ";zakończyło sie błędem o numerze: "_cp +
         rt::fmt::str(rt::fmt::Num{static_cast<double>(error), {0, 0}}, 3, 0));
}

}  // namespace

// Each field is passed as its own default, so the initial values in ExportSettings are the one
// place to change them.
ExportSettings export_settings() {
    ExportSettings s;
    s.excel_open = logical_var("DODEXCOPEN", s.excel_open);
    s.excel_dir = text_var("DODEXCDIR", s.excel_dir);
    s.xml_open = logical_var("DODXMLOPEN", s.xml_open);
    s.xml_exe = text_var("DODXMLEXE", s.xml_exe);
    s.xml_par = text_var("DODXMLPAR", s.xml_par);
    s.csv_comma = logical_var("DODCSVCOMA", s.csv_comma);
    s.calc_format = text_var("DODCALCFRM", s.calc_format);
    s.ask_format = logical_var("DODASKFRM", s.ask_format);
    return s;
}

// ---- drivers that exist

std::shared_ptr<TXlsxDrvr> GETPRNEXCEL() { return state().book; }
std::shared_ptr<TXMLDrvr> GETPRNXML() { return state().xml; }
std::shared_ptr<TCSVDrvr> GETPRNCSV() { return state().csv; }
bool ISEXCEL() { return ISPUREEXCEL() || ISXML() || ISCSV(); }
bool ISPUREEXCEL() { return state().book != nullptr; }
bool ISXML() { return state().xml != nullptr; }
bool ISCSV() { return state().csv != nullptr; }
bool ISACTIVEXML() { return ISXML() && !state().xml->hidden(); }
bool ISACTIVECSV() { return ISCSV() && !state().csv->hidden(); }
// The workbook is written through its library and not through the device, so unlike the other two
// drivers it has no hidden state to check.
bool ISPRNEXCEL() { return (ISPUREEXCEL() || ISACTIVEXML() || ISACTIVECSV()) && rt::output_device().is_printer(); }

void EXCELDEVOUT(const Value& value) {
    SheetState& s = state();
    if (s.book) {
        s.book->cell_out(value);
    } else if (s.xml) {
        s.xml->cell_out(value);
    } else if (s.csv) {
        s.csv->cell_out(value);
    }
}

// Keeps the first character only, so ";|" is stored as ";". An empty or missing value changes
// nothing, so the call also serves to read the separator.
std::string SETCSVSEPARATOR(std::optional<std::string> separator) {
    std::string old = state().separator;
    if (separator && !separator->empty()) state().separator = separator->substr(0, 1);
    return old;
}

// ---- date format

DateFormatKeeper::DateFormatKeeper() : format_(rt::settings().date_format), century_(rt::settings().century) {}

// set_date_format works on the program-wide settings, so the keeper has to be made before
// SETCALCDATE runs, as the destinations do.
DateFormatKeeper::~DateFormatKeeper() {
    rt::settings().date_format = format_;
    rt::settings().century = century_;
}

// The question comes when asking is on or the configured format is blank, and only with a console.
// A cancelled question keeps the configured format, and a format still empty leaves the settings
// as they are. The padding gives the field its width: yy-mm-dd is edited with two blanks behind
// it, which are trimmed afterwards.
std::string SETCALCDATE() {
    const std::string old = rt::fmt::effective_date_format(rt::settings());
    const ExportSettings s = export_settings();
    std::string format = std::string(rt::fmt::alltrim(s.calc_format));
    if ((s.ask_format || format.empty()) && rt::has_console()) {
        Value field(rt::fmt::padr(format, 10));
        AlertArgs a;
        a.message = "Format daty dla wybranego wydruku"_cp;
        a.fields = {ALERTGET(rt::GetSetBlock::of(field), "DODCALCFRM", "", {}, {}, "Format daty: "_cp)};
        if (MYALERT(rt::console(), a) == 1 && field.is_text()) format = std::string(rt::fmt::alltrim(field.text()));
    }
    if (!format.empty()) rt::fmt::set_date_format(rt::settings(), format);
    return old;
}

// ---- programs

int start_program(const std::string& program, const std::string& params, std::string_view file) {
    const std::string path = rt::fs::native_path(file).string();
    std::vector<std::string> args{rt::cp852_to_utf8(program)};
    // Splitting comes first, so a path with blanks stays within one argument: --in=%F% with
    // /tmp/my file.xml gives --in=/tmp/my file.xml. The search goes on behind the inserted path,
    // so a path that itself contains %F% is not expanded again.
    for (std::string a : split_params(params)) {
        for (std::size_t at = a.find("%F%"); at != std::string::npos; at = a.find("%F%", at + path.size()))
            a.replace(at, 3, path);
        args.push_back(std::move(a));
    }
    // The pointers lead into args, which must not change until the program is started; the null
    // pointer ends the list.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // What the program writes must not land on the terminal the screen is drawn on.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    for (int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&files, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    pid_t pid = 0;
    // Looks the program up in PATH and returns the error number itself instead of setting errno.
    const int rc = posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0) return rc;
    // Not waited for by the caller; a thread of its own takes its exit status.
    std::thread([pid] {
        int status = 0;
        // A child whose status is not taken would stay behind as a zombie; a wait interrupted by a
        // signal is repeated.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
    return 0;
}

void OPENXML(std::string_view file) {
    const ExportSettings s = export_settings();
    if (!s.xml_open) return;
    const std::string program(rt::fmt::alltrim(s.xml_exe));
    const int rc = start_program(program, s.xml_par, file);
    if (rc != 0) report_start_failure(program, s.xml_par, rc);
}

// ---- dialogs

std::string GETFILETOSAVE(std::string_view name) {
    return save_dialog(name, "Wybór pliku XML"_cp, {"Pliki XML", "*.XML"}, {}, "XML");
}

std::string GETCSVFILETOSAVE(std::string_view name) {
    return save_dialog(name, "Wybór pliku CSV"_cp, {"Pliki CSV", "*.CSV"}, {}, "CSV");
}

std::string GETXLSXFILETOSAVE(std::string_view name) {
    return save_dialog(name, "Wybór pliku XLSX"_cp, {"Pliki XLSX", "*.XLSX"},
                       std::string(rt::fmt::alltrim(export_settings().excel_dir)), "XLSX");
}

// ---- destinations

namespace {

// The report run into a file driver, which is closed on every way out.
template <class Driver>
void report_into(const std::shared_ptr<Driver>& d, std::shared_ptr<Driver>& slot, std::string_view report) {
    // The guards end in reverse order: close finishes the file while the driver is still
    // installed, then in withdraws it. Callers that read error() afterwards therefore see the last
    // write as well.
    Installed<Driver> in(slot, d);
    struct Close {
        Driver& d;
        ~Close() { d.Destroy(); }
    } close{*d};
    WYDRUK0(Value(std::string(report)));
}

}  // namespace

bool PRNTOXML(std::string_view report) {
    DateFormatKeeper keep;
    SETCALCDATE();
    const std::string file = GETFILETOSAVE(report);
    if (file.empty()) return false;
    PrintingOn printing;
    auto d = std::make_shared<TXMLDrvr>();
    // Create has already told its own failure, so only errors from the writing go through
    // said_failure.
    if (!d->Create(file)) return false;
    report_into(d, state().xml, report);
    if (!d->error().empty()) return said_failure(*d);
    // The file is complete and closed by now, since report_into ended the driver.
    OPENXML(file);
    return true;
}

bool PRNTOCSV(std::string_view report) {
    DateFormatKeeper keep;
    SETCALCDATE();
    const std::string file = GETCSVFILETOSAVE(report);
    if (file.empty()) return false;
    PrintingOn printing;
    auto d = std::make_shared<TCSVDrvr>(state().separator.front(), export_settings().csv_comma);
    if (!d->Create(file)) return false;
    report_into(d, state().csv, report);
    return d->error().empty() || said_failure(*d);
}

bool PRNTOEXCEL(std::string_view report) {
    DateFormatKeeper keep;
    SETCALCDATE();
    const std::string file = GETXLSXFILETOSAVE(report);
    if (file.empty()) return false;
    PrintingOn printing;
    if (rt::has_console()) CMT(rt::console(), "Proszę czekać, trwa przygotowanie arkusza..."_cp);
    auto d = std::make_shared<TXlsxDrvr>();
    const auto failed = [&] { return said_failure(*d); };
    // Unlike the file drivers, this Create shows nothing and leaves the cause in error(), so the
    // message is given here.
    if (!d->Create(file)) return failed();
    {
        // The block withdraws the driver before Close finishes the workbook. If the report throws,
        // Close is not reached and the driver's destructor removes the unfinished file.
        Installed<TXlsxDrvr> in(state().book, d);
        WYDRUK0(Value(std::string(report)));
    }
    if (!d->Close()) return failed();
    // The report has succeeded at this point: a declined question or a program that fails to start
    // still gives true.
    if (export_settings().excel_open && rt::has_console() &&
        alert(rt::console(), "Raport został zapisany do arkusza.;Otworzyć MS Excel ?"_cp, {"Tak", "Nie"}) == 1) {
        if (const int rc = start_program("xdg-open", "%F%", file); rc != 0) report_start_failure("xdg-open", "%F%", rc);
    }
    return true;
}

// The rows go straight to the driver, which is not installed, so ISCSV and the routing do not see
// it. A value that is no array writes no rows.
bool write_csv_rows(const std::string& file, const Value& rows) {
    auto d = std::make_shared<TCSVDrvr>(state().separator.front(), export_settings().csv_comma);
    if (!d->Create(file)) return false;
    if (rows.is_array())
        for (const Value& row : rows.array_items()) d->cell_out(row);
    d->Destroy();
    return d->error().empty() || said_failure(*d);
}

// ---- settings dialog

void KELPPARSEXC() {
    if (!rt::has_console()) return;
    rt::Memvars& mv = rt::memvars();
    const ExportSettings s = export_settings();
    // Declared and filled with the current settings first, so the check boxes have a variable to
    // work on even where one was missing.
    Value& excel_open = mv.declare_public("DODEXCOPEN");
    Value& xml_open = mv.declare_public("DODXMLOPEN");
    Value& csv_comma = mv.declare_public("DODCSVCOMA");
    Value& ask = mv.declare_public("DODASKFRM");
    excel_open = Value(s.excel_open);
    xml_open = Value(s.xml_open);
    csv_comma = Value(s.csv_comma);
    ask = Value(s.ask_format);
    // The text settings are edited in padded copies, which give room to type; the variables take
    // them over, trimmed, only after OK.
    Value dir(rt::fmt::padr(s.excel_dir, 60));
    Value exe(rt::fmt::padr(s.xml_exe, 60));
    Value par(rt::fmt::padr(s.xml_par, 60));
    Value frm(rt::fmt::padr(s.calc_format, 10));
    ButtonSpec note;
    note.display = [] { return "%F% symbolizuje nazwę pliku wraz ze ścieżką"_cp; };
    note.kind = ButtonKind::Display;
    // Between the parameters field in row 4, which it explains, and the check box in row 6.
    note.row = 5;
    AlertArgs a;
    a.message = "Parametry wydruków do Excela, XML i CSV"_cp;
    a.fields = {
        check_box_field(excel_open, 0, 0, "           Otwierać arkusz po wydruku: "_cp),
        ALERTGET(rt::GetSetBlock::of(dir), "DODEXCDIR", "@S34", {}, {}, "          Domyślny folder dla arkuszy: "_cp,
                 "", "", {}, 1, 0),
        check_box_field(xml_open, 2, 0, "         Otwierać plik XML po wydruku: "_cp),
        ALERTGET(rt::GetSetBlock::of(exe), "DODXMLEXE", "@S34", {}, {}, "         Program otwierający plik XML: "_cp,
                 "", "", {}, 3, 0),
        ALERTGET(rt::GetSetBlock::of(par), "DODXMLPAR", "@S34", {}, {}, "                  Parametry wywołania: "_cp,
                 "", "", {}, 4, 0),
        BUTTONNEW(note),
        check_box_field(csv_comma, 6, 0, "Zamiana separatora dziesiętnego w CSV: "_cp),
        ALERTGET(rt::GetSetBlock::of(frm), "DODCALCFRM", "", {}, {}, "        Format daty (Excel, XML, CSV): "_cp, "",
                 "", {}, 7, 0),
        check_box_field(ask, 8, 0, "  Pytać o format daty przed wydrukiem: "_cp),
    };
    if (MYALERT(rt::console(), a) != 1) return;
    auto trimmed = [](const Value& v) { return Value(v.is_text() ? std::string(rt::fmt::alltrim(v.text())) : ""); };
    mv.declare_public("DODEXCDIR") = trimmed(dir);
    mv.declare_public("DODXMLEXE") = trimmed(exe);
    mv.declare_public("DODXMLPAR") = trimmed(par);
    mv.declare_public("DODCALCFRM") = trimmed(frm);
    SAVEDODPAR();
}

}  // namespace hr
