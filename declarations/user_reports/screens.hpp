// The screens of user-defined reports: the list of definitions (WYD_WKA), the definition shown for change or
// deletion (WYSDRUK), the designer (WYD_DEF) with its column choice, sums and condition builder, the sort choice
// (WEZWI) and the run-time condition asked before a run.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "declarations/user_reports/definition.hpp"

namespace hr::user_reports {

// CZYTWYD: the names of the .wyd files of the current folder (without the extension), sorted.
std::vector<std::string> CZYTWYD();
// WYD_WKA: "W" run, "K" change or delete.
void WYD_WKA(const std::string& mode);
// WYSDRUK: the definition shown; 1 "Kasowanie", 2 "Zmiana", 3 "Wyjście" (Esc too).
int WYSDRUK(const std::string& name, const ReportDefinition& d, const std::vector<CatalogueEntry>& catalogue);
// The lines WYSDRUK shows (for tests): the layout of the definition in 78 columns.
std::vector<std::string> definition_lines(const std::string& name, const ReportDefinition& d,
                                          const std::vector<CatalogueEntry>& catalogue);

// WYD_DEF: "D" a new definition, "Z" the change of `name`; true when a definition was saved.
bool WYD_DEF(const std::string& mode, const std::string& name = {});

// The run-time condition: nullopt when none was given (Esc).
std::optional<std::string> ask_runtime_condition(const ReportDefinition& d,
                                                 const std::vector<CatalogueEntry>& catalogue);
// WEZWI: the catalogue entry to sort by; nullptr keeps the order by employee number.
const CatalogueEntry* WEZWI(const std::vector<CatalogueEntry>& catalogue, const ReportDefinition& d);
// The destination menu with the print hooks at the run's print (PRINTWYDDF).
void print_through_menu();

}  // namespace hr::user_reports
