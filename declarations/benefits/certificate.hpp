// The certificate of employment (ZAŚWIADCZENIE O PRACY) of the current employee: page 1 the date, the average pay
// asked for, the purpose and the amount charged; page 2 the kinds of income of the average and the corrections;
// then the form template of document code "PR" with the document variables R_... and CONTAINER slot 9.
#pragma once

#include <optional>
#include <string>

#include "declarations/benefits/pay_result.hpp"
#include "runtime/format/date.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// The working parameters: the 18 items of the certificate store, 19 the date, 20 the amount charged, 21 and 22 the
// gross and net pay stated.
struct CertificateData {
    bool average = true;
    int months = 3;
    bool purpose = true;
    std::string purpose1 = std::string(68, ' '), purpose2 = std::string(68, ' ');
    bool charge = false;
    char basis = 'L';
    IncomeKinds kinds;
    rt::Date date;
    std::int64_t charged = 0;  // hundredths
    std::int64_t gross = 0, net = 0;

    // From the certificate store's 18 items (KADRYZAS by name; the store's defaults while it is missing).
    static CertificateData from_store();
    PayRequest request() const { return {months, basis, kinds}; }
};

// The document variables set and the template printed (slot 9 gets the date).
void print_certificate(const CertificateData& d);

// ZASPRA: the whole run on the current PRACOW record.
void ZASPRA();

}  // namespace hr
