// Catalogue module KE_FINANSE (finance and accounting).
#include "catalog/catalog_rows.hpp"
#include "catalog/tables/row_functions.hpp"

namespace hr::catalog {

namespace {

// The algorithm and report definition tables are named by the catalogue PRIVATEs of the caller.
void complete_alg(Descriptor& d) { d.dbf = catalog_private_text("AZB") + ".ALG"; }
// Replaces the row's placeholder "NAZWADBF.RIF" with the real name: if the PRIVATE NAZWADBF holds
// "ZEST", d.dbf becomes "ZEST.RIF". The PRIVATE has to be set before this runs, because the name
// is worked out at that moment and a later change does not reach this descriptor.
void complete_rif(Descriptor& d) { d.dbf = catalog_private_text("NAZWADBF") + ".RIF"; }
// Reads the same PRIVATE as complete_rif, so with "ZEST" tables 140 and 144 become "ZEST.RIF" and
// "ZEST.EDY". A caller that switches NAZWADBF between completing the two gets files of different
// base names.
void complete_edy(Descriptor& d) { d.dbf = catalog_private_text("NAZWADBF") + ".EDY"; }

// The tables by id, alias, DBF and class only: their indexes and fields are the owning module's.
constexpr TableRow kKeFinanseRows[] = {
    bare_row(125, "WZOR", "FKWZOR.DBF", "00_FIN"),
    bare_row(120, "ATRYB", "ATRYB.DBF", "01_RA1"),
    bare_row(122, "DEFPLK", "DEFPLK.DBF", "01_BA1"),
    bare_row(149, "SLOWSPEC", "SLOWSPEC.DBF", "01_BA1"),
    bare_row(147, "SLOWNIKI", "SLOWNIKI.DBF", "01_BA1"),
    bare_row(148, "SLOWDEF", "SLOWDEF.DBF", "01_BA1"),
    bare_row(123, "DOWOD", "DOW_KBO.DBF", "01_DO1"),
    bare_row(124, "DOWOD", "DOW_PK.DBF", nullptr),
    bare_row(128, "KONTAP", "KONTAP.DBF", "01_BA1"),
    bare_row(129, "PACZKA", "KORBO.DBF", "01_DO1"),
    bare_row(130, "KOSZTY", "KOSZTY.DBF", "01_BA1"),
    bare_row(231, "PLANB", "PLANB.DBF", "01_BA1"),
    bare_row(131, "KSO", "KSO.DBF", "01_BA1"),
    bare_row(145, "NOWEKSO", "KSO.DBF", "01_BA1"),
    bare_row(132, "NOWEKONT", "NOWEKONT.DBF", "01_BA1"),
    bare_row(133, "OBRMC", "OBRMC.DBF", "01_BA1"),
    bare_row(134, "OBRROCZ", "OBRROCZ.DBF", "01_BA1"),
    bare_row(135, "PACZKA", "PACZKA.DBF", nullptr),
    bare_row(136, "PP", "PPK.DBF", "01_BA1"),
    bare_row(138, "ROZLICZ", "ROZLICZ.DBF", "01_BA1"),
    {141, "ALG", nullptr, nullptr, "AZB.ALG", nullptr, "01_RA5", {}, {}, 0, false, complete_alg},
    bare_row(142, "ALGWZO", "ALG.WZO", "01_RA5"),
    bare_row(143, "PAR", "PAR.WZO", "01_RA5"),
    {140, "GENRAP", nullptr, nullptr, "NAZWADBF.RIF", nullptr, "01_RA1", {}, {}, 0, false, complete_rif},
    {144, "RAP", nullptr, nullptr, "NAZWADBF.EDY", nullptr, "01_RA1", {}, {}, 0, false, complete_edy},
    bare_row(137, "ROBMC", "ROBMC.DBF", nullptr),
    bare_row(126, "FROB", "FROB.DBF", nullptr),
    bare_row(139, "RRR", "RRR.DBF", nullptr),
    bare_row(121, "BLPOL", "BLPOL.DBF", nullptr),
    bare_row(146, "ROBFK", "ROBFK.DBF", nullptr),
    bare_row(118, "GROSZKSO", "GROSZKSO.DBF", "01_BA1"),
    bare_row(119, "GROSZROZ", "GROSZROZ.DBF", "01_BA1"),
    bare_row(117, "RDZN", "RDZIENN.DBF", "01_BA1"),
    bare_row(256, "SFJMI", "SFJMI.DBF", "01_RA1"),
    bare_row(257, "SFJMA", "SFJMA.DBF", "01_RA1"),
    bare_row(258, "SFJIN", "SFJIN.DBF", "01_RA1"),
};

}  // namespace

// Hands out one shared module object by reference, so callers see the same instance on every call
// and must not free it.
const CatalogModule& ke_finanse() {
    // Built on the first call, which C++ guarantees happens once even with several threads. The
    // last argument is false here, whereas KE_FAKTURY, the module tied to the extended catalogue
    // switch, passes true.
    static const CatalogModule m{"KE_FINANSE", kKeFinanseRows, false};
    return m;
}

}  // namespace hr::catalog
