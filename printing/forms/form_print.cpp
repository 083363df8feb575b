#include "printing/forms/form_print.hpp"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "catalog/opener.hpp"
#include "common/alert_hook.hpp"
#include "common/values.hpp"
#include "printing/forms/form_lines.hpp"
#include "printing/printer_module.hpp"
#include "printing/printer_names.hpp"
#include "printing/printer_services.hpp"
#include "printing/printer_text.hpp"
#include "printing/report_run.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/device.hpp"
#include "runtime/console/pace.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/call_if_registered.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/memfile.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/messages.hpp"
#include "screen/output/output_routing.hpp"
#include "startup/datasets/datasets.hpp"
#include "startup/program/program.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

constexpr int kFormArea = 10;
constexpr int kPicturesId = 248;

using rt::dbf::ws;

// ---- variables by name

Value var(std::string_view name) {
    const Value* v = rt::memvars().find(name);
    return v ? *v : Value();
}
double num_var(std::string_view name, double deflt = 0) {
    const Value* v = rt::memvars().find(name);
    return v && v->is_number() ? v->number() : deflt;
}
std::string text_var(std::string_view name) {
    const Value* v = rt::memvars().find(name);
    return v && v->is_text() ? v->text() : std::string();
}
void set_var(std::string_view name, Value v) { rt::memvars().assign(name, std::move(v)); }
// A number kept as a text in the settings ("5") or as a number.
int int_of(const Value& v) {
    if (v.is_number()) return static_cast<int>(v.number());
    if (v.is_text()) return std::atoi(std::string(rt::fmt::alltrim(v.text())).c_str());
    return 0;
}

bool same_name(const Value& a, const Value& b) {
    auto t = [](const Value& v) { return rt::upper(rt::fmt::alltrim(v.is_text() ? v.text() : std::string())); };
    return t(a) == t(b);
}

// Item 1 (device) equals item 11 (the configuration's name): printing goes to the printer itself. No device named
// is no printer.
bool printing_to_printer() {
    const Value device = PRNCONFGET(prn::kDevice);
    if (!device.is_text() || rt::fmt::alltrim(device.text()).empty()) return false;
    return same_name(device, PRNCONFGET(prn::kName));
}

// The form's output is the printer itself and not a print file (the screen preview, "Zbiór", an archive copy):
// item 1 names the configuration, or for the PDF emulator its device.
bool form_goes_to_printer() {
    if (printing_to_printer()) return true;
    const Value device = PRNCONFGET(prn::kDevice);
    return printer_module().kind() == prn::kKindPdf && device.is_text() && ISPRNPDF(rt::fmt::alltrim(device.text()));
}

// ---- the module state and the running print

struct FormModule {
    std::string document_name = "Formularze";
};
FormModule& module() {
    static FormModule m;
    return m;
}

// One field compiled for the print: the expression and the picture once per text.
struct CompiledField {
    FormField field;
    rt::ExprRef expr;     // null: empty, refused or not compilable (its text prints)
    rt::ExprRef picture;  // null: the picture is taken as written
    bool empty = false;
};

// A text of the template that could not give a value: what it is and why, for the note after the print.
struct FieldFailure {
    std::string text;
    std::string why;
};

struct FormRun {
    std::string name;  // the template's name, for the closing note
    std::vector<CompiledField> fields;
    std::map<int, std::vector<std::size_t>> by_line;
    int form_area = 0;
    int data_area = 0;
    int pictures_area = 0;
    std::vector<FieldFailure> failed;  // in the order the fields meet them, each text once
    bool break_after_line = false;
};
FormRun*& current_run() {
    static FormRun* run = nullptr;
    return run;
}
FormRun& run() {
    FormRun* r = current_run();
    if (!r) rt::throw_error(rt::EG_ARG, 0, "No form is being printed", "WLINFR");
    return *r;
}

void note_failure(FormRun& r, const std::string& text, const rt::ErrorInfo& e) {
    for (const FieldFailure& f : r.failed)
        if (f.text == text) return;
    r.failed.push_back({text, formula_failure_reason(e)});
}

// Runs `work` with the run-time errors it raises caught here, never handed to the program's error handler: nothing
// a template holds may end the print, let alone the program. The error, when one was raised, goes to `failure`.
template <class Work>
auto protected_call(Work&& work, rt::ErrorInfo* failure = nullptr) -> std::optional<decltype(work())> {
    try {
        rt::ProtectedSection guard;
        return work();
    } catch (const rt::Error& e) {
        if (failure) *failure = e.info();
        return std::nullopt;
    }
}

