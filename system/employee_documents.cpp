/*
 * Fills one EmployeeDocuments record with callbacks into the document, form and certificate
 * functions of declarations/, then hands it over through set_employee_documents. Nothing is
 * printed or opened here: a slot does its work only when it is called later.
 */
#include "system/employee_documents.hpp"

#include <string>
#include <utility>
#include <vector>

#include "declarations/benefits/benefits_report.hpp"
#include "declarations/benefits/certificate.hpp"
#include "declarations/certificate/certificate.hpp"
#include "declarations/certificate/certificate_pages.hpp"
#include "declarations/dispatch/print_dispatch.hpp"
#include "declarations/documents/document_dialogs.hpp"
#include "declarations/documents/documents.hpp"
#include "declarations/zus_runs.hpp"
#include "employees/document_emission.hpp"
#include "runtime/format/strings.hpp"

namespace hr {

void install_employee_documents() {
    EmployeeDocuments d;
    d.document = [](rt::Console& c, const std::string& code, const std::string& title) {
        return DRUK_DOK(c, code, title);
    };
    // The code is trimmed before GOPRINT gets it, while the document slot above passes its code on
    // with any blanks it has.
    d.print = [](const std::string& code, bool preview) { GOPRINT(rt::fmt::trimmed(code), preview); };
    d.employment_letter = [](rt::Console& c) { ANGAZYK(c); };
    d.leave_application = [](rt::Console& c) { WNIOSEKURL(c); };
    d.own_forms = [](rt::Console& c) { FORM_WLASNE(c); };
    d.contract_forms = [](rt::Console& c) { ZLECUMFORM(c); };
    d.certificate_periods = [](std::vector<std::string>& periods) { return CZYWIELESW(periods); };
    d.work_certificate = [](rt::Console& c, rt::Date from, rt::Date to) { SWIADPR(c, from, to); };
    d.certificate_duplicate = SWPRARCH;
    d.employment_certificate = ZASPRA;
    d.benefits_certificate = ZASZAS;
    d.zus_zua = [](rt::Console& c, bool no_question) { ZUSZUA(c, no_question); };
    d.zus_zza = ZUSZZA;
    d.zus_zwua = ZUSZWUA;
    d.zus_zcna = ZUSZCNA;
    // The record is moved out here, so a new slot has to be assigned above this call; one left out
    // would arrive in its default state.
    set_employee_documents(std::move(d));
}

}  // namespace hr
