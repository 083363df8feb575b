/*
 * Runs four modal dialogs over the current record of the PRACOW area: additional addresses, leave
 * used at a previous employer, data protection and fund rates. Each dialog opens the area, gives
 * up when there is no record, and copies fields into local variables that the form edits through
 * references. The three that edit fields store them only after the dialog answers 1, and hand
 * write_employee a callback, so all puts happen under one record lock. The helpers that calculate
 * months, rates and texts touch no record and can be called on their own.
 */
#include "employees/card_register/side_dialogs.hpp"

#include <array>
#include <functional>

#include "catalog/locks.hpp"
#include "common/alert_hook.hpp"
#include "common/area_state.hpp"
#include "employees/card/header.hpp"
#include "employees/card/pages.hpp"
#include "employees/container.hpp"
#include "employees/dictionaries/countries.hpp"
#include "employees/disability_rows.hpp"
#include "employees/document_emission.hpp"
#include "employees/field_checks.hpp"
#include "employees/leave/leave_driver.hpp"
#include "employees/leave/leave_rules.hpp"
#include "employees/register_support.hpp"
#include "employees/today.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/functions.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/registers/typed_register.hpp"
#include "screen/registers/user_right.hpp"
#include "startup/stores/stores.hpp"
#include "startup/users/user.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

// An empty string counts as blank, and so does one of spaces; record fields and edit buffers are
// padded, so empty() alone would miss them.
bool blank(std::string_view s) { return rt::fmt::alltrim(s).empty(); }

const char* const kNotSaved = "Nie udało się zapisać danych pracownika;proszę spróbować jeszcze raz";

// The year kept in slot 4 of KADRYUP. Anything but a positive number there falls back to the year
// of today().
int open_year() {
    const Value y = KADRYUP(4);
    return y.is_number() && y.number() > 0 ? static_cast<int>(y.number()) : today().ymd().year;
}

// A field the table lacks reads as an empty string, so callers can ask by name without checking
// the structure first.
std::string stored_text(rt::dbf::WorkArea& wa, std::string_view name) {
    const int i = wa.field_index(name);
    return i >= 0 ? wa.get_text(i) : std::string();
}

// Writes the current employee under its record lock: false (and the message) when the lock cannot be had, and then
// nothing is written.
bool write_employee(rt::dbf::WorkArea& wa, const std::function<void(rt::dbf::WorkArea&)>& put) {
    // The area is selected before LOCKREC, which takes no argument and so works on the current
    // one; the caller's area comes back on both paths.
    const AreaState saved = SS_AREA();
    rt::dbf::Workspace::instance().select(wa.number());
    const bool locked = LOCKREC();
    if (locked) {
        // The commit comes before the unlock, so the new values are written out while the record
        // is still held.
        put(wa);
        wa.commit();
        wa.unlock_record(wa.recno());
    }
    // The area is restored before the message is shown, so nothing run by the alert sees the
    // switched area.
    SR_AREA(saved);
    if (!locked) show_alert(rt::utf8_to_cp852(kNotSaved));
    return locked;
}

// A text shown in a form, never edited.
BGetRef display(int row, int col, std::function<std::string()> text) {
    ButtonSpec s;
    s.kind = ButtonKind::Display;
    s.display = std::move(text);
    s.row = row;
    s.col = col;
    // A refusing entry condition is what keeps the cursor out of the text.
    s.when = [](BGet&, bool) { return false; };
    return BUTTONNEW(s);
}

// The named field of a form shown again after its variable changed.
void redisplay(FormFields& f, std::string_view name) {
    // Names are compared without regard to case and the loop does not stop at the first match, so
    // each field of that name is refreshed.
    for (auto& g : f)
        if (rt::lower(g->name) == rt::lower(name)) {
            // The buffer is taken from the variable first; show alone would draw the old text.
            g->update_buffer();
            g->show(rt::console());
        }
}

// ------------------------------------------------------------------------------------ additional addresses

struct Address {
    std::string kod, miasto, ulica, nrdom, nrmie, gmina, kraj;  // as stored
    std::string country;                                        // the code edited in the drop-down
    std::string first_country;                                  // the code the dialog started with
};

