#include "employees/card/pages.hpp"

#include <utility>
#include <vector>

#include "employees/card/card_layout.hpp"
#include "employees/card/header.hpp"
#include "employees/card/restriction.hpp"
#include "employees/container.hpp"
#include "employees/disability_rows.hpp"
#include "employees/leave/history_rows.hpp"
#include "employees/leave/leave_balances.hpp"
#include "employees/leave/leave_rules.hpp"
#include "employees/seniority.hpp"
#include "employees/today.hpp"
#include "employees/utilities.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "startup/program/program.hpp"
#include "startup/stores/stores.hpp"
#include "worktime/counts.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

const std::string kBar = "\xB3";  // │

Value field(rt::dbf::WorkArea* wa, std::string_view name) {
    if (!wa || wa->field_index(name) < 0) return Value();
    return wa->get(name);
}
std::string text(rt::dbf::WorkArea* wa, std::string_view name) {
    const Value v = field(wa, name);
    return v.is_text() ? v.text() : std::string();
}
std::string text(rt::dbf::WorkArea* wa, std::string_view name, int width) {
    return rt::fmt::padr(text(wa, name), width);
}
rt::Date date(rt::dbf::WorkArea* wa, std::string_view name) {
    const Value v = field(wa, name);
    return v.is_date() ? v.date() : rt::Date();
}
double number(rt::dbf::WorkArea* wa, std::string_view name) {
    const Value v = field(wa, name);
    return v.is_number() ? v.number() : 0;
}
std::string amount(rt::dbf::WorkArea* wa, std::string_view name, std::string_view picture) {
    const Value v = field(wa, name);
    return pictured(v.is_number() ? v : Value::integer(0), picture);
}
bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

std::string view() {
    const Value v = CONTAINER(5);
    return v.is_text() ? v.text() : std::string("PR");
}
std::string print_code() {
    const Value* v = rt::memvars().find("ZBS");
    return v && v->is_text() ? rt::fmt::trim_blanks(v->text()) : std::string("PRACOW");
}
int open_year() {
    const Value y = KADRYUP(4);
    return y.is_number() && y.number() > 0 ? static_cast<int>(y.number()) : today().ymd().year;
}
std::string rule_single() { return "\xC3" + rt::fmt::replicate("\xC4", 78) + "\xB4"; }

// The frame common to every page: the double rule under the header, blank label rows, the closing line.
void frame_base() {
    say(7, 0, kBar + rt::fmt::replicate("\xCD", 78) + kBar);
    for (int r = 8; r <= 22; ++r) say(r, 0, kBar + std::string(78, ' ') + kBar);
    const rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    const int order = pr ? pr->order() : 1;
    std::string bottom = "\xC0" + rt::fmt::replicate("\xC4", 78) + "\xD9";
    const std::string name = "kolejność:-"_cp + TEXT_SORT(order);
    bottom.replace(2, std::min(name.size(), std::size_t(45)), name.substr(0, 45));
    say(23, 0, bottom);
}
void rule(int row) { say(row, 0, rule_single()); }
void label(int row, int col, const char* utf8) { say(row, col, rt::utf8_to_cp852(utf8)); }

// The employee's yearly row of `year` only; the area left on it, or past the end when there is none.
rt::dbf::WorkArea* yearly_row(std::string_view employee, int year) {
    rt::dbf::WorkArea* wa = rt::dbf::open_area("DANEROKU");
    if (!wa) return nullptr;
    wa->set_order(1);
    if (wa->seek(Value(std::string(employee)), true))
        for (; !wa->eof() && wa->get("NREWID").text() == employee; wa->skip(1))
            if (static_cast<int>(number(wa, "ROK")) == year) return wa;
    wa->go_bottom();
    wa->skip(1);
    return wa;
}

