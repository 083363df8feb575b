// The working table of a personnel report (kd_st<n>.dbf, KD_ZAS.dbf) in the current folder, which stations may
// share: made afresh only when nobody else holds it, kept by an exclusive open while the report uses it, erased only
// when nobody else holds it.
#pragma once

#include <string>
#include <vector>

#include "runtime/dbf/structure.hpp"

namespace hr {

// The table made afresh at `native_path` and opened exclusively in `area` as TMP (the selected area kept); false,
// with nothing replaced and the area closed, when it cannot be (another station has it open, a full disk).
bool make_report_table(int area, const std::string& native_path, std::vector<rt::dbf::FieldDef> fields);
// The area closed; the file erased when `erase`, unless another station has it open.
void close_report_table(int area, const std::string& native_path, bool erase);

// Why the last make_report_table failed: "Nie udało się utworzyć zbioru tymczasowego;Spróbuj jeszcze raz", or on a
// full disk the file and "Brak miejsca na dysku." (nothing of the file left then).
const std::string& report_table_refused();

}  // namespace hr