// A stored country as the code the drop-down edits: "PL" for an empty one, blanks for a name no country has.
std::string country_code(const std::string& stored) {
    if (rt::fmt::alltrim(stored).empty()) return "PL";
    return PODAJKODKR(stored);
}

// The prefix picks one of two parallel sets of fields: 'K' with MIASTO reads KMIASTO. The
// initialiser follows the order of the struct's members, and GMINA is read for 'Z' alone.
Address read_address(rt::dbf::WorkArea& wa, char prefix) {
    auto f = [&](const char* name) { return stored_text(wa, std::string(1, prefix) + name); };
    Address a{f("KOD"),  f("MIASTO"), f("ULICA"), f("NRDOM"), f("NRMIE"), prefix == 'Z' ? f("GMINA") : "",
              f("KRAJ"), "",          ""};
    // Both codes start equal, so that write_address can later tell an untouched country from a
    // picked one.
    a.country = a.first_country = country_code(a.kraj);
    return a;
}

// The mirror of read_address, to be called inside write_employee's callback, where the record is
// locked. A record with no country gets the name for PL at its first save, because country_code
// turned the empty text into a code that is not blank.
void write_address(rt::dbf::WorkArea& wa, char prefix, const Address& a) {
    auto put = [&](const char* name, const std::string& v) { wa.put(std::string(1, prefix) + name, Value(v)); };
    put("KOD", a.kod);
    put("MIASTO", a.miasto);
    put("ULICA", a.ulica);
    put("NRDOM", a.nrdom);
    put("NRMIE", a.nrmie);
    if (prefix == 'Z') put("GMINA", a.gmina);
    // A stored text that names no country of the table stays unless the user picks a country.
    if (a.country == a.first_country && blank(a.country)) return;
    // The record holds the country's name, not its code, so the code is turned back into a name of
    // 15 characters.
    put("KRAJ", PODAJOPISKR(a.country, 15));
}

// Names are brought to exactly 15 characters and codes to 2, so the rows line up and the values
// have the width of the code being edited.
DropList countries_drop_list() {
    DropList l;
    for (const Country& k : country_list())
        DDARADD(l, rt::fmt::padr(k.name, 15).substr(0, 15), Value(rt::fmt::padr(k.code, 2)));
    return l;
}

// Adds one address block starting at the given row. The fields edit the Address passed in, so it
// must outlive the form. The lower-case prefix makes names such as zkod and kkod, which keeps the
// two blocks apart in one form and serves as the help key too.
void address_fields(FormFields& f, Address& a, int row, bool registered, const DropList& countries) {
    const char p = registered ? 'z' : 'k';
    auto help = [p](const char* name) { return std::string(1, p) + name; };
    auto field = [&](std::string& v, const char* name, const char* picture, const char* prompt, int r, int c) {
        f.push_back(
            ALERTGET(field_block(v), help(name), picture, {}, {}, rt::utf8_to_cp852(prompt), "", help(name), {}, r, c));
    };
    field(a.kod, "kod", "@R 99-999", "Kod ", row, 2);
    field(a.miasto, "miasto", "@!", "Miejscowość ", row, 19);
    field(a.ulica, "ulica", "@!", "Ulica ", row + 1, 0);
    field(a.nrdom, "nrdom", "", "Dom ", row + 1, 32);
    field(a.nrmie, "nrmie", "", "Nr ", row + 1, 44);
    if (registered) field(a.gmina, "gmina", "@!S21", "Gm/dz ", row + 2, 0);
    auto country = dropdown_button(countries, field_block(a.country), registered ? row + 2 : row + 2,
                                   registered ? 28 : 1, help("kraj"));
    country->ext.prompt = "Kraj ";
    f.push_back(country);
}

// ------------------------------------------------------------------------------------ fund rates

struct FundRates {
    // The form's working copy. The months and the total follow from the five periods and are not
    // edited; each change of a period must go through recount to keep the total right.
    double fp = 0, fo = 0;
    Value minimum{true}, contracts{true};
    std::array<std::string, 5> from, to;
    std::array<int, 5> months{};
    int total = 0;
};

