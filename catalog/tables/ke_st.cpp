// Catalogue module KE_ST (fixed assets).
#include "catalog/tables/catalog_rows.hpp"

namespace hr::catalog {

namespace {
// The tables without their indexes and fields.
constexpr TableRow kRows[] = {
    {104, "KRST", nullptr, nullptr, "KRST.DBF", nullptr, "ST_DAT", {}, {}},
    {98, "DZIAL", nullptr, nullptr, "DZIALY.DBF", nullptr, "ST_DAT", {}, {}},
    {97, "OSOBY", nullptr, nullptr, "OSOBY.DBF", nullptr, "ST_DAT", {}, {}},
    {102, "FUNDUSZ", nullptr, nullptr, "FUNDUSZ.DBF", nullptr, "ST_DAT", {}, {}},
    {99, "TYPYDOK", nullptr, nullptr, "TYPYDOK.DBF", nullptr, "ST_DAT", {}, {}},
    {103, "KST", nullptr, nullptr, "KST.DBF", nullptr, "ST_DAT", {}, {}},
    {96, "ROCZ", nullptr, nullptr, "ROCZ.DBF", nullptr, "ST_DAT", {}, {}},
    {91, "DOKRUCH", nullptr, nullptr, "DOKRUCH.DBF", nullptr, "ST_DAT", {}, {}},
    {92, "AMORT", nullptr, nullptr, "AMORT.DBF", nullptr, "ST_DAT", {}, {}},
    {93, "UBEZP", nullptr, nullptr, "UBEZP.DBF", nullptr, "ST_DAT", {}, {}},
    {94, "STDOW", nullptr, nullptr, "STDOW.DBF", nullptr, "ST_DAT", {}, {}},
    {95, "STDEKR", nullptr, nullptr, "STDEKR.DBF", nullptr, "ST_DAT", {}, {}},
    {100, "PLAM", nullptr, nullptr, "PLAM.DBF", nullptr, "ST_DAT", {}, {}},
    {101, "PLAP", nullptr, nullptr, "PLAP.DBF", nullptr, "ST_DAT", {}, {}},
    {105, "INWM", nullptr, nullptr, "INWM.DBF", nullptr, "ST_DAT", {}, {}},
    {106, "INWP", nullptr, nullptr, "INWP.DBF", nullptr, "ST_DAT", {}, {}},
    {107, "PACZFK", nullptr, nullptr, "PACZFK.DBF", nullptr, "ST_DAT", {}, {}},
};
}  // namespace

const CatalogModule& ke_st() {
    static const CatalogModule m{"KE_ST", kRows, false};
    return m;
}

}  // namespace hr::catalog
