// The loan fund's register (register code KZP): the loans of the current employee in a narrow list with the
// current loan's panel beside it, and the member's contribution data above them.
#include <algorithm>
#include <functional>

#include "catalog/opener.hpp"
#include "catalog/tempindex.hpp"
#include "common/alert_hook.hpp"
#include "common/area_state.hpp"
#include "common/money.hpp"
#include "common/values.hpp"
#include "employees/absences/absence_save.hpp"
#include "employees/field_checks.hpp"
#include "employees/key_help.hpp"
#include "employees/loan_fund/loan_fund.hpp"
#include "employees/per_employee/per_employee.hpp"
#include "employees/register_support.hpp"
#include "employees/today.hpp"
#include "employees/utilities.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/picture.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/browse/browse.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/forms/form_reader.hpp"
#include "screen/registers/engine.hpp"
#include "startup/program/program.hpp"
#include "startup/stores/stores.hpp"

using rt::operator""_cp;

namespace hr {

using namespace regsupport;

namespace {

using rt::Value;
namespace key = rt::key;
using rt::dbf::ws;

// Callers test the result for null before using it.
rt::dbf::WorkArea* kzp() { return rt::dbf::open_area("KZP"); }
std::string show_date(rt::Date d) { return rt::fmt::dtoc(d, rt::settings()); }

std::string money(double v, const char* picture) {
    return rt::fmt::transform(rt::fmt::Num{v, {13, 2}}, std::string_view(FRMGB(picture)), rt::settings());
}
double number(rt::dbf::WorkArea& wa, const char* name) { return wa.get_number(wa.field_index(name)); }
std::string text(rt::dbf::WorkArea& wa, const char* name) { return wa.get_text(wa.field_index(name)); }

// A month YYYYMM as its field shows it: YYYY/MM, six blanks when empty.
std::string month_cell(const std::string& yyyymm) {
    return rt::fmt::trim_blanks(yyyymm).empty() ? std::string(6, ' ') : show_month(yyyymm);
}

// Turns the current row into the form's values. The instalment count is not read from a field but
// worked out from the two dates, and the months gain their century here.
Loan loan_of(rt::dbf::WorkArea& wa) {
    Loan l;
    l.start = wa.get_date(wa.field_index("DPOZOD"));
    l.end = wa.get_date(wa.field_index("DPOZDO"));
    l.count = instalment_count(l.start, l.end);
    l.amount = number(wa, "WARTPOZ");
    l.interest = number(wa, "PROCPOZ");
    l.instalment = number(wa, "RATAPOZ");
    l.first_month = full_month(text(wa, "SPLATA1"));
    // The field packs a month YYMM and a symbol: "2403A1" splits into month "202403" and symbol
    // "A1". A shorter text gives a blank symbol. write_loan packs the two again.
    const std::string last = text(wa, "SPLATAO");
    l.last_month = full_month(last.substr(0, 4));
    l.last_symbol = rt::fmt::padr(last.size() > 4 ? last.substr(4) : std::string(), 2);
    l.repaid = number(wa, "SPLACONO");
    l.purpose = text(wa, "CELPOZ");
    return l;
}

void draw_panel(rt::Console& c, const Loan& l) {
    c.write_at(11, 31, show_date(l.start));
    c.write_at(11, 45, show_date(l.end));
    // A loan without an end date has a count of 0 and is shown with 1.
    c.write_at(11, 74, rt::fmt::padl(std::to_string(std::max(1, l.count)), 3));
    c.write_at(13, 27, money(l.amount, "999,999.99"));
    c.write_at(13, 47, money(l.repaid, "999,999.99"));
    // The remaining amount is worked out from the three values at each drawing, so it must be
    // redrawn when one of them changes; the loan form does that itself.
    c.write_at(13, 67, money(loan_remaining(l.amount, l.interest, l.repaid), "999,999.99"));
    c.write_at(15, 34, rt::fmt::transform(rt::fmt::Num{l.interest, {5, 1}}, std::string_view("999.9"), rt::settings()));
    c.write_at(15, 68, money(l.instalment, "99,999.99"));
    c.write_at(17, 56, month_cell(l.first_month));
    c.write_at(19, 56, month_cell(l.last_month));
    c.write_at(19, 64, l.last_symbol);
    c.write_at(21, 32, l.purpose);
}

// Draws the fixed parts of the screen. The positions here, in draw_panel, in DS_WKLAD and in both
// forms describe the same layout, so moving a label means moving its value in those places too.
void draw_header(rt::Console& c) {
    draw_per_employee_frame("KASA ZAPOMOGOWO-POŻYCZKOWA"_cp);
    c.scroll(7, 0, 23, 79, 0);
    c.write_at(7, 1, std::string(78, '\xCD'));
    c.write_at(8, 2, " Wkład                 Wpisowe              Zapłacono w miesiącu            "_cp);
    c.write_at(9, 2, " Składka                       Ostatnia zapłacona na liście płac            "_cp);
    c.dispbox(10, 0, 23, 79, 2);
    c.write_at(11, 1, "DATA POŻYCZKI"_cp);
    // The line in column 14 parts the list, columns 1 to 13, from the loan's panel. Its rows 11 to
    // 22 cover the list's title and the rows EWIKZP gives it.
    for (int r = 11; r <= 22; ++r) c.write_at(r, 14, "\xB3");
    c.write_at(11, 19, "POŻYCZKA OD            DO                    ILOŚĆ RAT     "_cp);
    c.write_at(13, 19, "WARTOŚĆ            SPŁACONO             ZOSTAŁO            "_cp);
    c.write_at(15, 19, "Oprocentowanie       %                     Rata            ");
    c.write_at(17, 19, "Pierwsza spłata na liście w miesiącu                       "_cp);
    c.write_at(19, 19, "Ostatnia spłata na liście płac                             "_cp);
    c.write_at(21, 19, "Cel pożyczki                                               "_cp);
    draw_employee_order(23);
    // Must come after the labels: their texts contain the blanks where the values stand and would
    // wipe them out.
    DS_WKLAD();
}

void draw_row(rt::Console& c, int row, bool highlight) {
    rt::dbf::WorkArea* wa = kzp();
    if (wa == nullptr || wa->eof()) return;
    // Padded to 13 characters, the full width of the list, so the row's colour covers it from edge
    // to edge.
    c.write_at(row, 1, rt::fmt::padr("  " + show_date(wa->get_date(wa->field_index("DPOZOD"))), 13), c.color_attr());
    // The panel is drawn together with the highlighted row, which is how it follows the list from
    // loan to loan.
    if (highlight) {
        draw_panel(c, loan_of(*wa));
    }
}

// ---- the payroll-list pick list

// The list headers with a temporary index of the lists that have a state, for as long as a form runs.
class PayrollLists {
public:
    PayrollLists() = default;
    // Not copyable, since the destructor closes or repositions a table and a copy would do that a
    // second time.
    PayrollLists(const PayrollLists&) = delete;
    PayrollLists& operator=(const PayrollLists&) = delete;
    // The index goes first, while its table is still open. Then a table opened here is closed, and
    // one that was already open returns to its earlier record. With no area found there is nothing
    // to undo.
    ~PayrollLists() {
        if (!area_) return;
        const AreaState caller = SS_AREA();
        auto& wa = ws().area(area_);
        index_.reset();
        if (opened_) {
            KELPCLOSE(kNagllpId);
        } else if (before_ > 0 && wa.used()) {
            wa.go_to(before_);
        }
        SR_AREA(caller);
    }
    // The pick list; the chosen list's month (YYYYMM) and symbol. False when nothing was chosen.
    bool pick(rt::Console& c, bool month_title, std::string& month, std::string& symbol) {
        if (!ready()) return false;
        const AreaState caller = SS_AREA();
        auto& wa = ws().area(area_);
        ws().select(area_);
        DbList l;
        l.area = area_;
        l.display = [&wa] {
            const std::string stu = text(wa, "STU"), rrmm = text(wa, "RRMM");
            // A list whose STAN is "Z" is marked with a star, the others with B. The century comes
            // from STU: "1" with "9912" shows 1999/12, another value with "0103" shows 2001/03.
            return " " + std::string(text(wa, "STAN") == "Z" ? "*" : "B") + " " +
                   show_month((stu == "1" ? "19" : "20") + rrmm) + " " + text(wa, "SLP") + "  " +
                   rt::fmt::padr(text(wa, "TYTUL"), 30) + " " + show_month(full_month(text(wa, "RMWYPL")));
        };
        l.header = "   RRRR/MM Slp " + rt::fmt::padr("Tytuł"_cp, 30) + " Mc Wypł."_cp;
        l.title = month_title ? "Podpowiedź dla pola Rok i Miesiąc Listy Płac:"_cp
                              : "Podpowiedź dla pola Symbol Listy Płac:"_cp;
        l.always = true;
        const int r = MYDBLIST(c, l);
        bool chosen = false;
        // The results 1 and 2 both count as a choice, provided the table stands on a record.
        // Otherwise month and symbol keep what they held, so the form's fields stay as they were.
        if ((r == 1 || r == 2) && !wa.eof()) {
            month = (text(wa, "STU") == "1" ? "19" : "20") + text(wa, "RRMM");
            symbol = rt::fmt::padr(text(wa, "SLP"), 2);
            chosen = true;
        }
        SR_AREA(caller);
        return chosen;
    }

private:
    // Opens the table and builds the index at the first request, so a form that asks for no list
    // costs nothing. Later calls reuse the result, and after a failure they answer false without a
    // second attempt or message.
    bool ready() {
        if (tried_) return index_ && index_->built();
        tried_ = true;
        const AreaState caller = SS_AREA();
        area_ = ws().area_of("NAGLLP");
        if (area_ == 0) {
            // The area stays 0 when opening fails, which tells the destructor that there is
            // nothing to close.
            if (!KELPOPEN(kNagllpId, std::nullopt, "E")) {
                SR_AREA(caller);
                return false;
            }
            area_ = ws().area_of("NAGLLP");
            opened_ = true;
        } else {
            // The table was already in use by someone else, so its record is noted for the
            // destructor and the table stays open afterwards.
            before_ = ws().area(area_).recno();
        }
        // The index description names no area, so the payroll lists must be the selected area when
        // the index is built.
        ws().select(area_);
        auto& wa = ws().area(area_);
        IndexBuild b;
        b.key = "FIELD->stu+FIELD->rrmm+FIELD->slp";
        // Looked up once, because the check runs for each record. Without such a field no list
        // passes it.
        const int state = wa.field_index("STAN");
        b.for_check = [&wa, state] { return state >= 0 && !rt::fmt::trim_blanks(wa.get_text(state)).empty(); };
        index_.emplace(b);
        // The caller's area comes back before the result is tested, so success and failure leave
        // the same area selected.
        SR_AREA(caller);
        if (!index_->built()) {
            show_alert("Nie można utworzyć tymczasowego zbioru indeksowego;Proszę spróbować ponownie"_cp);
            return false;
        }
        return true;
    }

