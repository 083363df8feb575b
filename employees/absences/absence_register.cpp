#include "employees/absences/absence_register.hpp"

#include <algorithm>
#include <memory>
#include <optional>

#include "catalog/table_use.hpp"
#include "common/area_state.hpp"
#include "employees/absences/absence_checks.hpp"
#include "employees/absences/absence_save.hpp"
#include "employees/absences/leave_settlement.hpp"
#include "employees/card/header.hpp"
#include "employees/card/number_lookup.hpp"
#include "employees/card/pages.hpp"
#include "employees/container.hpp"
#include "employees/field_checks.hpp"
#include "employees/per_employee/per_employee.hpp"
#include "employees/today.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/get/get.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/browse/browse.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/odometer.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/forms/form_reader.hpp"
#include "screen/frame/frame.hpp"
#include "screen/registers/engine.hpp"
#include "screen/registers/groups.hpp"
#include "screen/registers/register.hpp"
#include "startup/program/program.hpp"
#include "startup/trace.hpp"
#include "worktime/absence_days.hpp"
#include "worktime/calendar_tables.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

rt::dbf::Workspace& ws() { return rt::dbf::Workspace::instance(); }
std::string trim(std::string_view s) { return rt::fmt::trim_blanks(s); }

// Slots of the value array (1-based as the array is described).
enum Slot : std::size_t { kStart = 15, kEnd = 16, kDays = 17, kKind = 18, kKodch = 19, kSettled = 20, kHours = 21 };

Value& slot(Value& values, std::size_t n) {
    static Value none;
    if (!values.is_array() || values.array_items().size() < n) return none;
    return values.array_items()[n - 1];
}
rt::Date date_of(const Value& v) { return v.is_date() ? v.date() : rt::Date{}; }
std::string text_of(const Value& v) { return v.is_text() ? v.text() : std::string(); }
double number_of(const Value& v) { return v.is_number() ? v.number() : 0.0; }

// The open table of an alias (nullptr when not open).
rt::dbf::WorkArea* current_area(std::string_view alias) {
    const int area = ws().area_of(alias);
    return area == 0 ? nullptr : &ws().area(area);
}
rt::dbf::WorkArea* current(std::string_view alias) {
    const int area = ws().area_of(alias);
    if (area == 0 || ws().area(area).eof()) return nullptr;
    return &ws().area(area);
}
std::string current_employee() {
    rt::dbf::WorkArea* pw = current("PRACOW");
    return pw ? pw->get_text(pw->field_index("NREWID")) : std::string();
}
bool hiring() {
    const Value v = CONTAINER(1);
    return v.is_text() && v.text() == "PRZYJ";
}
bool sickness_code_kind(std::string_view kind) {
    const std::string k = trim(kind);
    for (const char* s : {"CD", "CS", "WD", "WP", "CW", "CZ"})
        if (k == s) return true;
    return false;
}
std::string kind_description(std::string_view code) {
    for (const AbsenceKind& k : absence_kinds())
        if (trim(k.code) == trim(code)) return k.description;
    return std::string(20, ' ');
}

// A save checked in SP_ABSENC and waiting for the engine's append: RP_ABSENC writes it.
struct Pending {
    std::optional<AbsenceSavePlan> plan;
    std::unique_ptr<EmployeeLock> lock;
};
Pending& pending() {
    static Pending p;
    return p;
}

Value& values_of(std::span<Value> a) {
    static Value none;
    return a.empty() ? none : a.back();
}
char mode_of(std::span<Value> a, std::size_t i) {
    return a.size() > i && a[i].is_text() && !a[i].text().empty() ? a[i].text()[0] : ' ';
}

// ------------------------------------------------------------------------------------------------ screen

const char kDoubleH = '\xCD', kDoubleV = '\xBA';

