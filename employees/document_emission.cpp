/*
 * Holds the one installed set of employee documents and calls its document and print entries. The
 * set is swapped as a whole and emptied by the reset.
 */
#include "employees/document_emission.hpp"

#include <span>
#include <utility>

#include "runtime/state/state_reset.hpp"
#include "startup/program/unavailable.hpp"

namespace hr {

namespace {
EmployeeDocuments& installed_documents() {
    static EmployeeDocuments documents;
    return documents;
}
void reset_employee_documents() { installed_documents() = {}; }
const rt::StateReset employee_documents_reset("employees: documents", reset_employee_documents);
}  // namespace

EmployeeDocuments set_employee_documents(EmployeeDocuments documents) {
    return std::exchange(installed_documents(), std::move(documents));
}

const EmployeeDocuments& employee_documents() { return installed_documents(); }

bool emit_document(rt::Console& c, const std::string& code, const std::string& title) {
    // False means either that nothing went out or that no document is installed; the message comes
    // just in the second case.
    if (const auto& document = employee_documents().document) return document(c, code, title);
    say_unavailable();
    return false;
}

rt::Value print_block(std::string code, bool preview) {
    // The block keeps its own copy of the code but looks up the print function when it runs, so it
    // may be made before the documents are installed.
    return rt::Value(rt::make_native_block([code = std::move(code), preview](std::span<rt::Value>) {
        run_or_unavailable(employee_documents().print, code, preview);
        return rt::Value();
    }));
}

}  // namespace hr
