/*
 * Adds up an employee's payroll rows for the months before a certificate's date and turns them
 * into averages and stated values. F_PRZECWYN fixes the window of months, shortens it to the
 * hiring month, walks the PLASUM rows through PayRowReader and ends in recompute_totals. The sums
 * of a kind of income are kept whether or not the kind counts, so F_KWOZAS can switch it or set a
 * correction without reading the table again. Months are compared as running indexes, since
 * two-digit codes do not sort across a century.
 */
#include "declarations/benefits/pay_result.hpp"

#include <cmath>
#include <cstdlib>

#include "catalog/table_use.hpp"
#include "common/money.hpp"
#include "declarations/benefits/payroll_rows.hpp"
#include "declarations/formulas/formulas.hpp"
#include "runtime/console/console.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

std::string two_digits(int n) {
    const char s[3] = {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10), 0};
    return s;
}

// Months counted from year 0: a month code's place on one line.
int month_index(const std::string& yymm) {
    // A code shorter than four characters, such as the empty one ODMIES gives for an empty date,
    // counts as month 0. "2402" read as 2024 gives 2024 * 12 + 2 - 1 = 24289, so neighbouring
    // months differ by one across a year's end too.
    if (yymm.size() < 4) return 0;
    return STUROK(yymm) * 12 + std::atoi(yymm.substr(2, 2).c_str()) - 1;
}

std::string month_code(int index) { return two_digits(index / 12 % 100) + two_digits(index % 12 + 1); }

// The average of a total over the months, rounded to hundredths (halves away from zero); 0 without months.
std::int64_t average(std::int64_t total, int months) {
    if (months <= 0) return 0;
    const std::int64_t m = months;
    const std::int64_t a = std::llabs(total);
    // Adding half the divisor before the integer division rounds halves up, and working on the
    // absolute value makes that away from zero: 5 over 2 months gives (10 + 2) / 4 = 3, and -5
    // gives -3.
    const std::int64_t q = (2 * a + m) / (2 * m);
    return total < 0 ? -q : q;
}

Value pair(const GrossNet& p) { return Value::array(rt::Array{hundredths_value(p.gross), hundredths_value(p.net)}); }
GrossNet pair_of(const Value& v) {
    GrossNet p;
    if (!v.is_array() || v.array_items().size() < 2) return p;
    p.gross = value_hundredths(v.array_items()[0]);
    p.net = value_hundredths(v.array_items()[1]);
    return p;
}

bool logical_item(const rt::Array& a, std::size_t i, bool def) {
    return i < a.size() && a[i].is_logical() ? a[i].logical() : def;
}

// The employee's hiring date from PRACOW (the current record when it is the employee's), empty without one.
rt::Date hiring_date(const std::string& number) {
    auto& ws = rt::dbf::Workspace::instance();
    const int area = ws.area_of("PRACOW");
    if (area == 0) return {};
    rt::dbf::WorkArea& pr = ws.area(area);
    const int nr = pr.field_index("NREWID"), hired = pr.field_index("D_DEZA");
    if (nr < 0 || hired < 0) return {};
    const std::string key = rt::fmt::padl(rt::fmt::alltrim(number), 6);
    if (!pr.eof() && pr.get_text(nr) == key) return pr.get_date(hired);
    // The search moves the shared PRACOW area, so its record and order are noted first and put
    // back after the loop. Order 0 makes the pass follow the records rather than an index, and the
    // first record with the number decides.
    const std::uint32_t rec = pr.recno();
    const int order = pr.order();
    rt::Date found;
    pr.set_order(0);
    for (pr.go_top(); !pr.eof(); pr.skip())
        if (pr.get_text(nr) == key) {
            found = pr.get_date(hired);
            break;
        }
    pr.set_order(order);
    pr.go_to(rec);
    return found;
}

// The waiting line on the last row while the sums are read; the row as it was afterwards.
class WaitingLine {
public:
    explicit WaitingLine(bool show) {
        // row_ stays -1 when nothing is drawn, which tells the destructor to leave the screen
        // alone.
        if (!show || !rt::has_console()) return;
        rt::Console& c = rt::console();
        row_ = c.maxrow();
        saved_ = c.save_screen(row_, 0, row_, c.maxcol());
        c.write_at(row_, 0,
                   rt::fmt::padr("Proszę czekać. Trwa obliczenie wynagrodzenia za podany okres"_cp,
                                 static_cast<std::size_t>(c.maxcol() + 1)));
    }
    ~WaitingLine() {
        if (row_ >= 0 && rt::has_console()) rt::console().restore_screen(row_, 0, row_, rt::console().maxcol(), saved_);
    }
    WaitingLine(const WaitingLine&) = delete;
    WaitingLine& operator=(const WaitingLine&) = delete;

private:
    int row_ = -1;
    std::string saved_;
};

}  // namespace