void NAGABSENC() {
    auto& c = rt::console();
    RAMA0("ABSENCJA PRACOWNIKA");
    EKR_NAGL();
    PISZ_NAGL();
    say(7, 0, "\xC9" + std::string(78, kDoubleH) + "\xBB");
    for (int r = 8; r <= 22; ++r) say(r, 0, kDoubleV + std::string(78, ' ') + kDoubleV);
    say(8, 2, "Data od     Data do     Rodzaj Absencji    Kod Dni     Rbg Rozliczono");
    say(9, 1, std::string(78, '\xC4'));
    rt::dbf::WorkArea* pr = current("PRACOW");
    std::string name = "kolejność:-"_cp + TEXT_SORT(pr ? pr->order() : 1);
    if (name.size() < 23) name += std::string(23 - name.size(), kDoubleH);
    say(23, 0, "\xC8" + std::string(78, kDoubleH) + "\xBC");
    say(23, 2, name);
    (void)c;
}

std::string absence_line(rt::dbf::WorkArea& wa) {
    const AbsenceRow r = absence_row(wa);
    std::string line = rt::fmt::dtoc(r.start, rt::settings()) + "  " + rt::fmt::dtoc(r.end, rt::settings()) + "  ";
    line += rt::fmt::padr(kind_description(r.kind), 20) + r.kodch;
    line +=
        rt::fmt::str(r.days, 4, 0) + rt::fmt::str(r.hours, 8, 2) + "    " + rt::fmt::str(r.days - r.unsettled, 4, 0);
    return line;
}

void DS_ABSENC(int row) {
    rt::dbf::WorkArea* wa = current("ABSENC");
    if (wa == nullptr) return;
    auto& c = rt::console();
    c.write_at(row, 2, rt::fmt::padr(absence_line(*wa), 76), c.color_attr());
}

void STR_ABSENC(char mode) {
    if (mode != 'M') return;
    Value* items = rt::memvars().find("AM_K");
    auto hide = [&](std::size_t n) {
        if (items && items->is_array() && items->array_items().size() >= n)
            items->array_items()[n - 1] = Value::integer(0);
    };
    hide(7);
    if (hiring())
        for (std::size_t n : {1, 2, 3, 8, 9}) hide(n);
    call_named("PODPKFUN", {Value("ABSENC")});
}

Value blank_values() {
    rt::Array a(30);
    a[kStart - 1] = Value(rt::Date{});
    a[kEnd - 1] = Value(rt::Date{});
    a[kDays - 1] = Value::number(0, 4, 0);
    const auto kinds = absence_kinds();
    a[kKind - 1] = Value(kinds.empty() ? std::string("  ") : kinds.front().code);
    a[kKodch - 1] = Value("  ");
    a[kSettled - 1] = Value::number(0, 4, 0);
    a[kHours - 1] = Value::number(0, 7, 2);
    return Value::array(std::move(a));
}

void US_ABSENC(char mode, Value& values) {
    values = blank_values();
    rt::dbf::WorkArea* wa = current("ABSENC");
    if (mode != 'A' || wa == nullptr) return;
    const AbsenceRow r = absence_row(*wa);
    slot(values, kStart) = Value(r.start);
    slot(values, kEnd) = Value(r.end);
    slot(values, kDays) = Value::number(r.days, 4, 0);
    slot(values, kKind) = Value(r.kind);
    slot(values, kKodch) = Value(r.kodch);
    slot(values, kSettled) = Value::number(r.days - r.unsettled, 4, 0);
    slot(values, kHours) = Value::number(r.hours, 7, 2);
}

std::optional<AbsenceEmployee> the_employee() { return find_absence_employee(current_employee()); }

