// Catalogue module KE_EPP (vehicle mileage records).
#include "catalog/catalog_rows.hpp"

namespace hr::catalog {

namespace {

// The tables by id, alias, DBF and class only: their indexes and fields are the owning module's.
constexpr TableRow kKeEppRows[] = {
    bare_row(113, "ST", "EPPST.DBF", "16_EPP"),
};

}  // namespace

const CatalogModule& ke_epp() {
    static const CatalogModule m{"KE_EPP", kKeEppRows, false};
    return m;
}

}  // namespace hr::catalog
