// Catalogue module KE_KLIENCI (customers).
#include "catalog/tables/catalog_rows.hpp"

namespace hr::catalog {

namespace {
// Rows are added with the module's table list.
constexpr std::span<const TableRow> kRows{};
}  // namespace

const CatalogModule& ke_klienci() {
    static const CatalogModule m{"KE_KLIENCI", kRows, false};
    return m;
}

}  // namespace hr::catalog