void GT_ABSENC(char mode, Value& values) {
    auto& c = rt::console();
    auto e = the_employee();
    if (!e) {
        c.set_last_key(rt::key::Esc);
        return;
    }
    Value start = slot(values, kStart), end = slot(values, kEnd), kind = slot(values, kKind),
          kodch = slot(values, kKodch), settled = slot(values, kSettled), hours = slot(values, kHours);
    const bool hire = hiring();
    auto care_hours = [&] {
        return trim(text_of(kind)) == "OZ" && !date_of(start).empty() &&
               child_care_in_hours(e->leave.number, date_of(start).ymd().year);
    };
    const Value hours_before = hours;
    FormFields f;
    // Child care kept in hours: the hours field is in the form only for OZ in such a year; away from it the hours
    // go back to what they were.
    BGetRef hours_field;
    auto switch_hours = [&] {
        const bool on = care_hours();
        if (!on) hours = hours_before;
        if (hours_field) set_field_hidden(*hours_field, !on);
    };
    auto today_offer = [](BGet& g, bool is_default) {
        if (is_default) g.var_put(Value(today()));
    };
    f.push_back(ALERTGET(
        rt::GetSetBlock::of(start), "DATA1", "@D", {},
        [&](BGet& g, bool final_pass) {
            if (!KONDAB(1, date_of(g.var_get()), {}, mode, final_pass)) return false;
            switch_hours();  // the year of the start decides whether the hours are entered
            return true;
        },
        "Data od: ", "", "abdata1", {}, 0, 0));
    f.back()->ext.value = today_offer;
    f.push_back(ALERTGET(
        rt::GetSetBlock::of(end), "DATA2", "@D", {},
        [&](BGet& g, bool final_pass) { return KONDAB(2, date_of(g.var_get()), date_of(start), mode, final_pass); },
        "Data do: ", "", "abdata2", {}, 0, 22));
    f.back()->ext.value = today_offer;
    DropList kinds = DDARNEW(1);
    for (const AbsenceKind& k : absence_kinds()) DDARADD(kinds, k.code + " " + k.description, Value(k.code));
    f.push_back(dropdown_button(kinds, rt::GetSetBlock::of(kind), 1, 0, "abtyp", [&](BGet&, bool) {
        if (trim(text_of(kind)).empty()) return refuse_field("Nie podano rodzaju absencji"_cp);
        if (!sickness_code_kind(text_of(kind))) kodch = Value("  ");
        switch_hours();
        for (auto& g : f) g->show(rt::console());
        return true;
    }));
    f.back()->ext.prompt = "Rodzaj absencji: ";
    f.push_back(ALERTGET(
        rt::GetSetBlock::of(kodch), "KODCH", "@! AA", [&](BGet&, bool) { return sickness_code_kind(text_of(kind)); },
        {}, "Kod choroby: ", "", "abkodch", {}, 2, 0));
    int row = 3;
    if (hire) {
        f.push_back(ALERTGET(
            rt::GetSetBlock::of(settled), "ROZLICZ", "9999",
            [&](BGet& g, bool) {
                const int days = DAYSI(e->leave.group, date_of(start), date_of(end), text_of(kind));
                slot(values, kDays) = Value::number(days, 4, 0);
                g.var_put(Value::number(days, 4, 0));
                return true;
            },
            [&](BGet& g, bool) {
                const int days = static_cast<int>(number_of(slot(values, kDays)));
                const double v = number_of(g.var_get());
                if (v > days || v < 0) {
                    return refuse_field("Rozliczono "_cp + (v > days ? "więcej"_cp : std::string("mniej")) +
                                        " dni niż wynosi ilość dni absencji !"_cp);
                }
                return true;
            },
            "Rozliczono: ", "", "abrozlicz", {}, row++, 0));
    }
    hours_field = ALERTGET(
        rt::GetSetBlock::of(hours), "ARBG", "9999", {},
        [&](BGet& g, bool) {
            if (number_of(g.var_get()) > 0) return true;
            return refuse_field("Ilość godzin musi być większa od 0"_cp);
        },
        "Ilość godzin: "_cp, "", "abarbg", {}, row++, 0);
    hours_field->hidden = !care_hours();
    f.push_back(hours_field);
    f.push_back(BUTTONOK({}, "", row + 1, 0));
    f.push_back(BUTTONCANCEL({}, "", row + 1, 8));
    AlertArgs a;
    a.message = mode == 'A' ? "Aktualizacja absencji"_cp : "Dopisanie absencji"_cp;
    a.fields.assign(f.begin(), f.end());
    if (MYALERT(c, a) != 1) {
        c.set_last_key(rt::key::Esc);
        return;
    }
    c.set_last_key(rt::key::Enter);
    slot(values, kStart) = start;
    slot(values, kEnd) = end;
    slot(values, kKind) = kind;
    slot(values, kKodch) = sickness_code_kind(text_of(kind)) ? kodch : Value("  ");
    slot(values, kSettled) = settled;
    slot(values, kHours) = care_hours() ? hours : hours_before;
}

