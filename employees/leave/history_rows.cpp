/*
 * Moves employment history and previous employment rows between their tables and plain structs,
 * and derives FTE periods, positions and the PPK day counts from the history. The read and write
 * functions act on the row the work area stands on; they neither seek nor lock. The look-ups share
 * one pattern: PopsKept switches the open POPS to its first order and puts record and order back
 * on leaving, while each_row walks one employee's rows and hands each to a callback. They need
 * that order to give the newest row first, because an older row's end is taken from the start of
 * the newer one.
 */
#include "employees/leave/history_rows.hpp"

#include <algorithm>
#include <cmath>

#include "common/money.hpp"
#include "employees/utilities.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/sets.hpp"
#include "startup/stores/stores.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

using rt::dbf::ws;

// A field the table lacks, or one holding another type, reads as empty text, so a table with a
// different structure can still be read. The number and date readers below do the same with 0 and
// the empty date.
std::string text_field(rt::dbf::WorkArea& wa, std::string_view name) {
    if (wa.field_index(name) < 0) return {};
    const Value v = wa.get(name);
    return v.is_text() ? v.text() : std::string();
}
double number_field(rt::dbf::WorkArea& wa, std::string_view name) {
    if (wa.field_index(name) < 0) return 0;
    const Value v = wa.get(name);
    return v.is_number() ? v.number() : 0;
}
rt::Date date_field(rt::dbf::WorkArea& wa, std::string_view name) {
    if (wa.field_index(name) < 0) return {};
    const Value v = wa.get(name);
    return v.is_date() ? v.date() : rt::Date();
}
// A field the table does not have is skipped, and the remaining fields are still written.
void put(rt::dbf::WorkArea& wa, std::string_view name, const Value& v) {
    if (wa.field_index(name) >= 0) wa.put(name, v);
}

// Three decimals is the precision ETAT is written with, so 0.3333 and 0.333 count as the same FTE.
bool same_fte(double a, double b) { return XROUND(a, 3) == XROUND(b, 3); }

// The word may stand anywhere in the position and in either case; the spellings with N and with Ń
// both match.
bool apprentice(std::string_view stano) {
    const std::string up = rt::upper(stano);
    return up.find("UCZEN") != std::string::npos || up.find("UCZEŃ"_cp) != std::string::npos;
}

// The fallback replaces a value that is empty or not text. A value of blanks is not empty and is
// returned as it is.
std::string store_text(int n, const char* fallback) {
    const Value v = KADRYUP(n);
    return v.is_text() && !v.text().empty() ? v.text() : std::string(fallback);
}

int days_in_month(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2) return year % 4 == 0 ? 29 : 28;
    return days[month - 1];
}

// The history table, its record and order put back at the end.
struct PopsKept {
    rt::dbf::WorkArea* wa = nullptr;
    std::uint32_t recno = 0;
    bool eof = false;
    int order = 0;
    // When POPS is not open, `wa` stays null: callers must test it before use, and the destructor
    // then does nothing.
    PopsKept() {
        const int n = ws().area_of("POPS");
        if (n == 0 || !ws().area(n).used()) return;
        wa = &ws().area(n);
        recno = wa->recno();
        eof = wa->eof();
        order = wa->order();
        if (wa->order_count() > 0) wa->set_order(1);
    }
    ~PopsKept() {
        if (!wa) return;
        // The order goes back before the record, because the bottom row and the skip past it
        // depend on the order in force.
        wa->set_order(order);
        // At end of file there is no row to return to, so the state is rebuilt by stepping past
        // the last row.
        if (eof) {
            wa->go_bottom();
            wa->skip(1);
        } else {
            wa->go_to(recno);
        }
    }
};

