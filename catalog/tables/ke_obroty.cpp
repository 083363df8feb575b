// Catalogue module KE_OBROTY (stock documents).
#include "catalog/catalog_rows.hpp"

namespace hr::catalog {

namespace {

// The tables by id, alias, DBF and class only: their indexes and fields are the owning module's.
constexpr TableRow kKeObrotyRows[] = {
    bare_row(80, "NR", "DOKNR.DBF", "05_DO1"), bare_row(78, "DO", "DOKN.DBF", "05_DO1"),
    bare_row(79, "DOP", "DOKP.DBF", "05_DO1"), bare_row(76, "OB", "OBRN.DBF", "05_DO1"),
    bare_row(77, "OBP", "OBRP.DBF", "05_DO1"), bare_row(81, "AR", "OBRN.DBF", "09_MAG"),
    bare_row(82, "ARP", "OBRP.DBF", "09_MAG"),
};

}  // namespace

const CatalogModule& ke_obroty() {
    static const CatalogModule m{"KE_OBROTY", kKeObrotyRows, false};
    return m;
}

}  // namespace hr::catalog