void release_pending() {
    pending().lock.reset();
    pending().plan.reset();
}

bool SP_ABSENC(char mode, Value& values) {
    release_pending();
    auto e = the_employee();
    if (!e) return false;
    AbsenceInput in;
    in.start = date_of(slot(values, kStart));
    in.end = date_of(slot(values, kEnd));
    in.kind = text_of(slot(values, kKind));
    in.kodch = text_of(slot(values, kKodch));
    const bool hire = hiring();
    if (hire) in.settled = static_cast<int>(number_of(slot(values, kSettled)));
    if (trim(in.kind) == "OZ" && !in.start.empty() && child_care_in_hours(e->leave.number, in.start.ymd().year))
        in.hours = number_of(slot(values, kHours));
    std::optional<AbsenceRow> old;
    if (mode == 'A')
        if (rt::dbf::WorkArea* wa = current("ABSENC")) old = absence_row(*wa);
    // The form's checks once more: the save never writes what a check refuses.
    const auto rows = employee_absences(e->leave.number);
    for (int which : {1, 2}) {
        DateCheck d =
            check_absence_date(which, which == 1 ? in.start : in.end, in.start, *e, rows, old ? old->recno : 0, true);
        if (d.refusal) {
            absence_ui().refuse(*d.refusal);
            return false;
        }
    }
    auto plan = plan_absence_save(*e, in, old, hire, absence_ui());
    if (!plan) return false;
    auto lock = lock_for_save(*plan, absence_ui());
    if (!lock) return false;
    pending().plan = std::move(plan);
    pending().lock = std::move(lock);
    return true;
}

void RP_ABSENC() {
    rt::dbf::WorkArea* wa = current("ABSENC");
    if (!pending().plan || wa == nullptr) return;
    AbsenceSavePlan plan = std::move(*pending().plan);
    auto lock = std::move(pending().lock);
    pending().plan.reset();
    finish_save(plan, std::move(lock), *wa, absence_ui());
}

bool KAS_ABSENC() {
    rt::dbf::WorkArea* wa = current("ABSENC");
    if (wa == nullptr) return false;
    const AbsenceRow row = absence_row(*wa);
    return absence_delete_counters(row, wa->get_text(wa->field_index("NREWID")), absence_ui());
}

// The employee search of the employee register, then the found employee's absences.
bool SZUKABSENC() {
    rt::dbf::WorkArea* emp = current_area("PRACOW");
    rt::dbf::WorkArea* abs = current_area("ABSENC");
    if (emp == nullptr || abs == nullptr) return false;
    ws().select(emp->number());
    const std::optional<Value> done = call_named("SZUKPRACOW");
    ws().select(abs->number());
    if (!done) {
        say_unavailable();
        return false;
    }
    abs->seek(Value(employee_key(current_employee())), true);
    call_named("PISZ_NAGL");
    return true;
}

rt::BlockRef block(std::function<Value()> fn) {
    return rt::make_native_block([fn = std::move(fn)](std::span<Value>) { return fn(); });
}

const std::vector<std::string>& help_names(bool hiring_mode) {
    static const std::vector<std::string> normal = {"_L_SZUKAJ",  "_L_NASTĘPN"_cp, "_L_POPRZED", "_K_DOPISZ",
                                                    "_K_AKTUALI", "_K_KASUJ",      "",           "_K_WYDRUKU",
                                                    "_K_F-SPEC",  "_L_ZAKOŃCZ"_cp};
    static const std::vector<std::string> hire = {"",         "", "", "_D_DOPISZ", "_D_AKTUALI",
                                                  "_D_KASUJ", "", "", "",          "_D_ZAKOŃCZ"_cp};
    return hiring_mode ? hire : normal;
}

}  // namespace