// Takes i from 0 to 4 without a check. The first period's fields carry no number, so i = 0 gives
// FPZWOD and i = 1 gives FPZWOD2.
const char* period_field(bool start, int i) {
    static const char* const starts[] = {"FPZWOD", "FPZWOD2", "FPZWOD3", "FPZWOD4", "FPZWOD5"};
    static const char* const ends[] = {"FPZWDO", "FPZWDO2", "FPZWDO3", "FPZWDO4", "FPZWDO5"};
    return start ? starts[i] : ends[i];
}

// The result has the YYYYMM form the periods are stored in, March 2024 giving 202403; the zero
// padding keeps comparison as text in date order.
std::string this_month() {
    const rt::Date d = today();
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04d%02d", d.ymd().year, d.ymd().month);
    return buf;
}

// Sums from zero instead of adjusting the old total, so calling it repeatedly does no harm.
void recount(FundRates& r) {
    r.total = 0;
    for (int m : r.months) r.total += m;
}

}  // namespace

// ---------------------------------------------------------------------------------------------- look-ups

std::string data_protection_text(rt::Date entered, std::string_view user_id, bool consent) {
    // The semicolons are line breaks of the message box, and the padding keeps the lines at a
    // steady width. A true consent gives the wording that no objection was made.
    return "Data wprowadzenia do systemu: "_cp + pictured(Value(entered), "@D") + "     ;" +
           "Identyfikator wprowadzającego: "_cp + rt::fmt::padr(user_id, 8) + "        ;;" +
           (consent ? "Nie zgłoszono sprzeciwu"_cp : "Zgłoszono sprzeciw"_cp) +
           ", o którym mowa;w art.32 ust.1 pkt 8 o ochronie danych osobowych"_cp;
}

// Editing is open while fewer than 12 months lie between hiring and the end of the year. Someone
// hired on 15 June 2024 passes for 2024, and someone hired in 2020 does not.
bool previous_leave_editable(rt::Date hired, int year) { return ILEMIES(hired, rt::Date::from_ymd(year, 12, 31)) < 12; }

// Takes exactly six digits with a month from 01 to 12: 202412 passes, 202413 and a padded blank do
// not. The year itself is not limited. Digits are checked before the arithmetic that relies on
// them.
bool valid_year_month(std::string_view ym) {
    if (ym.size() != 6) return false;
    for (char ch : ym)
        if (ch < '0' || ch > '9') return false;
    const int month = (ym[4] - '0') * 10 + (ym[5] - '0');
    return month >= 1 && month <= 12;
}

// Counts both end months. For 202401 to 202403 two months lie between the first days, and the
// added one makes three. A blank or malformed end gives 0, which also protects stoi from text that
// is not a number.
int exemption_months(std::string_view from, std::string_view to) {
    if (blank(from) || blank(to) || !valid_year_month(from) || !valid_year_month(to)) return 0;
    auto first_day = [](std::string_view ym) {
        return rt::Date::from_ymd(std::stoi(std::string(ym.substr(0, 4))), std::stoi(std::string(ym.substr(4, 2))), 1);
    };
    return 1 + ILEMIES(first_day(from), first_day(to));
}

// No suggestion for degree 3 or for zero and below. Degree 6 takes the 8th item of the store and
// the remaining degrees the 15th; items are counted from 1, hence the subtraction. A short store
// or an item that is not a number also gives nothing.
std::optional<double> suggested_fp_rate(int degree, const std::vector<Value>& store) {
    if (degree <= 0 || degree == 3) return std::nullopt;
    const std::size_t item = degree == 6 ? 8 : 15;
    if (store.size() < item || !store[item - 1].is_number()) return std::nullopt;
    return store[item - 1].number();
}

// ---------------------------------------------------------------------------------------------- dialogs

