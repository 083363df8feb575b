// What an employee's keys open that the declarations build above the employee registers: the documents from form
// templates and their dialogs, the insurance forms, the certificates and the print dispatcher. employees/ never
// includes declarations/, so system/ installs them at start-up; one that is missing says "Ta funkcja nie jest
// jeszcze dostępna" and does nothing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/console/console.hpp"
#include "runtime/format/date.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

struct EmployeeDocuments {
    // DRUK_DOK: the document of a form template (code, title); true once a full document or its data went out.
    std::function<bool(rt::Console&, const std::string& code, const std::string& title)> document;
    // GOPRINT: the print, or its preview, of a register's or a list's code.
    std::function<void(const std::string& code, bool preview)> print;

    // The document dialogs: the employment letter (ANGAZYK), the leave application (WNIOSEKURL), the own forms
    // (FORM_WLASNE) and a contractor's contract (ZLECUMFORM).
    std::function<void(rt::Console&)> employment_letter, leave_application, own_forms, contract_forms;

    // CZYWIELESW: the employment periods a work certificate may cover ("start   end", newest first) into
    // `periods`; true when a certificate is offered. Not installed: none and false, nothing said.
    std::function<bool(std::vector<std::string>& periods)> certificate_periods;
    // SWIADPR(from, to): the work certificate; an empty `from` makes a common one, an empty `to` ends at the
    // dismissal.
    std::function<void(rt::Console&, rt::Date from, rt::Date to)> work_certificate;
    // SWPRARCH: a duplicate of a dismissed employee's certificate from its archive copy.
    std::function<void(rt::Console&)> certificate_duplicate;
    // ZASPRA and ZASZAS: the certificate of employment and the certificate of the benefits received.
    std::function<void()> employment_certificate, benefits_certificate;

    // The insurance forms ZUS ZUA (`no_question`: the current employee without asking for a group), ZZA, ZWUA
    // and ZCNA.
    std::function<void(rt::Console&, bool no_question)> zus_zua;
    std::function<void(rt::Console&)> zus_zza, zus_zwua, zus_zcna;
};

// Installs the documents (system/ at start-up, tests their stand-ins); gives back the ones replaced. A document is
// opened with run_or_unavailable (startup/program/unavailable.hpp).
EmployeeDocuments set_employee_documents(EmployeeDocuments documents);
const EmployeeDocuments& employee_documents();

// DRUK_DOK through the installed documents: true once a full document or its data went out; without it "Ta
// funkcja nie jest jeszcze dostępna" and false.
bool emit_document(rt::Console& c, const std::string& code, const std::string& title);

// The print hook of a register's destination menu (CZYM_DRUK, or CZYM_PRZEG for the preview): a block that
// prints the code through GOPRINT.
rt::Value print_block(std::string code, bool preview);

}  // namespace hr