// A text of the template compiled in the report mode; one that does not compile is remembered for the note.
rt::ExprRef compile_template_text(const std::string& text, FormRun& r) {
    rt::ErrorInfo error;
    if (std::optional<rt::ExprRef> e =
            protected_call([&] { return rt::compile(text, rt::CompileMode::Report); }, &error))
        return *e;
    note_failure(r, text, error);
    return nullptr;
}

// Evaluated with run-time errors caught; nullopt when it failed.
std::optional<Value> protected_eval(const rt::ExprRef& e, rt::ErrorInfo* failure = nullptr) {
    return protected_call([&] { return e->eval(); }, failure);
}

// A field's value formatted with its picture; a field whose expression cannot be evaluated prints its own text.
std::string field_value(const CompiledField& f, FormRun& r) {
    if (f.empty) return "";
    std::string picture = f.field.picture;
    if (f.picture) {
        if (std::optional<Value> p = protected_eval(f.picture); p && p->is_text()) picture = p->text();
    }
    auto formatted = [&picture](const Value& v) {
        return protected_call([&] { return rt::devout_pict_text(v, picture); });
    };
    if (f.expr) {
        rt::ErrorInfo error;
        if (std::optional<Value> v = protected_eval(f.expr, &error)) {
            if (std::optional<std::string> text = formatted(*v)) return *text;
        }
        note_failure(r, f.field.expr, error);
    }
    return formatted(Value(f.field.expr)).value_or(f.field.expr);
}

// ---- the template's files

struct TemplatePath {
    std::string folder;  // with its trailing separator, or ""
    std::string name;    // N
};
TemplatePath split_path(const std::string& path) {
    const std::string p(rt::fmt::alltrim(path));
    const std::size_t cut = p.find_last_of("\\/:");
    if (cut == std::string::npos) return {"", p};
    return {p.substr(0, cut + 1), p.substr(cut + 1)};
}

// The variables of the settings file, PRIVATE to W_FORM so that restoring them never touches a caller's.
const char* const kSettings[] = {"F_ZMMAX", "F_ZM",    "F_PI",   "F_WI",   "F_KO",   "F_DR",   "F_ZB1",   "F_ZB2",
                                 "F_ZB3",   "F_ZB4",   "F_IND1", "F_IND2", "F_IND3", "F_IND4", "F_KREL1", "F_KREL2",
                                 "F_KREL3", "F_KREL4", "F_REL1", "F_REL2", "F_REL3", "F_SZER", "F_MAR",   "F_WYS",
                                 "F_STR",   "F_STRK",  "F_LW",   "P_USE",  "P_SER",  "FOPRN",  "FOSER",   "FODSTR"};

// ---- what W_FORM gives back on every way out

class FormCleanup {
public:
    FormCleanup() : caller_area_(ws().current_number()) {
        PrinterModule& m = printer_module();
        printing_ = m.item(prn::kPrinting);
        char_set_ = m.item(prn::kCharSet);
        font_ = m.item(prn::kFont);
        device_ = m.item(prn::kDevice);
    }
    ~FormCleanup() {
        try {
            finish();
        } catch (...) {
            // Nothing more can be given back from a destructor.
        }
    }
    FormCleanup(const FormCleanup&) = delete;
    FormCleanup& operator=(const FormCleanup&) = delete;

    void opened_area(int area) { areas_.push_back(area); }
    void printer_opened() { printer_open_ = true; }
    // A printer object the destination opened: the form prints on it in code page 852 and leaves it open.
    void printer_borrowed(std::shared_ptr<PrinterObject> p) {
        borrowed_char_set_ = p->char_set(255);
        borrowed_ = std::move(p);
    }
    void output_switched() { output_switched_ = true; }
    void keep_printer(bool keep) { keep_printer_ = keep; }
    int caller_area() const { return caller_area_; }

private:
    void finish() {
        for (auto it = areas_.rbegin(); it != areas_.rend(); ++it) {
            if (ws().area(*it).used()) ws().close(*it);
        }
        if (printer_open_) printer_services().WINENDPRN();
        if (borrowed_) borrowed_->char_set(borrowed_char_set_);
        PrinterModule& m = printer_module();
        m.set_item(prn::kPrinting, printing_);
        m.set_item(prn::kCharSet, char_set_);
        m.set_item(prn::kFont, font_);
        if (output_switched_) USTAW_SETPRN(device_);
        rt::output_device().set_device(rt::DeviceKind::Screen);
        if (caller_area_ > 0) ws().select(caller_area_);
        if (!keep_printer_) printer_services().PRNSGETDEFAULT();
    }

