// Catalogue module KE_FINANSE (finance and accounting).
#include "catalog/tables/catalog_rows.hpp"

namespace hr::catalog {

namespace {
// None of the module's tables is listed: its ids resolve to nothing.
constexpr std::span<const TableRow> kRows{};
}  // namespace

const CatalogModule& ke_finanse() {
    static const CatalogModule m{"KE_FINANSE", kRows, false};
    return m;
}

}  // namespace hr::catalog
