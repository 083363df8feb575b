/*
 * Reads PLASUM rows for the certificate and the benefits report. seek_payroll_rows positions the
 * table, and a PayRowReader, built before the pass, turns field names into slots so that the loop
 * over rows does no lookups by name. The caller moves the work area; the reader holds a reference
 * to it and reads whatever row is current. add_pay and add_benefits only add, so the caller brings
 * sums that start from zero.
 */
#include "declarations/benefits/payroll_rows.hpp"

#include <cmath>

#include "common/money.hpp"
#include "declarations/benefits/pay_result.hpp"
#include "declarations/formulas/formulas.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/xbase/memvar.hpp"

namespace hr {

namespace {

// The 17 rows of the benefits report: per row the fields of its four sums (a, b, c, d).
struct BenefitRow {
    std::array<std::vector<const char*>, 4> fields;
};
// The place in this table is the row and column of BenefitSums, so reordering entries would move
// sums to other rows of the report. A column without fields stays as the caller gave it.
const std::array<BenefitRow, 17>& benefit_rows() {
    static const std::array<BenefitRow, 17> rows = {{
        {{{{"LORODZ", "LORODZP", "LORODZ2", "LORODZ2P", "LORODZ3", "LORODZ3P"},
           {"RODZ", "RODZP", "RODZ2", "RODZ2P", "RODZ3", "RODZ3P"},
           {},
           {}}}},
        {{{{"LOPIEL"}, {"PIEL"}, {}, {}}}},
        {{{{"LOWYCH", "LOWYCHP"}, {"WYCH", "WYCHP"}, {}, {}}}},
        {{{{"LODREHD", "LODREHO"}, {"DREHD", "DREHO"}, {}, {}}}},
        {{{{"LODWYP"}, {"DWYP"}, {}, {}}}},
        {{{{"LODDOJ", "LODDOJD"}, {"DDOJ", "DDOJD"}, {}, {}}}},
        {{{{"LOPOR"}, {"POROD"}, {}, {}}}},
        {{{{"LOPOG"}, {"POGRZEB"}, {"LOWPOG"}, {"WZASPOG"}}}},
        {{{{}, {"INNYZAS"}, {}, {"WINNE"}}}},
        {{{{"DNIZCHORF", "DNINZCHORF"}, {"ZASCHORF"}, {"DNIWCHORF"}, {"WCHORF"}}}},
        {{{{"DNIZCHOR"}, {"ZASCHOR"}, {"DNIWCHOR"}, {"WCHOR"}}}},
        {{{{"DNIDCHOR"}, {"DCHOR"}, {}, {}}}},
        {{{{"DNISCHOR", "DNISCHOR2"}, {"SCHOR", "SCHOR2"}, {}, {}}}},
        {{{{"DNIZOPIE"}, {"ZASOPIE"}, {}, {}}}},
        {{{{"DNIZMAC"}, {"ZASMACIE"}, {}, {}}}},
        {{{{"DNIZREH", "DNIZPREH"}, {"ZASREHAB", "ZASPREHAB"}, {"DNIWREH"}, {"WREHAB"}}}},
        {{{{"DNIZWYR", "DNIFWYR"}, {"ZASWYROW", "ZASFWYROW"}, {"DNIWWYR"}, {"WWYROW"}}}},
    }};
    return rows;
}

// Hundredths of a number rounded to the decimals given (halves away from zero).
std::int64_t rounded_cents(double v, int decimals) { return std::llround(XROUND(XROUND(v, decimals), 2) * 100.0); }

}  // namespace

bool seek_payroll_rows(rt::dbf::WorkArea& wa, const std::string& key) {
    if (wa.order() == 0) {
        wa.go_top();
        return false;
    }
    wa.seek(rt::Value(key), true);
    return true;
}

PayRowReader::PayRowReader(rt::dbf::WorkArea& wa) : wa_(wa) {
    auto slot = [&](const char* name) { return wa.field_index(name); };
    nrewid_ = slot("NREWID");
    rrmm_ = slot("RRMM");
    stu_ = slot("STU");
    rmwypl_ = slot("RMWYPL");
    pdwyn_ = slot("PDWYN");
    pdzasf_ = slot("PDZASF");
    pdzas_ = slot("PDZAS");
    podzao_ = slot("PODZAO");
    uzdropkw_ = slot("UZDROPKW");
    uzdroppr_ = slot("UZDROPPR");
    e_inneprzy_ = slot("E_INNEPRZY");
    rn_ = slot("RN");
    zlec_ = slot("ZLEC");
    um_kwota_ = slot("UM_KWOTA");
    zzdropkw_ = slot("ZZDROPKW");
    pdzlec_ = slot("PDZLEC");
    pdum_ = slot("PDUM");
    const auto& rows = benefit_rows();
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < 4; ++c)
            for (const char* f : rows[r].fields[c]) {
                const int s = slot(f);
                // Fields the table lacks are dropped here, so add_benefits needs no test for them.
                if (s >= 0) benefit_slots_[r][c].push_back(s);
            }
}