    int caller_area_;
    Value printing_, char_set_, font_, device_;
    std::vector<int> areas_;
    bool printer_open_ = false;
    std::shared_ptr<PrinterObject> borrowed_;
    int borrowed_char_set_ = 0;
    bool output_switched_ = false;
    bool keep_printer_ = false;
};

// A free work area: `preferred` unless it holds a table (a caller's), else the first free one.
int free_area(int preferred) {
    if (!ws().area(preferred).used()) return preferred;
    return ws().first_free();
}

// ---- own data

bool open_own_data(FormCleanup& cleanup, FormRun& r) {
    const int base = std::max(1, int_of(var("SEL1")));
    for (int i = 1; i <= 4; ++i) {
        const std::string n = std::to_string(i);
        const std::string table(rt::fmt::alltrim(text_var("F_ZB" + n)));
        if (table.empty()) continue;
        const std::string index(rt::fmt::alltrim(text_var("F_IND" + n)));
        const int area = base + i - 1;
        const std::string dbf = rt::upper(table).ends_with(".DBF") ? table : table + ".DBF";
        const std::string ntx = rt::upper(index).ends_with(".NTX") ? index : index + ".NTX";
        if (!rt::fs::file_exists(dbf) || index.empty() || !rt::fs::file_exists(ntx)) {
            KOMENT(rt::console(), "Brak zbioru "_cp + table + ".DBF lub " + index + ".NTX.", {}, true);
            return false;
        }
        // A table of the caller (or of the program) is never closed for a template's data.
        if (area > 500 || ws().area(area).used()) {
            KOMENT(rt::console(),
                   "Obszar roboczy "_cp + std::to_string(area) + " jest zajęty: formularz nie zostanie wydrukowany."_cp,
                   {}, true);
            return false;
        }
        ws().select(area);
        if (!OTWZB(dbf, "", false)) return false;
        cleanup.opened_area(area);
        if (!protected_call([&] {
                ws().current().order_add(ntx);
                ws().current().set_order(1);
                return true;
            })) {
            KOMENT(rt::console(), "Brak zbioru "_cp + table + ".DBF lub " + index + ".NTX.", {}, true);
            return false;
        }
    }
    r.data_area = base;
    ws().select(base);
    if (!rt::fmt::alltrim(text_var("F_ZB1")).empty()) {
        const Value key = var("CODRUK");
        if (key.is_text() && ws().current().used()) {
            if (!ws().current().seek(key)) ws().current().go_top();
        }
        // The relations of the first three areas, followed once: the form reads one record of each.
        for (int i = 1; i <= 3; ++i) {
            const std::string n = std::to_string(i);
            const int area = base + i - 1;
            const std::string key_text(rt::fmt::alltrim(text_var("F_KREL" + n)));
            const std::string target(rt::fmt::alltrim(text_var("F_REL" + n)));
            if (rt::fmt::alltrim(text_var("F_ZB" + n)).empty() || key_text.empty() || target.empty()) continue;
            const int to = ws().area_of(target);
            if (to == 0 || !ws().area(area).used()) continue;
            const rt::ExprRef k = compile_template_text(key_text, r);
            if (!k) continue;
            const int previous = ws().select(area);
            std::optional<Value> key_value = protected_eval(k);
            ws().select(previous);
            rt::dbf::WorkArea& child = ws().area(to);
            if (key_value && child.order() > 0) {
                child.seek(*key_value);
            } else {
                child.go_to(child.reccount() + 1);
            }
        }
    } else {
        set_var("S_PCH", Value("3"));
    }
    ws().select(base);
    return true;
}

// The caller's S_PCH1, as the documents set it.
void emission_mode_hook() { W_FORM1(); }