Value hundredths_value(std::int64_t cents) { return Value::number(static_cast<double>(cents) / 100.0, 2); }
// Rounding matters because a decimal such as 0.29 times 100 comes out just under 29 in a double,
// and plain truncation would give 28.
std::int64_t value_hundredths(const Value& v) { return v.is_number() ? std::llround(v.number() * 100.0) : 0; }

std::string ODMIES(rt::Date date, int n) {
    if (date.empty()) return {};
    const auto [y, m, d] = date.ymd();
    (void)d;
    // For a date in March 2024, n = 1 gives "2402", and n = 3 gives index 24290 - 3 = 24287, which
    // is "2312".
    return month_code(y * 12 + m - 1 - n);
}

int ILOSCMIES(const std::string& start, const std::string& end) { return month_index(end) - month_index(start) + 1; }

std::string century_digit(const std::string& yymm) { return STUROK(yymm) < 2000 ? "1" : "2"; }

PayRequest pay_request(const Value& parameters) {
    PayRequest r;
    if (!parameters.is_array()) return r;
    const rt::Array& p = parameters.array_items();
    // The indexes are one less than the item numbers the header names. A missing or wrongly typed
    // item leaves the default, and a basis other than 'W' becomes 'L'.
    if (p.size() > 1 && p[1].is_number()) r.months = static_cast<int>(p[1].number());
    if (p.size() > 17 && p[17].is_text() && !p[17].text().empty()) r.basis = p[17].text()[0] == 'W' ? 'W' : 'L';
    r.kinds.pay = logical_item(p, 6, true);
    r.kinds.zus_gross = logical_item(p, 8, true);
    r.kinds.zus_net = logical_item(p, 9, true);
    r.kinds.untaxed = logical_item(p, 11, true);
    r.kinds.contracts = logical_item(p, 12, true);
    r.kinds.bills = logical_item(p, 15, true);
    return r;
}

Value PayResult::to_array() const {
    rt::Array a(18);
    a[0] = Value::integer(months);
    a[1] = Value(std::string(1, basis));
    a[2] = pair(pay);
    a[3] = Value::array(rt::Array{Value(kinds.pay), Value(kinds.untaxed), Value(kinds.contracts), Value(kinds.bills),
                                  Value(kinds.zus_gross), Value(kinds.zus_net)});
    a[4] = Value::array(rt::Array{Value::integer(asked_months), Value(end_month), Value(number)});
    a[5] = pair(untaxed);
    a[6] = pair(contracts);
    a[7] = pair(bills);
    // The contributions are held once but written to both items 9 and 10; from_array reads back
    // only the first of them.
    for (std::size_t i : {8u, 9u})
        a[i] = Value::array(rt::Array{hundredths_value(contributions[0]), hundredths_value(contributions[1]),
                                      hundredths_value(contributions[2])});
    a[10] = hundredths_value(correction_gross);
    a[11] = hundredths_value(correction_net);
    a[12] = hundredths_value(average_gross);
    a[13] = hundredths_value(average_net);
    a[14] = hundredths_value(stated_gross);
    a[15] = hundredths_value(stated_net);
    a[16] = hundredths_value(total_gross);
    a[17] = hundredths_value(total_net);
    return Value::array(std::move(a));
}

std::optional<PayResult> PayResult::from_array(const Value& v) {
    if (!v.is_array() || v.array_items().size() < 18) return std::nullopt;
    const rt::Array& a = v.array_items();
    if (!a[0].is_number() || !a[1].is_text()) return std::nullopt;
    PayResult r;
    r.months = static_cast<int>(a[0].number());
    r.basis = a[1].text().empty() || a[1].text()[0] != 'W' ? 'L' : 'W';
    r.pay = pair_of(a[2]);
    if (a[3].is_array()) {
        const rt::Array& k = a[3].array_items();
        // Filled by position, so the items must stay in the order to_array writes them and
        // IncomeKinds declares them.
        r.kinds = {logical_item(k, 0, true), logical_item(k, 1, true), logical_item(k, 2, true),
                   logical_item(k, 3, true), logical_item(k, 4, true), logical_item(k, 5, true)};
    }
    if (a[4].is_array() && a[4].array_items().size() >= 3) {
        const rt::Array& c = a[4].array_items();
        r.asked_months = c[0].is_number() ? static_cast<int>(c[0].number()) : 0;
        r.end_month = c[1].is_text() ? c[1].text() : std::string();
        r.number = c[2].is_text() ? c[2].text() : std::string();
    }
    r.untaxed = pair_of(a[5]);
    r.contracts = pair_of(a[6]);
    r.bills = pair_of(a[7]);
    if (a[8].is_array())
        for (std::size_t i = 0; i < 3 && i < a[8].array_items().size(); ++i)
            r.contributions[i] = value_hundredths(a[8].array_items()[i]);
    r.correction_gross = value_hundredths(a[10]);
    r.correction_net = value_hundredths(a[11]);
    // The averages, stated values and totals in the array are not read; working them out again
    // keeps them in step with the sums.
    recompute_totals(r);
    return r;
}

