#include "employees/card/search.hpp"

#include "common/alert_hook.hpp"
#include "employees/card/header.hpp"
#include "employees/card/register.hpp"
#include "employees/card/restriction.hpp"
#include "employees/container.hpp"
#include "runtime/console/console.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

std::string trimmed(std::string_view s) { return rt::fmt::trim_blanks(s); }

rt::dbf::WorkArea* employees() {
    auto& ws = rt::dbf::Workspace::instance();
    const int n = ws.area_of("PRACOW");
    return n > 0 && ws.area(n).used() ? &ws.area(n) : nullptr;
}

std::string field_text(rt::dbf::WorkArea& wa, std::string_view name) {
    if (wa.field_index(name) < 0) return {};
    const Value v = wa.get(name);
    return v.is_text() ? v.text() : std::string();
}

// "*" any run, "?" one character; the typed text against the trimmed field.
bool like(std::string_view pattern, std::string_view text) {
    if (pattern.empty()) return text.empty();
    if (pattern[0] == '*') {
        for (std::size_t i = 0; i <= text.size(); ++i)
            if (like(pattern.substr(1), text.substr(i))) return true;
        return false;
    }
    if (text.empty()) return false;
    return (pattern[0] == '?' || pattern[0] == text[0]) && like(pattern.substr(1), text.substr(1));
}
// A typed text matches a field: empty matches all; with wildcards the like-match; otherwise the field begins with it.
bool text_matches(std::string_view typed, std::string_view field) {
    const std::string t = trimmed(typed);
    if (t.empty()) return true;
    if (t.find_first_of("*?") != std::string::npos) return like(t, trimmed(field));
    return field.substr(0, std::min(field.size(), t.size())) == t && field.size() >= t.size();
}
bool equal_or_any(std::string_view typed, std::string_view field) {
    const std::string t = trimmed(typed);
    return t.empty() || t == trimmed(field);
}

std::string dots_removed(std::string s) {
    std::string out;
    for (char c : s)
        if (c != '.') out += c;
    return out;
}

}  // namespace

EmployeeSearchCriteria& employee_search_criteria() {
    static EmployeeSearchCriteria c;
    return c;
}
void reset_employee_search() { employee_search_criteria() = EmployeeSearchCriteria{}; }

int SZUKIND(int n) {
    if (auto r = department_restriction(); r && r->base_order == n) return 10;
    return n;
}

double SZUKWAGA(int n) {
    if (auto r = department_restriction(); r && r->base_order != n) return 0;
    return 0.5;
}

std::vector<SearchField> employee_search_fields(std::string_view letter_in) {
    const std::string letter(letter_in);
    auto prefixed = [letter](std::string v) { return letter + v; };
    std::string restriction;
    if (auto r = department_restriction()) restriction = trimmed(r->code);
    auto number = [letter](std::string v) { return letter + rt::fmt::padl(trimmed(v), 6); };
    std::vector<SearchField> f;
    f.push_back({"PRACOW->nrewid", SZUKIND(1), true, SZUKWAGA(1), "PRACOW->zwoln+PRACOW->nrewid", number});
    f.push_back({"PRACOW->nrewid", SZUKIND(1), false, SZUKWAGA(1), "PRACOW->zwoln+PRACOW->nrewid", number});
    f.push_back({"PRACOW->nazwisko", SZUKIND(2), false, SZUKWAGA(2), "PRACOW->zwoln+PRACOW->nazwisko", prefixed});
    f.push_back({"PRACOW->imie", 0, false, 0, "", {}});
    f.push_back({"PRACOW->dzial", SZUKIND(3), false, SZUKWAGA(3), "PRACOW->zwoln+PRACOW->dzial",
                 [letter, restriction](std::string v) { return letter + restriction + v; }});
    f.push_back({"dtos(PRACOW->d_deza)", 0, true, 0, "", dots_removed});
    f.push_back({"dtos(PRACOW->d_deza)", 0, false, 0, "", dots_removed});
    for (const char* e : {"PRACOW->typpracy", "PRACOW->plec", "PRACOW->zawoducz", "PRACOW->zawodwyk", "PRACOW->wykszt",
                          "PRACOW->miasto"})
        f.push_back({e, 0, false, 0, "", {}});
    return f;
}

bool employee_matches(const EmployeeSearchCriteria& c, std::string_view letter) {
    rt::dbf::WorkArea* wa = employees();
    if (!wa || wa->eof()) return false;
    if (field_text(*wa, "ZWOLN") != letter) return false;
    const std::string nr = field_text(*wa, "NREWID");
    const std::string from = rt::fmt::padl(trimmed(c.number_from), 6), to = rt::fmt::padl(trimmed(c.number_to), 6);
    if (!trimmed(c.number_from).empty() && nr < from) return false;
    if (!trimmed(c.number_to).empty() && nr > to) return false;
    if (!text_matches(c.surname, field_text(*wa, "NAZWISKO"))) return false;
    if (!text_matches(c.first_name, field_text(*wa, "IMIE"))) return false;
    if (!text_matches(c.department, field_text(*wa, "DZIAL"))) return false;
    if (auto r = department_restriction();
        r && !restriction_keeps(field_text(*wa, "ZWOLN"), field_text(*wa, "DZIAL"), r->code))
        return false;
    const Value hired = wa->field_index("D_DEZA") >= 0 ? wa->get("D_DEZA") : Value();
    const rt::Date d = hired.is_date() ? hired.date() : rt::Date();
    if (!c.hired_from.empty() && (d.empty() || d < c.hired_from)) return false;
    if (!c.hired_to.empty() && (d.empty() || d > c.hired_to)) return false;
    return equal_or_any(c.kind_of_work, field_text(*wa, "TYPPRACY")) && equal_or_any(c.sex, field_text(*wa, "PLEC")) &&
           equal_or_any(c.learned, field_text(*wa, "ZAWODUCZ")) &&
           equal_or_any(c.performed, field_text(*wa, "ZAWODWYK")) &&
           equal_or_any(c.education, field_text(*wa, "WYKSZT")) && text_matches(c.town, field_text(*wa, "MIASTO"));
}

