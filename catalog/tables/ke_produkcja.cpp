// Catalogue module KE_PRODUKCJA (production).
#include "catalog/tables/catalog_rows.hpp"

namespace hr::catalog {

namespace {
// None of the module's tables is listed: its ids resolve to nothing.
constexpr std::span<const TableRow> kRows{};
}  // namespace

const CatalogModule& ke_produkcja() {
    static const CatalogModule m{"KE_PRODUKCJA", kRows, false};
    return m;
}

}  // namespace hr::catalog
