// Catalogue module KE_KSI (equipment register).
#include "catalog/catalog_rows.hpp"

namespace hr::catalog {

namespace {

// The tables by id, alias, DBF and class only: their indexes and fields are the owning module's.
constexpr TableRow kKeKsiRows[] = {
    bare_row(176, "KSIEWID", "KSIEWID.DBF", "17_KSI"),
    bare_row(177, "KSIDOK", "KSIDOK.DBF", "17_KSI"),
    bare_row(178, "KSIKODY", "KSIKODY.DBF", "17_KSI"),
};

}  // namespace

const CatalogModule& ke_ksi() {
    static const CatalogModule m{"KE_KSI", kKeKsiRows, false};
    return m;
}

}  // namespace hr::catalog