    int area_ = 0;
    bool opened_ = false;
    bool tried_ = false;
    std::uint32_t before_ = 0;
    std::optional<TempIndex> index_;
};

// A month field of the forms: YYYYMM shown as YYYY/MM, checked by SPRRRMM.
bool month_valid(BGet& g, bool empty_allowed) {
    if (SPRRRMM(text_of(g.var_get()), empty_allowed)) return true;
    rt::refuse_value("Nieprawidłowy rok i miesiąc listy płac"_cp);
    return false;
}

// Redraws every field of a form from its variable.
void redisplay(rt::Console& c, FormFields& f) {
    // reset comes before show so that a field takes over a value written to its variable from
    // outside, by a pick or a recalculation.
    for (auto& g : f) {
        g->reset();
        g->show(c);
    }
}

// ---- the member form

void member_form(rt::Console& c) {
    // The form edits this copy. The employee's record changes only when write_member_data is
    // called at the end.
    MemberData m = member_data();
    // The usual entry fee and contribution are offered just to an employee without fund data:
    // three zero amounts and two blank months. A single filled value is enough to leave everything
    // as stored.
    if (m.balance == 0 && m.entry_fee == 0 && m.contribution == 0 && rt::fmt::trim_blanks(m.fee_month).empty() &&
        rt::fmt::trim_blanks(m.last_month).empty()) {
        m.entry_fee = number_of(KZPMEM(3));
        m.contribution = number_of(KZPMEM(4));
    }
    const std::string saved_rows = c.save_screen(23, 0, 24, 79);
    c.scroll(24, 0, 24, 79, 0);
    c.write_at(24, 1, "Esc", color_slot(color_var("C_I")));
    c.write_at(24, 4, "- rezygnacja z dopisywania");
    const FormKeysReleased released;
    // Declared before the fields, whose callbacks refer to it, so it is destroyed after them.
    PayrollLists lists;
    FormFields f;
    auto not_negative = [](const std::string& why) {
        // The message is captured by value, since the check runs long after this helper has
        // returned.
        return [why](BGet& g, bool) { return number_of(g.var_get()) >= 0 || refuse_field(why); };
    };
    auto suggestion = [](double v) { return [v](BGet& g, bool) { g.var_put(Value::number(v, 2)); }; };
    auto pick = [&c, &lists, &f](bool month_title, std::string& month, std::string& symbol) {
        // The month and symbol are held by reference and point into m, which outlives the read. A
        // call for the default value is ignored, so the pick list opens on request alone.
        return [&c, &lists, &f, month_title, &month, &symbol](BGet&, bool is_default) {
            if (is_default) return;
            if (lists.pick(c, month_title, month, symbol)) redisplay(c, f);
        };
    };
    auto add = [&f](BGetRef g, const char* help) {
        GETCARGOPREPARE(*g, help, g->ext.prompt, g->ext.description, g->ext.key_check, g->ext.value);
        f.push_back(g);
        return g;
    };
    add(BGet::make(8, 10, field_block(m.balance, 2), "PWKLAD", FRMGB("999,999.99")), "pwklad")->valid_check =
        not_negative("Wkład nie może być wartością ujemną"_cp);
    auto fee = add(BGet::make(8, 33, field_block(m.entry_fee, 2), "PWPISOWE", FRMGB("99,999.99")), "pwpisowe");
    fee->valid_check = not_negative("Wpisowe nie może być wartością ujemną"_cp);
    fee->ext.value = suggestion(number_of(KZPMEM(3)));
    auto fee_month = add(BGet::make(8, 67, field_block(m.fee_month), "PWLP", "@R 9999/99"), "pwlp");
    fee_month->valid_check = [](BGet& g, bool) { return month_valid(g, true); };
    // The month field and the symbol field share the same pair of variables: a pick in either
    // fills both, and they cannot end up from two different lists.
    fee_month->ext.value = pick(true, m.fee_month, m.fee_symbol);
    add(BGet::make(8, 75, field_block(m.fee_symbol), "PWSLP", "@!K"), "pwslp")->ext.value =
        pick(false, m.fee_month, m.fee_symbol);
    auto contribution =
        add(BGet::make(9, 11, field_block(m.contribution, 2), "PSKLADKA", FRMGB("99,999.99")), "pskladka");
    contribution->valid_check = not_negative("Składka nie może być wartością ujemną"_cp);
    contribution->ext.value = suggestion(number_of(KZPMEM(4)));
    auto last_month = add(BGet::make(9, 67, field_block(m.last_month), "PSLP", "@R 9999/99"), "pslp");
    last_month->valid_check = [](BGet& g, bool) { return month_valid(g, true); };
    last_month->ext.value = pick(true, m.last_month, m.last_symbol);
    add(BGet::make(9, 75, field_block(m.last_symbol), "PSSLP", "@!K"), "psslp")->ext.value =
        pick(false, m.last_month, m.last_symbol);
    ReadModalOptions o;
    o.check_all = true;
    READMODAL(f, o);
    const bool escaped = last_form_exit() == rt::ExitState::Escape;
    c.restore_screen(23, 0, 24, 79, saved_rows);
    // After Esc the edited copy is simply dropped. The redraw that follows reads the record again,
    // so typed values that were not stored vanish from the screen, also when the write was
    // refused.
    if (!escaped) write_member_data(m);
    DS_WKLAD();
}

// ---- the loan form

// Another loan of the employee starts on the date (mode 'A': the current KZP row is the one being updated).
bool start_date_taken(rt::Date d, char mode) {
    rt::dbf::WorkArea* wa = kzp();
    if (wa == nullptr) return false;
    // Record numbers start at 1, so 0 excludes no row: when adding, each loan of the employee is
    // compared.
    const std::uint32_t editing = mode == 'A' && !wa->eof() ? wa->recno() : 0;
    const std::uint32_t before = wa->recno();
    const int order = wa->order();
    // The walk needs the employee's loans next to each other, so it uses the first order whatever
    // was active.
    if (wa->order_count() > 0) wa->set_order(1);
    const std::string employee = current_employee();
    bool taken = false;
    if (wa->seek(Value(employee), true))
        for (; !wa->eof() && text(*wa, "NREWID") == employee; wa->skip())
            if (wa->recno() != editing && wa->get_date(wa->field_index("DPOZOD")) == d) taken = true;
    // The order and the record go back, because the register's list and the row being updated
    // depend on them.
    wa->set_order(order);
    wa->go_to(before);
    return taken;
}

}  // namespace

// Edits the loan in place through its fields. Mode 'D' adds and 'A' updates. The caller learns
// from the last key whether the form was left with Esc, in which case the loan may hold values
// that were typed but not accepted.
void loan_form(rt::Console& c, char mode, Loan& loan) {
    if (mode == 'D' && newest_loan_unpaid(current_employee())) {
        show_alert("Poprzednia pożyczka nie została do końca spłacona!!!;Dopisanie nowej pożyczki niemożliwe."_cp);
        // A refused addition ends like a cancelled form, so the caller needs no separate case for
        // it.
        c.set_last_key(key::Esc);
        return;
    }
    const FormKeysReleased released;
    PayrollLists lists;
    FormFields f;
    // The value each recalculating field held when last checked or recalculated, to tell what the person changed:
    // the final pass checks every field again and must not take a value the recalculation wrote for a new one
    // (it would replace the instalment typed by one computed from the count).
    struct Seen {
        rt::Date end;
        int count;
        double amount, repaid, interest, instalment;
    } seen{loan.end, loan.count, loan.amount, loan.repaid, loan.interest, loan.instalment};
    // Settles the dependent values, then notes the end, count and instalment just written as
    // already seen. Without that the next check of those fields would take the computed values for
    // typed ones and recalculate again.
    auto wyswile = [&c, &f, &loan, &seen](int kind, bool changed) {
        recalculate_loan(kind, loan, changed);
        seen.end = loan.end;
        seen.count = loan.count;
        seen.instalment = loan.instalment;
        redisplay(c, f);
        // The remaining amount is no field of the form, so redisplay does not reach it and it is
        // written here.
        c.write_at(13, 67, money(loan_remaining(loan.amount, loan.interest, loan.repaid), "999,999.99"));
    };
    auto add = [&f](BGetRef g, const char* help) {
        GETCARGOPREPARE(*g, help, g->ext.prompt, g->ext.description, g->ext.key_check, g->ext.value);
        f.push_back(g);
        return g;
    };
    auto today_value = [](BGet& g, bool) { g.var_put(Value(today())); };

    auto start = add(BGet::make(11, 31, field_block(loan.start), "DPOZOD", "@D"), "kdpozod");
    start->ext.value = today_value;
    start->valid_check = [&loan, &f, &c, mode](BGet& g, bool final_pass) {
        const rt::Date d = date_of(g.var_get());
        if (d.empty()) return refuse_field("Pole musi być wypełnione!"_cp);
        if (start_date_taken(d, mode)) return refuse_field("Powtórzenie wartości pola!"_cp);
        // For the start rule the date under test is also the start, so it is passed twice.
        if (!KONDPOZ(1, d, d, mode, final_pass)) return false;
        // A start of 15 March 2024 sets the first month to "202403". The final pass leaves the
        // month alone, so one the person typed afterwards is not overwritten.
        if (!final_pass) {
            loan.first_month = rt::fmt::dtos(d).substr(0, 6);
            redisplay(c, f);
        }
        return true;
    };
    auto end = add(BGet::make(11, 45, field_block(loan.end), "DPOZDO", "@D"), "kdpozdo");
    end->ext.value = today_value;
    end->valid_check = [&loan, &seen, wyswile, mode](BGet& g, bool final_pass) {
        const rt::Date d = date_of(g.var_get());
        if (!KONDPOZ(2, d, loan.start, mode, final_pass)) return false;
        // Compared before seen.end is replaced; in the other order the date would look unchanged
        // each time.
        const bool changed = d != seen.end;
        seen.end = d;
        loan.count = instalment_count(loan.start, d);
        seen.count = loan.count;
        // An empty end date is accepted, gives a count of 0 and starts no recalculation.
        if (!d.empty()) wyswile(2, changed);
        return true;
    };
    auto count = add(BGet::make(11, 74, field_block(loan.count), "KILERAT", "999"), "kilerat");
    count->valid_check = [&loan, &seen, wyswile](BGet& g, bool) {
        const int n = static_cast<int>(number_of(g.var_get()));
        if (n < 0) return refuse_field("Ilość rat nie może być ujemna"_cp);
        const bool changed = n != seen.count;
        seen.count = n;
        loan.count = n;
        // The count and the end date use the same kind, 2, because each can be derived from the
        // other together with the start.
        wyswile(2, changed);
        return true;
    };
    // Builds a checked amount field. v is the loan's value and was the matching one in seen; both
    // are kept by reference and stay valid because they belong to loan and to loan_form. kind is
    // passed to the recalculation: 1 for amount, repaid and interest, 3 for the instalment.
    auto money_field = [&](int row, int col, double& v, double& was, const char* name, const char* help,
                           const char* picture, int decimals, const std::string& why, int kind) {
        auto g = add(BGet::make(row, col, field_block(v, decimals), name, picture), help);
        g->valid_check = [&v, &was, why, kind, wyswile](BGet& gg, bool) {
            const double n = number_of(gg.var_get());
            if (n < 0) return refuse_field(why);
            // Compared to two decimals, so a rounding difference far below a cent does not count
            // as a change.
            const bool changed = !EQ(n, was, 2);
            // Updated before the recalculation, which refreshes just the end, count and instalment
            // in seen.
            was = n;
            v = n;
            wyswile(kind, changed);
            return true;
        };
        return g;
    };
    money_field(13, 27, loan.amount, seen.amount, "WARTPOZ", "kwartpoz", "@E 999,999.99", 2,
                "Wysokość pożyczki nie może być wartością ujemną"_cp, 1);
    money_field(13, 47, loan.repaid, seen.repaid, "SPLACONO", "ksplacono", "@E 999,999.99", 2,
                "Wysokość spłaconej pożyczki nie może być wartością ujemną"_cp, 1);
    money_field(15, 34, loan.interest, seen.interest, "PROCPOZ", "kprocpoz", "999.9", 1,
                "Procent pożyczki nie może być wartością ujemną"_cp, 1);
    money_field(15, 68, loan.instalment, seen.instalment, "RATAPOZ", "kratapoz", "@E 99,999.99", 2,
                "Wysokość raty nie może być wartością ujemną"_cp, 3);
    auto first = add(BGet::make(17, 56, field_block(loan.first_month), "SPLATA1", "@R 9999/99"), "ksplata1");
    first->valid_check = [](BGet& g, bool) {
        // The first month is required, so it is tested for blanks before the month check; the last
        // month below may stay empty until something is repaid.
        if (rt::fmt::trim_blanks(text_of(g.var_get())).empty()) return refuse_field("Pole musi być wypełnione!"_cp);
        return month_valid(g, false);
    };
    // Offers the month of the start date, the same value a checked start date writes.
    first->ext.value = [&loan](BGet& g, bool) { g.var_put(Value(rt::fmt::dtos(loan.start).substr(0, 6))); };
    auto last = add(BGet::make(19, 56, field_block(loan.last_month), "SPLATAO", "@R 9999/99"), "ksplatao");
    last->valid_check = [](BGet& g, bool) { return month_valid(g, true); };
    // Fills month and symbol together from one payroll list, as the symbol field's pick does. The
    // default call is skipped.
    last->ext.value = [&c, &lists, &f, &loan](BGet&, bool is_default) {
        if (!is_default && lists.pick(c, true, loan.last_month, loan.last_symbol)) redisplay(c, f);
    };
    auto symbol = add(BGet::make(19, 64, field_block(loan.last_symbol), "SPLATAOS", "@!K"), "ksplatao");
    symbol->ext.value = [&c, &lists, &f, &loan](BGet&, bool is_default) {
        if (!is_default && lists.pick(c, false, loan.last_month, loan.last_symbol)) redisplay(c, f);
    };
    add(BGet::make(21, 32, field_block(loan.purpose), "CELPOZ", "@!K"), "kcelpoz");
    ReadModalOptions o;
    o.check_all = true;
    READMODAL(f, o);
    // Turns the form's exit into a key, the same signal the refusal at the top gives.
    c.set_last_key(last_form_exit() == rt::ExitState::Escape ? key::Esc : key::Enter);
}

namespace {

// Writes over the current row, so the caller must have positioned the table on the loan's record,
// new or old. At the end of the table nothing is written.
void write_loan(const Loan& l) {
    rt::dbf::WorkArea* wa = kzp();
    if (wa == nullptr || wa->eof()) return;
    const std::uint32_t row = wa->recno();
    // Drops the century: "202403" is stored as "2403", and six blanks become four. With the symbol
    // "A1" the last payment is stored as "2403A1", the form loan_of splits.
    auto last4 = [](const std::string& s) { return s.size() >= 4 ? s.substr(s.size() - 4) : s; };
    wa->put("NREWID", Value(current_employee()));
    wa->put("DPOZOD", Value(l.start));
    wa->put("DPOZDO", Value(l.end));
    wa->put("WARTPOZ", Value::number(l.amount, 2));
    wa->put("PROCPOZ", Value::number(l.interest, 1));
    wa->put("RATAPOZ", Value::number(l.instalment, 2));
    wa->put("SPLATA1", Value(last4(l.first_month)));
    wa->put("SPLATAO", Value(last4(l.last_month) + l.last_symbol));
    wa->put("SPLACONO", Value::number(l.repaid, 2));
    wa->put("CELPOZ", Value(l.purpose));
    wa->commit();
    // Makes the written loan the current one again after the commit.
    wa->go_to(row);
}

// A loan with nothing left to repay may go without a question. Otherwise the person is asked, and
// just the first answer, "Tak", allows it.
bool may_delete_loan() {
    rt::dbf::WorkArea* wa = kzp();
    if (wa == nullptr || wa->eof()) return false;
    const Loan l = loan_of(*wa);
    if (!GT(loan_remaining(l.amount, l.interest, l.repaid), 0)) return true;
    return alert(rt::console(), "UWAGA!!! Pożyczka nie jest do końca spłacona.;Czy chcesz skasować mimo wszystko?"_cp,
                 {"Tak", "Nie"}, 2) == 1;
}

void bar_setup(char mode) {
    if (mode != 'M') return;
    set_bar_item(7, Value("Główne"_cp));
    PODPKFUN("KZP");
}

// Connects the register's events to the functions above. The screen callbacks fetch the console
// when they run, so nothing here holds on to one.
RowCallbacks<Loan> callbacks() {
    return {
        .row = [](int row, char, bool highlight) { draw_row(rt::console(), row, highlight); },
        .search = [](int) { per_employee_search(); },
        .group = [] { member_form(rt::console()); },
        .header = [] { draw_header(rt::console()); },
        .bar_setup = bar_setup,
        .write = [](char, Loan& l) { write_loan(l); },
        .fill =
            [](char mode) {
                rt::dbf::WorkArea* wa = kzp();
                // An update starts from the current row. An addition, or an update without a row,
                // starts from an empty loan dated today.
                if (mode == 'A' && wa != nullptr && !wa->eof()) return loan_of(*wa);
                Loan l;
                l.start = today();
                return l;
            },
        .form = [](int, char mode, Loan& l) { loan_form(rt::console(), mode, l); },
        .check = [](char, const Loan&) { return true; },
        .may_delete = [](int) { return may_delete_loan(); },
    };
}

}  // namespace

// Reads the fund's fields of the current employee. Without one the defaults come back, zero
// amounts and blank months, so DS_WKLAD can draw in either case.
MemberData member_data() {
    MemberData m;
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    if (pr == nullptr || pr->eof()) return m;
    m.balance = number(*pr, "PWKLAD");
    m.entry_fee = number(*pr, "PWPISOWE");
    m.contribution = number(*pr, "PSKLADKA");
    const std::string fee = text(*pr, "PWLP"), last = text(*pr, "PSLP");
    // The first four characters are the month and the rest is the symbol: "2403A1" gives "202403"
    // and "A1".
    m.fee_month = full_month(fee.substr(0, 4));
    m.fee_symbol = rt::fmt::padr(fee.size() > 4 ? fee.substr(4) : std::string(), 2);
    m.last_month = full_month(last.substr(0, 4));
    m.last_symbol = rt::fmt::padr(last.size() > 4 ? last.substr(4) : std::string(), 2);
    return m;
}

bool write_member_data(const MemberData& m) {
    // The lock comes before the first write, so a refusal leaves the record as it was. It is held
    // until the function returns, past the commit.
    auto lock = EmployeeLock::take(current_employee(), false);
    if (!lock) {
        show_alert("Nie udało się zapisać danych pracownika;proszę spróbować jeszcze raz"_cp);
        return false;
    }
    auto stored = [](const std::string& month, const std::string& symbol) {
        // Characters 3 to 6 of the month are stored: "202403" becomes "2403". An empty month still
        // takes four blanks, so that the symbol stays in the fifth and sixth places, where
        // member_data looks for it.
        const std::string yymm = rt::fmt::trim_blanks(month).empty() ? std::string(4, ' ') : month.substr(2, 4);
        return yymm + rt::fmt::padr(symbol, 2);
    };
    lock->put("PWKLAD", Value::number(m.balance, 2));
    lock->put("PWPISOWE", Value::number(m.entry_fee, 2));
    lock->put("PSKLADKA", Value::number(m.contribution, 2));
    lock->put("PWLP", Value(stored(m.fee_month, m.fee_symbol)));
    lock->put("PSLP", Value(stored(m.last_month, m.last_symbol)));
    lock->commit();
    return true;
}

void DS_WKLAD() {
    rt::Console& c = rt::console();
    const MemberData m = member_data();
    c.write_at(8, 10, money(m.balance, "999,999.99"));
    c.write_at(8, 33, money(m.entry_fee, "99,999.99"));
    // A filled month takes seven characters and an empty one six. Padding both to seven wipes out
    // the last digit of the month shown before.
    c.write_at(8, 67, rt::fmt::padr(month_cell(m.fee_month), 7));
    c.write_at(8, 75, m.fee_symbol);
    c.write_at(9, 11, money(m.contribution, "99,999.99"));
    c.write_at(9, 67, rt::fmt::padr(month_cell(m.last_month), 7));
    c.write_at(9, 75, m.last_symbol);
}

void GRUPKZP(rt::Console& c) { member_form(c); }

std::shared_ptr<RegisterCallbacks> loan_register() {
    // Created at the first call and then shared, so the register and the functions called by name
    // work with the same callbacks.
    static const auto r = typed_register(callbacks());
    return r;
}

bool EWIKZP() {
    PerEmployeeRegister r;
    r.code = "KZP";
    r.callbacks = loan_register();
    r.table_id = kKzpId;
    r.alias = "KZP";
    r.add_one = true;
    // Rows 12 to 22 and columns 1 to 13 are the space draw_header leaves for the list, below its
    // title in row 11 and left of the dividing line.
    r.top = 12;
    r.bottom = 22;
    r.left = 1;
    r.right = 13;
    r.help_names = {"_L_SZUKAJ", "_L_NASTĘPN"_cp, "_L_POPRZED", "_P_DOPISZ", "_P_AKTUALI",
                    "_P_KASUJ",  "_P_AKTWKLAD",   "_P_WYDRUKU", "_P_F-SPEC", "_L_ZAKOŃCZ"_cp};
    // Reads the contribution data again after a step, so that the values above the list belong to
    // the employee who is then current.
    r.after_step = [] { DS_WKLAD(); };
    // The first order keeps an employee's loans together. The statement's search for employees
    // with loans also goes by the order set here.
    if (rt::dbf::WorkArea* wa = kzp()) wa->set_order(1);
    return run_per_employee_register(r);
}

}  // namespace hr
