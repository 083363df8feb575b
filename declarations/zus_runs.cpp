/*
 * Runs the making of insurance forms, from the screens or without them. A run saves the table
 * positions, puts its ZusRun on a stack, fills the form, has its choices settled and hands it to
 * the KEDU writer. The registered block writers get no form as an argument: they take it from the
 * top of the stack, so the run has to stay in scope until writing ends. A group ZUA uses one form
 * object, which a fill block refills for each employee while the values common to the group stay.
 */
#include "declarations/zus_runs.hpp"

#include <algorithm>

#include "catalog/tempindex.hpp"
#include "common/alert_hook.hpp"
#include "common/area_state.hpp"
#include "declarations/zus_dialogs.hpp"
#include "employees/container.hpp"
#include "employees/register_support.hpp"
#include "employees/today.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "screen/browse/browse.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/search/conditions.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

// The pointers refer to ZusRun objects owned by the running functions; nothing here frees them.
// Being a local static, the vector exists from its first use, whatever the order of static
// initialisation.
std::vector<ZusRun*>& runs() {
    static std::vector<ZusRun*> r;
    return r;
}

auto& ws() { return rt::dbf::Workspace::instance(); }

// The employee, history, disability and family tables and the selected area as a run found them; put back on
// every way out.
class TablesKept {
public:
    // A table that is not open is passed over, so only those open at the start are put back.
    TablesKept() : caller_(SS_AREA()) {
        for (const char* alias : {"PRACOW", "POPS", "POPI", "RODZINA"})
            if (rt::dbf::WorkArea* wa = rt::dbf::open_area(alias))
                kept_.push_back({wa->number(), wa->recno(), wa->order()});
    }
    // The area selected at the start is put back last, after the tables. Errors are swallowed
    // because an exception leaving a destructor would end the program.
    ~TablesKept() {
        try {
            rt::ProtectedSection guard;
            for (const AreaState& s : kept_) SR_AREA(s);
            SR_AREA(caller_);
        } catch (...) {}
    }
    TablesKept(const TablesKept&) = delete;
    TablesKept& operator=(const TablesKept&) = delete;

private:
    AreaState caller_;
    std::vector<AreaState> kept_;
};

// The current employee: the employee table open and on a record.
bool on_employee() {
    rt::dbf::WorkArea* p = rt::dbf::open_area("PRACOW");
    return p != nullptr && !p->eof() && !p->bof();
}

// Unlike a direct read, this returns an empty string when the table is closed, at its end or has
// no such field.
std::string employee_text(std::string_view name) {
    rt::dbf::WorkArea* p = rt::dbf::open_area("PRACOW");
    if (p == nullptr || p->eof() || p->field_index(name) < 0) return {};
    const Value v = p->get(name);
    return v.is_text() ? v.text() : std::string();
}

// The employed from the top of the employee table's current order, through a temporary index with that order's
// key; empty when nothing was picked or the index could not be built (its message shown).
std::optional<std::vector<std::uint32_t>> pick_group(rt::Console& c) {
    rt::dbf::WorkArea* p = rt::dbf::open_area("PRACOW");
    if (p == nullptr) return std::nullopt;
    // TempIndex is given a key and a condition but no table, so the employee table is selected
    // first.
    ws().select(p->number());
    IndexBuild spec;
    spec.key = p->order_key();
    if (spec.key.empty()) spec.key = "NREWID";
    spec.for_cond = "ZWOLN == \" \"";
    p->go_top();
    // The index object has to live until the choice is made, so it is a local of this function and
    // the picker runs before it goes out of scope.
    TempIndex index(spec);
    if (!index.built()) {
        alert(c,
              "Funkcja wyboru grupy pracowników do wydruku;formularzy ZUS chwilowo niemożliwa.;Spróbuj jeszcze raz"_cp);
        return std::nullopt;
    }
    return regsupport::choose_employees(c, *p, "WYDRUK FORMULARZY ZUS ZUA DLA GRUPY PRACOWNIKÓW"_cp, "");
}

