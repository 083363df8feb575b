// Catalogue module KE_UMOWY (contracts and orders; only while the extended catalogue switch is on).
#include "catalog/catalog_rows.hpp"

namespace hr::catalog {

namespace {

// The tables by id, alias, DBF and class only: their indexes and fields are the owning module's.
constexpr TableRow kKeUmowyRows[] = {
    bare_row(38, "UMOWY", "UMOWY.DBF", "03_BA4"),     bare_row(39, "UMOWYP", "UMOWYP.DBF", "03_BA4"),
    bare_row(212, "UMOWYN", "UMOWYN.DBF", "03_BA4"),  bare_row(91, "OFERTY", "OFERTY.DBF", "03_BA6"),
    bare_row(92, "OFERTYP", "OFERTYP.DBF", "03_BA6"), bare_row(93, "OFERTYN", "OFERTYN.DBF", "03_BA6"),
    bare_row(94, "PROFOR", "PROFOR.DBF", "03_BA4"),   bare_row(95, "PROFORP", "PROFORP.DBF", "03_BA4"),
    bare_row(96, "PROFORN", "PROFORN.DBF", "03_BA4"), bare_row(42, "UMOWY", "ZAMOW.DBF", "03_BA3"),
    bare_row(43, "UMOWYP", "ZAMOWP.DBF", "03_BA3"),   bare_row(211, "UMOWYN", "ZAMOWN.DBF", "03_BA3"),
    bare_row(14, "OPZL", "OPAKZLE.DBF", "03_BA4"),
};

}  // namespace

const CatalogModule& ke_umowy() {
    static const CatalogModule m{"KE_UMOWY", kKeUmowyRows, true};
    return m;
}

}  // namespace hr::catalog