// The tax office's cells on page 4: field, position, width.
struct OfficeCell {
    const char* field;
    int row, col, width;
};
constexpr OfficeCell kOfficeCells[] = {{"NAZWAUS", 9, 10, 30}, {"WOJEWOD", 9, 57, 20}, {"KOD", 10, 6, 6},
                                       {"MIASTO", 10, 20, 20}, {"ULICA", 11, 8, 25},   {"NRDOM", 11, 44, 7},
                                       {"KONTOKS", 10, 60, 13}};

// The European picture of an amount (the screen is never a spreadsheet).
std::string euro(std::string_view picture) { return "@E " + std::string(picture); }

// The card's cells (card_layout.hpp): slot n of `page` showing field `name` of `wa` as the cell shows it.
void show(int page, int n, rt::dbf::WorkArea* wa, std::string_view name) {
    const CardCell& c = card_cell(page, n);
    say(c.row, c.col, card_cell_text(c, field(wa, name)));
}
// An amount in the cell's picture (0 when the field is missing).
void show_amount(int page, int n, rt::dbf::WorkArea* wa, std::string_view name) {
    say_in_cell(page, n, amount(wa, name, card_cell(page, n).picture));
}
void show_check(int page, int n, bool checked) {
    if (checked) say_in_cell(page, n, "[X]");
}

void values1(rt::dbf::WorkArea* pr) {
    rt::dbf::WorkArea* pops = rt::dbf::open_area("POPS");
    say_in_cell(1, 27, label_of({"Kobieta", "Mężczyzna"_cp}, {"K", "M"}, text(pr, "PLEC")));
    show_check(1, 46, text(pr, "CZYNIP") == "T");
    show_check(1, 47, !blank(text(pr, "REZYDENT")));
    static constexpr std::pair<int, const char*> kTexts[] = {
        {45, "NIP"},     {24, "ULICA"},   {25, "NRDOM"},     {26, "NRMIE"}, {23, "POCZTA"},  {22, "KOD"},
        {28, "MIASTO"},  {29, "WOJEWOD"}, {30, "POWIAT"},    {31, "GMINA"}, {32, "SKRPOCZ"}, {33, "EMAIL"},
        {34, "TELEFON"}, {35, "IMIE2"},   {36, "NAZW_POPR"}, {37, "IMIEO"}, {38, "IMIEM"},   {39, "D_UR"},
        {40, "MIEJUR"},  {41, "PESEL"},   {42, "DO_NR"},     {43, "DO_WYD"}};
    for (const auto& [n, name] : kTexts) show(1, n, pr, name);
    say_in_cell(1, 104, text(pr, "AKRAJ", 12));
    say_in_cell(1, 20, code_text(6, text(pops, "TYPUMOWY"), 23));
    show(1, 21, pops, "D_UM");
    say_in_cell(1, 44, code_text(5, text(pr, "TYPPRACY"), 9));
    const rt::Date dismissed = date(pr, "D_ZW");
    const bool old_currency = !dismissed.empty() && dismissed.ymd().year <= 1994;
    const std::string pay = old_currency ? "9,999,999,999" : euro("99,999,999.99");
    show(1, 12, pops, "GRWYNZAS");
    say_in_cell(1, 13, amount(pops, "WYNZAS", pay));
    const std::string kind = rt::fmt::trim_blanks(text(pr, "TYPPRACY"));
    say(21, 9, kind == "F" ? " brygadzist.:" : kind == "U" ? " funkcyjny:  " : std::string(9, ' '));
    show(1, 14, pops, "GRDODFUN");
    say_in_cell(1, 15, amount(pops, "PRDODFUN", "999.9"));  // the page without the form's "@E"
    say_in_cell(1, 16, amount(pops, "DODFUN", pay));
    show(1, 17, pops, "GRPREREG");
    say_in_cell(1, 18, amount(pops, "PRPREREG", "999.9"));
    say_in_cell(1, 19, amount(pops, "PREREG", pay));
    const std::string sgm = text(pops, "SGM");
    const std::string unit = sgm == "G" ? "zł/godzinę"_cp : sgm == "M" ? "zł/miesiąc"_cp : rt::fmt::padr("zł"_cp, 10);
    say(20, 56, unit, "C_S");
    say(21, 56, unit, "C_S");
}