// The family members to register: one is taken at once, several are picked over a temporary index.
std::optional<std::vector<std::uint32_t>> pick_family(rt::Console& c, const std::vector<std::uint32_t>& rows) {
    if (rows.size() == 1) return rows;
    rt::dbf::WorkArea* r = rt::dbf::open_area("RODZINA");
    if (r == nullptr) return std::nullopt;
    ws().select(r->number());
    IndexBuild spec;
    spec.key = r->order_key(1).empty() ? "NREWID" : r->order_key(1);
    // The employee number is turned into a literal of the expression language, so the index holds
    // only this employee's family.
    spec.for_cond = "NREWID == " + search::expr_literal(Value(employee_text("NREWID")));
    r->go_top();
    TempIndex index(spec);
    if (!index.built()) {
        alert(
            c,
            "Funkcja wyboru rodziny pracownika do wydruku;formularzy ZUS chwilowo niemożliwa.;Spróbuj jeszcze raz"_cp);
        return std::nullopt;
    }
    TableBrowser b;
    for (auto [heading, expr] : {std::pair{std::string("Nazwisko"), "NAZWR"}, std::pair{"Imię"_cp, "IMIER"},
                                 std::pair{std::string("Data urodz."), "D_URR"}}) {
        BrowserColumn col;
        col.heading = heading;
        col.expr = expr;
        b.columns.push_back(col);
    }
    b.titles.title = "WYDRUK FORMULARZY ZUS ZCNA";
    b.titles.header = {"DLA PRACOWNIKA " + std::string(rt::fmt::alltrim(employee_text("NAZWISKO"))) + " " +
                       std::string(rt::fmt::alltrim(employee_text("IMIE")))};
    return MYLISTCHOOSE(c, b);
}

// Asks about a nameless payer before anything is written. Empty `records` with an empty `fill`
// stand for the form already filled for the current employee; a group passes its records and the
// block that refills the form for each.
bool write_form(rt::Console& c, std::string_view code, const FormSection<9>& payer,
                const std::vector<std::uint32_t>& records, const Value& fill) {
    if (!payer_named_or_accepted(c, payer)) return false;
    return KEDUALL(c, code, zus_form_title(code), records, fill);
}

// The identifier flag of one employee of a group ZUA: the group dialog's box, or what the single form would tick
// for the employee (a person without a PESEL is known by a document).
bool group_identifier(bool box) { return box || zus_identifier_source().box_enabled(); }

// The fill block of a group ZUA: the current employee's values with the identifier decided for the employee.
Value group_fill_block() {
    // The block captures nothing and looks up the run when it is called, so it works only while
    // that run is on top of the stack. It rewrites the employee's fields and leaves the values set
    // by WYPELZUA0 and the group dialog.
    return Value(rt::make_native_block([](std::span<Value>) {
        ZusRun& run = current_zus_run();
        WYPELZUA(run.zua, group_identifier(run.identifier));
        return Value();
    }));
}

// The employees of a group ZUA that can be registered: a document with no PESEL and no document number would be
// refused by the insurer, so such an employee is left out and named in `missing` (number, surname and name, one
// line each).
std::vector<std::uint32_t> identifiable(const std::vector<std::uint32_t>& records, bool box, std::string& missing) {
    std::vector<std::uint32_t> out;
    rt::dbf::WorkArea* p = rt::dbf::open_area("PRACOW");
    if (p == nullptr) return out;
    const std::uint32_t back = p->recno();
    for (std::uint32_t r : records) {
        p->go_to(r);
        const IdentifierSource id = zus_identifier_source();
        // A PESEL is enough by itself. An employee with a passport and a NIP but no PESEL, and
        // PASPWZUS empty, is kept when the group box is ticked, as the third rule gives "2", and
        // left out when it is not.
        if (!rt::fmt::trimmed(id.pesel).empty() || additional_identifier(id, group_identifier(box)).first != " ") {
            out.push_back(r);
            continue;
        }
        // Each entry begins with the ";" that breaks lines in an alert, so the list can be joined
        // straight to the heading in without_identifier_text.
        missing += ";" + rt::fmt::trimmed(employee_text("NREWID")) + " " + rt::fmt::trimmed(employee_text("NAZWISKO")) +
                   " " + rt::fmt::trimmed(employee_text("IMIE"));
    }
    if (back > 0) p->go_to(back);
    return out;
}

std::string without_identifier_text(const std::string& missing) {
    return "Brak numeru PESEL i dokumentu tożsamości:;formularz ZUA nie zostanie utworzony dla"_cp + missing;
}

}  // namespace

// One filled field among the three is enough to go on without a question. Otherwise only the
// second answer, "Kontynuuj", accepts the empty block; other results stop the writing.
bool payer_named_or_accepted(rt::Console& c, const FormSection<9>& payer) {
    for (int i : {1, 2, 3})
        if (!rt::fmt::trimmed(payer[i]).empty()) return true;
    return alert(c,
                 "Brak danych identyfikacyjnych płatnika (NIP, REGON, PESEL):;blok II formularza będzie pusty.;;"
                 "Dane płatnika: A Administracja, 1 Parametry systemu,;4 Dane identyfikacyjne płatnika."_cp,
                 {"Przerwij", "Kontynuuj"}, 1) == 2;
}

