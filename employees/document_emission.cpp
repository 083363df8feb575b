#include "employees/document_emission.hpp"

#include <span>
#include <utility>

#include "runtime/state/state_reset.hpp"
#include "startup/program/program.hpp"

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

void say_document_unavailable() { say_unavailable(); }

bool emit_document(rt::Console& c, const std::string& code, const std::string& title) {
    return open_document(employee_documents().document, c, code, title);
}

rt::Value print_block(std::string code, bool preview) {
    return rt::Value(rt::make_native_block([code = std::move(code), preview](std::span<rt::Value>) {
        open_document(employee_documents().print, code, preview);
        return rt::Value();
    }));
}

}  // namespace hr
