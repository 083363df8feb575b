/*
 * Emits an HR document from a form template chosen by document code. DRUK_DOK runs the loop: it
 * asks how much to emit, has the template looked up in the FORMUL catalogue, checks that its files
 * exist, and passes a print code and the record number on to the report menu or to an installed
 * destination. The chosen extent travels in the PRIVATE variable S_PCH1 and is not passed along as
 * an argument. The destination is the only changeable state kept between calls, and a state reset
 * empties it.
 */
#include "declarations/documents/documents.hpp"

#include <optional>
#include <utility>

#include "catalog/table_use.hpp"
#include "common/alert_hook.hpp"
#include "declarations/hr_prints.hpp"
#include "employees/container.hpp"
#include "employees/dictionaries/form_catalogue.hpp"
#include "employees/register_support.hpp"
#include "printing/report_run.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/messages.hpp"
#include "startup/datasets/datasets.hpp"
#include "startup/datasets/paths.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

struct TemplateRow {
    std::string name;  // NAZWAF, trimmed
    std::string file;  // PLIKF, trimmed
};

// None and Cancelled are kept apart because DRUK_DOK ends on the first, where asking again would
// find no form either, and returns to its question on the second.
enum class Pick { None, Cancelled, Chosen };

// While this is empty, emit_to_destination sets the hooks and runs the menu itself.
DocumentDestination g_destination;
const rt::StateReset destination_reset("documents: the destination of an emission", [] { g_destination = {}; });

// The catalogue rows of a code, in the catalogue's order by name.
std::vector<TemplateRow> templates_of(const std::string& code, bool payroll_forms) {
    std::vector<TemplateRow> out;
    TableUse use(kFormulId, "FORMUL", payroll_forms ? 4 : 2);
    if (!use.ok()) return out;
    rt::dbf::WorkArea& wa = use.wa();
    const int f_kind = wa.field_index("FORMULARZ"), f_name = wa.field_index("NAZWAF"), f_file = wa.field_index("PLIKF");
    // A catalogue without one of these fields gives an empty list, which the user sees as the same
    // message as a code without forms.
    if (f_kind < 0 || f_name < 0 || f_file < 0) return out;
    // The key is padded because the loop compares it with the whole field text: "P1" is searched
    // as "P1" and one blank, "E" as "E" and two.
    const std::string key = rt::fmt::padr(code, 3);
    // The code is checked again on every row, so the loop takes nothing if the seek lands on
    // another code and stops at the first row past the group.
    for (wa.seek(Value(key), true); !wa.eof() && wa.get_text(f_kind) == key; wa.skip())
        out.push_back({rt::fmt::trim_blanks(wa.get_text(f_name)), rt::fmt::trim_blanks(wa.get_text(f_file))});
    return out;
}

// The template of the code: one taken at once, several offered by name, none said.
Pick pick_template(rt::Console& c, const std::string& code, bool payroll_forms, std::string& file) {
    const std::vector<TemplateRow> list = templates_of(code, payroll_forms);
    if (list.empty()) {
        show_alert("Brak formularzy do wyboru");
        return Pick::None;
    }
    std::size_t chosen = 0;
    if (list.size() > 1) {
        std::vector<std::string> names;
        for (const TemplateRow& t : list) names.push_back(t.name);
        const int n = alert_list(c, "Wybierz właściwy formularz:"_cp, names, 1);
        // Answers count from 1, so anything lower means that no form was picked, and answer 2
        // stands for list[1].
        if (n < 1) return Pick::Cancelled;
        chosen = static_cast<std::size_t>(n - 1);
    }
    file = list[chosen].file;
    return Pick::Chosen;
}

std::string template_path(const std::string& folder, const std::string& file) { return folder + "{" + file + ".dbf"; }

// Both files of the template are there (and its name stays inside the folder); else the message and false.
bool template_present(const std::string& folder, const std::string& file) {
    const std::string dbf = template_path(folder, file);
    // The name is tested first, so the disk is not asked about a path that leads out of the
    // folder.
    if (!safe_template_name(file) || !rt::fs::file_exists(dbf)) {
        show_alert("Brak zbioru " + dbf + ". Emisja niemożliwa."_cp);
        return false;
    }
    // A template is a pair of files under one name, and the .dbf alone is not enough to print.
    const std::string mem = folder + "{" + file + ".MEM";
    if (!rt::fs::file_exists(mem)) {
        show_alert("Brak zbioru " + folder + "{" + file + ".MEM. Emisja niemożliwa."_cp);
        return false;
    }
    return true;
}

