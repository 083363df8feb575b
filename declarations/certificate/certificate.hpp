// The work certificate's content: the consecutive employment periods of an employee, the checks before a
// certificate, and the certificate variables collected from the employment history, the absences, the leave rows,
// the payroll sums and the user-defined registers. The variables are what the "SW" form template reads by name.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/format/date.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// The certificate variables by name (SWP_...), in name order.
using CertificateVars = std::map<std::string, rt::Value>;

struct WorkCertificate {
    CertificateVars vars;
    // More unpaid leaves, childcare parts or military periods than the lines show.
    bool more_unpaid = false;
    bool more_childcare = false;
    bool more_military = false;
};

// CZYWIELESW: the current employee's consecutive employment periods, newest first ("start   end", dates of 10);
// true when there is more than the current period.
bool CZYWIELESW(std::vector<std::string>& periods);

// The checks of a certificate ending on `to` for the current employee: the refusal's message, or nothing.
std::optional<std::string> certificate_refusal(rt::Date to);

// The certificate's start: `from`, or for a common certificate (empty `from`) the hiring date moved back over the
// consecutive earlier periods.
rt::Date certificate_start(rt::Date from, rt::Date to);

// WYPSWP: every variable of the current employee's certificate for from..to (`from` already settled).
WorkCertificate WYPSWP(rt::Date from, rt::Date to, bool common);

// What SWIADPR(from, to) does before its pages, for the current employee: an empty `to` is the dismissal date; a
// refusal's message, or the certificate.
struct PreparedCertificate {
    std::optional<std::string> refusal;
    WorkCertificate certificate;
};
PreparedCertificate prepare_certificate(rt::Date from, rt::Date to);

// POBEDEF: the entries of the user-defined registers that a certificate point takes, written over that point's
// lines in `vars`.
void POBEDEF(CertificateVars& vars, rt::Date to);

// A text of user-register entries cut into at most `lines` lines of `width` characters (the last padded).
std::vector<std::string> certificate_lines(const std::string& text, std::size_t lines, std::size_t width);

}  // namespace hr
