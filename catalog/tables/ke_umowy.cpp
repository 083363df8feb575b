// Catalogue module KE_UMOWY (contracts and orders; only while the extended catalogue switch is on).
#include "catalog/tables/catalog_rows.hpp"

namespace hr::catalog {

namespace {
// The tables whose ids the fixed-asset catalogue also uses; the module's other tables, and the indexes and fields
// of these, are added with its table list.
constexpr TableRow kRows[] = {
    {91, "OFERTY", nullptr, nullptr, "OFERTY.DBF", nullptr, "03_BA6", {}, {}},
    {92, "OFERTYP", nullptr, nullptr, "OFERTYP.DBF", nullptr, "03_BA6", {}, {}},
    {93, "OFERTYN", nullptr, nullptr, "OFERTYN.DBF", nullptr, "03_BA6", {}, {}},
    {94, "PROFOR", nullptr, nullptr, "PROFOR.DBF", nullptr, "03_BA4", {}, {}},
    {95, "PROFORP", nullptr, nullptr, "PROFORP.DBF", nullptr, "03_BA4", {}, {}},
    {96, "PROFORN", nullptr, nullptr, "PROFORN.DBF", nullptr, "03_BA4", {}, {}},
};
}  // namespace

const CatalogModule& ke_umowy() {
    static const CatalogModule m{"KE_UMOWY", kRows, true};
    return m;
}

}  // namespace hr::catalog
