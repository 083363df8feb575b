// The documents, forms, certificates and prints of declarations/ that an employee's keys open, bound into the seam
// employees/ owns (employees/document_emission.hpp).
#pragma once

namespace hr {

// Installs them; install_startup_seams() runs it.
void install_employee_documents();

}  // namespace hr