bool EWIABSENC(rt::Console&) {
    if (current_area("PRACOW") == nullptr) {
        say_unavailable();
        return true;
    }
    TableUse absences(kAbsencId, "ABSENC", 2);  // newest first
    if (!absences.ok()) return true;
    auto own_row = [] {
        rt::dbf::WorkArea* a = current("ABSENC");
        return a != nullptr && a->get_text(a->field_index("NREWID")) == employee_key(current_employee());
    };
    PerEmployeeRegister r;
    r.code = "ABSENC";
    r.table_id = kAbsencId;
    r.alias = "ABSENC";
    r.top = 10;
    r.bottom = 22;
    r.help_names = help_names(false);
    r.hiring_keys = true;
    const int ctrl = rt::ModCtrl, alt = rt::ModAlt;
    r.hot_keys = {
        {rt::key::fkey(5, ctrl),
         {.action = block([] { return Value(AKTROZLICZ()); }),
          .label = "Aktualizacja liczby dni rozliczonych "_cp,
          .level = 4,
          .condition = block([own_row] { return Value(own_row()); })}},
        {rt::key::fkey(5, alt),
         {.action = block([] { return Value(UZNAJROZLICZ()); }),
          .label = "Uznanie absencji za rozliczoną "_cp,
          .level = 4}},
        {rt::key::F9,
         {.action = block([] { return call_or_unavailable("POMOC", {Value::integer(rt::key::F9)}); }),
          .label = "Spec.okr.nieskł., wydruk absencji, karty urlopowe"_cp}},
    };
    release_pending();
    try {
        run_per_employee_register(r);
    } catch (...) {
        release_pending();
        throw;
    }
    release_pending();
    return true;
}

std::vector<AbsenceKind> absence_kinds() {
    std::vector<AbsenceKind> out;
    TableUse use(164, "KODY");
    if (!use.ok()) return out;
    auto& wa = use.wa();
    if (wa.order_count() >= 4) wa.set_order(4);  // active codes in their order
    const std::string prefix = rt::fmt::str(9, 2, 0);
    const int f_type = wa.field_index("TYPKO"), f_code = wa.field_index("KOD"), f_desc = wa.field_index("OPIS");
    if (f_type < 0 || f_code < 0 || f_desc < 0) return out;
    for (wa.seek(Value(prefix), true); !wa.eof() && static_cast<int>(wa.get_number(f_type)) == 9; wa.skip())
        out.push_back({rt::fmt::padr(trim(wa.get_text(f_code)), 2), rt::fmt::padr(wa.get_text(f_desc), 20)});
    return out;
}

bool AKTROZLICZ() {
    rt::dbf::WorkArea* wa = current("ABSENC");
    RegisterState* st = running_register();
    if (wa == nullptr || st == nullptr || trim(wa->get_text(wa->field_index("NREWID"))) != trim(current_employee()))
        return false;
    auto& c = rt::console();
    const AbsenceRow r = absence_row(*wa);
    Value settled = Value::number(r.days - r.unsettled, 4, 0);
    const int row = st->top() + st->cursor_row() * std::max(1, st->lines_per_record());
    while (true) {
        rt::GetList gets{std::make_shared<rt::Get>(row, 64, rt::GetSetBlock::of(settled), "ROZLICZ", "9999")};
        rt::read_modal(c, gets);
        if (c.last_key() == rt::key::Esc) break;
        if (set_settled_days(*wa, static_cast<int>(number_of(settled)), absence_ui())) break;
    }
    c.write_at(row, 2, rt::fmt::padr(absence_line(*wa), 76), c.color_attr());
    return true;
}

ValueFn employee_number_lookup() {
    return [](BGet& g, bool) {
        TableUse use(150, "PRACOW", 8);
        if (!use.ok()) return;
        auto& pw = use.wa();
        auto text = [&pw](const char* name, std::size_t width) {
            const int f = pw.field_index(name);
            return rt::fmt::padr(f < 0 ? std::string() : pw.get_text(f), width).substr(0, width);
        };
        DbList l;
        l.area = pw.number();
        l.order = 8;
        l.header = "NREWID NAZWISKO             IMIĘ            DZIAŁ "_cp;
        l.title = "Podpowiedź dla pola Nr Ewidencyjny:"_cp;
        l.display = [text] {
            return text("NREWID", 6) + " " + text("NAZWISKO", 20) + " " + text("IMIE", 15) + " " + text("DZIAL", 6);
        };
        l.always = true;
        pick_employee_number(rt::console(), g, l);
    };
}