bool ADRESKORESP() {
    // False means there was no employee to show; closing the dialog without saving still returns
    // true.
    rt::dbf::WorkArea* wa = rt::dbf::open_area("PRACOW");
    if (!wa || wa->eof()) return false;
    Address registered = read_address(*wa, 'Z'), post = read_address(*wa, 'K');
    const DropList countries = countries_drop_list();
    const bool may_save = user_right(0);

    FormFields f;
    f.push_back(display(0, 0, [] { return std::string("ADRES ZAMELDOWANIA:"); }));
    address_fields(f, registered, 1, true, countries);
    f.push_back(display(5, 0, [] { return std::string("ADRES DO KORESPONDENCJI:"); }));
    address_fields(f, post, 6, false, countries);
    if (may_save) {
        f.push_back(BUTTONOK({}, "", 10, 15));
        f.push_back(BUTTONCANCEL({}, "", 10, 22));
    } else {
        f.push_back(BUTTONCANCEL({}, "", 10, 19));
    }
    AlertArgs a;
    a.message = "ADRESY DODATKOWE:";
    a.fields.assign(f.begin(), f.end());
    // The right is tested again here because the answer alone does not prove that a save button
    // was offered.
    if (MYALERT(rt::console(), a) != 1 || !may_save) return true;
    // Both addresses go into one callback, so they are stored under a single lock or not at all.
    write_employee(*wa, [&](rt::dbf::WorkArea& w) {
        write_address(w, 'Z', registered);
        write_address(w, 'K', post);
    });
    return true;
}

bool F_URLDOT() {
    rt::dbf::WorkArea* wa = rt::dbf::open_area("PRACOW");
    if (!wa || wa->eof()) return true;
    const int year = open_year();
    const int i_hired = wa->field_index("D_DEZA"), i_days = wa->field_index("URLDOT");
    if (i_days < 0) return true;
    // A missing hiring date is passed on as an empty date.
    const bool editable = previous_leave_editable(i_hired >= 0 ? wa->get_date(i_hired) : rt::Date(), year);
    const int before = static_cast<int>(wa->get_number(i_days));
    int days = before;

    FormFields f;
    f.push_back(display(0, 0, [] { return std::string("Ilość dni urlopu wykorzystana"_cp); }));
    f.push_back(ALERTGET(
        field_block(days), "URLDOT", "99", [editable](BGet&, bool) { return editable; },
        [](BGet& g, bool) {
            // The check refuses negative numbers; refuse_field shows the reason and its result
            // becomes the result of the check.
            const Value v = g.var_get();
            return !v.is_number() || v.number() >= 0 || refuse_field("Wartość nie może być ujemna"_cp);
        },
        "u poprzedniego pracodawcy: ", "", "r_urldot", {}, 1, 4));
    if (editable) {
        f.push_back(BUTTONOK({}, "", 3, 7));
        f.push_back(BUTTONCANCEL({}, "", 3, 17));
    } else {
        f.push_back(BUTTONOK({}, "", 3, 14));
    }
    AlertArgs a;
    a.fields.assign(f.begin(), f.end());
    // The read-only form has an OK button as well, so answer 1 is not enough. An unchanged number
    // skips both the write and the recalculation.
    if (MYALERT(rt::console(), a) != 1 || !editable || days == before) return true;
    // The employee's number is taken before the write and kept for the leave calculation that
    // follows it.
    const std::string employee = stored_text(*wa, "NREWID");
    if (!write_employee(*wa, [days](rt::dbf::WorkArea& w) { w.put("URLDOT", Value::integer(days)); })) return true;
    // Leave is counted again after the new days are stored, and not at all when the lock failed.
    // The leave display is refreshed just when slot 4 of CONTAINER holds 3.
    LICZURLOP(employee, year);
    if (CONTAINER(4).is_number() && CONTAINER(4).number() == 3) WYSWURLOPY();
    return true;
}

void OCHRONADANYCH(Value* printed) {
    rt::dbf::WorkArea* wa = rt::dbf::open_area("PRACOW");
    if (!wa || wa->eof()) return;
    const int i_date = wa->field_index("DATAPOCZ"), i_consent = wa->field_index("ZGODA");
    // A missing or non-logical consent counts as false and so gives the text that an objection was
    // raised.
    const Value consent = i_consent >= 0 ? wa->get(i_consent) : Value(false);
    const std::string text =
        data_protection_text(i_date >= 0 ? wa->get_date(i_date) : rt::Date(), WEZ_UZYT(stored_text(*wa, "NR_UZYTK")),
                             consent.is_logical() && consent.logical());
    if (alert(rt::console(), text, {"Powrót"_cp, "Wydruk"}, 1) != 2) return;
    const bool done = emit_document(rt::console(), "OD", "OCHRONA DANYCH OSOBOWYCH");
    // The caller may pass null. A failed print does not overwrite a logical value already there,
    // so one variable passed to several calls stays true once any of them has printed.
    if (printed && (done || !printed->is_logical())) *printed = Value(done);
}

