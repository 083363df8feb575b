// Catalogue module KE_FAKTURY (invoices and deliveries; only while the extended catalogue switch is on).
#include "catalog/catalog_rows.hpp"

namespace hr::catalog {

namespace {

// The tables by id, alias, DBF and class only: their indexes and fields are the owning module's.
constexpr TableRow kKeFakturyRows[] = {
    bare_row(36, "FA", "FAKTURY.DBF", "03_BA1"),    bare_row(37, "FP", "FAKTURYP.DBF", "03_BA1"),
    bare_row(103, "FX", "FADOPAR.DBF", "03_BA1"),   bare_row(104, "FXP", "FADOPARP.DBF", "03_BA1"),
    bare_row(40, "FA", "DOSTAWY.DBF", "03_BA2"),    bare_row(41, "FP", "DOSTAWYP.DBF", "03_BA2"),
    bare_row(229, "FAW", "FAKWNT.DBF", "03_BA2"),   bare_row(230, "FAWP", "FAKWNTP.DBF", "03_BA2"),
    bare_row(249, "FAW", "FAKWEW.DBF", "03_BA2"),   bare_row(250, "FAWP", "FAKWEWP.DBF", "03_BA2"),
    bare_row(100, "FAW", "FAKWIM.DBF", "03_BA2"),   bare_row(101, "FAWP", "FAKWIMP.DBF", "03_BA2"),
    bare_row(62, "KODYGR", "KODYGR.DBF", "04_KOD"), bare_row(213, "KODYXX", "KODYXX.DBF", "04_KOD"),
    bare_row(217, "IM", "IMPORT.DBF", "03_BA2"),    bare_row(218, "IMP", "IMPORTP.DBF", "03_BA2"),
    bare_row(219, "IMV", "IMPORTV.DBF", "03_BA2"),  bare_row(242, "OPAK", "OPAK_S.DBF", "03_BA1"),
    bare_row(110, "OPZW", "OPAKWS.DBF", "03_BA1"),  bare_row(112, "OPZW", "OPAKZS.DBF", "03_BA1"),
    bare_row(243, "OPAK", "OPAK_Z.DBF", "03_BA2"),  bare_row(111, "OPZW", "OPAKWZ.DBF", "03_BA2"),
    bare_row(224, "OPZW", "OPAKZZ.DBF", "03_BA2"),  bare_row(227, "FAZ", "FAZALICZ.DBF", "03_BA1"),
    bare_row(232, "FZF", "FAZALIFA.DBF", "03_BA1"), bare_row(228, "FAZ", "DOZALICZ.DBF", "03_BA2"),
    bare_row(233, "FZF", "DOZALIFA.DBF", "03_BA2"), bare_row(49, "SEFWZOR", "SEFWZOR.DBF", "00_SE0"),
};

}  // namespace

const CatalogModule& ke_faktury() {
    static const CatalogModule m{"KE_FAKTURY", kKeFakturyRows, true};
    return m;
}

}  // namespace hr::catalog