void declare_form_variables(rt::PrivateScope& scope, const Value& path, const Value& key, const Value& keep,
                            const Value& doc, int caller_area) {
    scope.declare("ZBF", path);
    scope.declare("CODRUK", key);
    scope.declare("LNOTRETDEF", keep);
    scope.declare("SREPORTNAME", doc);
    scope.declare("SEL1", Value::integer(caller_area));
    const char* firm[] = {"MEMUZYTA", "MEMUZYTB", "MEMUZYTC", "MEMUZYTD", "MEMUZYTE", "MEMUZYTF", "MEMUZYTG"};
    const int items[] = {16, 17, 18, 19, 20, 25, 26};
    for (int i = 0; i < 7; ++i) scope.declare(firm[i], SETDRVRPAR(items[i]));
    scope.declare("ZMMAX", Value::integer(0));
    scope.declare("SZER", Value::integer(0));
    scope.declare("DLUG", Value::integer(0));
    for (const char* a : {"PO", "PI", "WI", "KO", "DR"}) scope.declare(a, Value::array());
    scope.declare("S_PCH", Value("1"));
    scope.declare("S_FPR", Value(true));
    scope.declare("OTW", Value(true));
    for (const char* s : kSettings) scope.declare(s);
}

void fill_field_arrays(FormRun& r) {
    rt::Array po, pi, wi, ko, dr;
    for (const CompiledField& f : r.fields) {
        po.push_back(Value(f.field.expr));
        pi.push_back(Value(f.field.picture));
        wi.push_back(Value::integer(f.field.line));
        ko.push_back(Value::integer(f.field.col));
        dr.push_back(Value(f.field.kind));
    }
    set_var("PO", Value::array(std::move(po)));
    set_var("PI", Value::array(std::move(pi)));
    set_var("WI", Value::array(std::move(wi)));
    set_var("KO", Value::array(std::move(ko)));
    set_var("DR", Value::array(std::move(dr)));
}

void compile_fields(FormRun& r) {
    const Value count = var("F_ZMMAX");
    // Fields beyond what the settings describe are empty: a count such as 999999999 never makes them.
    const double wanted = count.is_number() ? count.number()
                          : count.is_text() ? std::strtod(std::string(rt::fmt::alltrim(count.text())).c_str(), nullptr)
                                            : 0;
    const int n = wanted >= 1 ? static_cast<int>(std::min(wanted, 1e6)) : 0;
    std::vector<FormField> fields =
        split_form_fields(n, text_var("F_ZM"), text_var("F_PI"), text_var("F_WI"), text_var("F_KO"), text_var("F_DR"));
    // as many as the field arrays hold, so that a template's loop over them stays inside
    set_var("ZMMAX", Value::integer(static_cast<long long>(fields.size())));
    for (FormField& f : fields) {
        CompiledField c;
        c.field = std::move(f);
        c.empty = rt::fmt::alltrim(c.field.expr).empty();
        if (!c.empty && c.field.kind != "SPE") c.expr = compile_template_text(c.field.expr, r);
        if (!rt::fmt::alltrim(c.field.picture).empty()) {
            // A picture such as "@!" or "@S19" is no expression; one that is compiles here and is evaluated at every
            // use.
            c.picture =
                protected_call([&] { return rt::compile(c.field.picture, rt::CompileMode::Report); }).value_or(nullptr);
        }
        r.by_line[c.field.line].push_back(r.fields.size());
        r.fields.push_back(std::move(c));
    }
    fill_field_arrays(r);
}

// After the print: the fields that printed their own text, each with the reason, in one message.
void failure_note(const FormRun& r) {
    if (r.failed.empty()) return;
    constexpr std::size_t kShown = 8, kWidth = 40;
    std::string note = "Formularz "_cp + r.name + ": nie obliczono pól, wydrukowano ich tekst:"_cp;
    for (std::size_t i = 0; i < r.failed.size() && i < kShown; ++i) {
        std::string text = r.failed[i].text;
        if (text.size() > kWidth) text = text.substr(0, kWidth - 3) + "...";
        // ";" breaks the message's lines.
        std::replace(text.begin(), text.end(), ';', ',');
        note += ";" + text + " - " + r.failed[i].why;
    }
    if (r.failed.size() > kShown) note += ";i inne (" + std::to_string(r.failed.size() - kShown) + ")";
    show_alert(note);
}

// A form that cannot be printed says why in a box: a bottom-line notice passes unseen under a print's screens.
void status_line() {
    if (rt::has_console()) KOMESC();
}

}  // namespace

// ---------------------------------------------------------------- W_FORM

