// Catalogue module KE_FAKTURY (invoices and deliveries; only while the extended catalogue switch is on).
#include "catalog/tables/catalog_rows.hpp"

namespace hr::catalog {

namespace {
// The tables whose ids the fixed-asset catalogue also uses; the module's other tables, and the indexes and fields
// of these, are added with its table list.
constexpr TableRow kRows[] = {
    {103, "FX", nullptr, nullptr, "FADOPAR.DBF", nullptr, "03_BA1", {}, {}},
    {104, "FXP", nullptr, nullptr, "FADOPARP.DBF", nullptr, "03_BA1", {}, {}},
    {100, "FAW", nullptr, nullptr, "FAKWIM.DBF", nullptr, "03_BA2", {}, {}},
    {101, "FAWP", nullptr, nullptr, "FAKWIMP.DBF", nullptr, "03_BA2", {}, {}},
};
}  // namespace

const CatalogModule& ke_faktury() {
    static const CatalogModule m{"KE_FAKTURY", kRows, true};
    return m;
}

}  // namespace hr::catalog
