// The rows of the payroll sums table (PLASUM, written by the payroll module) as the certificate and the benefits
// report read them, by field through slots found once per run (the table is used through TableUse, id 163).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/dbf/workarea.hpp"

namespace hr {

struct PayResult;

inline constexpr int kPayrollSumsId = 163;

// The 17 benefit rows of four sums each (counts and days whole, amounts in hundredths): see WYPAZAS.
using BenefitSums = std::array<std::array<std::int64_t, 4>, 17>;

// The payroll sums positioned for an employee's rows from `key` (number + century digit + month) on: sought under
// the first order, true; or, for a table some caller opened without its indexes, at the top for a pass over every
// row, false (the caller then passes over the rows of others instead of stopping at them).
bool seek_payroll_rows(rt::dbf::WorkArea& wa, const std::string& key);

// The current row of the payroll sums in `wa`; a field the table does not have reads 0.
class PayRowReader {
public:
    explicit PayRowReader(rt::dbf::WorkArea& wa);
    std::string number();         // NREWID
    std::string list_month();     // RRMM
    std::string list_century();   // STU
    std::string payment_month();  // RMWYPL
    // The row's pay, benefits and contracts added to the result's sums (the formulas read the selected area).
    void add_pay(PayResult& r);
    // The row added to the benefit sums.
    void add_benefits(BenefitSums& sums);

private:
    std::int64_t cents(int slot);
    std::string text(int slot);
    rt::dbf::WorkArea& wa_;
    int nrewid_, rrmm_, stu_, rmwypl_;
    int pdwyn_, pdzasf_, pdzas_, podzao_, uzdropkw_, uzdroppr_, e_inneprzy_, rn_, zlec_, um_kwota_, zzdropkw_, pdzlec_,
        pdum_;
    // per benefit row and column, the fields summed
    std::array<std::array<std::vector<int>, 4>, 17> benefit_slots_;
};

}  // namespace hr
