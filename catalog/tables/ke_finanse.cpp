// Catalogue module KE_FINANSE (finance and accounting).
#include "catalog/tables/catalog_rows.hpp"

namespace hr::catalog {

namespace {
// Rows are added with the module's table list.
constexpr std::span<const TableRow> kRows{};
}  // namespace

const CatalogModule& ke_finanse() {
    static const CatalogModule m{"KE_FINANSE", kRows, false};
    return m;
}

}  // namespace hr::catalog
