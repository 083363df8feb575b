// Catalogue module KE_CENNIK (price lists).
#include "catalog/tables/catalog_rows.hpp"

namespace hr::catalog {

namespace {
// Rows are added with the module's table list.
constexpr std::span<const TableRow> kRows{};
}  // namespace

const CatalogModule& ke_cennik() {
    static const CatalogModule m{"KE_CENNIK", kRows, false};
    return m;
}

}  // namespace hr::catalog
