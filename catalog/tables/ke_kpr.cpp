// Catalogue module KE_KPR (revenue and expense book).
#include "catalog/tables/catalog_rows.hpp"

namespace hr::catalog {

namespace {
// None of the module's tables is listed: its ids resolve to nothing.
constexpr std::span<const TableRow> kRows{};
}  // namespace

const CatalogModule& ke_kpr() {
    static const CatalogModule m{"KE_KPR", kRows, false};
    return m;
}

}  // namespace hr::catalog
