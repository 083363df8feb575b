// Catalogue module KE_EPP (vehicle mileage records).
#include "catalog/tables/catalog_rows.hpp"

namespace hr::catalog {

namespace {
// The rate table only, without its indexes and fields.
constexpr TableRow kRows[] = {
    {113, "ST", nullptr, nullptr, "EPPST.DBF", nullptr, "16_EPP", {}, {}},
};
}  // namespace

const CatalogModule& ke_epp() {
    static const CatalogModule m{"KE_EPP", kRows, false};
    return m;
}

}  // namespace hr::catalog
