// Catalogue module KE_KOREKTY (correction documents).
#include "catalog/catalog_rows.hpp"

namespace hr::catalog {

namespace {

// The tables by id, alias, DBF and class only: their indexes and fields are the owning module's.
constexpr TableRow kKeKorektyRows[] = {
    bare_row(46, "KF", "FAKOR.DBF", "03_BA1"),    bare_row(47, "KP", "FAKORP.DBF", "03_BA1"),
    bare_row(44, "KF", "DOKOR.DBF", "03_BA2"),    bare_row(45, "KP", "DOKORP.DBF", "03_BA2"),
    bare_row(210, "NK", "NOTYKOR.DBF", "03_BA5"),
};

}  // namespace

const CatalogModule& ke_korekty() {
    static const CatalogModule m{"KE_KOREKTY", kKeKorektyRows, false};
    return m;
}

}  // namespace hr::catalog
