// Catalogue module KE_ST (fixed assets).
#include "catalog/catalog_rows.hpp"

namespace hr::catalog {

namespace {

// The tables by id, alias, DBF and class only: their indexes and fields are the owning module's.
constexpr TableRow kKeStRows[] = {
    bare_row(104, "KRST", "KRST.DBF", "ST_DAT"),      bare_row(98, "DZIAL", "DZIALY.DBF", "ST_DAT"),
    bare_row(97, "OSOBY", "OSOBY.DBF", "ST_DAT"),     bare_row(102, "FUNDUSZ", "FUNDUSZ.DBF", "ST_DAT"),
    bare_row(99, "TYPYDOK", "TYPYDOK.DBF", "ST_DAT"), bare_row(103, "KST", "KST.DBF", "ST_DAT"),
    bare_row(96, "ROCZ", "ROCZ.DBF", "ST_DAT"),       bare_row(91, "DOKRUCH", "DOKRUCH.DBF", "ST_DAT"),
    bare_row(92, "AMORT", "AMORT.DBF", "ST_DAT"),     bare_row(93, "UBEZP", "UBEZP.DBF", "ST_DAT"),
    bare_row(94, "STDOW", "STDOW.DBF", "ST_DAT"),     bare_row(95, "STDEKR", "STDEKR.DBF", "ST_DAT"),
    bare_row(100, "PLAM", "PLAM.DBF", "ST_DAT"),      bare_row(101, "PLAP", "PLAP.DBF", "ST_DAT"),
    bare_row(105, "INWM", "INWM.DBF", "ST_DAT"),      bare_row(106, "INWP", "INWP.DBF", "ST_DAT"),
    bare_row(107, "PACZFK", "PACZFK.DBF", "ST_DAT"),
};

}  // namespace

const CatalogModule& ke_st() {
    static const CatalogModule m{"KE_ST", kKeStRows, false};
    return m;
}

}  // namespace hr::catalog
