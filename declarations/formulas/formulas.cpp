/*
 * Computes payroll sums from the current record of the current work area. Each public function
 * that reads fields builds a Row, which finds them by name and returns hundredths as integers, so
 * sums stay exact; the small helpers take that Row and build on each other. Amounts passed in as
 * double are in whole units, while results are in hundredths, or in whole days for the day counts.
 * Field slots and one contribution-rate flag are cached between calls, and both caches are keyed
 * so that a change of table, year or file refreshes them.
 */
#include "declarations/formulas/formulas.hpp"

#include <array>
#include <cmath>
#include <string_view>

#include "common/money.hpp"
#include "employees/card/card_value_io.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/workarea_access.hpp"
#include "startup/stores/stores.hpp"

namespace hr {

namespace {

// The payroll-sum fields the formulas read, under the payroll module's names.
// clang-format off
#define HR_PAYROLL_FIELDS(X) \
    X(WYNZAS) X(PREREG) X(PREUZ) X(DODFUN) X(DODSTAZ) X(NADGODZ) X(P_INNEPRZY) X(R_INNEPRZY) X(S_INNEPRZY) \
    X(T_INNEPRZY) X(E_INNEPRZY) X(D_INNEPRZY) X(I_INNEPRZY) X(Z_INNEPRZY) X(WYNURLOP) X(WYNOPDZ) X(WYNUROK) \
    X(WYNPOSZP) X(DNIURLOPU) X(DNIOPDZ) X(DNIUROK) X(DNIPOSZP) X(POTCHOR) X(POTURBEZ) X(POTINNE) X(POTOPDZ) \
    X(POTUROK) X(POTPOSZP) X(POTWYCHNZ) X(POTUSPR) X(DNIURBEZ) X(DNIWYCHNZ) X(DNIUSPR) X(UEMERYTUB) \
    X(URENTAUB) X(UCHORKW) X(ZEMERYTUB) X(ZRENTAUB) X(ZCHORKW) X(U3FPODSTKW) X(U3FDODKW) X(Z3FPODSTKW) \
    X(Z3FDODKW) X(ZASCHOR) X(DCHOR) X(SCHOR) X(SCHOR2) X(WCHOR) X(ZASOPIE) X(ZASMACIE) X(ZASMACIE8) \
    X(ZASDMACIE) X(ZASDMACIE8) X(ZASRMACIE) X(ZASRMACIE8) X(ZASRMACIE6) X(ZASOMACIE) X(ZASREHAB) X(ZASPREHAB) \
    X(WREHAB) X(ZASWYROW) X(WWYROW) X(P0ZASMAC) X(DNIZCHOR) X(DNIDCHOR) X(DNISCHOR) X(DNISCHOR2) X(DNIWCHOR) \
    X(DNIZOPIE) X(DNIZREH) X(DNIZPREH) X(DNIWREH) X(DNIZWYR) X(DNIWWYR) X(DNIZMAC) X(DNIZMAC8) X(DNIDMAC) \
    X(DNIDMAC8) X(DNIRMAC) X(DNIRMAC8) X(DNIRMAC6) X(DNIOMAC) X(PODWZASMAC) X(ZASCHORF) X(WCHORF) X(ZASFWYROW) \
    X(P0WARTOSC) X(DNIZCHORF) X(DNINZCHORF) X(DNIWCHORF) X(DNIFWYR) X(RODZ) X(RODZ2) X(RODZ3) X(RODZP) \
    X(RODZ2P) X(RODZ3P) X(PIEL) X(WYCH) X(WYCHP) X(DREHD) X(DREHO) X(DWYP) X(DDOJ) X(DDOJD) X(INNYZAS) \
    X(POROD) X(POGRZEB) X(WZASPOG) X(WINNE) X(PPK_FIRPPM) X(PPK_FIRDPM)
// clang-format on

enum F : std::size_t {
// The enum and kNames below expand the same list, so an enumerator is also the index of its name
// and slot. A new field goes into the list only; kFieldCount stays last and gives the size of both
// arrays.
#define HR_ENUM(n) n,
    HR_PAYROLL_FIELDS(HR_ENUM)
#undef HR_ENUM
        kFieldCount
};

constexpr std::array<std::string_view, kFieldCount> kNames = {
#define HR_NAME(n) #n,
    HR_PAYROLL_FIELDS(HR_NAME)
#undef HR_NAME
};

// The fields' slots in the table last read: looked up once per table (the access's generation changes when a
// table opens or closes), since a report evaluates the formulas over every row.
struct SlotCache {
    // The slots are valid only for this pair of generation and area. A slot of -2 has not been
    // looked up, -1 is a field the table lacks, and 0 or more is usable. The zeros set here are
    // not "unknown", so Row has to fill in -2 before the first read.
    std::uint64_t generation = 0;
    int area = -1;
    std::array<int, kFieldCount> slots{};
};
SlotCache g_slots;

// The contribution-rate item 25 of a year, read once per year and data-set folder.
struct RateCache {
    // Year and file together form the key, since another data set can have other rates for the
    // same year.
    int year = 0;
    std::string file;
    bool taxed = false;
};
RateCache g_rate;

// The current record of the current work area.
class Row {
public:
    Row() : access_(rt::workarea_access()) {
        if (!access_) rt::throw_error(rt::EG_NOALIAS, rt::base_sub::kNoAlias, "No table layer", "PLASUM");
        area_ = access_->current_area();
        // Both parts are compared: the area can change without any table being opened or closed,
        // and a reopened table can put its fields elsewhere in the same area.
        if (g_slots.generation != access_->generation() || g_slots.area != area_) {
            g_slots.generation = access_->generation();
            g_slots.area = area_;
            g_slots.slots.fill(-2);
        }
    }
    // The field in hundredths (a day count is a whole number of hundredths too).
    std::int64_t cents(F f) {
        int& slot = g_slots.slots[f];
        // A missing field is remembered as -1, so later calls raise the error without a new
        // search. With no area selected every field counts as missing.
        if (slot == -2) slot = area_ > 0 ? access_->field_slot(area_, kNames[f]) : -1;
        if (slot < 0)
            rt::throw_error(rt::EG_NOVAR, rt::base_sub::kNoVariable, "Variable does not exist", std::string(kNames[f]));
        access_->read_field(area_, slot, buf_);
        // Rounding is needed because the product may fall just short: 0.29 * 100.0 is slightly
        // below 29 in binary, and a plain cast would give 28. A value that is not a number counts
        // as 0.
        return buf_.is_number() ? std::llround(buf_.number() * 100.0) : 0;
    }
    std::int64_t sum(std::initializer_list<F> fields) {
        std::int64_t s = 0;
        for (F f : fields) s += cents(f);
        return s;
    }

private:
    rt::WorkAreaAccess* access_;
    int area_ = 0;
    rt::Value buf_;
};

// Rounded to hundredths, halves away from zero on the decimal value.
std::int64_t to_cents(double v) { return std::llround(XROUND(v, 2) * 100.0); }

// 0 when a and b have different signs (a >= 0 > b or a < 0 <= b), else b.
std::int64_t same_sign_or_zero(std::int64_t a, std::int64_t b) { return (a >= 0) != (b >= 0) ? 0 : b; }

std::int64_t pinne(Row& r) { return r.sum({NADGODZ, P_INNEPRZY, R_INNEPRZY, S_INNEPRZY, T_INNEPRZY}); }
std::int64_t urlopy(Row& r) { return r.sum({WYNURLOP, WYNOPDZ, WYNUROK, WYNPOSZP}); }
// E_, D_, I_ and Z_INNEPRZY are left out here; podstzus and F_PDPODST bring them in where they
// apply.
std::int64_t placa(Row& r) { return r.sum({WYNZAS, PREREG, PREUZ, DODFUN, DODSTAZ}) + urlopy(r) + pinne(r); }
std::int64_t poturlopy(Row& r) { return r.sum({POTURBEZ, POTINNE, POTOPDZ, POTUROK, POTPOSZP, POTWYCHNZ, POTUSPR}); }
std::int64_t potrac(Row& r) { return r.cents(POTCHOR) + poturlopy(r); }
// Deductions may not turn the base over: with a = 100.00 and 120.00 taken off, b is -20.00 and the
// result is 0. A negative a with a negative b keeps b.
std::int64_t podstzus(Row& r) {
    const std::int64_t a = placa(r) + r.cents(E_INNEPRZY);
    const std::int64_t b = a - potrac(r) - r.cents(D_INNEPRZY);
    return same_sign_or_zero(a, b);
}
std::int64_t ubezspbf(Row& r) { return r.sum({UEMERYTUB, URENTAUB, UCHORKW}); }
// The amount is in whole units, so both sums are divided by 100 first. With amount 200, base
// 1000.00 and contributions 137.10 the result is 0.2 * 137.10 = 27.42, returned as 2742. A base of
// 0 leaves early to avoid the division.
std::int64_t czubezspol(Row& r, double amount) {
    const std::int64_t base = podstzus(r);
    if (base == 0) return 0;
    return to_cents(amount / (static_cast<double>(base) / 100.0) * (static_cast<double>(ubezspbf(r)) / 100.0));
}
// Still in hundredths of a day; callers pass the total through whole_days.
std::int64_t dnizmac(Row& r) {
    return r.sum({DNIZMAC, DNIZMAC8, DNIDMAC, DNIDMAC8, DNIRMAC, DNIRMAC8, DNIRMAC6, DNIOMAC});
}
std::int64_t zasmacbp(Row& r) {
    return r.sum({ZASMACIE, ZASMACIE8, ZASDMACIE, ZASDMACIE8, ZASRMACIE, ZASRMACIE8, ZASRMACIE6, ZASOMACIE});
}
std::int64_t zasf(Row& r, bool none, bool zero_with_p0) {
    if (none) return 0;
    // With this switch any P0WARTOSC other than 0 cancels the whole sum; nothing is subtracted.
    if (zero_with_p0 && r.cents(P0WARTOSC) != 0) return 0;
    return r.sum({ZASCHORF, WCHORF, ZASFWYROW});
}

// Drops the fraction, so it must follow the adding: 1.5 and 1.5 days give 300 and then 3, while
// cutting each first would give 2.
std::int64_t whole_days(std::int64_t cents) { return cents / 100; }

const rt::StateReset formulas_reset("formulas: field slots and the rate item", reset_formulas);

}  // namespace

void reset_formulas() {
    // The default area of -1 makes the next Row look the slots up again.
    g_slots = {};
    g_rate = {};
}

bool health_base_taxed() {
    const int year = hr_year();
    std::string file = store_file("ZUS");
    // SETZUSUBSPMEM is called only when the key has changed, as F_PDPODST asks for this flag on
    // every report row.
    if (g_rate.year != year || g_rate.file != file) {
        const Items items = SETZUSUBSPMEM(rt::Value::integer(year));
        g_rate.year = year;
        g_rate.file = std::move(file);
        // Item 25 has index 24. A shorter list or an item that is not text counts as not taxed.
        g_rate.taxed = items.size() >= 25 && items[24].is_text() && rt::fmt::trim_blanks(items[24].text()) == "P";
    }
    return g_rate.taxed;
}

// The Row is built anew on each call, so the figure follows whichever area and record are current
// at that moment.
std::int64_t F_PLACA() {
    Row r;
    return placa(r);
}
std::int64_t F_PINNE() {
    Row r;
    return pinne(r);
}
std::int64_t F_URLOPY() {
    Row r;
    return urlopy(r);
}
std::int64_t F_DNIURLOPU() {
    Row r;
    return whole_days(r.sum({DNIURLOPU, DNIOPDZ, DNIUROK, DNIPOSZP}));
}
std::int64_t F_POTRAC() {
    Row r;
    return potrac(r);
}
std::int64_t F_POTURLOPY() {
    Row r;
    return poturlopy(r);
}
// The four leave counts of F_DNIURLOPU are part of this total, so the two must not be added
// together.
std::int64_t F_DNIPURLOPY() {
    Row r;
    return whole_days(r.sum({DNIURBEZ, DNIURLOPU, DNIOPDZ, DNIUROK, DNIPOSZP, DNIWYCHNZ, DNIUSPR}));
}
std::int64_t F_PODSTZUS() {
    Row r;
    return podstzus(r);
}
std::int64_t F_UBEZSPBF() {
    Row r;
    return ubezspbf(r);
}
std::int64_t F_ZUBEZSPBF() {
    Row r;
    return r.sum({ZEMERYTUB, ZRENTAUB, ZCHORKW});
}
std::int64_t F_UBEZSPZF() {
    Row r;
    return r.sum({U3FPODSTKW, U3FDODKW});
}
std::int64_t F_ZUBEZSPZF() {
    Row r;
    return r.sum({Z3FPODSTKW, Z3FDODKW});
}
// Takes U3FDODKW but not U3FPODSTKW, unlike F_UBEZSPZF, which sums both.
std::int64_t F_UBEZSPOL() {
    Row r;
    return ubezspbf(r) + r.cents(U3FDODKW);
}
std::int64_t F_ZUBEZSPOL() {
    Row r;
    return r.sum({ZEMERYTUB, ZRENTAUB, ZCHORKW, Z3FDODKW});
}
std::int64_t F_CZUBEZSPOL(double amount) {
    Row r;
    return czubezspol(r, amount);
}
// Reads no field, so it works without a table. A part of 1 in a total of 3 for an amount of 100
// gives 33.33, returned as 3333.
std::int64_t F_UDZIAL(double total, double part, double amount) {
    if (total == 0) return 0;
    return to_cents(part / total * amount);
}
std::int64_t F_ZASP(bool none, bool less_p0) {
    // Returns before a Row is built, so no table is needed in this case.
    if (none) return 0;
    Row r;
    std::int64_t s =
        r.sum({ZASCHOR, DCHOR, SCHOR, SCHOR2, WCHOR, ZASOPIE, ZASREHAB, ZASPREHAB, WREHAB, ZASWYROW, WWYROW});
    s += zasmacbp(r);
    if (less_p0) s -= r.cents(P0ZASMAC);
    return s;
}
std::int64_t F_DNIZASP() {
    Row r;
    return whole_days(r.sum({DNIZCHOR, DNIDCHOR, DNISCHOR, DNISCHOR2, DNIWCHOR, DNIZOPIE, DNIZREH, DNIZPREH, DNIWREH,
                             DNIZWYR, DNIWWYR}) +
                      dnizmac(r));
}
std::int64_t F_DNIZMAC() {
    Row r;
    return whole_days(dnizmac(r));
}
std::int64_t F_ZASMAC() {
    Row r;
    return zasmacbp(r) + r.cents(PODWZASMAC);
}
std::int64_t F_ZASMACBP() {
    Row r;
    return zasmacbp(r);
}
std::int64_t F_ZASF(bool none, bool zero_with_p0) {
    // The Row comes before the test of none, so a table layer is required even when the answer is
    // 0.
    Row r;
    return zasf(r, none, zero_with_p0);
}
std::int64_t F_DNIZASF() {
    Row r;
    return whole_days(r.sum({DNIZCHORF, DNINZCHORF, DNIWCHORF, DNIFWYR}));
}
std::int64_t F_ZASR(bool none) {
    if (none) return 0;
    Row r;
    return r.sum({RODZ, RODZ2, RODZ3, RODZP, RODZ2P, RODZ3P, PIEL, WYCH, WYCHP, DREHD, DREHO, DWYP, DDOJ, DDOJD,
                  INNYZAS, POROD, POGRZEB, WZASPOG, WINNE});
}
std::int64_t F_PDPODST(bool without_p0) {
    Row r;
    // R_INNEPRZY and T_INNEPRZY are already inside placa through pinne, so subtracting them here
    // removes them from the base.
    std::int64_t a = placa(r) - r.cents(R_INNEPRZY) + r.cents(I_INNEPRZY) - r.cents(T_INNEPRZY) + r.cents(Z_INNEPRZY);
    if (health_base_taxed()) a += r.cents(U3FPODSTKW);
    // Only the part of P0WARTOSC above the zasf sum is taken off: 500.00 against 200.00 lowers a
    // by 300.00, and 500.00 against 600.00 by nothing. Both switches are false so that zasf
    // returns its full sum.
    if (!without_p0) a -= std::max<std::int64_t>(0, r.cents(P0WARTOSC) - zasf(r, false, false));
    a += r.cents(PPK_FIRPPM) + r.cents(PPK_FIRDPM);
    // Contributions are deducted without the share that falls on E_INNEPRZY, which is not part of
    // a. The field is divided by 100 because czubezspol expects whole units.
    const std::int64_t before_tax_share =
        a - potrac(r) - (ubezspbf(r) - czubezspol(r, static_cast<double>(r.cents(E_INNEPRZY)) / 100.0));
    // Three tenths of D_INNEPRZY go off as well, so 100.00 there lowers the result by 30.00.
    // Rounding to hundredths happens once, after the subtraction.
    const std::int64_t b = to_cents(static_cast<double>(before_tax_share) / 100.0 -
                                    0.3 * static_cast<double>(r.cents(D_INNEPRZY)) / 100.0);
    return same_sign_or_zero(a, b);
}

}  // namespace hr