// The print and preview hooks pointed at the form print of the template for the time of the destination menu; whether a
// destination ran.
bool emit_to_destination(const std::string& code, const std::string& path, std::uint32_t record) {
    // Codes that begin with "E" carry a leading "&" in the print code; other codes pass the bare
    // path.
    const std::string print_code = (code.starts_with("E") ? "&" : "") + path;
    const Value document = Value::array(rt::Array{Value::integer(record), Value(code)});
    // An installed destination replaces the hooks and the menu alike, and its answer is returned
    // unchanged.
    if (g_destination) return g_destination(print_code, document);
    // Declared at function level so that the hooks are still in place while WYDRUK runs below.
    regsupport::VariablesSetForNow hooks;
    for (bool preview : {false, true})
        hooks.put(preview ? "CZYM_PRZEG" : "CZYM_DRUK",
                  Value(rt::make_native_block([print_code, preview, document](std::span<Value>) {
                      print_for_hook(preview, [&] { return print_form_code(print_code, preview, document); });
                      return Value();
                  })));
    ReportCaller here;
    return WYDRUK();
}

}  // namespace

// Passing an empty function restores the default menu; a caller can keep the returned one and put
// it back afterwards.
DocumentDestination set_document_destination(DocumentDestination d) {
    return std::exchange(g_destination, std::move(d));
}

const std::vector<DocumentKind>& document_kinds() {
    static const std::vector<DocumentKind> kinds = {
        {"AN", "ANGAŻ"_cp, "ZR_FKA"},
        {"WU", "WNIOSEK URLOPOWY", "ZR_FKA"},
        {"$", "FORMULARZE WŁASNE"_cp, "ZR_FKA"},
        {"SW", "ŚWIADECTWO PRACY"_cp, "ZR_FKA"},
        {"PR", "ZAŚWIADCZENIE O PRACY"_cp, "ZR_FKA"},
        {"UD", "UMOWA O DZIEŁO"_cp, "ZR_FPL"},
        {"ZL", "UMOWA ZLECENIE", "ZR_FPL"},
        {"P1", "PRZESZEREGOWANIE", "ZR_FKA"},
        {"ZM", "ZMIANA ANGAŻU"_cp, "ZR_FKA"},
        {"OD", "OCHRONA DANYCH OSOBOWYCH", ""},
        {"E", "FORMULARZ EWIDENCJI DEFINIOWANEJ;", "ZR_FKA"},
    };
    return kinds;
}

std::string forms_folder(bool payroll_forms) {
    bool found = false;
    const std::string dir = SETDRVRPATH(payroll_forms ? "ZR_FPL" : "ZR_FKA", found);
    return found ? PATHSLASH(dir) : std::string();
}

// Any ".." is refused, even inside a plain name such as "A..B"; a name such as "UMOWA1" passes.
bool safe_template_name(std::string_view name) {
    if (name.empty()) return false;
    return name.find_first_of("\\/:") == std::string_view::npos && name.find("..") == std::string_view::npos;
}

std::string NAZWAPLIKU(const std::string& folder, const std::string& code, bool payroll_forms) {
    std::string file;
    if (pick_template(rt::console(), code, payroll_forms, file) != Pick::Chosen) return {};
    return template_path(folder, file);
}

// Every "{" is dropped, also one in the folder part. The ending is tested on an upper-case copy so
// that ".dbf" and ".DBF" both go: "F\{ABC.dbf" becomes "F\ABC".
std::string NAZWADOK(const std::string& file) {
    std::string out;
    for (char ch : file)
        if (ch != '{') out += ch;
    const std::string up = rt::upper(out);
    if (up.ends_with(".DBF")) out.resize(out.size() - 4);
    return out;
}

bool DRUK_DOK(rt::Console& c, const std::string& code, const std::string& title, bool payroll_forms) {
    const std::string folder = forms_folder(payroll_forms);
    rt::dbf::WorkArea& cur = rt::dbf::Workspace::instance().current();
    // Taken before the loop, because the catalogue look-up works on another table; 0 stands for no
    // table in use.
    const std::uint32_t record = cur.used() ? cur.recno() : 0;
    CONTAINER(1, Value(cur.used() ? cur.alias() : std::string()));
    CONTAINER(2, Value::integer(record));

    // S_PCH1 is declared in this scope so that the value belongs to this call; the assignments in
    // the loop change it on each pass.
    rt::PrivateScope scope;
    scope.declare("S_PCH1", Value("1"));
    bool printed = false;
    for (;;) {
        const int answer =
            alert_list(c, title, {"0 Rezygnacja z emisji", "1 Pełny dokument"_cp, "2 Dane", "3 Pusty formularz"}, 2);
        // Answer 1 is the refusal line, and a lower one means nothing was chosen; both end the
        // loop.
        if (answer < 2) break;
        // The answer is one higher than the digit shown in the menu: answer 2, the full document,
        // stores "1", and answer 4, the empty form, stores "3".
        rt::memvars().assign("S_PCH1", Value(std::string(1, static_cast<char>('0' + answer - 1))));
        std::string file;
        const Pick pick = pick_template(c, code, payroll_forms, file);
        if (pick == Pick::None) break;
        if (pick == Pick::Cancelled || !template_present(folder, file)) continue;
        CMT(c, "Trwa emisja dokumentu");
        const bool ran = emit_to_destination(code, NAZWADOK(template_path(folder, file)), record);
        // An empty form does not count as printed, and a later pass never takes back a true
        // result.
        if (ran && (answer == 2 || answer == 3)) printed = true;
    }
    return printed;
}

}  // namespace hr
