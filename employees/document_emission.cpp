#include "employees/document_emission.hpp"

#include <utility>

#include "runtime/state/state_reset.hpp"
#include "startup/program/program.hpp"

namespace hr {

namespace {
DocumentEmission& installed_emission() {
    static DocumentEmission emission;
    return emission;
}
void reset_document_emission() { installed_emission() = {}; }
const rt::StateReset document_emission_reset("employees: document emission", reset_document_emission);
}  // namespace

DocumentEmission set_document_emission(DocumentEmission emission) {
    return std::exchange(installed_emission(), std::move(emission));
}

bool emit_document(rt::Console& c, const std::string& code, const std::string& title) {
    if (installed_emission()) return installed_emission()(c, code, title);
    say_unavailable();
    return false;
}

}  // namespace hr
