// Catalogue module KE_OBROTY (stock documents).
#include "catalog/tables/catalog_rows.hpp"

namespace hr::catalog {

namespace {
// Rows are added with the module's table list.
constexpr std::span<const TableRow> kRows{};
}  // namespace

const CatalogModule& ke_obroty() {
    static const CatalogModule m{"KE_OBROTY", kRows, false};
    return m;
}

}  // namespace hr::catalog