// The employee's rows newest first, from the seek of the number.
template <typename Fn>
void each_row(rt::dbf::WorkArea& wa, std::string_view employee, Fn fn) {
    // The stored number must equal the given one exactly, blanks included; nothing is padded here.
    // The callback returns false to stop the walk and must leave `wa` on the same row, since the
    // skip goes on from there.
    const std::string key(employee);
    if (!wa.seek(Value(key), true)) return;
    for (; !wa.eof() && text_field(wa, "NREWID") == key; wa.skip())
        if (!fn()) break;
}

}  // namespace

// ------------------------------------------------------------------------------------------------- POPS rows

PopsValue new_pops_value(bool contractor) {
    PopsValue v;
    v.stano = std::string(6, ' ');
    v.sgm = store_text(10, "M");
    v.kar_pra = store_text(15, "N");
    const Value fte = KADRYUP(16);
    // Without a numeric setting in the store an employee starts with a full FTE of 1.
    v.etat = contractor ? 0 : fte.is_number() ? fte.number() : 1;
    v.grwynzas = v.grdodfun = v.grprereg = std::string(3, ' ');
    v.typumowy = std::string(2, ' ');
    return v;
}

PopsValue read_pops(rt::dbf::WorkArea& wa) {
    PopsValue v;
    v.d_wynzas = date_field(wa, "D_WYNZAS");
    v.stano = text_field(wa, "STANO");
    v.typumowy = text_field(wa, "TYPUMOWY");
    v.d_um = date_field(wa, "D_UM");
    v.sgm = text_field(wa, "SGM");
    v.kar_pra = text_field(wa, "KAR_PRA");
    v.etat = number_field(wa, "ETAT");
    v.grwynzas = text_field(wa, "GRWYNZAS");
    v.wynzas = number_field(wa, "WYNZAS");
    v.grdodfun = text_field(wa, "GRDODFUN");
    v.prdodfun = number_field(wa, "PRDODFUN");
    v.dodfun = number_field(wa, "DODFUN");
    v.grprereg = text_field(wa, "GRPREREG");
    v.prprereg = number_field(wa, "PRPREREG");
    v.prereg = number_field(wa, "PREREG");
    return v;
}

// D_ZW is not written, so saving an edited row leaves the end date that POPSETATY and PPKSTAZDANE
// read as it was.
void write_pops(rt::dbf::WorkArea& wa, std::string_view employee, const PopsValue& v) {
    put(wa, "NREWID", Value(std::string(employee)));
    put(wa, "D_WYNZAS", Value(v.d_wynzas));
    put(wa, "STANO", Value(v.stano));
    put(wa, "TYPUMOWY", Value(v.typumowy));
    put(wa, "D_UM", Value(v.d_um));
    put(wa, "SGM", Value(v.sgm));
    put(wa, "KAR_PRA", Value(v.kar_pra));
    put(wa, "ETAT", Value::number(v.etat, 3));
    put(wa, "GRWYNZAS", Value(v.grwynzas));
    put(wa, "WYNZAS", Value::number(v.wynzas, 2));
    put(wa, "GRDODFUN", Value(v.grdodfun));
    put(wa, "PRDODFUN", Value::number(v.prdodfun, 1));
    put(wa, "DODFUN", Value::number(v.dodfun, 2));
    put(wa, "GRPREREG", Value(v.grprereg));
    put(wa, "PRPREREG", Value::number(v.prprereg, 1));
    put(wa, "PREREG", Value::number(v.prereg, 2));
}

bool history_change_affects_leave(const PopsValue& before, const PopsValue& after, bool adding) {
    if (adding) return true;
    // FTE is compared at three decimals, so going from 0.5 to 0.5001 is no change.
    if (before.d_wynzas != after.d_wynzas || !same_fte(before.etat, after.etat) || before.d_um != after.d_um)
        return true;
    return before.stano != after.stano && (apprentice(before.stano) || apprentice(after.stano));
}