void values2(rt::dbf::WorkArea* pr) {
    static constexpr std::pair<int, const char*> kTexts[] = {
        {52, "DO_DWYD"}, {53, "DO_WA"},   {54, "ZAWODUCZ"}, {55, "ZAWODWYK"}, {58, "PASP_NR"},
        {60, "PASP_WA"}, {56, "DYPLOM"},  {97, "NRDOK1"},   {99, "D_DOK1"},   {98, "NRDOK2"},
        {100, "D_DOK2"}, {101, "NRDOK3"}, {102, "NRDOK4"}};
    for (const auto& [n, name] : kTexts) show(2, n, pr, name);
    describe_in_cell(2, 54, 13, text(pr, "ZAWODUCZ"));
    describe_in_cell(2, 55, 13, text(pr, "ZAWODWYK"));
    show_check(2, 59, !blank(text(pr, "PASPWZUS")));
    // The disability certificate, from the disability history.
    const rt::Date dismissed = date(pr, "D_ZW");
    const rt::Date on = !blank(text(pr, "ZWOLN")) && !dismissed.empty() ? dismissed : today();
    if (POPISZUK(text(pr, "NREWID"), on)) {
        rt::dbf::WorkArea* popi = rt::dbf::open_area("POPI");
        show(2, 66, popi, "OINV");
        show(2, 67, popi, "DINVDO");
    }
    say_in_cell(2, 57, code_text(2, text(pr, "STANCYW"), 23));
    const Value military = KADRYUP(2);
    if (military.is_logical() && military.logical()) {
        say_in_cell(2, 63, code_text(7, text(pr, "JWOJ"), 18));
        show(2, 64, pr, "OWOJ");
        show(2, 65, pr, "KWOJ");
    }
}

// The leave block of page 3 on the open HR year, as the leave register computes it.
void leave_block(rt::dbf::WorkArea* pr, bool dismissed_view, std::string_view colour = {}) {
    const std::string nr = text(pr, "NREWID");
    const int y = open_year();
    const rt::Date hired = date(pr, "D_DEZA"), out = date(pr, "D_ZW");
    const rt::Date after_out = out.empty() ? rt::Date() : out + 1;
    const int statutory =
        KODURLNAL(static_cast<int>(number(pr, "LATAN")), date(pr, "D_ST"), after_out, hired,
                  text(rt::dbf::open_area("POPS"), "STANO"), date(pr, "D_UR"), POPSETATY(nr, hired), text(pr, "KALEN"));
    say(13, 76, pictured(Value::integer(statutory), "99"), colour);
    say(14, 76, pictured(Value::integer(NALURLDOD(nr, y, dismissed_view)), "99"), colour);
    const rt::Date end_of_year = rt::Date::from_ymd(y, 12, 31);
    const rt::Date reference =
        dismissed_view && !out.empty() ? std::min(end_of_year, out) : std::min(end_of_year, today());
    const rt::Date first_of_hire =
        hired.empty() ? rt::Date() : rt::Date::from_ymd(hired.ymd().year, hired.ymd().month, 1);
    if (!hired.empty() && ILEMIES(first_of_hire, rt::Date::from_ymd(reference.ymd().year + 1, 1, 1)) <= 12) {
        say(16, 50, "U poprzedniego pracodawcy ", colour);
        say(16, 76, amount(pr, "URLDOT", "99"), colour);
    } else {
        say(16, 50, std::string(28, ' '), colour);
    }
    const LeaveSummary sum = leave_summary(employee_leave(*pr), y);
    say(17, 34, pictured(Value(sum.entitlement_date), "@D"), colour);
    say(17, 48, pictured(Value::integer(sum.entitlement_days), "99"), colour);
    say(19, 34, pictured(Value::number(sum.remaining_hours, 2), "@E 9999.99"), colour);
    say(19, 46, sum.remaining_text(), colour);
    say(20, 34, pictured(Value::number(sum.overdue_hours, 2), "@E 9999.99"), colour);
    say(20, 46, sum.overdue_text(), colour);
    say(21, 34, amount(pr, "URLOPZRBG", "@E 9999.99"), colour);
    say(21, 48, amount(pr, "URLOPZ", "99"), colour);
}

