// Catalogue module KE_KOREKTY (correction documents).
#include "catalog/tables/catalog_rows.hpp"

namespace hr::catalog {

namespace {
// None of the module's tables is listed: its ids resolve to nothing.
constexpr std::span<const TableRow> kRows{};
}  // namespace

const CatalogModule& ke_korekty() {
    static const CatalogModule m{"KE_KOREKTY", kRows, false};
    return m;
}

}  // namespace hr::catalog
