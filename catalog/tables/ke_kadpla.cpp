// Catalogue module KE_KADPLA (personnel and payroll).
#include "catalog/tables/catalog_rows.hpp"

namespace hr::catalog {

namespace {
// Rows are added with the module's table list.
constexpr std::span<const TableRow> kRows{};
}  // namespace

const CatalogModule& ke_kadpla() {
    static const CatalogModule m{"KE_KADPLA", kRows, false};
    return m;
}

}  // namespace hr::catalog