void values3(rt::dbf::WorkArea* pr) {
    if (print_code() != "PRACOW") return;
    say_in_cell(3, 48, " " + code_text(3, text(pr, "WYKSZT"), 22));
    show(3, 49, pr, "UCZEL");
    show_amount(3, 50, pr, "UCZRO");
    show_amount(3, 51, pr, "LATAN");
    const bool dismissed_view = view() == "ZW";
    rt::Date until = today();
    if (dismissed_view) {
        show(3, 71, pr, "D_ZW");
        say_in_cell(3, 72, code_text(8, text(pr, "KODZWOLN"), 30));
        until = date(pr, "D_ZW");
    } else if (view() == "PR") {
        show(3, 103, pr, "D_ROZWUM");
    }
    say(13, 16, PODAJSTAZ(date(pr, "D_ST"), until));
    say(14, 16, PODAJSTAZ(date(pr, "D_ST_Z"), until));
    leave_block(pr, dismissed_view);
}

void values4(rt::dbf::WorkArea* pr) {
    const std::string nr = text(pr, "NREWID");
    const std::string kodus = text(pr, "KODUS");
    say_in_cell(4, 73, kodus);
    rt::dbf::WorkArea* us = rt::dbf::open_area("USKARB");
    bool found = false;
    if (us && !blank(kodus)) {
        us->set_order(1);
        found = us->seek(Value(kodus), false) && !us->eof();
    }
    if (found)
        WYSWAUSK(true);
    else
        show_missing_office();
    say_in_cell(4, 74, label_of({"Indywid.", "Wszystko", "Nie"}, {"I", "T", "N"}, text(pr, "PKO")));
    show(4, 75, pr, "BANK");
    show(4, 76, pr, "NRRACH");
    show_amount(4, 77, pr, "PRZELEW");
    say_in_cell(4, 78,
                label_of({"Indywidualne", "Zwykłe"_cp, "Nie", "Podwyższone"_cp, "50 %", "Mieszane"},
                         {"I", "T", "N", "P", "%", "M"}, text(pr, "KUP")));
    show_amount(4, 79, pr, "KUPI");
    say_in_cell(4, 80,
                label_of({"Tak", "Nie", "1/2", "1/3", "Podwójna"_cp}, {"T", "N", "2", "3", "P"}, text(pr, "ULGA")));
    show(4, 86, pr, "KASACH");
    say_in_cell(4, 87, text(pr, "TYTUB").substr(0, 4));
    const Value consent = field(pr, "ZGODA");
    show_check(4, 88, consent.is_logical() && consent.logical());
    say_in_cell(4, 89, text(pr, "KRAJ"));
    show_childcare_year();
    rt::dbf::WorkArea* yearly = yearly_row(nr, open_year());
    say_in_cell(4, 90, text(yearly, "ROPIEKADZ") == "G" ? "godz." : "dni  ");
    show(4, 91, pr, "KALEN");
    show_group_name(text(pr, "KALEN"));
}