void recompute_totals(PayResult& r) {
    const IncomeKinds& k = r.kinds;
    r.total_gross = r.total_net = 0;
    // Contributions follow their kind: they are added only when the kind counts and the gross or
    // net switch is on. With only pay of 3000.00, contributions of 500.00, zus_gross on, 3 months
    // and a gross correction of 66.67, the total is 3500.00, the average 1166.67 and the stated
    // gross 1100.00.
    auto add = [&](bool counted, const GrossNet& sums, std::int64_t contribution) {
        if (!counted) return;
        r.total_gross += sums.gross + (k.zus_gross ? contribution : 0);
        r.total_net += sums.net + (k.zus_net ? contribution : 0);
    };
    add(k.pay, r.pay, r.contributions[0]);
    add(k.untaxed, r.untaxed, 0);
    add(k.contracts, r.contracts, r.contributions[1]);
    add(k.bills, r.bills, r.contributions[2]);
    r.average_gross = average(r.total_gross, r.months);
    r.average_net = average(r.total_net, r.months);
    r.stated_gross = r.average_gross - r.correction_gross;
    r.stated_net = r.average_net - r.correction_net;
}

PayResult F_PRZECWYN(const std::string& number, rt::Date date, const PayRequest& request,
                     const std::optional<PayResult>& previous, bool hint) {
    const std::string end = ODMIES(date, 1);
    const std::string key_number = rt::fmt::padl(rt::fmt::alltrim(number), 6);
    // Compares the months asked for, not the divisor, because a late hiring may have reduced the
    // divisor. The kinds are not compared: the previous result comes back with its own switches.
    if (previous && previous->asked_months == request.months && previous->basis == request.basis &&
        previous->end_month == end && previous->number == key_number)
        return *previous;
    const WaitingLine waiting(hint);

    PayResult r;
    r.basis = request.basis;
    r.kinds = request.kinds;
    r.asked_months = request.months;
    r.end_month = end;
    r.number = key_number;
    if (previous) {
        r.correction_gross = previous->correction_gross;
        r.correction_net = previous->correction_net;
    }
    std::string start = ODMIES(date, request.months);
    // By payment month the search begins one list month early, since a list of the month before
    // may be paid inside the window.
    int seek_index = month_index(start) - (request.basis == 'W' ? 1 : 0);
    r.months = request.months;
    const rt::Date hired = hiring_date(key_number);
    if (!hired.empty() && !date.empty()) {
        const auto [hy, hm, hd] = hired.ymd();
        (void)hd;
        const int hiring = hy * 12 + hm - 1;
        // Months before the hiring month leave both the window and the divisor. With a date in
        // March 2024, 3 months and hiring in January 2024, the start moves from "2312" to "2401"
        // and the divisor becomes 2. Hiring in the certificate's own month gives 0, and average
        // then returns 0.
        if (month_index(start) < hiring) {
            start = month_code(hiring);
            seek_index = hiring - 1;
            r.months = ILOSCMIES(start, end);
        }
    }
    if (!date.empty()) {
        TableUse sums(kPayrollSumsId, "PLASUM", 1, "E");
        if (sums.ok()) {
            sums.select();
            PayRowReader rows(sums.wa());
            const int from = month_index(start), to = month_index(end);
            const std::string seek_code = month_code(seek_index);
            rt::dbf::WorkArea& wa = sums.wa();
            const bool indexed = seek_payroll_rows(wa, key_number + century_digit(seek_code) + seek_code);
            const int seek_from = month_index(seek_code);
            for (; !wa.eof(); wa.skip()) {
                if (rows.number() != key_number) {
                    // With the index the employee's rows lie together, so the first foreign number
                    // ends the pass; without it they may be anywhere.
                    if (indexed) break;
                    continue;
                }
                if (request.basis == 'L') {
                    const int m = month_index(rows.list_month());
                    if (m > to && indexed) break;
                    if (m < from || m > to) continue;
                } else {
                    // Without a seek this test applies the same lower bound on list months. There
                    // is no early stop on the payment month, because the key sought is built from
                    // the list month and does not order rows by payment.
                    if (!indexed && month_index(rows.list_month()) < seek_from) continue;
                    const int m = month_index(rows.payment_month());
                    if (m < from || m > to) continue;
                }
                rows.add_pay(r);
            }
        }
    }
    recompute_totals(r);
    return r;
}

void F_KWOZAS(PayResult& r, std::optional<int> item, const Value& value) {
    if (item) {
        // For the switches, a value that is not a logical counts as off.
        const bool on = value.is_logical() && value.logical();
        switch (*item) {
            case 3: r.kinds.pay = on; break;
            case 6: r.kinds.untaxed = on; break;
            case 7: r.kinds.contracts = on; break;
            case 8: r.kinds.bills = on; break;
            case 9: r.kinds.zus_gross = on; break;
            case 10: r.kinds.zus_net = on; break;
            case 11: r.correction_gross = value_hundredths(value); break;
            case 12: r.correction_net = value_hundredths(value); break;
            default: break;
        }
    }
    recompute_totals(r);
}

}  // namespace hr