// Returns the run started last, so a run started inside another sees its own values. Asking with
// no run in progress raises an error.
ZusRun& current_zus_run() {
    if (runs().empty()) rt::throw_error(rt::EG_ARG, 3012, "No insurance form in progress", "ZUS");
    return *runs().back();
}

// Stores the address and not a copy, so the ZusRun must be declared before its scope object and
// outlive it. The destructor removes the top entry, which is the right one only while scopes end
// in reverse order.
ZusRunScope::ZusRunScope(ZusRun& run) { runs().push_back(&run); }
ZusRunScope::~ZusRunScope() { runs().pop_back(); }

void ZUSZUA(rt::Console& c, bool no_question) {
    RT_PROC("ZUSZUA");
    bool group = false;
    // With `no_question` the form is made for the current employee, as if the second answer had
    // been chosen.
    if (!no_question) {
        const int choice = alert(c, zus_form_title("ZUA"),
                                 {"Rezygnacja", "Dla bieżącego pracownika"_cp, "Dla grupy pracowników"_cp}, 2);
        if (choice != 2 && choice != 3) return;
        group = choice == 3;
    }
    // Declared first and so destroyed last: the tables return to their places after the run has
    // left the stack, on each early return too.
    TablesKept kept;
    ZusRun run;
    ZusRunScope scope(run);
    WYPELZUA0(run.zua);
    if (group) {
        auto chosen = pick_group(c);
        if (!chosen) return;
        if (chosen->empty()) {
            alert(c, "Wydruk nie będzie wykonany !"_cp);
            return;
        }
        // The group dialog comes before any employee's values are filled in; what it sets applies
        // to the whole group.
        if (!DANEZUA(c, run.zua, false, run.identifier)) return;
        std::string missing;
        // This check has to follow the dialog, because the box decides who can be identified by a
        // document.
        const std::vector<std::uint32_t> records = identifiable(*chosen, run.identifier, missing);
        if (!missing.empty()) alert(c, without_identifier_text(missing));
        if (records.empty()) {
            alert(c, "Wydruk nie będzie wykonany !"_cp);
            return;
        }
        write_form(c, "ZUA", run.zua.ZUA2, records, group_fill_block());
        return;
    }
    if (!on_employee()) return;
    // The box starts as the employee's documents suggest, and the form is filled with that same
    // value before the dialog shows it.
    run.identifier = zus_identifier_source().box_enabled();
    WYPELZUA(run.zua, run.identifier);
    if (!DANEZUA(c, run.zua, true, run.identifier)) return;
    write_form(c, "ZUA", run.zua.ZUA2, {}, Value());
}

void ZUSZZA(rt::Console& c) {
    RT_PROC("ZUSZZA");
    if (!on_employee()) return;
    TablesKept kept;
    ZusRun run;
    ZusRunScope scope(run);
    WYPELZZA(run.zza);
    if (!DANEZZA(c, run.zza)) return;
    write_form(c, "ZZA", run.zza.ZZA2, {}, Value());
}

void ZUSZWUA(rt::Console& c) {
    RT_PROC("ZUSZWUA");
    if (!on_employee()) return;
    // CONTAINER runs before the positions are saved, so the state it leaves is the one put back at
    // the end.
    CONTAINER(2, Value::integer(static_cast<double>(rt::dbf::open_area("PRACOW")->recno())));
    TablesKept kept;
    ZusRun run;
    ZusRunScope scope(run);
    WYPELZWUA(run.zwua);
    if (!DANEZWUA(c, run.zwua)) return;
    write_form(c, "ZWUA", run.zwua.ZWUA2, {}, Value());
}

std::vector<std::uint32_t> family_rows(std::string_view employee) {
    std::vector<std::uint32_t> out;
    rt::dbf::WorkArea* r = rt::dbf::open_area("RODZINA");
    // A blank number is turned away, since it would otherwise match family rows that have no
    // employee number.
    if (r == nullptr || rt::fmt::alltrim(employee).empty()) return out;
    const std::uint32_t back = r->recno();
    const int order = r->order();
    if (r->order_count() > 0) r->set_order(1);
    const int nrewid = r->field_index("NREWID");
    const std::string key(employee);
    if (r->order_count() > 0) {
        // The seek lands on the first row of the employee, and the rows are read on until the
        // number changes. The whole field text is compared, so the key has to keep the padding it
        // has in the table.
        if (r->seek(Value(key)))
            for (; !r->eof() && r->get_text(nrewid) == key; r->skip())
                if (!r->deleted()) out.push_back(r->recno());
    } else {
        for (r->go_top(); !r->eof(); r->skip())
            if (r->get_text(nrewid) == key) out.push_back(r->recno());
    }
    // The caller's order goes back before its record, so the table is left on the old record in
    // the old order.
    r->set_order(order);
    if (back > 0) r->go_to(back);
    return out;
}