void values5(rt::dbf::WorkArea* pr) {
    const std::string nr = text(pr, "NREWID");
    const int y = open_year();
    const bool pay = payroll_right();
    const std::string pic = euro("9,999,999.99");
    const char* incomes[] = {"ODOCHOD", "OZLEC", "S_KUP", "S_UPO", "ZALICZKA", "NDOCHOD", "UPSPEC", "ROZUPS"};
    // The year before first, then the open year; each only from its own row.
    rt::dbf::WorkArea* prev = yearly_row(nr, y - 1);
    const bool has_prev = prev && !prev->eof();
    auto money = [&](rt::dbf::WorkArea* wa, bool has, std::initializer_list<const char*> fields) {
        double s = 0;
        if (has)
            for (const char* f : fields) s += number(wa, f);
        return pictured(Value::number(s, 2), pic);
    };
    for (int i = 0; i < 8; ++i) say(9 + i, 66, pay ? money(prev, has_prev, {incomes[i]}) : std::string(12, ' '));
    say(17, 74,
        pictured(
            Value::integer(has_prev ? static_cast<long long>(number(prev, "DNIZCHOR0") + number(prev, "DNIZCHOR")) : 0),
            "9999"));
    if (pay) {
        say(18, 66, money(prev, has_prev, {"SUMPODST0", "SUMPODST"}));
        say(19, 66, money(prev, has_prev, {"SUMEMERYT0", "SUMEMERYT"}));
        say(20, 66, money(prev, has_prev, {"SUMRENTA0", "SUMRENTA"}));
        say(21, 66, money(prev, has_prev, {"RPODATEK"}));
    } else {
        for (int r = 18; r <= 21; ++r) say(r, 66, std::string(12, ' '));
    }
    rt::dbf::WorkArea* cur = yearly_row(nr, y);
    const bool has_cur = cur && !cur->eof();
    // The open year's column, where the form edits the special-purpose payments (UPSPEC, the seventh).
    const int current = card_cell(5, 92).col;
    for (int i = 0; i < 8; ++i) say(9 + i, current, pay ? money(cur, has_cur, {incomes[i]}) : std::string(12, ' '));
    say_in_cell(5, 93,
                pictured(Value::integer(has_cur ? static_cast<long long>(number(cur, "DNIZCHOR0")) : 0), "9999"));
    say(17, 59, pictured(Value::integer(has_cur ? static_cast<long long>(number(cur, "DNIZCHOR")) : 0), "9999"));
    const char* opening[] = {"SUMPODST0", "SUMEMERYT0", "SUMRENTA0"};
    const char* current_sums[] = {"SUMPODST", "SUMEMERYT", "SUMRENTA"};
    for (int i = 0; i < 3; ++i) {
        say_in_cell(5, 94 + i, pay ? money(cur, has_cur, {opening[i]}) : std::string(12, ' '));
        say(18 + i, current, pay ? money(cur, has_cur, {current_sums[i]}) : std::string(12, ' '));
    }
}

}  // namespace

bool payroll_right() { return PUPRPLA() <= 1; }

std::string TEXT_SORT(int order) {
    if (auto r = department_restriction()) order = r->base_order;
    switch (order) {
        case 1: return "numer ewidencyjny";
        case 2: return "nazwisko";
        case 3: return "dział i nazwisko"_cp;
        default: return {};
    }
}

void PRACOWEKR1(std::string_view) {
    frame_base();
    label(8, 1, "Płeć:");
    label(8, 20, "NIP:");
    label(8, 40, "[ ] NIP na formul.PIT");
    label(8, 63, "[ ] nierezydent");
    label(9, 1, "Ulica:");
    label(9, 33, "Dom:");
    label(9, 45, "Nr:");
    label(9, 53, "Poczta:");
    label(10, 1, "Kod:");
    label(10, 12, "Miejscowość:");
    label(10, 45, "Województwo:");
    label(11, 1, "Powiat:");
    label(11, 25, "Gmina/dzielnica:");
    label(11, 57, "Kraj:");
    label(12, 1, "Skrytka pocztowa:");
    label(12, 29, "E-mail:");
    label(12, 54, "Telefon:");
    rule(13);
    label(14, 2, "Drugie imię");
    label(14, 20, "Poprzednie nazwisko");
    label(14, 43, "Imię ojca");
    label(14, 61, "Imię matki");
    label(16, 2, "Data   i   Miejsce urodzenia");
    label(16, 34, "PESEL");
    label(16, 46, "Nr dowodu");
    label(16, 57, "Dowód wydany przez:");
    rule(18);
    label(19, 1, "Umowa:");
    // Right of the contract type drop-down the add form shows (code and description, up to column 34).
    label(19, 35, "do dnia");
    label(19, 52, "Rodzaj pracy:");
    label(20, 1, "Płaca zasadnicza:    grupa");
    label(21, 1, "Dodatek              grupa            %");
    label(22, 1, "Premia regulaminowa: grupa            %");
}