bool W_FORM(const Value& path, const Value& record_key, const Value& keep_printer, const Value& document_name) {
    FormCleanup cleanup;
    cleanup.keep_printer(keep_printer.is_logical() && keep_printer.logical());
    rt::PrivateScope scope;
    declare_form_variables(scope, path, record_key, keep_printer, document_name, cleanup.caller_area());

    FormRun r;
    const TemplatePath tp = split_path(path.is_text() ? path.text() : std::string());
    r.name = tp.name;
    FormRun* outer = current_run();
    struct RunScope {
        FormRun* outer;
        ~RunScope() { current_run() = outer; }
    } run_scope{outer};
    current_run() = &r;

    // The template's files first: a template that is not there opens no printer and makes no empty page.
    const std::string settings = tp.folder + "{" + tp.name + ".mem";
    const std::string lines = tp.folder + "{" + tp.name + ".dbf";
    for (const std::string& f : {settings, lines}) {
        if (!rt::fs::file_exists(f)) {
            show_alert("Brak zbioru "_cp + f + "!");
            return false;
        }
    }

    // The printer: a printer object the destination opened ("Drukarka") takes the form as it is; otherwise one is
    // opened for the form only when the output goes to the printer itself, and a print file (the preview, "Zbiór",
    // an archive copy) takes the form as text.
    const std::string doc = document_name.is_text() ? document_name.text() : std::string();
    if (std::shared_ptr<PrinterObject> open = printer_module().printer()) {
        cleanup.printer_borrowed(open);
        // Forms printed one after another on one open printer each start a page of their own.
        if (open->prow() > 0 || open->pcol() > 0) open->new_page();
    } else if (form_goes_to_printer()) {
        if (!FRMWININITPRN(doc)) return false;
        cleanup.printer_opened();
    }

    set_var("F_MAR", Value::integer(0));
    set_var("F_WYS", Value::integer(0));
    set_var("F_LW", PRNCONFGET(prn::kLines));
    if (!protected_call([&] {
            rt::restore_memvars(rt::memvars(), rt::fs::native_path(settings));
            return true;
        })) {
        show_alert("Błąd odczytu zbioru "_cp + settings + ": formularz nie zostanie wydrukowany."_cp);
        return false;
    }

    r.form_area = free_area(kFormArea);
    // Through the path layer, as its settings: the template may lie in a folder of the installation.
    if (!protected_call([&] {
            ws().use(r.form_area, rt::fs::native_path(lines).string(), "FORM_IN", {rt::dbf::OpenMode::Shared, true});
            return true;
        })) {
        show_alert("Nie można otworzyć zbioru "_cp + lines + ": formularz nie zostanie wydrukowany."_cp);
        return false;
    }
    cleanup.opened_area(r.form_area);
    {
        rt::dbf::WorkArea& form = ws().area(r.form_area);
        set_var("DLUG", Value::integer(form.reccount()));
        const int linia = form.field_index("LINIA");
        set_var("SZER", Value::integer(linia >= 0 ? form.field(linia).len : 0));
    }

    if (const Value* w = rt::memvars().find("P_WYSUW"); w && w->is_number()) set_var("F_WYS", *w);
    if (!var("F_STRK").is_number()) set_var("F_STRK", Value::integer(static_cast<long long>(num_var("SZER") / 2)));
    set_var("FOPRN", PRNCONFGET(prn::kDevice));
    for (const char* s : {"F_STR", "FODSTR", "FOSER"}) set_var(s, Value("N"));
    set_var("S_FPR", Value(true));
    set_var("OTW", Value(true));
    set_var("S_PCH", Value("1"));

    compile_fields(r);

    const std::string pictures = tp.folder + "[" + tp.name + ".DBF";
    if (rt::fs::file_exists(pictures)) {
        const int before = ws().current_number();
        if (KELPOPEN(kPicturesId, std::nullopt, "PES",
                     ReplacementNames{"[" + tp.name + ".DBF", {"[" + tp.name + ".ntx"}}, tp.folder)) {
            r.pictures_area = ws().current_number();
            cleanup.opened_area(r.pictures_area);
        }
        ws().select(before);
    }

    r.data_area = cleanup.caller_area();
    if (var("P_USE").is_text()) {
        if (!open_own_data(cleanup, r)) return false;
    }
    emission_mode_hook();

    const Value foprn = var("FOPRN");
    if (!same_name(foprn, PRNCONFGET(prn::kDevice))) {
        USTAW_SETPRN(foprn);
        cleanup.output_switched();
    }
    WYDRFOR();
    failure_note(r);
    return true;
}

// ---------------------------------------------------------------- the page loop