void ZUSZCNA(rt::Console& c) {
    RT_PROC("ZUSZCNA");
    if (!on_employee()) return;
    TablesKept kept;
    const std::vector<std::uint32_t> rows = family_rows(employee_text("NREWID"));
    if (rows.empty()) {
        alert(c, "Pracownik nie ma członków rodziny w ewidencji;formularz ZUS ZCNA nie będzie wykonany"_cp);
        return;
    }
    auto chosen = pick_family(c, rows);
    if (!chosen || chosen->empty()) return;
    ZusRun run;
    ZusRunScope scope(run);
    WYPELZCNA(run.zcna);
    // The employee must still be current in PRACOW here, because zcna_member takes the address and
    // dismissal mark from that table.
    run.members = WYPELZCNA(*chosen);
    if (!DANEZCNA(c, run.zcna, run.members)) return;
    write_form(c, "ZCNA", run.zcna.ZCNA2, {}, Value());
}

// Must run before a form is written. The writers ignore the value and number they are passed and
// read the current run at the moment of the call, so one registration serves all runs.
void install_zus_block_writers() {
    set_kedu_block_writer("ZUA", [](KeduLines& l, const Value&, int) { FORMZUAXML(current_zus_run().zua, l); });
    set_kedu_block_writer("ZZA", [](KeduLines& l, const Value&, int) { FORMZZAXML(current_zus_run().zza, l); });
    set_kedu_block_writer("ZWUA", [](KeduLines& l, const Value&, int) { FORMZWUAXML(current_zus_run().zwua, l); });
    set_kedu_block_writer("ZCNA", [](KeduLines& l, const Value&, int) {
        const ZusRun& run = current_zus_run();
        FORMZCNAXML(run.zcna, run.members, l);
    });
}

// Takes the same path as the screens, with the accept functions standing in for the dialogs. ZUA
// is written for all identifiable employees; the other forms use only the first one, and `family`
// matters only for ZCNA.
bool write_zus_without_pages(std::string_view form_code, const std::string& path,
                             const std::vector<std::uint32_t>& employees, bool identifier,
                             const std::vector<std::uint32_t>& family, KeduUi& ui) {
    const KeduForm* form = kedu_form(form_code);
    if (form == nullptr || employees.empty()) rt::throw_arg_error(3012, "ZUS", {Value(std::string(form_code))});
    TablesKept kept;
    ZusRun run;
    ZusRunScope scope(run);
    rt::dbf::WorkArea* p = rt::dbf::open_area("PRACOW");
    if (p == nullptr) rt::throw_error(rt::EG_NOALIAS, rt::base_sub::kNoAlias, "Alias does not exist", "PRACOW");
    if (form->code == "ZUA") {
        WYPELZUA0(run.zua);
        run.identifier = identifier;
        std::string missing;
        const std::vector<std::uint32_t> records = identifiable(employees, identifier, missing);
        if (!missing.empty()) ui.tell(without_identifier_text(missing));
        // Nobody can be identified: the reasons have already been told through `ui`, and no
        // document is written.
        if (records.empty()) return false;
        // No accept_zua is needed here: WYPELZUA0 sets the choices in their final form, and the
        // fill block decides the identifier for each employee.
        return write_kedu_documents(*form, path, records, group_fill_block(), ui);
    }
    p->go_to(employees.front());
    if (form->code == "ZZA") {
        WYPELZZA(run.zza);
        accept_zza(run.zza, run.zza.id.box_enabled());
    } else if (form->code == "ZWUA") {
        WYPELZWUA(run.zwua);
        // Without pages the form is a deregistration, not a correction.
        accept_zwua(run.zwua, false, run.zwua.id.box_enabled());
    } else {
        WYPELZCNA(run.zcna);
        run.members = WYPELZCNA(family);
        accept_zcna(run.zcna, run.members, run.zcna.id.box_enabled());
    }
    return write_kedu_documents(*form, path, {}, Value(), ui);
}

namespace {

// Clears leftover pointers on a state reset, so that current_zus_run() reports no form in progress
// instead of returning a run that has ended.
const rt::StateReset zus_runs_reset("declarations: insurance form runs", [] { runs().clear(); });

}  // namespace

}  // namespace hr
