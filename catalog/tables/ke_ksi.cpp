// Catalogue module KE_KSI (equipment register).
#include "catalog/tables/catalog_rows.hpp"

namespace hr::catalog {

namespace {
// Rows are added with the module's table list.
constexpr std::span<const TableRow> kRows{};
}  // namespace

const CatalogModule& ke_ksi() {
    static const CatalogModule m{"KE_KSI", kRows, false};
    return m;
}

}  // namespace hr::catalog