// Text fields may come filled with blanks, so both are trimmed before the test for emptiness.
bool dismissal_marker(std::string_view stano, std::string_view typumowy, double etat) {
    return rt::fmt::trim_blanks(stano).empty() && rt::fmt::trim_blanks(typumowy).empty() && same_fte(etat, 0);
}

std::string history_amount_picture(rt::Date date) {
    if (date.empty() || date.ymd().year <= 1994) return "99,999,999";
    return FRMGB("999,999.99");
}

// ------------------------------------------------------------------------------------------------- POPZ rows

PopzValue new_popz_value() {
    PopzValue v;
    v.przyczyna = "PS";
    v.nazwa = std::string(20, ' ');
    v.staz = "O";
    return v;
}

PopzValue read_popz(rt::dbf::WorkArea& wa) {
    PopzValue v;
    v.datap = date_field(wa, "DATAP");
    v.dataz = date_field(wa, "DATAZ");
    v.przyczyna = text_field(wa, "PRZYCZYNA");
    v.nazwa = text_field(wa, "NAZWA");
    v.staz = text_field(wa, "STAZ");
    return v;
}

void write_popz(rt::dbf::WorkArea& wa, std::string_view employee, const PopzValue& v) {
    put(wa, "NREWID", Value(std::string(employee)));
    put(wa, "DATAP", Value(v.datap));
    put(wa, "DATAZ", Value(v.dataz));
    put(wa, "PRZYCZYNA", Value(v.przyczyna));
    // The name is stored in upper case, so a row read back can differ from the value that was
    // saved.
    put(wa, "NAZWA", Value(rt::upper(v.nazwa)));
    put(wa, "STAZ", Value(v.staz));
}

// A change of PRZYCZYNA or NAZWA alone returns false.
bool previous_change_affects_seniority(const PopzValue& before, const PopzValue& after, bool adding) {
    return adding || before.datap != after.datap || before.dataz != after.dataz || before.staz != after.staz;
}

// ------------------------------------------------------------------------------------------------- look-ups

FteList POPSETATY(std::string_view employee, rt::Date since) {
    FteList out;
    PopsKept kept;
    if (!kept.wa) return out;
    rt::dbf::WorkArea& wa = *kept.wa;
    each_row(wa, employee, [&] {
        const rt::Date changed = date_field(wa, "D_WYNZAS");
        // Rows come newest first, so the first one changed before `since` ends the walk.
        if (changed < since) return false;
        // Whole thousandths make the comparison below exact: 0.5 becomes 500.
        const std::int64_t fte = fte_thousandths(number_field(wa, "ETAT"));
        // The walk goes back in time, so an older row with the same FTE only moves the period's
        // start. Rows of FTE 1 from 1 March 2020 and 1 January 2019 give one period starting on 1
        // January 2019.
        if (!out.empty() && out.back().fte_milli == fte && out.back().end.empty()) {
            out.back().start = changed;
            return true;
        }
        if (!out.empty() && !out.back().end.empty()) out.push_back({out.back().end + 1, 0, rt::Date()});
        out.push_back({changed, fte, date_field(wa, "D_ZW")});
        return true;
    });
    return out;
}

std::vector<PositionChange> history_positions(std::string_view employee) {
    std::vector<PositionChange> out;
    PopsKept kept;
    // An empty number returns no rows, without a seek.
    if (!kept.wa || employee.empty()) return out;
    rt::dbf::WorkArea& wa = *kept.wa;
    each_row(wa, employee, [&] {
        out.push_back({date_field(wa, "D_WYNZAS"), text_field(wa, "STANO")});
        return true;
    });
    return out;
}

Value fte_periods_value(const FteList& periods) {
    // Each period becomes an array of start, FTE and end; 750 thousandths turn back into 0.750.
    rt::Array a;
    for (const FtePeriod& p : periods)
        a.push_back(Value::array(
            rt::Array{Value(p.start), Value::number(static_cast<double>(p.fte_milli) / 1000.0, 3), Value(p.end)}));
    return Value::array(std::move(a));
}