bool WYDRFOR() {
    FormRun& r = run();
    rt::PrivateScope scope;
    scope.declare("NZ", Value("FR"));
    scope.declare("ZBS", Value("FR"));
    scope.declare("LW", Value::integer(1));
    scope.declare("LS", Value::integer(1));
    scope.declare("LP", Value::integer(0));
    scope.declare("ZN", Value::integer(0));
    scope.declare("NR_SP", Value::integer(0));
    rt::dbf::WorkArea& form = ws().area(r.form_area);
    scope.declare("NREK", Value::integer(form.recno()));

    if (printing_to_printer()) PRNCONFGET(prn::kPrinting, Value(true));
    const Value printing = PRNCONFGET(prn::kPrinting);
    const bool document = printing.is_logical() && printing.logical();
    if (document) STARTPRINTDOC(module().document_name);

    rt::OutputDevice& device = rt::output_device();
    bool interrupted = false;
    form.go_top();
    device.set_device(rt::DeviceKind::Screen);
    if (!PRNREADY(text_var("FOPRN"))) {
        interrupted = true;
    } else {
        if (rt::has_console()) PAPIER();
        status_line();
        device.set_device(rt::DeviceKind::Printer);
        WINDEVOUT(PRNPARGET(Value::integer(3)));
        WINSETPRC(0, 0);
        GRAPHINIT();
        WNAGFR();
        const int form_area = r.form_area;
        rt::Pace pace;
        for (; !ws().area(form_area).eof(); ws().area(form_area).skip()) {
            if (rt::has_console() && pace.due()) {
                rt::Console& c = rt::console();
                if (c.inkey() == rt::key::Esc &&
                    alert(c, "Wciśnięto klawisz ESC;Przerwać wydruk ?"_cp, {"Nie", "Tak"}, 1) == 2) {
                    interrupted = true;
                    break;
                }
            }
            if (num_var("LW") > num_var("F_LW") + 1) {
                WINDEVOUT(PRNPARGET(Value::integer(prn::kNewPage)));
                WINSETPRC(0, 0);
                set_var("LW", Value::integer(1));
                set_var("LS", Value::integer(static_cast<long long>(num_var("LS")) + 1));
                device.set_device(rt::DeviceKind::Screen);
                const bool paper = !rt::has_console() || PAPIER();
                device.set_device(rt::DeviceKind::Printer);
                if (!paper) {
                    interrupted = true;
                    break;
                }
                status_line();
                WNAGFR();
            }
            WLINFR();
        }
        if (Value* u = rt::memvars().find("UCIECZKA"); u && u->is_logical() && interrupted) *u = Value(true);
        WINDEVOUT(PRNPARGET(Value::integer(4)));
        WINDEVOUT(PRNPARGET(Value::integer(prn::kNewLine)));
    }
    device.set_device(rt::DeviceKind::Screen);
    const Value nrek = var("NREK");
    if (nrek.is_number() && nrek.number() > 0) form.go_to(static_cast<std::uint32_t>(nrek.number()));
    if (rt::has_console()) KOMENT(rt::console(), "");
    const Value still = PRNCONFGET(prn::kPrinting);
    if (still.is_logical() && still.logical() && document) {
        ENDPRINTDOC();
        PRNCONFGET(prn::kPrinting, Value(false));
    }
    return !interrupted;
}

void WNAGFR() {
    const double row = WINPROW().value_or(0);
    set_var("LW", Value::integer(static_cast<long long>(row + 1 + num_var("F_WYS"))));
    if (text_var("F_STR") == "T") {
        WINDEVPOS(static_cast<int>(num_var("LW")), static_cast<int>(num_var("F_STRK")));
        WINDEVOUT(Value::integer(static_cast<long long>(num_var("LS"))));
        set_var("LW", Value::integer(static_cast<long long>(num_var("LW")) + 1));
    }
}

void WSTOPAFR() {}

