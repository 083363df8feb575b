// Catalogue module KE_KPR (revenue and expense book).
#include "catalog/catalog_rows.hpp"

namespace hr::catalog {

namespace {

// The tables by id, alias, DBF and class only: their indexes and fields are the owning module's.
constexpr TableRow kKeKprRows[] = {
    bare_row(114, "KSO", "KPRKSO.DBF", "15_KPR"),      bare_row(116, "PACZKA", "PACZKA.DBF", "15_KPR"),
    bare_row(115, "OR", "KPRROCZ.DBF", "15_KPR"),      bare_row(168, "DEFPLK", "DEFPLK.DBF", "15_KPR"),
    bare_row(169, "PATHDEF", "PATHDEF.DBF", "15_KPR"), bare_row(31, "SP", "KPRSP.DBF", "15_KPR"),
    bare_row(32, "PKO", "KPRPKO.DBF", "15_KPR"),
};

}  // namespace

const CatalogModule& ke_kpr() {
    static const CatalogModule m{"KE_KPR", kKeKprRows, false};
    return m;
}

}  // namespace hr::catalog