void PRACOWEKR2(std::string_view) {
    frame_base();
    label(8, 1, "Dowód osobisty:");
    label(9, 2, "Data wydania");
    label(10, 2, "Ważny do");
    label(12, 1, "Zawód:");
    label(13, 2, "wyuczony");
    label(15, 2, "wykonywany");
    label(18, 1, "Stan cywilny:");
    const Value military = KADRYUP(2);
    if (military.is_logical() && military.logical()) {
        label(20, 1, "Wojskowy:");
        label(21, 1, "Stopień:");
        label(22, 1, "Nr dokumentu:");
    }
    label(9, 40, "Domyślny");
    label(11, 40, "Dokument:   Numer:   w ZUS  Ważny do:");
    label(12, 40, "Paszport");
    label(12, 63, "[ ]");
    label(14, 40, "Świadectwo");
    label(16, 40, "Orz. o inw.");
    int row = 18;
    for (int item : {17, 18, 28, 29}) {
        const Value name = KADRYUP(item);
        say(row++, 40, rt::fmt::padr(name.is_text() ? name.text() : std::string(), 11), "C_S");
    }
}

void PRACOWEKR3(std::string_view mode) {
    frame_base();
    if (print_code() != "PRACOW") return;  // a contractor's page 3 stays empty
    const bool hiring = mode == "D";
    label(8, 2, "Wykształcenie");
    label(8, 27, "Nazwa szkoły");
    // The last heading cannot start over its value (column 68) without running into the frame.
    label(8, 49, "Rok ukończenia");
    label(8, 64, "Lata do urlopu");
    rule(10);
    if (view() == "ZW")
        label(11, 2, "Pracownik zwolniony dnia             z powodu");
    else
        label(11, 2, "Rozwiązanie umowy o pracę nastąpi dnia:");
    rule(12);
    if (!hiring) label(13, 1, "Staż:");
    label(13, 51, "Kodeksowy urlop należny:");
    label(14, 1, hiring ? "Dni urlopu u poprzedniego pracodawcy:" : "Staż w zakł.:");
    label(14, 59, "Urlop dodatkowy:");
    rule(15);
    label(16, 1, "URLOP:");
    label(17, 9, "Urlop należny   od dnia:");
    label(17, 51, "dni/rok");
    label(19, 22, "Pozostaje:");
    label(19, 42, "rbg");
    label(20, 12, "W tym urlop zaległy:");
    label(20, 42, "rbg");
    label(21, 8, "Na żądanie wykorzystano:");
    label(21, 42, "rbg");
    label(21, 51, "dni urlopu");
}

void PRACOWEKR4(std::string_view) {
    frame_base();
    label(8, 1, "Dane Urzędu Skarbowego:     Symbol:");
    label(9, 3, "Nazwa");
    label(9, 45, "Województwo");
    label(10, 1, "Kod");
    label(10, 13, "Miasto");
    label(10, 45, "Konto księgowe");
    label(11, 1, "Ulica");
    label(11, 35, "Nr domu");
    rule(12);
    label(13, 1, "Dane do tworzenia przelewu:");
    label(14, 3, "Sposób przelewu:");
    label(14, 33, "Nazwa banku");
    label(15, 3, "Kwota przelewu :");
    label(15, 33, "Nr rachunku");
    rule(16);
    label(17, 6, "Typ kosztów uzyskania:");
    label(18, 2, "Kwota ind. kosztów uzyskania:");
    label(18, 51, "Ulga podatkowa:");
    label(19, 2, "Symbol oddziału NFZ:");
    label(19, 49, "Kod tytułu ubezp:");
    rule(20);
    label(21, 2, "[ ] Zgoda (art.32 ust.1 pkt 8 dane os.)");
    label(21, 43, "Opieka nad dzieckiem w     :");
    label(22, 2, "Obywatelstwo:");
    label(22, 43, "Kalendarz:");
}