void WLINFR() {
    FormRun& r = run();
    rt::dbf::WorkArea& form = ws().area(r.form_area);
    const int record = static_cast<int>(form.recno());
    const std::size_t width = static_cast<std::size_t>(std::max(0.0, num_var("SZER")));
    const std::string mode = text_var("S_PCH");
    const int linia = form.field_index("LINIA");
    std::string line = mode == "2" ? std::string(width, ' ') : (linia >= 0 ? form.get_text(linia) : std::string());
    bool removable = false;
    if (mode == "1" || mode == "2") {
        if (auto it = r.by_line.find(record); it != r.by_line.end()) {
            const int previous = ws().select(r.data_area);
            for (std::size_t i : it->second) {
                const CompiledField& f = r.fields[i];
                std::string value;
                if (f.field.kind == "SPE") {
                    const long long count = static_cast<long long>(num_var("NR_SP")) + 1;
                    set_var("NR_SP", Value::integer(count));
                    const Value v = rt::call_if_registered(
                                        "LSPEC", {Value::integer(record), Value::integer(static_cast<long long>(i) + 1),
                                                  Value::integer(count)})
                                        .value_or(Value(""));
                    value = rt::devout_text(v);
                } else {
                    value = field_value(f, r);
                }
                if (f.field.kind == "EMP") removable = true;
                overwrite_form_line(line, f.field.col, value);
            }
            ws().select(previous);
        }
    }
    if (line.size() > width) line.resize(width);
    // The text is trimmed before the codes go in: a code at the end of a line is whole (a token's own blanks are
    // part of it), and only the text decides whether the line is empty.
    const std::string text(rt::fmt::rtrim(line));
    const int znaki = form.field_index("ZNAKI");
    bool new_page = false;
    line = znaki >= 0 ? insert_form_codes(text, form.get_text(znaki), new_page) : text;
    if (!line.empty()) {
        WINDEVPOS(static_cast<int>(num_var("LW")), static_cast<int>(num_var("F_MAR")));
        FORMDEVOUT(Value(line));
    }
    if (!(text.empty() && removable)) set_var("LW", Value::integer(static_cast<long long>(num_var("LW")) + 1));
    // The new-page code ends the page after this line: the next line starts the next page.
    if (new_page) set_var("LW", Value::integer(static_cast<long long>(num_var("F_LW")) + 2));
}

// ---------------------------------------------------------------- helpers by name

bool OTWZB(const std::string& file, const std::string& alias, bool exclusive) {
    const int area = ws().current_number();
    for (;;) {
        // Refusals of the open come here, never to the program's error handler: the table is a template's.
        if (protected_call([&] {
                ws().use(area, file, alias,
                         {exclusive ? rt::dbf::OpenMode::Exclusive : rt::dbf::OpenMode::Shared, false});
                return true;
            }))
            return true;
        if (!rt::has_console()) return false;
        if (alert(rt::console(), "Brak dostępu do zbioru "_cp + file + ".;Próbować ponownie ?"_cp, {"Tak", "Nie"}, 1) !=
            1)
            return false;
    }
}

std::string NAMEFOR(const Value& name) {
    std::string previous = module().document_name;
    if (name.is_text()) module().document_name = name.text();
    return previous;
}

void GRAPHINIT() {
    FormRun* r = current_run();
    if (!r || r->pictures_area == 0) return;
    PrinterObject* p = printer_module().printer().get();
    if (!p) p = dynamic_cast<PrinterObject*>(output_routing().pdf_output().get());
    if (!p) return;
    rt::dbf::WorkArea& g = ws().area(r->pictures_area);
    if (!g.used()) return;
    const std::uint32_t at = g.recno();
    for (g.go_top(); !g.eof(); g.skip()) {
        p->set_image(rt::fmt::alltrim(g.get_text(g.field_index("PATHF"))), g.get_number(g.field_index("LEFT")),
                     g.get_number(g.field_index("TOP")), g.get_number(g.field_index("WIDTH_CH")),
                     g.get_number(g.field_index("HEIGHT_CH")), g.get_logical(g.field_index("UNDER_TXT")));
    }
    g.go_to(at);
}

bool FRMWININITPRN(const std::string& document_name) {
    PrinterModule& m = printer_module();
    const Value set = m.item(prn::kCharSet);
    const int n = set.is_number() ? static_cast<int>(set.number()) : 0;
    if (n != 255 && n != 256 && n != 2 && n != 257) m.set_item(prn::kCharSet, Value::integer(255));
    if (m.kind() != prn::kKindPdf) m.set_item(prn::kFont, m.item(prn::kFormFont));
    return printer_services().WININITPRN(document_name);
}

void W_FORM1() {
    if (const Value* mode = rt::memvars().find("S_PCH1")) set_var("S_PCH", *mode);
}

// ---------------------------------------------------------------- dormant readers