bool PISZOPIS(int row, int col, int type, const std::string& code) {
    say(row, col, code_text(type, code, 20), "C_K");
    return true;
}

void SZUKPRACOW() {
    rt::dbf::WorkArea* wa = employees();
    if (!wa) return;
    const std::string letter = view_letter(CONTAINER(5).is_text() ? CONTAINER(5).text() : std::string("PR"));
    EmployeeSearchCriteria& c = employee_search_criteria();
    if (auto r = department_restriction(); r && trimmed(c.department).empty()) c.department = rt::fmt::padr(r->code, 6);
    Value from(c.number_from), to(c.number_to), surname(c.surname), first(c.first_name), dept(c.department),
        kind(c.kind_of_work), sex(c.sex), learned(c.learned), performed(c.performed), date_from(c.hired_from),
        date_to(c.hired_to), education(c.education), town(c.town);
    auto dropdown = [](const Value& slot, const char* all) {
        DropList l = slot.is_array() ? DropList::from_array(slot) : DropList{};
        if (l.labels.empty()) {
            l.labels.push_back(all);
            l.values.emplace_back("  ");
        }
        return l;
    };
    DropList sexes{{"WSZYSTKIE", "Kobieta", "Mężczyzna"_cp}, {Value(" "), Value("K"), Value("M")}, 1};
    FormFields f{
        ALERTGET(rt::GetSetBlock::of(from), "OD", "@K999999", {}, {}, "Nr ewidencyjny      od: ", "", "prsznrewod", {},
                 0, 1),
        ALERTGET(rt::GetSetBlock::of(to), "DO", "@K999999", {}, {}, "do: ", "", "prsznrewdo", {}, 0, 34),
        ALERTGET(rt::GetSetBlock::of(surname), "NAZWISKO", "@!K@S20", {}, {}, "Nazwisko: ", "", "prsznazwis", {}, 1, 1),
        ALERTGET(rt::GetSetBlock::of(first), "IMIE", "@!K", {}, {}, "Imię: "_cp, "", "prszimie", {}, 1, 32),
        ALERTGET(rt::GetSetBlock::of(dept), "DZIAL", "@!K", {}, {}, "Dział:    "_cp, "", "prszdzial", {}, 2, 1),
        ALERTGET(rt::GetSetBlock::of(date_from), "DATAOD", "@D", {}, {}, "Data zatrudnienia od: ", "", "prszdataod", {},
                 3, 1),
        ALERTGET(rt::GetSetBlock::of(date_to), "DATADO", "@D", {}, {}, "do: ", "", "prszdatado", {}, 3, 34),
        dropdown_button(dropdown(CONTAINER(7), "WSZYSTKIE"), rt::GetSetBlock::of(kind), 5, 19, "prsztyppra"),
        dropdown_button(sexes, rt::GetSetBlock::of(sex), 5, 38, "prszplec"),
        ALERTGET(rt::GetSetBlock::of(learned), "ZAWUCZ", "@!K", {}, {}, "Zawód wyuczony:   "_cp, "", "prszzawucz", {},
                 6, 1),
        ALERTGET(rt::GetSetBlock::of(performed), "ZAWWYK", "@!K", {}, {}, "Zawód wykonywany: "_cp, "", "prszzawwyk", {},
                 7, 1),
        dropdown_button(dropdown(CONTAINER(8), "WSZYSTKIE"), rt::GetSetBlock::of(education), 8, 19, "prszwykszt"),
        ALERTGET(rt::GetSetBlock::of(town), "MIASTO", "@!K", {}, {}, "Miasto:           ", "", "prszmiasto", {}, 9, 1),
        BUTTONOK({}, "", 11, 1),
        BUTTONCANCEL({}, "", 11, 9)};
    for (;;) {
        AlertArgs a;
        a.message = "Podaj parametry wyszukiwania.";
        a.fields.assign(f.begin(), f.end());
        if (MYALERT(rt::console(), a) != 1) return;
        auto txt = [](const Value& v) { return v.is_text() ? v.text() : std::string(); };
        auto dt = [](const Value& v) { return v.is_date() ? v.date() : rt::Date(); };
        c.number_from = txt(from), c.number_to = txt(to), c.surname = txt(surname), c.first_name = txt(first);
        c.department = txt(dept), c.kind_of_work = txt(kind), c.sex = txt(sex), c.learned = txt(learned);
        c.performed = txt(performed), c.hired_from = dt(date_from), c.hired_to = dt(date_to);
        c.education = txt(education), c.town = txt(town);
        // The first match in the register's order; the register shows it.
        const std::uint32_t was = wa->recno();
        wa->seek(Value(letter), true);
        for (; !wa->eof() && field_text(*wa, "ZWOLN") == letter; wa->skip(1))
            if (employee_matches(c, letter)) return;
        wa->go_to(was);
        show_alert("Brak rekordów spełniających warunki."_cp);
    }
}

}  // namespace hr
