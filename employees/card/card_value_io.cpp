/*
 * Builds the value of an employee card, either from the defaults in the parameter store or from
 * the rows the open tables stand on. For an existing employee the PRACOW record is read first,
 * because the history, disability and yearly readers match their rows by the number it supplies.
 * Those readers work on tables that are already open and do without one that is closed. The two
 * that search put the table's order and record back afterwards. The small field helpers turn a
 * missing column or the end of a table into an empty value, so the long field lists need no checks
 * of their own.
 */
#include "employees/card/card_value_io.hpp"

#include "common/area_state.hpp"
#include "employees/card/card_numbers.hpp"
#include "employees/container.hpp"
#include "employees/dictionaries/countries.hpp"
#include "employees/today.hpp"
#include "employees/utilities.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/xbase/memvar.hpp"
#include "startup/program/program.hpp"
#include "startup/stores/stores.hpp"

namespace hr {

namespace {

using rt::dbf::ws;

// Falls back to def when the item is not text. An empty or blank text is still text and wins over
// def, and it is returned untrimmed.
std::string text_param(int n, std::string def) {
    rt::Value v = KADRYUP(n);
    return v.is_text() ? v.text() : def;
}
// A stored 0 is a number and is returned as 0; def serves a missing or non-numeric item.
double number_param(int n, double def) {
    rt::Value v = KADRYUP(n);
    return v.is_number() ? v.number() : def;
}

using rt::fmt::trim_blanks;

// The rate `n` of the contribution-rate store for the HR year.
double contribution_rate(int n) {
    // The rate is asked for the HR year and not for today's year. Anything but a number counts as
    // a rate of 0.
    rt::Value v = ZUSUBSPMEM(n, false, rt::Value::integer(hr_year()));
    return v.is_number() ? v.number() : 0;
}

}  // namespace

CardView CardView::current() {
    CardView w;
    rt::Value view = CONTAINER(5);
    // A blank slot leaves the view at its default "PR".
    if (view.is_text() && !trim_blanks(view.text()).empty()) w.view = trim_blanks(view.text());
    // A text ZBS decides on its own and the view is not consulted, so even an empty ZBS gives an
    // employee card in view "ZL". Without a text ZBS, the view "ZL" marks a contractor's card and
    // other views an employee's.
    if (const rt::Value* zbs = rt::memvars().find("ZBS"); zbs != nullptr && zbs->is_text())
        w.employee_card = trim_blanks(zbs->text()) != "KP";
    else
        w.employee_card = w.view != "ZL";
    return w;
}

int hr_year() {
    rt::Value y = KADRYUP(4);
    // Zero and negative years count as not set, so they lead to the calendar year of today() as
    // well.
    if (y.is_number() && y.number() > 0) return static_cast<int>(y.number());
    return rt::fmt::year(today());
}

// A missing column, the end of the table and a value of another type all come back as an empty
// string, and the caller cannot tell them apart. The text is returned with its padding, which
// matters where numbers are compared as strings.
std::string field_text(rt::dbf::WorkArea& wa, std::string_view name) {
    int i = wa.field_index(name);
    if (i < 0 || wa.eof()) return {};
    rt::Value v = wa.get(i);
    return v.is_text() ? v.text() : std::string();
}
double field_number(rt::dbf::WorkArea& wa, std::string_view name) {
    int i = wa.field_index(name);
    if (i < 0 || wa.eof()) return 0;
    rt::Value v = wa.get(i);
    return v.is_number() ? v.number() : 0;
}
rt::Date field_date(rt::dbf::WorkArea& wa, std::string_view name) {
    int i = wa.field_index(name);
    if (i < 0 || wa.eof()) return {};
    rt::Value v = wa.get(i);
    return v.is_date() ? v.date() : rt::Date();
}
bool field_logical(rt::dbf::WorkArea& wa, std::string_view name) {
    int i = wa.field_index(name);
    if (i < 0 || wa.eof()) return false;
    rt::Value v = wa.get(i);
    return v.is_logical() && v.logical();
}
// Unlike the readers it makes no check for the end of the table, so the caller must have the area
// on the record to be written.
void put_field(rt::dbf::WorkArea& wa, std::string_view name, const rt::Value& v) {
    int i = wa.field_index(name);
    if (i < 0) return;
    const auto& f = wa.field(i);
    if (f.type == 'C' && v.is_text()) {
        // Character fields are filled out to the column width: "AB" in a column of 5 is written as
        // "AB" and three blanks. Other types go to put unchanged.
        wa.put_text(i, rt::fmt::padr(v.text(), f.len));
        return;
    }
    wa.put(i, v);
}

std::string yearly_key(std::string_view number, int year) {
    // The year is put through descend as four characters, so for one employee 2024 sorts ahead of
    // 2023. Number and year must have fixed widths, or the key would not line up with the index.
    return number_key(number) + rt::fmt::descend(rt::fmt::padl(std::to_string(year), 4));
}

// On success the area is left on the row for the caller to read. The order and position are not
// put back, even after a miss, so a caller that needs them must save them first.
std::optional<std::uint32_t> seek_yearly_row(std::string_view number, int year) {
    // Area 0 means the table is not open; it is not opened here.
    int area = ws().area_of("DANEROKU");
    if (area == 0) return std::nullopt;
    auto& wa = ws().area(area);
    // The key fits order 1, so another active order is switched before the seek.
    if (wa.order() != 1 && wa.order_count() >= 1) wa.set_order(1);
    if (!wa.seek(rt::Value(yearly_key(number, year)))) return std::nullopt;
    // The key says the year; the row must say it too.
    if (static_cast<int>(field_number(wa, "ROK")) != year || field_text(wa, "NREWID") != number_key(number))
        return std::nullopt;
    return wa.recno();
}

std::optional<std::string> country_code_of(std::string_view description) {
    std::string code = PODAJKODKR(description);
    // Blanks count as not found, but a found code is returned untrimmed.
    if (trim_blanks(code).empty()) return std::nullopt;
    return code;
}

std::optional<std::string> country_description_of(std::string_view code) {
    std::string description = PODAJOPISKR(code, 15);
    if (trim_blanks(description).empty()) return std::nullopt;
    return description;
}

void PRACOWNOWY(CardValue& v, const CardView& where) {
    // The reset below wipes the whole card, so the number is set aside first. Any other field the
    // caller filled beforehand is lost.
    std::string number = v.nrewid;
    v = CardValue{};
    v.nrewid = number;
    // View "ZL" starts at 0 whatever the store says; other views take item 16, or 1 when it holds
    // no number.
    v.etat = where.view == "ZL" ? 0 : number_param(16, 1);
    v.sgm = text_param(10, "M");
    // With sgm "M" the value is "N" and item 15 is not read; it counts for the other values of
    // sgm.
    v.kar_pra = v.sgm == "M" ? "N" : text_param(15, "N");
    v.disability = static_cast<int>(number_param(1, 0));
    v.d_deza = today();
    v.plec = text_param(7, " ");
    v.typpracy = text_param(11, "  ");
    v.wykszt = text_param(9, "  ");
    // The school years counted for leave follow the education.
    v.latan = LICZDOURL(v.wykszt);
    v.stancyw = text_param(8, " ");
    v.pko = text_param(22, " ");
    v.kup = text_param(23, " ");
    v.ulga = text_param(24, " ");
    v.fp = contribution_rate(8);
    v.fo = contribution_rate(9);
    v.kalen = text_param(26, "   ");
    v.roczpodst.clear();
    v.fep = false;
}

namespace {

// The employee's own fields.
void read_card_fields(rt::dbf::WorkArea& p, CardValue& v) {
    auto t = [&](const char* n) { return field_text(p, n); };
    auto d = [&](const char* n) { return field_date(p, n); };
    auto n = [&](const char* f) { return field_number(p, f); };
    // The three row readers called after this one look for their rows by this number, so it has to
    // be filled before they run.
    v.nrewid = t("NREWID");
    v.nazwisko = t("NAZWISKO");
    v.imie = t("IMIE");
    v.dzial = t("DZIAL");
    v.emeryt = t("EMERYT");
    v.d_deza = d("D_DEZA");
    v.kod = t("KOD");
    v.poczta = t("POCZTA");
    v.ulica = t("ULICA");
    v.nrdom = t("NRDOM");
    v.nrmie = t("NRMIE");
    v.plec = t("PLEC");
    v.miasto = t("MIASTO");
    v.wojewod = t("WOJEWOD");
    v.powiat = t("POWIAT");
    v.gmina = t("GMINA");
    v.skrpocz = t("SKRPOCZ");
    v.email = t("EMAIL");
    v.telefon = t("TELEFON");
    v.imie2 = t("IMIE2");
    v.nazw_popr = t("NAZW_POPR");
    v.imieo = t("IMIEO");
    v.imiem = t("IMIEM");
    v.d_ur = d("D_UR");
    v.miejur = t("MIEJUR");
    v.pesel = t("PESEL");
    v.do_nr = t("DO_NR");
    v.do_wyd = t("DO_WYD");
    v.typpracy = t("TYPPRACY");
    v.nip = t("NIP");
    v.czynip = t("CZYNIP") == "T";
    // The test is the reverse of its neighbours: "N" in the column sets the flag, and "T" or a
    // blank clears it.
    v.rezydent = t("REZYDENT") == "N";
    v.wykszt = t("WYKSZT");
    v.uczel = t("UCZEL");
    v.uczro = n("UCZRO");
    v.latan = n("LATAN");
    v.do_dwyd = d("DO_DWYD");
    v.do_wa = d("DO_WA");
    v.zawoducz = t("ZAWODUCZ");
    v.zawodwyk = t("ZAWODWYK");
    v.dyplom = t("DYPLOM");
    v.stancyw = t("STANCYW");
    v.pasp_nr = t("PASP_NR");
    v.paspwzus = t("PASPWZUS") == "T";
    v.pasp_wa = d("PASP_WA");
    v.d_st = d("D_ST");
    v.d_st_z = d("D_ST_Z");
    v.jwoj = t("JWOJ");
    v.owoj = t("OWOJ");
    v.kwoj = t("KWOJ");
    v.urldot = n("URLDOT");
    v.urlopzrbg = n("URLOPZRBG");
    v.urlopz = n("URLOPZ");
    v.d_zw = d("D_ZW");
    v.kodzwoln = t("KODZWOLN");
    v.kodus = t("KODUS");
    v.pko = t("PKO");
    v.bank = t("BANK");
    v.nrrach = t("NRRACH");
    v.przelew = n("PRZELEW");
    v.kup = t("KUP");
    v.kupi = n("KUPI");
    v.ulga = t("ULGA");
    v.fp = n("FP");
    v.fo = n("FO");
    v.ubez = n("UBEZ");
    v.fep = t("FEP") == "T";
    v.kasach = t("KASACH");
    // Gives exactly four characters: "01" becomes "01" and two blanks, a longer text keeps its
    // first four, and an empty one becomes four blanks.
    v.tytub = rt::fmt::padr(t("TYTUB"), 4).substr(0, 4);
    v.zgoda = field_logical(p, "ZGODA");
    v.kalen = t("KALEN");
    v.nrdok1 = t("NRDOK1");
    v.nrdok2 = t("NRDOK2");
    v.d_dok1 = d("D_DOK1");
    v.d_dok2 = d("D_DOK2");
    v.nrdok3 = t("NRDOK3");
    v.nrdok4 = t("NRDOK4");
    v.d_rozwum = d("D_ROZWUM");
    // A description that names no known country keeps no code: the save then keeps the stored text.
    auto code_of = [](const std::string& desc) -> std::string {
        // Three outcomes: a blank description gives "PL", a known one its code, and an unknown one
        // two blanks.
        if (trim_blanks(desc).empty()) return "PL";
        return country_code_of(desc).value_or("  ");
    };
    v.akraj_code = code_of(t("AKRAJ"));
    v.kraj_code = code_of(t("KRAJ"));
}

// History row: the one the header selected, when it is this employee's.
void read_history_row(CardValue& v) {
    // These blanks stand when POPS is closed or its current row belongs to someone else. The pay
    // fields read further down keep their starting values in that case.
    v.stano = std::string(6, ' ');
    v.etat = 0;
    v.sgm = std::string(5, ' ');
    v.kar_pra = std::string(3, ' ');
    v.typumowy = "  ";
    if (int a = ws().area_of("POPS"); a != 0) {
        auto& h = ws().area(a);
        // No search is made: the row POPS stands on is taken as it is. The numbers must match
        // exactly, padding included, which keeps another employee's row off the card.
        if (!h.eof() && field_text(h, "NREWID") == v.nrewid) {
            v.stano = field_text(h, "STANO");
            v.etat = field_number(h, "ETAT");
            v.sgm = field_text(h, "SGM");
            v.kar_pra = field_text(h, "KAR_PRA");
            v.grwynzas = field_text(h, "GRWYNZAS");
            v.wynzas = field_number(h, "WYNZAS");
            v.grdodfun = field_text(h, "GRDODFUN");
            v.prdodfun = field_number(h, "PRDODFUN");
            v.dodfun = field_number(h, "DODFUN");
            v.grprereg = field_text(h, "GRPREREG");
            v.prprereg = field_number(h, "PRPREREG");
            v.prereg = field_number(h, "PREREG");
            v.typumowy = field_text(h, "TYPUMOWY");
            v.d_um = field_date(h, "D_UM");
        }
    }
}

// Disability row valid today: the newest that began by today and has not ended before it.
void read_disability_row(CardValue& v) {
    v.disability = 0;
    if (int a = ws().area_of("POPI"); a != 0) {
        AreaState caller = SS_AREA();
        auto& w = ws().area(a);
        // The search moves POPI, so its record and order are noted before anything changes.
        AreaState kept{a, w.recno(), w.order()};
        if (w.order_count() >= 1) w.set_order(1);
        const rt::Date now = today();
        if (w.seek(rt::Value(v.nrewid), true)) {
            // Equal numbers lie together in this order, so the first row with a different number
            // ends the search.
            for (; !w.eof() && field_text(w, "NREWID") == v.nrewid; w.skip()) {
                rt::Date from = field_date(w, "DINVOD"), to = field_date(w, "DINVDO");
                // Both ends are inclusive and an empty end date means still valid. On 10 May a row
                // ending 10 May counts and one ending 9 May does not.
                if (from <= now && (to.empty() || to >= now)) {
                    v.disability = static_cast<int>(field_number(w, "GINV"));
                    v.oinv = field_text(w, "OINV");
                    v.dinvdo = to;
                    // The first row that fits wins, so the outcome depends on the sequence order 1
                    // gives the rows.
                    break;
                }
            }
        }
        w.set_order(kept.order);
        // Record 0 means there was no position to return to.
        if (kept.record > 0) w.go_to(kept.record);
        SR_AREA(caller);
    }
}

// Yearly values: the row of the open HR year only.
void read_yearly_row(CardValue& v) {
    v.roczpodst.clear();
    v.ropiekadz = " ";
    if (int a = ws().area_of("DANEROKU"); a != 0) {
        auto& w = ws().area(a);
        AreaState kept{a, w.recno(), w.order()};
        // The fields below are read from the position this call leaves behind. Without a row for
        // the year the numbers stay at the 0 they were created with.
        if (seek_yearly_row(v.nrewid, hr_year())) {
            v.roczpodst = field_text(w, "ROCZPODST");
            v.ropiekadz = field_text(w, "ROPIEKADZ");
            v.upspec = field_number(w, "UPSPEC");
            v.dnizchor0 = field_number(w, "DNIZCHOR0");
            v.sumpodst0 = field_number(w, "SUMPODST0");
            v.sumemeryt0 = field_number(w, "SUMEMERYT0");
            v.sumrenta0 = field_number(w, "SUMRENTA0");
        }
        // Runs after a miss too, because the seek may already have changed the order and the
        // position.
        w.set_order(kept.order);
        if (kept.record > 0) w.go_to(kept.record);
    }
}

}  // namespace

// Any mode other than 'D' reads the current record. When PRACOW is closed or at its end, the
// result is a plain default card with a blank number and without the parameter defaults.
CardValue US_PRACOW(char mode, const CardView& where) {
    CardValue v;
    if (mode == 'D') {
        // The number goes in first, since PRACOWNOWY keeps that one field and resets the others.
        v.nrewid = NPIERWSZY();
        PRACOWNOWY(v, where);
        return v;
    }
    int area = ws().area_of("PRACOW");
    if (area == 0) return v;
    auto& p = ws().area(area);
    if (p.eof()) return v;
    read_card_fields(p, v);
    read_history_row(v);
    read_disability_row(v);
    read_yearly_row(v);
    return v;
}

}  // namespace hr
