// Catalogue module KE_CENNIK (price lists).
#include "catalog/catalog_rows.hpp"

namespace hr::catalog {

namespace {

// The tables by id, alias, DBF and class only: their indexes and fields are the owning module's.
constexpr TableRow kKeCennikRows[] = {
    bare_row(170, "CE", "CE.DBF", "00_CEN"),
    bare_row(172, "GC", "GRUPYCEN.DBF", "00_CEN"),
    bare_row(173, "POL", "WYBPOLCE.DBF", "00_CEN"),
    bare_row(174, "POL", "WYBPOLKC.DBF", "00_CEN"),
};

}  // namespace

const CatalogModule& ke_cennik() {
    static const CatalogModule m{"KE_CENNIK", kKeCennikRows, false};
    return m;
}

}  // namespace hr::catalog
