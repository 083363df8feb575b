// Catalogue module KE_KOREKTY (correction documents).
#include "catalog/tables/catalog_rows.hpp"

namespace hr::catalog {

namespace {
// Rows are added with the module's table list.
constexpr std::span<const TableRow> kRows{};
}  // namespace

const CatalogModule& ke_korekty() {
    static const CatalogModule m{"KE_KOREKTY", kRows, false};
    return m;
}

}  // namespace hr::catalog