bool UZNAJROZLICZ() {
    auto& c = rt::console();
    Value from(std::string(6, ' ')), to(std::string(6, ' '));
    const rt::Date first = rt::Date::from_ymd(today().ymd().year, today().ymd().month, 1);
    Value until(first - 1);
    Value kind("  ");
    DropList kinds = DDARNEW(1);
    DDARADD(kinds, std::string(23, ' '), Value("  "));
    for (const AbsenceKind& k : absence_kinds()) DDARADD(kinds, k.code + " " + k.description, Value(k.code));
    FormFields f{
        ALERTGET(rt::GetSetBlock::of(from), "ODNR", "@K XXXXXX", {}, {}, "Od nr ewid: ", "", "uzodnr", {}, 0, 0),
        ALERTGET(rt::GetSetBlock::of(to), "DONR", "@K XXXXXX", {}, {}, "Do nr ewid: ", "", "uzdonr", {}, 1, 0),
        ALERTGET(rt::GetSetBlock::of(until), "DODNIA", "@D", {}, {}, "Do dnia: ", "", "uzdodnia", {}, 2, 0),
        dropdown_button(kinds, rt::GetSetBlock::of(kind), 3, 0, "uzrodzaj"),
        BUTTONOK({}, "", 5, 0),
        BUTTONCANCEL({}, "", 5, 8)};
    f[3]->ext.prompt = "Rodzaj absencji: ";
    f[0]->ext.value = employee_number_lookup();
    f[1]->ext.value = employee_number_lookup();
    AlertArgs a;
    a.message = "Uznanie absencji za rozliczone:"_cp;
    a.fields.assign(f.begin(), f.end());
    if (MYALERT(c, a) != 1 || date_of(until).empty()) return false;
    const std::string saved = c.save_screen(0, 0, c.maxrow(), c.maxcol());
    const int skipped = acknowledge_settled(
        text_of(from), text_of(to), date_of(until), text_of(kind), [&](std::string_view number, std::string_view name) {
            ODOMETER1(c, "Uznanie absencji za rozliczoną"_cp, std::string(number) + " " + std::string(name), 1, 0);
        });
    c.restore_screen(0, 0, c.maxrow(), c.maxcol(), saved);
    if (skipped > 0)
        absence_ui().notice("Nie uznano za rozliczone "_cp + std::to_string(skipped) +
                            " absencji;(używanych w tej chwili na innym stanowisku)."_cp);
    if (running_register() != nullptr) {
        CZPOL();
        WYSCAL(-running_register()->cursor_row(), running_register()->top(), running_register()->page_records());
    }
    return true;
}

void register_absence_register_functions(rt::FunctionRegistry& r) {
    using namespace rt::args;
    r.add("NAGABSENC", [](Args) {
        NAGABSENC();
        return Value();
    });
    r.add("DS_ABSENC", [](Args a) {
        DS_ABSENC(int_or(a, 0, 10));
        return Value();
    });
    r.add("GRUPABSENC", [](Args) { return Value(); });
    r.add("SZUKABSENC", [](Args) { return Value(SZUKABSENC()); });
    r.add("EWIABSENC", [](Args) { return Value(EWIABSENC(rt::console())); });
    r.add("STR_ABSENC", [](Args a) {
        STR_ABSENC(mode_of(a, 0));
        return Value();
    });
    r.add("US_ABSENC", [](Args a) {
        US_ABSENC(mode_of(a, 0), values_of(a));
        return Value();
    });
    r.add("GT_ABSENC", [](Args a) {
        GT_ABSENC(mode_of(a, 1), values_of(a));
        return Value();
    });
    r.add("SP_ABSENC", [](Args a) { return Value(SP_ABSENC(mode_of(a, 0), values_of(a))); });
    r.add("RP_ABSENC", [](Args) {
        RP_ABSENC();
        return Value();
    });
    r.add("KAS_ABSENC", [](Args) { return Value(KAS_ABSENC()); });
    r.add("AKTROZLICZ", [](Args) { return Value(AKTROZLICZ()); });
    r.add("UZNAJROZLICZ", [](Args) { return Value(UZNAJROZLICZ()); });
}

void reset_absence_register() { release_pending(); }

}  // namespace hr
