/*
 * Writes a card from a CardValue into the employee table and the tables that hang on it. RP_PRACOW
 * drives it: the header goes first, because only there can a new card be given up, then the pages,
 * the yearly row, a new card's first rows and finally the leave. Adding writes all pages, updating
 * writes the header and the page being edited. Work in a second table goes through Selected, which
 * puts the caller's area back. The question asked about a taken number is the one piece of state
 * kept between calls.
 */
#include "employees/card/card_save.hpp"

#include "catalog/locks.hpp"
#include "common/alert_hook.hpp"
#include "common/area_state.hpp"
#include "common/insurance_title.hpp"
#include "employees/card/card_numbers.hpp"
#include "employees/card/card_value_io.hpp"
#include "employees/leave/leave_driver.hpp"
#include "employees/today.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/forms/form_reader.hpp"
#include "startup/program/program.hpp"
#include "startup/users/user.hpp"

using rt::operator""_cp;

namespace hr {

namespace {

using rt::Value;
using rt::dbf::ws;

// An empty function stands for the default question, ask_taken_number.
TakenNumberQuestion& taken_question() {
    static TakenNumberQuestion q;
    return q;
}

Value num(double v, int dec = 2) { return Value::number(v, dec); }
// The mark stored for true differs by field ("T" for CZYNIP, "N" for REZYDENT); false is stored as
// a blank.
Value yes(bool b, const char* mark) { return Value(std::string(b ? mark : " ")); }

const rt::Date k1995 = rt::Date::from_ymd(1995, 1, 1);

// The current record of an alias, selected for ADDRECALL/LOCKREC, with the caller's area put back.
class Selected {
public:
    // The caller's area is saved in the initializer, before the body selects another one. An alias
    // that is not open leaves the selection alone, and ok() must be asked before wa().
    explicit Selected(std::string_view alias) : caller_(SS_AREA()) {
        area_ = ws().area_of(alias);
        if (area_ != 0) ws().select(area_);
    }
    ~Selected() {
        // A destructor must not let an exception out: during unwinding from another one it would
        // end the program.
        try {
            SR_AREA(caller_);
        } catch (...) {}
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;
    bool ok() const { return area_ != 0; }
    rt::dbf::WorkArea& wa() { return ws().area(area_); }

private:
    AreaState caller_;
    int area_ = 0;
};

// Writes the number of a new card, checked for the last time, as one step under the number lock. False when the
// person gave up a number taken meanwhile.
bool write_new_number(rt::dbf::WorkArea& p, CardValue& v) {
    // Each round checks and writes under one lock, so no other station can take the number in
    // between. The lock's block ends before the question is asked, so other stations are not held
    // up while the person thinks. The number typed in is checked in the next round like the first,
    // as it may be taken by then too.
    while (true) {
        {
            NumberLock lock;
            if (number_is_free(v.nrewid)) {
                put_field(p, "NREWID", Value(number_key(v.nrewid)));
                p.flush();  // the number is in the indexes before another station may check it
                return true;
            }
        }
        TakenNumberQuestion q = taken_question() ? taken_question() : ask_taken_number;
        // The proposal is worked out afresh each round, since the highest number may have grown
        // meanwhile.
        std::optional<std::string> again = q(NPIERWSZY());
        if (!again) return false;
        v.nrewid = number_key(*again);
    }
}

// An appended card given up: nothing of it stays.
void abandon_record(rt::dbf::WorkArea& p) {
    // Fields are blanked before the record is deleted, so the number and name do not linger in a
    // record that is only marked as deleted. Memo fields are left as they are.
    const std::size_t n = p.field_count();
    for (std::size_t i = 0; i < n; ++i) {
        const auto& f = p.field(static_cast<int>(i));
        switch (f.type) {
            case 'N': p.put_number(static_cast<int>(i), 0); break;
            case 'D': p.put_date(static_cast<int>(i), {}); break;
            case 'L': p.put_logical(static_cast<int>(i), false); break;
            case 'M': break;
            default: p.put_text(static_cast<int>(i), std::string(static_cast<std::size_t>(f.len), ' '));
        }
    }
    p.delete_record();
    p.flush();
}

// Slot 10 when adding, the record's degree otherwise.
int disability_for_title(const SaveContext& ctx, const CardValue& v, rt::dbf::WorkArea& p) {
    // The degree on a new card has not been stored in the employee record, so it comes from the
    // card; an update trusts the record.
    return ctx.mode == 'D' ? v.disability : static_cast<int>(field_number(p, "INWALIDA"));
}

void write_country(rt::dbf::WorkArea& p, const char* field, const std::string& code) {
    // A code the country table does not describe keeps the stored text.
    if (auto desc = country_description_of(code)) put_field(p, field, Value(rt::fmt::padr(*desc, 15).substr(0, 15)));
}

// The history row dated on the old hire date moves with the hire date when it is the first row and the date
// moves earlier, or when the date moves later past no newer row.
void move_first_history_row(std::string_view number, rt::Date old_hire, rt::Date new_hire) {
    Selected s("POPS");
    if (!s.ok()) return;
    auto& h = s.wa();
    // The position is kept because the walk and the later go_to move the record pointer of a table
    // the caller may be using.
    const std::uint32_t back = h.recno();
    const std::string key = number_key(number);
    std::uint32_t target = 0;
    bool newer_on_or_before = false, older_exists = false;
    // The loop compares the number itself, so it ends at the first row of another employee.
    if (h.seek(Value(key), true)) {
        // Newest first.
        for (; !h.eof() && field_text(h, "NREWID") == key; h.skip()) {
            rt::Date d = field_date(h, "D_WYNZAS");
            // Rows before the target are newer and rows after it are older, which is why the tests
            // depend on whether the target is found yet. With rows of 2021-01-01 and 2020-03-01
            // and an old hire date of 2020-03-01, a new date of 2020-05-01 moves the second row;
            // 2021-02-01 does not, as it would pass the row of 2021-01-01. A second row on the old
            // hire date is ignored.
            if (d == old_hire && target == 0) {
                target = h.recno();
            } else if (target == 0 && d > old_hire) {
                if (d <= new_hire) newer_on_or_before = true;
            } else if (target != 0 && d < old_hire) {
                older_exists = true;
            }
        }
    }
    bool movable = false;
    // The decision waits for the end of the walk because it needs the rows on both sides of the
    // target. Without a row on the old hire date nothing moves.
    if (target != 0) {
        if (new_hire < old_hire)
            movable = !older_exists;
        else
            movable = !newer_on_or_before;
    }
    if (movable) {
        h.go_to(target);
        if (LOCKREC(false, true, true)) {
            // History does not start before 1995: a hire date moved to 1993-06-01 puts the row on
            // 1995-01-01.
            put_field(h, "D_WYNZAS", Value(std::max(new_hire, k1995)));
            h.unlock_record(target);
        }
    }
    if (back > 0) h.go_to(back);
}

}  // namespace

rt::Date first_history_date(rt::Date hire, rt::Date dismissed) {
    // A hire in 1990 gives 1995-01-01 while employed or when dismissed in 1997, but the hire date
    // itself when dismissed in 1994. An empty hire date is returned empty.
    if (!hire.empty() && hire < k1995 && !(!dismissed.empty() && dismissed < k1995)) return k1995;
    return hire;
}

TakenNumberQuestion set_taken_number_question(TakenNumberQuestion q) {
    // The previous question is returned, so a caller can put it back later.
    return std::exchange(taken_question(), std::move(q));
}
void reset_card_save() { taken_question() = {}; }

std::optional<std::string> ask_taken_number(const std::string& proposal) {
    // Without a console nobody can answer, so the new card is given up.
    if (!rt::has_console()) return std::nullopt;
    rt::Console& c = rt::console();
    while (true) {
        // Anything but the first option, leaving the box included, counts as giving up.
        if (alert(c, "Ten numer ewidencyjny został w międzyczasie użyty"_cp, {"Zmiana", "Rezygnacja"}, 1) != 1)
            return std::nullopt;
        Value number(proposal);
        AlertArgs a;
        a.message = "Numer ewidencyjny:"_cp;
        a.fields.push_back(ALERTGET(
            rt::GetSetBlock::of(number), "NREWID", "999999", {},
            [](BGet& g, bool) {
                const Value& v = g.var_get();
                return v.is_text() && !rt::fmt::alltrim(v.text()).empty();
            },
            {}, {}, "prnrewid"));
        a.options = std::vector<AlertOption>{{"OK", {}}};
        if (MYALERT(c, a) == 0 || c.last_key() == rt::key::Esc) return std::nullopt;
        // A blank entry goes round to the first question again; an accepted one is returned in the
        // tables' form.
        if (number.is_text() && !rt::fmt::alltrim(number.text()).empty()) return number_key(number.text());
    }
}

namespace {

// Leave depends on these fields: a change of any of them counts the leave again.
bool leave_fields_change(rt::dbf::WorkArea& p, const CardValue& v, bool adding) {
    // Compares the record with the card, so it must run before any of these fields is written;
    // afterwards it would find no difference. KALEN is padded on both sides so that trailing
    // blanks do not count as a change.
    return adding || field_date(p, "D_DEZA") != v.d_deza || field_number(p, "LATAN") != v.latan ||
           field_date(p, "D_ROZWUM") != v.d_rozwum || field_date(p, "D_UR") != v.d_ur ||
           rt::fmt::padr(field_text(p, "KALEN"), 3) != rt::fmt::padr(v.kalen, 3);
}

// The header. False when a new card's number was given up (the appended record is gone then).
bool write_header(rt::dbf::WorkArea& p, CardValue& v, bool adding) {
    // The number of a new card is settled before any other field is written. When it is given up,
    // the appended record is cleared away and Esc is left as the console's last key.
    if (adding) {
        if (!write_new_number(p, v)) {
            abandon_record(p);
            if (rt::has_console()) rt::console().set_last_key(rt::key::Esc);
            return false;
        }
    } else {
        put_field(p, "NREWID", Value(v.nrewid));
    }
    put_field(p, "NAZWISKO", Value(v.nazwisko));
    put_field(p, "IMIE", Value(v.imie));
    put_field(p, "DZIAL", Value(v.dzial));
    put_field(p, "EMERYT", Value(v.emeryt));
    put_field(p, "D_DEZA", Value(v.d_deza));
    put_field(p, "D_ZW", Value(v.d_zw));
    put_field(p, "KODZWOLN", Value(v.kodzwoln));
    return true;
}

// Seniority starts, or the contractor's payment settings.
void write_seniority_or_payment(rt::dbf::WorkArea& p, const CardValue& v, const SaveContext& ctx, bool adding) {
    // The employee card and the contractor's card share this step but store different fields. A
    // new contractor gets the hire date as the start of both seniority dates.
    if (ctx.where.employee_card) {
        put_field(p, "D_ST", Value(v.d_st));
        put_field(p, "D_ST_Z", Value(v.d_st_z));
        put_field(p, "URLDOT", num(v.urldot, 0));
        return;
    }
    if (adding) {
        put_field(p, "D_ST", Value(v.d_deza));
        put_field(p, "D_ST_Z", Value(v.d_deza));
    }
    // On page 4 these three fields are written by write_page4, so they are left to it.
    if (ctx.page != 4) {
        put_field(p, "PKO", Value(v.pko));
        put_field(p, "KUP", Value(v.kup));
        put_field(p, "ULGA", Value(v.ulga));
    }
}

// The yearly row of the open HR year, locked (a hire's, one found, or one added); nullopt (said why) when none.
std::optional<std::uint32_t> take_yearly_row(rt::dbf::WorkArea& d, const CardValue& v, const SaveContext& ctx, int year,
                                             bool wanted) {
    // The rows are tried in order: the one the hire already holds, an existing one for this number
    // and year, then an appended one. LOCKREC and ADDRECALL work on the selected area, so the
    // caller must have DANEROKU selected.
    if (ctx.yearly_record != 0) {
        d.go_to(ctx.yearly_record);
        put_field(d, "NREWID", Value(number_key(v.nrewid)));
        put_field(d, "ROK", Value::number(year, 4, 0));
        return ctx.yearly_record;
    }
    if (auto rec = seek_yearly_row(v.nrewid, year)) {
        // An existing row is left unlocked and untouched, without a message, when the page being
        // saved has no yearly fields.
        if (!wanted) return std::nullopt;
        if (LOCKREC(false, true, true)) return *rec;
        show_alert("Nie udało się zapisać danych rocznych pracownika,; proszę spróbować jeszcze raz"_cp);
        return std::nullopt;
    }
    // A missing row is added even when no yearly field is to be written; it then gets just its
    // number and year.
    if (ADDRECALL(false, true)) {
        put_field(d, "NREWID", Value(number_key(v.nrewid)));
        put_field(d, "ROK", Value::number(year, 4, 0));
        return d.recno();
    }
    show_alert("Nie udało się dopisać danych do kartoteki DANEROKU,; proszę spróbować jeszcze raz "_cp);
    return std::nullopt;
}

// The yearly fields of pages 4 and 5 (that year's row only); true when they were written.
bool write_yearly_row(const CardValue& v, const SaveContext& ctx, int year, bool adding) {
    if (ws().area_of("DANEROKU") == 0) return false;
    const bool wanted = adding || ctx.page == 4 || ctx.page == 5;
    Selected s("DANEROKU");
    auto& d = s.wa();
    const std::uint32_t back = d.recno();
    // The order is kept along with the record, since finding or adding the row may change both.
    const int back_order = d.order();
    bool written = false;
    if (const auto rec = take_yearly_row(d, v, ctx, year, wanted)) {
        // Updating one of the two pages must not overwrite the other's fields, so each group has
        // its own test.
        if (adding || ctx.page == 4) put_field(d, "ROPIEKADZ", Value(v.ropiekadz));
        if (adding || ctx.page == 5) {
            put_field(d, "UPSPEC", num(v.upspec));
            put_field(d, "DNIZCHOR0", num(v.dnizchor0, 0));
            put_field(d, "SUMPODST0", num(v.sumpodst0));
            put_field(d, "SUMEMERYT0", num(v.sumemeryt0));
            put_field(d, "SUMRENTA0", num(v.sumrenta0));
        }
        // A row that was merely created while another page was saved does not count as written.
        written = wanted;
        d.unlock_record(*rec);
    }
    // The order is put back only if it is still a valid index for the table, and before the
    // record, so the record position is the last thing set.
    if (back_order >= 0 && static_cast<std::size_t>(back_order) <= d.order_count()) d.set_order(back_order);
    if (back > 0) d.go_to(back);
    return written;
}

// The country goes through its code: the table keeps the description, and an unknown code leaves
// the old one standing.
void write_page1(rt::dbf::WorkArea& p, const CardValue& v) {
    put_field(p, "PLEC", Value(v.plec));
    put_field(p, "NIP", Value(v.nip));
    put_field(p, "CZYNIP", yes(v.czynip, "T"));
    put_field(p, "REZYDENT", yes(v.rezydent, "N"));
    put_field(p, "ULICA", Value(v.ulica));
    put_field(p, "NRDOM", Value(v.nrdom));
    put_field(p, "NRMIE", Value(v.nrmie));
    put_field(p, "POCZTA", Value(v.poczta));
    put_field(p, "KOD", Value(v.kod));
    put_field(p, "MIASTO", Value(v.miasto));
    put_field(p, "WOJEWOD", Value(v.wojewod));
    put_field(p, "POWIAT", Value(v.powiat));
    put_field(p, "GMINA", Value(v.gmina));
    write_country(p, "AKRAJ", v.akraj_code);
    put_field(p, "SKRPOCZ", Value(v.skrpocz));
    put_field(p, "EMAIL", Value(v.email));
    put_field(p, "TELEFON", Value(v.telefon));
    put_field(p, "IMIE2", Value(v.imie2));
    put_field(p, "NAZW_POPR", Value(v.nazw_popr));
    put_field(p, "IMIEO", Value(v.imieo));
    put_field(p, "IMIEM", Value(v.imiem));
    put_field(p, "D_UR", Value(v.d_ur));
    put_field(p, "MIEJUR", Value(v.miejur));
    put_field(p, "PESEL", Value(v.pesel));
    put_field(p, "DO_NR", Value(v.do_nr));
    put_field(p, "DO_WYD", Value(v.do_wyd));
    put_field(p, "TYPPRACY", Value(v.typpracy));
}

void write_page2(rt::dbf::WorkArea& p, const CardValue& v) {
    put_field(p, "DO_DWYD", Value(v.do_dwyd));
    put_field(p, "DO_WA", Value(v.do_wa));
    put_field(p, "ZAWODUCZ", Value(v.zawoducz));
    put_field(p, "ZAWODWYK", Value(v.zawodwyk));
    put_field(p, "DYPLOM", Value(v.dyplom));
    put_field(p, "STANCYW", Value(v.stancyw));
    put_field(p, "PASP_NR", Value(v.pasp_nr));
    put_field(p, "PASPWZUS", yes(v.paspwzus, "T"));
    put_field(p, "PASP_WA", Value(v.pasp_wa));
    put_field(p, "JWOJ", Value(v.jwoj));
    put_field(p, "OWOJ", Value(v.owoj));
    put_field(p, "KWOJ", Value(v.kwoj));
    put_field(p, "NRDOK1", Value(v.nrdok1));
    put_field(p, "D_DOK1", Value(v.d_dok1));
    put_field(p, "NRDOK2", Value(v.nrdok2));
    put_field(p, "D_DOK2", Value(v.d_dok2));
    put_field(p, "NRDOK3", Value(v.nrdok3));
    put_field(p, "NRDOK4", Value(v.nrdok4));
}

void write_page3(rt::dbf::WorkArea& p, const CardValue& v, bool employee_card) {
    if (employee_card) {
        put_field(p, "WYKSZT", Value(v.wykszt));
        put_field(p, "UCZEL", Value(v.uczel));
        put_field(p, "UCZRO", num(v.uczro, 0));
        put_field(p, "LATAN", num(v.latan, 0));
        put_field(p, "D_ROZWUM", Value(v.d_rozwum));
    } else {
        // A contractor's card carries no education, so the level is blanked and the years of study
        // are set to 0; the other education fields are not touched.
        put_field(p, "WYKSZT", Value(std::string(" ")));
        put_field(p, "LATAN", num(0, 0));
    }
}

// Page 4 (its yearly field goes with the yearly row).
void write_page4(rt::dbf::WorkArea& p, const CardValue& v, const SaveContext& ctx) {
    put_field(p, "KODUS", Value(v.kodus));
    put_field(p, "BANK", Value(v.bank));
    put_field(p, "NRRACH", Value(v.nrrach));
    put_field(p, "PKO", Value(v.pko));
    put_field(p, "PRZELEW", num(v.przelew));
    put_field(p, "KUP", Value(v.kup));
    put_field(p, "KUPI", num(v.kupi));
    put_field(p, "FP", num(v.fp));
    put_field(p, "FO", num(v.fo));
    put_field(p, "UBEZ", num(v.ubez));
    put_field(p, "ULGA", Value(v.ulga));
    put_field(p, "KASACH", Value(v.kasach));
    // The insurance title is not stored as typed but derived from the title, the EMERYT value and
    // the disability degree.
    put_field(p, "TYTUB", Value(insurance_title_code(v.tytub, v.emeryt, disability_for_title(ctx, v, p))));
    put_field(p, "ZGODA", Value(v.zgoda));
    write_country(p, "KRAJ", v.kraj_code);
    put_field(p, "KALEN", Value(v.kalen));
}

// A new card's status.
void write_new_status(rt::dbf::WorkArea& p, const CardValue& v, bool contractors) {
    // Must run after write_page4, which writes FP and FO from the card: for a contractor they are
    // set to 0 here.
    if (contractors) {
        put_field(p, "ZWOLN", Value(std::string("Z")));
        put_field(p, "FP", num(0));
        put_field(p, "FO", num(0));
    } else {
        // An employee entered with a dismissal date already filled gets "T" at once, the status
        // NOWYN reports as dismissed.
        put_field(p, "ZWOLN", Value(std::string(v.d_zw.empty() ? " " : "T")));
    }
    put_field(p, "DATAPOCZ", Value(today()));
    put_field(p, "NR_UZYTK", Value(USER_STR()));
    put_field(p, "AKTYWNY", Value(std::string("T")));
}

// A row of `alias` for a new card: the one the hire took (`taken`), or one appended; nullptr when none.
rt::dbf::WorkArea* new_card_row(Selected& s, std::uint32_t taken) {
    // `s` must stay alive while the row is written: it keeps the alias selected, which ADDRECALL
    // needs. A row the hire took is only gone to, as it is locked already.
    if (!s.ok()) return nullptr;
    if (taken != 0) {
        s.wa().go_to(taken);
        return &s.wa();
    }
    return ADDRECALL(false, true) ? &s.wa() : nullptr;
}

// A new card's first employment-history row; false when it could not be added.
bool add_first_history_row(const CardValue& v, const SaveContext& ctx) {
    Selected s("POPS");
    rt::dbf::WorkArea* h = new_card_row(s, ctx.history_record);
    if (h == nullptr) return false;
    put_field(*h, "NREWID", Value(number_key(v.nrewid)));
    // Uses the date rule for old hires, so a card with a hire date of 1990 starts its history on
    // 1995-01-01.
    put_field(*h, "D_WYNZAS", Value(first_history_date(v.d_deza, v.d_zw)));
    put_field(*h, "STANO", Value(v.stano));
    put_field(*h, "ETAT", num(v.etat, 3));
    put_field(*h, "SGM", Value(v.sgm));
    put_field(*h, "KAR_PRA", Value(v.kar_pra));
    put_field(*h, "GRWYNZAS", Value(v.grwynzas));
    put_field(*h, "WYNZAS", num(v.wynzas));
    put_field(*h, "GRDODFUN", Value(v.grdodfun));
    put_field(*h, "PRDODFUN", num(v.prdodfun, 1));
    put_field(*h, "DODFUN", num(v.dodfun));
    put_field(*h, "GRPREREG", Value(v.grprereg));
    put_field(*h, "PRPREREG", num(v.prprereg, 1));
    put_field(*h, "PREREG", num(v.prereg));
    put_field(*h, "TYPUMOWY", Value(v.typumowy));
    put_field(*h, "D_UM", Value(v.d_um));
    if (!v.d_zw.empty()) put_field(*h, "D_ZW", Value(v.d_zw));
    // Releases the row whether it was appended here or taken by the hire beforehand.
    h->unlock_record(h->recno());
    return true;
}

// A new card's disability certificate; false when it could not be added.
bool add_first_disability_row(const CardValue& v, const SaveContext& ctx) {
    Selected s("POPI");
    rt::dbf::WorkArea* w = new_card_row(s, ctx.disability_record);
    if (w == nullptr) return false;
    put_field(*w, "NREWID", Value(number_key(v.nrewid)));
    // The certificate is taken to start on the hire date, while its end comes from the card.
    put_field(*w, "DINVOD", Value(v.d_deza));
    put_field(*w, "DINVDO", Value(v.dinvdo));
    put_field(*w, "GINV", Value::number(v.disability, 1, 0));
    put_field(*w, "OINV", Value(v.oinv));
    w->unlock_record(w->recno());
    return true;
}

}  // namespace

SaveOutcome RP_PRACOW(const SaveContext& ctx, CardValue& v) {
    SaveOutcome out;
    const int pr_area = ws().area_of("PRACOW");
    if (pr_area == 0) return out;
    auto& p = ws().area(pr_area);
    const bool adding = ctx.mode == 'D';
    const int year = ctx.year > 0 ? ctx.year : hr_year();
    const bool contractors = ctx.where.view == "ZL";
    // The old hire date and the leave check are read here because write_header is about to
    // overwrite D_DEZA.
    const rt::Date old_hire = field_date(p, "D_DEZA");
    const bool recompute = leave_fields_change(p, v, adding);

    // Nothing else has been written yet, so giving up the number can simply end the save.
    if (!write_header(p, v, adding)) {
        out.saved = false;
        return out;
    }
    write_seniority_or_payment(p, v, ctx, adding);
    out.yearly_written = write_yearly_row(v, ctx, year, adding);
    if (adding || ctx.page == 1) write_page1(p, v);
    if (adding || ctx.page == 2) write_page2(p, v);
    if (adding || ctx.page == 3) write_page3(p, v, ctx.where.employee_card);
    if (adding || ctx.page == 4) write_page4(p, v, ctx);

    if (adding) {
        write_new_status(p, v, contractors);
        // A first row that cannot be added does not undo the card: the person is told to enter it
        // by hand and the save still counts as done.
        if (!add_first_history_row(v, ctx))
            show_alert("Nie udało się dopisać danych do kartoteki stawek,; proszę poprawić ręcznie"_cp);
        if (v.disability > 0 && !add_first_disability_row(v, ctx))
            show_alert("Nie udało się dopisać danych do kartoteki stopni niepełnospr.,; proszę poprawić ręcznie"_cp);
    }
    // The first history row follows a changed hire date.
    if (!adding && !old_hire.empty() && !v.d_deza.empty() && old_hire != v.d_deza)
        move_first_history_row(v.nrewid, old_hire, v.d_deza);
    // Comes last, after the record and its rows hold their new values. Contractors are left out
    // even when one of the compared fields changed.
    if (recompute && !contractors) {
        LICZURLOP(number_key(v.nrewid), year);
        out.leave_recomputed = true;
    }
    return out;
}

namespace {

// Registered so that a state reset drops a question set by an earlier run and the default one
// applies again.
const rt::StateReset card_save_reset("employees: card save", reset_card_save);

}  // namespace

}  // namespace hr