namespace {

struct ServiceSpan {
    rt::Date start, end;
    // Both end days count: 1 to 31 January is 31 days.
    int length() const { return end - start + 1; }
};

// The day `x` days back from the end of the walk's stopping period (x counted from the newest period's end).
rt::Date walk_back(const std::vector<ServiceSpan>& spans, int x) {
    // Whole periods are taken off `x` until it falls inside one, so gaps between periods are not
    // counted. With 20 days in the newest period and 40 in the next, x = 25 leaves 5, the fifth
    // day from the end of the second. The last period is never left.
    std::size_t i = 0;
    while (i + 1 < spans.size() && x > spans[i].length()) {
        x -= spans[i].length();
        ++i;
    }
    return spans[i].end - x + 1;
}

}  // namespace

PpkCount PPKSTAZDANE(std::string_view employee, rt::Date ref) {
    PpkCount c;
    const auto r = ref.ymd();
    rt::Date w = rt::Date::from_ymd(r.year - 1, r.month, r.day);
    // 29 February: the year before has no such day; the window starts on the 28th.
    if (w.empty()) w = rt::Date::from_ymd(r.year - 1, r.month, 28);
    c.window_start = w;
    std::vector<ServiceSpan> spans;
    {
        PopsKept kept;
        if (kept.wa) {
            rt::dbf::WorkArea& wa = *kept.wa;
            rt::Date p = ref - 1;
            each_row(wa, employee, [&] {
                const rt::Date s = date_field(wa, "D_WYNZAS");
                if (s < ref) {
                    const rt::Date zw = date_field(wa, "D_ZW"), um = date_field(wa, "D_UM");
                    // The row's own D_ZW wins; a zero-FTE row without one ends on D_UM; otherwise
                    // the row lasts until the day before the newer row, or the day before `ref`
                    // for the newest.
                    rt::Date e = p;
                    if (!zw.empty())
                        e = zw;
                    else if (same_fte(number_field(wa, "ETAT"), 0) && !um.empty())
                        e = um;
                    // Days before the window are cut off. With the window starting on 1 June, a
                    // row from 1 May to 10 June adds 10 days, and one that ended before June adds
                    // 0.
                    const rt::Date from = std::max(w, s);
                    c.days += std::max(0, e - from + 1);
                    spans.push_back({from, e});
                }
                p = s - 1;
                return true;
            });
        }
    }
    const int t = c.days;
    // Above 90 days the date lies in the past and is found by walking back: 100 days in one period
    // ending on ref - 1 give ref - 10. Otherwise the missing days are added, so 60 days give ref +
    // 30.
    c.ninety = t > 90 && !spans.empty() ? walk_back(spans, t - 90) : ref + (90 - t);
    int my = r.year, mm = r.month + 3;
    if (mm > 12) mm -= 12, ++my;
    // The day is capped to the target month's length: 30 November 2022 leads to 28 February 2023.
    const rt::Date m = rt::Date::from_ymd(my, mm, std::min(r.day, days_in_month(my, mm)));
    // Days already worked shorten the three months. For 10 March 2024 with 30 days worked, the 10
    // June end moves to 12 May.
    const rt::Date start = m - t + 1;
    c.three_months = start < ref && !spans.empty() ? walk_back(spans, ref - start + 1) : start;
    return c;
}

// The printed window ends on the day before `ref`, because `ref` itself is not counted.
std::string ppk_text(const PpkCount& c, rt::Date ref) {
    auto d = [](rt::Date x) { return rt::fmt::dtoc(x, rt::settings()); };
    return "W okresie od " + d(c.window_start) + " do " + d(ref - 1) + " pracownik przepracował "_cp +
           std::to_string(c.days) + " dni;" + "90 dni kończy się dnia     "_cp + d(c.ninety) +
           ";3 miesiące kończą się dnia "_cp + d(c.three_months);
}

}  // namespace hr
