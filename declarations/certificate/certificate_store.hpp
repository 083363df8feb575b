// The defaults of the certificate of employment: the parameter store kadryzas.mem of the data set (18 items), its
// accessor with a cache for the run, its loader and writer, and the settings dialog of the main menu.
#pragma once

#include <vector>

#include "runtime/console/console.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

inline constexpr int kCertificateItems = 18;

// KADRYZAS(n, reload): item n (NIL out of range); a reload reads the file again.
rt::Value KADRYZAS(int n, bool reload = false);
// INICKADZAS: the 18 items of the file, each missing or mistyped one taking its default.
std::vector<rt::Value> INICKADZAS();
// ZAPKADRYZAS: writes exactly the 18 variables (older ZAS_ variables of the file go), then reloads the cache.
bool ZAPKADRYZAS(const std::vector<rt::Value>& items);
// The cache forgotten (a fresh process, a new data set).
void reset_certificate_store();

// USTPAR_ZASW: the settings dialog; "Zapis" only at rights level 0.
void USTPAR_ZASW(rt::Console& c);

}  // namespace hr
