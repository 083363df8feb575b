// Catalogue module KE_PRODUKCJA (production).
#include "catalog/tables/catalog_rows.hpp"

namespace hr::catalog {

namespace {
// Rows are added with the module's table list.
constexpr std::span<const TableRow> kRows{};
}  // namespace

const CatalogModule& ke_produkcja() {
    static const CatalogModule m{"KE_PRODUKCJA", kRows, false};
    return m;
}

}  // namespace hr::catalog