Value GETDEFHEADER(const Value& path) {
    rt::PrivateScope scope;
    for (const char* s : kSettings) scope.declare(s);
    const TemplatePath tp = split_path(path.is_text() ? path.text() : std::string());
    rt::Array lines;
    const std::string settings = tp.folder + "{" + tp.name + ".mem";
    if (!rt::fs::file_exists(settings)) return Value::array(std::move(lines));
    rt::restore_memvars(rt::memvars(), rt::fs::native_path(settings));
    FormRun r;
    r.name = tp.name;
    r.data_area = ws().current_number();
    compile_fields(r);
    const int area = ws().first_free();
    ws().use(area, rt::fs::native_path(tp.folder + "{" + tp.name + ".dbf").string(), "",
             {rt::dbf::OpenMode::Shared, true});
    struct Close {
        int area;
        int caller;
        ~Close() {
            try {
                ws().close(area);
                ws().select(caller);
            } catch (...) {}
        }
    } close{area, r.data_area};
    rt::dbf::WorkArea& form = ws().area(area);
    const int linia = form.field_index("LINIA"), znaki = form.field_index("ZNAKI");
    const std::size_t width = linia >= 0 ? form.field(linia).len : 0;
    for (form.go_top(); !form.eof(); form.skip()) {
        std::string line = linia >= 0 ? form.get_text(linia) : std::string();
        if (auto it = r.by_line.find(static_cast<int>(form.recno())); it != r.by_line.end()) {
            const int previous = ws().select(r.data_area);
            for (std::size_t i : it->second)
                overwrite_form_line(line, r.fields[i].field.col, field_value(r.fields[i], r));
            ws().select(previous);
        }
        if (line.size() > width) line.resize(width);
        // The codes as stored: each entry's text before its column.
        if (znaki >= 0) {
            const std::string z = form.get_text(znaki);
            std::size_t shift = 0;
            for (std::size_t at = 0; at + 7 <= z.size(); at += 7) {
                const int col = form_group_number(z.substr(at, 3), 1);
                if (col == 0) break;
                const std::string code(rt::fmt::rtrim(z.substr(at + 3, 4)));
                line.insert(std::min(static_cast<std::size_t>(col - 1) + shift, line.size()), code);
                shift += code.size();
            }
        }
        lines.push_back(Value(line));
    }
    return Value::array(std::move(lines));
}

std::string READFORM(const std::string& folder, const std::string& mask) {
    std::error_code ec;
    std::vector<std::string> names;
    for (const rt::fs::DirEntry& e : rt::fs::list_dir(folder + mask, {}, ec)) names.push_back(e.name);
    if (names.empty()) {
        show_alert("Brak formularza: "_cp + folder + mask);
        return "";
    }
    std::sort(names.begin(), names.end());
    std::size_t pick = 0;
    if (names.size() > 1) {
        const int k = choose_from_list("Wybierz:"_cp, names, 1);
        if (k < 1) return "";
        pick = static_cast<std::size_t>(k - 1);
    }
    std::string name = names[pick];
    if (const std::size_t dot = name.find('.'); dot != std::string::npos) name.resize(dot);
    return rt::fmt::padr(name.size() > 1 ? std::string_view(name).substr(1) : std::string_view(), 8);
}

void GRAPHPRINT(int row, int count, bool under_text) {
    FormRun* r = current_run();
    if (!r || r->pictures_area == 0) return;
    rt::dbf::WorkArea& g = ws().area(r->pictures_area);
    if (!g.used()) return;
    const std::uint32_t at = g.recno();
    for (g.go_top(); !g.eof(); g.skip()) {
        const double top = g.get_number(g.field_index("TOP"));
        if (top < row || top >= row + count) continue;
        if (g.get_logical(g.field_index("UNDER_TXT")) != under_text) continue;
        PRNDRAWBMP(rt::fmt::alltrim(g.get_text(g.field_index("PATHF"))), g.get_number(g.field_index("LEFT")), top,
                   g.get_number(g.field_index("WIDTH_CH")), g.get_number(g.field_index("HEIGHT_CH")));
    }
    g.go_to(at);
}

void reset_form_print() {
    module() = FormModule{};
    current_run() = nullptr;
}

namespace {
const rt::StateReset form_print_reset("printing: form printer", reset_form_print);
}  // namespace

std::string formula_failure_reason(const rt::ErrorInfo& e) {
    if (e.gen_code == rt::EG_ZERODIV) return "dzielenie przez zero"_cp;
    if (e.sub_code == rt::base_sub::kNotPure) return "niedozwolone: "_cp + e.operation;
    if (e.sub_code == rt::base_sub::kNoFunction) return "nieznana funkcja "_cp + e.operation;
    if (e.sub_code == rt::base_sub::kSyntax) return "błąd składni"_cp;
    return "błąd obliczenia"_cp;
}

}  // namespace hr
