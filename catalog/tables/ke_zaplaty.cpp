// Catalogue module KE_ZAPLATY (settlements, cash and bank).
#include "catalog/tables/catalog_rows.hpp"

namespace hr::catalog {

namespace {
// Rows are added with the module's table list.
constexpr std::span<const TableRow> kRows{};
}  // namespace

const CatalogModule& ke_zaplaty() {
    static const CatalogModule m{"KE_ZAPLATY", kRows, false};
    return m;
}

}  // namespace hr::catalog