std::int64_t PayRowReader::cents(int slot) { return slot < 0 ? 0 : std::llround(wa_.get_number(slot) * 100.0); }
std::string PayRowReader::text(int slot) { return slot < 0 ? std::string() : wa_.get_text(slot); }

std::string PayRowReader::number() { return text(nrewid_); }
std::string PayRowReader::list_month() { return text(rrmm_); }
std::string PayRowReader::list_century() { return text(stu_); }
std::string PayRowReader::payment_month() { return text(rmwypl_); }

void PayRowReader::add_pay(PayResult& r) {
    const std::int64_t gross = F_PDPODST(true) + F_ZASF() + F_ZASP();
    // The decimals the payroll rounded the tax to: the row's, else the payroll's setting, else whole zloty.
    int decimals = 0;
    if (podzao_ >= 0) {
        decimals = static_cast<int>(wa_.get_number(podzao_));
    } else if (const rt::Value* v = rt::memvars().find("PODZAO"); v && v->is_number()) {
        decimals = static_cast<int>(v->number());
    }
    // The three tax fields are added before rounding: 10.40 + 10.40 with 0 decimals gives 20.80
    // and then 21.00, while rounding each first would give 20.00.
    const double tax = static_cast<double>(cents(pdwyn_) + cents(pdzasf_) + cents(pdzas_)) / 100.0;
    const std::int64_t e = cents(e_inneprzy_);
    const std::int64_t share = F_CZUBEZSPOL(static_cast<double>(e) / 100.0);
    const double health_rate = uzdroppr_ < 0 ? 0.0 : wa_.get_number(uzdroppr_);
    // Only what is left of E_INNEPRZY after its share of contributions bears the rate: 1000.00
    // less a share of 137.10, at a rate of 9, gives 862.90 * 9 / 100 = 77.66. The amount is added
    // to the net below, against the full UZDROPKW taken off there.
    const std::int64_t health = rounded_cents(static_cast<double>(e - share) / 100.0 * health_rate / 100.0, 2);
    r.pay.gross += gross;
    r.pay.net += gross - rounded_cents(tax, decimals) - cents(uzdropkw_) + health;
    r.contributions[0] += F_UBEZSPBF() - share;
    const std::int64_t untaxed = F_ZASR();
    r.untaxed.gross += untaxed;
    r.untaxed.net += untaxed;
    const std::int64_t contributions = F_ZUBEZSPBF();
    // Contributions are taken out of the gross and kept apart, so that recompute_totals can add
    // them or not: ZLEC 1000.00 with contributions of 137.10 and no UM_KWOTA leaves 862.90, and
    // the gross switch brings back 1000.00.
    const std::int64_t contract_gross = cents(zlec_) - contributions + cents(um_kwota_);
    const std::int64_t contract_net =
        cents(zlec_) - contributions - cents(zzdropkw_) - cents(pdzlec_) + cents(um_kwota_) - cents(pdum_);
    // A row's contract amounts go to one kind or the other: RN with anything but blanks sends them
    // to the bills and contributions[2], a blank or absent RN to the contracts and
    // contributions[1].
    const bool bill = !rt::fmt::alltrim(text(rn_)).empty();
    GrossNet& kind = bill ? r.bills : r.contracts;
    kind.gross += contract_gross;
    kind.net += contract_net;
    r.contributions[bill ? 2 : 1] += contributions;
}

void PayRowReader::add_benefits(BenefitSums& sums) {
    for (std::size_t r = 0; r < sums.size(); ++r)
        for (std::size_t c = 0; c < 4; ++c)
            for (int s : benefit_slots_[r][c]) sums[r][c] += cents(s);
}

}  // namespace hr