void PRACOWEKR5(std::string_view) {
    frame_base();
    const int y = open_year();
    label(8, 55, "Rok");
    say(8, 59, std::to_string(y));
    label(8, 70, "Rok");
    say(8, 74, std::to_string(y - 1));
    const char* lines[] = {"Dochód z wynagrodzenia",        "Dochód ze zleceń/o dzieło/RN",
                           "Koszty uzyskania przychodu",    "Ulga podatkowa",
                           "Zaliczka na podatek",           "Dochód nieopodatkowany",
                           "Specjalna ulga podatkowa",      "Rozliczenie spec. ulgi pod",
                           "Ilość dni chorobowego",         "Suma podst.wym. ubezp.społ.",
                           "Suma składek na ubezp.emeryt.", "Suma składek na ubezp.rentowe"};
    for (int i = 0; i < 12; ++i) label(9 + i, 2, lines[i]);
    for (int r = 17; r <= 20; ++r) say(r, 45, "(BO)+");
    say(21, 2, "ROZLICZENIE PODATKU ZA ROK " + std::to_string(y - 1) + "       Kwota:");
}

namespace {

PageFrameStandIn& page_frame_stand_in() {
    static PageFrameStandIn stand_in;
    return stand_in;
}
const rt::StateReset page_frame_stand_in_reset("employee card: the page frames' stand-in",
                                               [] { page_frame_stand_in() = nullptr; });

}  // namespace

PageFrameStandIn set_page_frame_stand_in(PageFrameStandIn stand_in) {
    return std::exchange(page_frame_stand_in(), std::move(stand_in));
}

void page_frame(int page, std::string_view mode) {
    if (const PageFrameStandIn& stand_in = page_frame_stand_in()) return stand_in(page, mode);
    switch (page) {
        case 1: PRACOWEKR1(mode); break;
        case 2: PRACOWEKR2(mode); break;
        case 3: PRACOWEKR3(mode); break;
        case 4: PRACOWEKR4(mode); break;
        case 5: PRACOWEKR5(mode); break;
        default: break;
    }
}

void page_values(int page) {
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    if (!pr) return;
    switch (page) {
        case 1: values1(pr); break;
        case 2: values2(pr); break;
        case 3: values3(pr); break;
        case 4: values4(pr); break;
        case 5: values5(pr); break;
        default: break;
    }
    say(23, 49, text(pr, "AKTYWNY") == "T" ? "status w płacach - aktywny───"_cp : "status w płacach - nieaktywny"_cp,
        "C_S");
}

bool WYSWURLOPY() {
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    if (pr && !pr->eof()) leave_block(pr, view() == "ZW", "C_1");
    return true;
}

bool WYSWAUSK(bool show) {
    rt::dbf::WorkArea* us = rt::dbf::open_area("USKARB");
    for (const auto& c : kOfficeCells) {
        std::string v(static_cast<std::size_t>(c.width), ' ');
        if (show) {
            const std::string t = text(us, c.field);
            v = std::string_view(c.field) == "KOD" ? pictured(Value(t), "@R 99-999") : rt::fmt::padr(t, c.width);
        }
        say(c.row, c.col, v, show ? "C_1" : "");
    }
    return true;
}

void show_missing_office() {
    for (const auto& c : kOfficeCells) say(c.row, c.col, rt::fmt::padr(" ? ", c.width));
}

void show_childcare_year() { say(21, 66, std::to_string(open_year()), "C_S"); }

void show_group_name(std::string_view code) {
    const auto group = find_group(code);
    say(22, 58, rt::fmt::padr(group ? group->name : std::string(), 20).substr(0, 20));
}

}  // namespace hr