bool OBSLUGA_FP() {
    rt::dbf::WorkArea* wa = rt::dbf::open_area("PRACOW");
    if (!wa || wa->eof()) return true;
    FundRates r;
    r.fp = wa->get_number(wa->field_index("FP"));
    r.fo = wa->get_number(wa->field_index("FO"));
    // These flags are stored inverted: a single space means ticked. The write below uses T for an
    // unticked minimum and N for unticked contracts.
    r.minimum = Value(stored_text(*wa, "FPMIN") == " ");
    r.contracts = Value(stored_text(*wa, "FPZWZLEC") == " ");
    for (int i = 0; i < 5; ++i) {
        // Padding to six characters gives the edit picture a full buffer and lets the ends be
        // compared as text.
        r.from[static_cast<std::size_t>(i)] = rt::fmt::padr(stored_text(*wa, period_field(true, i)), 6);
        r.to[static_cast<std::size_t>(i)] = rt::fmt::padr(stored_text(*wa, period_field(false, i)), 6);
        // Months are worked out from the stored periods on opening, not read from FPZWILMC, which
        // is just written on save.
        r.months[static_cast<std::size_t>(i)] =
            exemption_months(r.from[static_cast<std::size_t>(i)], r.to[static_cast<std::size_t>(i)]);
    }
    recount(r);
    const int degree = INWALIDA(stored_text(*wa, "NREWID"));
    const std::vector<Value> store = SETZUSUBSPMEM(Value::integer(open_year()));

    FormFields f;
    auto fp = ALERTGET(field_block(r.fp, 2), "FP", "@E 99.99", {}, {}, "FP: ", " %", "rfp", {}, 0, 2);
    // Puts the suggested rate into the variable and then into the edit buffer. With no suggestion
    // the typed rate stays. The references to r hold because MYALERT runs before this function
    // returns.
    fp->ext.value = [&r, degree, store](BGet& g, bool) {
        if (auto rate = suggested_fp_rate(degree, store)) {
            r.fp = *rate;
            g.update_buffer();
        }
    };
    f.push_back(fp);
    f.push_back(check_box_field(r.minimum, 0, 15, "Naliczać od co najmniej wynagr.minimalnego "_cp));
    auto fo = ALERTGET(field_block(r.fo, 2), "FO", "@E 99.99", {}, {}, "FGŚP: "_cp, " %", "rfo", {}, 1, 0);
    fo->ext.value = [&r, store](BGet& g, bool) {
        // The suggested rate is the 9th item of the same store and, unlike the FP one, does not
        // depend on the degree.
        if (store.size() >= 9 && store[8].is_number()) {
            r.fo = store[8].number();
            g.update_buffer();
        }
    };
    f.push_back(fo);
    f.push_back(display(2, 0, [] { return rt::fmt::replicate("\xC4", 61); }));
    f.push_back(display(3, 0, [] { return std::string("Zwolnienia czasowe: "); }));

    auto months_name = [](std::size_t i) { return "MIESIECY" + std::to_string(i + 1); };
    for (std::size_t i = 0; i < 5; ++i) {
        const int row = 4 + static_cast<int>(i);
        // Leaving a changed start or end of a whole period counts its months and the total again.
        auto start = ALERTGET(
            field_block(r.from[i]), period_field(true, static_cast<int>(i)), "@R 9999/99", {},
            [&r, &f, i, months_name](BGet& g, bool final_pass) {
                // An empty start is accepted, since it means the period is unused.
                if (!blank(r.from[i]) && !valid_year_month(r.from[i]))
                    return refuse_field("Błędnie wypełniony miesiąc"_cp);
                // A start later than the end is not counted here; the end field's own check
                // refuses it. A cleared start does pass, because spaces sort before digits, and
                // exemption_months then gives 0.
                if (!final_pass && g.changed() && !blank(r.to[i]) && r.from[i] <= r.to[i]) {
                    r.months[i] = exemption_months(r.from[i], r.to[i]);
                    recount(r);
                    redisplay(f, months_name(i));
                    redisplay(f, "RAZEM");
                }
                return true;
            },
            "Od rok/mc: ", "", "rfpzwod", {}, row, 0);
        start->ext.value = [&r, i](BGet& g, bool) {
            r.from[i] = this_month();
            g.update_buffer();
        };
        f.push_back(start);
        auto end = ALERTGET(
            field_block(r.to[i]), period_field(false, static_cast<int>(i)), "@R 9999/99",
            [&r, &f, i, months_name](BGet&, bool) {
                // The end can be entered only when a start is given. Otherwise the entry condition
                // clears the end, its months and its share of the total before refusing the
                // cursor.
                if (!blank(r.from[i])) return true;
                // No start: the period is empty.
                r.to[i] = std::string(6, ' ');
                r.months[i] = 0;
                recount(r);
                redisplay(f, period_field(false, static_cast<int>(i)));
                redisplay(f, months_name(i));
                redisplay(f, "RAZEM");
                return false;
            },
            [&r, &f, i, months_name](BGet& g, bool final_pass) {
                if (blank(r.from[i]) && blank(r.to[i])) return true;
                // With a start given, the end must be a real month no earlier than it; equal
                // months are allowed and count as one period. YYYYMM text compares in date order.
                if (!valid_year_month(r.to[i]) || r.to[i] < r.from[i])
                    return refuse_field("Błędnie wypełniony zakres zwolnienia"_cp);
                // The final pass repeats the checks above but skips counting and redrawing.
                if (!final_pass && g.changed()) {
                    r.months[i] = exemption_months(r.from[i], r.to[i]);
                    recount(r);
                    redisplay(f, months_name(i));
                    redisplay(f, "RAZEM");
                }
                return true;
            },
            "do rok/mc: ", "", "rfpzwdo", {}, row, 20);
        end->ext.value = [&r, i](BGet& g, bool) {
            r.to[i] = this_month();
            g.update_buffer();
        };
        f.push_back(end);
        f.push_back(ALERTGET(
            field_block(r.months[i]), months_name(i), "999", [](BGet&, bool) { return false; }, {},
            "ilość miesięcy "_cp, "", "", {}, row, 43));
    }
    f.push_back(ALERTGET(
        field_block(r.total), "RAZEM", "999", [](BGet&, bool) { return false; }, {},
        "Razem wykorzystana ilość miesięcy zwolnienia "_cp, "", "", {}, 9, 13));
    // The box can be entered only while both ends of the first period are filled; the other four
    // periods are not looked at.
    f.push_back(check_box_field(r.contracts, 11, 0, " dotyczy również umów zleceń/o dzieło"_cp, CheckBoxText::After,
                                [&r](BGet&, bool) { return !blank(r.from[0]) && !blank(r.to[0]); }));
    f.push_back(BUTTONOK({}, "", 13, 22));
    f.push_back(BUTTONCANCEL({}, "", 13, 32));

    AlertArgs a;
    a.message = "Obsługa stóp % FP, FGŚP"_cp;
    a.fields.assign(f.begin(), f.end());
    if (MYALERT(rt::console(), a) != 1) return true;
    auto on = [](const Value& v) { return v.is_logical() && v.logical(); };
    // The periods, the total and the rates are written together, so the stored month count matches
    // the stored periods.
    write_employee(*wa, [&](rt::dbf::WorkArea& w) {
        w.put("FP", Value::number(r.fp, 2));
        w.put("FO", Value::number(r.fo, 2));
        w.put("FPMIN", Value(on(r.minimum) ? " " : "T"));
        for (std::size_t i = 0; i < 5; ++i) {
            w.put(period_field(true, static_cast<int>(i)), Value(r.from[i]));
            w.put(period_field(false, static_cast<int>(i)), Value(r.to[i]));
        }
        w.put("FPZWILMC", Value::integer(r.total));
        w.put("FPZWZLEC", Value(on(r.contracts) ? " " : "N"));
    });
    return true;
}

}  // namespace hr
