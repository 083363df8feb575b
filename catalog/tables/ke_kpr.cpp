// Catalogue module KE_KPR (revenue and expense book).
#include "catalog/tables/catalog_rows.hpp"

namespace hr::catalog {

namespace {
// Rows are added with the module's table list.
constexpr std::span<const TableRow> kRows{};
}  // namespace

const CatalogModule& ke_kpr() {
    static const CatalogModule m{"KE_KPR", kRows, false};
    return m;
}

}  // namespace hr::catalog
