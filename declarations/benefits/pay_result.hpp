// The average pay of a certificate of employment: the sums of the payroll-sum rows (PLASUM) of the months before
// the certificate's date, by list month or by payment month, split by the kinds of income, and the totals and
// averages of the kinds that count. Amounts are kept in hundredths.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "runtime/format/date.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// Hundredths as a number of two decimals, and a number's hundredths (0 for anything else).
rt::Value hundredths_value(std::int64_t cents);
std::int64_t value_hundredths(const rt::Value& v);

// ODMIES(date, n): the month code "YYMM" n months before the date's month.
std::string ODMIES(rt::Date date, int n);
// ILOSCMIES(start, end): months from start to end inclusive (codes "YYMM", century by STUROK); a start after the
// end gives 0 or less.
int ILOSCMIES(const std::string& start, const std::string& end);
// The century digit of a month code as the payroll rows keep it: "1" for 19YY, "2" for 20YY.
std::string century_digit(const std::string& yymm);

// Which kinds of income count towards the average (the certificate parameters' items 7, 12, 13, 16, 9, 10).
struct IncomeKinds {
    bool pay = true;        // 7 pay without the contributions
    bool untaxed = true;    // 12 untaxed benefits
    bool contracts = true;  // 13 civil contracts without a bill number
    bool bills = true;      // 16 contracts with a bill number
    bool zus_gross = true;  // 9 the contributions added to the gross
    bool zus_net = true;    // 10 the contributions added to the net
};

// What the computation is asked for: the parameters' items 2 (months), 18 (basis) and the kinds.
struct PayRequest {
    int months = 3;
    char basis = 'L';  // 'L' list month, 'W' payment month
    IncomeKinds kinds;
};
// The request from the certificate's parameters array (the 18 items of the certificate store, and more).
PayRequest pay_request(const rt::Value& parameters);

struct GrossNet {
    std::int64_t gross = 0, net = 0;
};

// The pay result. As an array (name-based callers) it has 18 items: 1 months (the divisor), 2 basis, 3 pay, 6
// untaxed benefits, 7 contracts, 8 bill contracts ({gross, net} each), 9 and 10 the contributions of pay, contracts
// and bill contracts ({three} each: to the gross, to the net), 11 and 12 the corrections, 13 and 14 the averages, 15
// and 16 the stated values, 17 and 18 the totals. Items 4 and 5 keep which kinds count ({six logicals}) and what
// the sums cover ({months asked, end month, employee number}), so that a box turned over keeps the totals equal
// to a fresh computation, and a result is used again only for the same months of the same employee.
struct PayResult {
    int months = 0;
    char basis = 'L';
    GrossNet pay, untaxed, contracts, bills;
    std::array<std::int64_t, 3> contributions{};  // of pay, of contracts, of bill contracts
    std::int64_t correction_gross = 0, correction_net = 0;
    std::int64_t average_gross = 0, average_net = 0;
    std::int64_t stated_gross = 0, stated_net = 0;
    std::int64_t total_gross = 0, total_net = 0;
    IncomeKinds kinds;
    int asked_months = 0;
    std::string end_month;
    std::string number;

    rt::Value to_array() const;
    // nullopt when the value is not a filled result (an empty array, NIL, another shape).
    static std::optional<PayResult> from_array(const rt::Value& v);
};

// Totals of the kinds that count, then the averages (total / months rounded to hundredths, 0 when the months are 0
// or fewer) and the stated values (average - correction).
void recompute_totals(PayResult& r);

// F_PRZECWYN: the result for the employee and the certificate's date (the previous result's corrections carried
// over; the previous result itself when it covers the same months by the same basis for the same employee). The
// payroll sums are opened when not open and closed again; when they cannot be, the sums are 0. `hint` shows the
// waiting line (a console is needed).
PayResult F_PRZECWYN(const std::string& number, rt::Date date, const PayRequest& request,
                     const std::optional<PayResult>& previous, bool hint);

// F_KWOZAS: item 3, 6, 7 or 8 (a kind of income) or 9 or 10 (the contributions to the gross or the net) with a
// logical counts the kind or leaves it out; item 11 or 12 with a number sets the correction (in hundredths); then
// the totals and averages again. Without an item only the averages are worked out again.
void F_KWOZAS(PayResult& r, std::optional<int> item, const rt::Value& value);

}  // namespace hr
