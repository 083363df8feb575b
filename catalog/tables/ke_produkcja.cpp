// Catalogue module KE_PRODUKCJA (production).
#include "catalog/catalog_rows.hpp"

namespace hr::catalog {

namespace {

// The tables by id, alias, DBF and class only: their indexes and fields are the owning module's.
constexpr TableRow kKeProdukcjaRows[] = {
    bare_row(180, "ZP", "ZP.DBF", "13_BA1"),           bare_row(181, "ZPP", "ZPP.DBF", "13_BA1"),
    bare_row(182, "KW", "KWYR.DBF", "13_BA1"),         bare_row(27, "KWYRCZ", "KWYRCZ.DBF", "13_BA1"),
    bare_row(183, "EL", "EL.DBF", "13_BA1"),           bare_row(184, "GW", "GWAR.DBF", "13_BA1"),
    bare_row(185, "RP", "RPW.DBF", "13_BA1"),          bare_row(186, "NA", "NAPR.DBF", "13_BA4"),
    bare_row(187, "SNA", "SNAPR.DBF", "13_BA4"),       bare_row(188, "RNA", "RODZNAPR.DBF", "13_BA4"),
    bare_row(189, "TE", "TECHN.DBF", "13_BA1"),        bare_row(190, "TEP", "TECHNP.DBF", "13_BA1"),
    bare_row(26, "TECZ", "TECHNCZ.DBF", "13_BA1"),     bare_row(191, "DZ", "DZIAL.DBF", "13_BA1"),
    bare_row(195, "PLAN", "PLAN.DBF", "13_BA1"),       bare_row(196, "PRORAP", "RAPN.DBF", "13_BA1"),
    bare_row(197, "PRORAPB", "RAPB.DBF", "13_BA1"),    bare_row(198, "PRORAPM", "RAPM.DBF", "13_BA1"),
    bare_row(199, "PRORAPS", "RAPP.DBF", "13_BA1"),    bare_row(208, "PRORAPO", "RAPO.DBF", "13_BA1"),
    bare_row(209, "PRORAPE", "RAPE.DBF", "13_BA1"),    bare_row(204, "WKALK", "WKALK.DBF", "13_BA1"),
    bare_row(205, "WKALKW", "WKALKPW.DBF", "13_BA1"),  bare_row(206, "WKALKS", "WKALKPS.DBF", "13_BA1"),
    bare_row(207, "WKALKZ", "WKALKPZ.DBF", "13_BA1"),  bare_row(201, "KOSZTY", "KOSZTYP.DBF", "13_BA1"),
    bare_row(202, "TYPYKO", "TYPYKOSZ.DBF", "13_BA1"), bare_row(203, "GRUPYSU", "GRUPYSUR.DBF", "13_BA1"),
    bare_row(192, "KOM", "KOM.DBF", "13_BA4"),         bare_row(193, "STN", "STAN.DBF", "13_BA4"),
    bare_row(194, "RPL", "RODZPEL.DBF", "13_BA4"),     bare_row(109, "WKALKCZ", "WKALKCZ.DBF", "13_BA1"),
    bare_row(220, "MA", "MASZYNY.DBF", "13_BA1"),      bare_row(221, "ST", "STANOW.DBF", "13_BA1"),
    bare_row(222, "STP", "STANOWP.DBF", "13_BA1"),     bare_row(223, "TESP", "TECHNSP.DBF", "13_BA1"),
    bare_row(234, "WYR", "WYR.DBF", "13_BA1"),         bare_row(301, "KUK", "KUK.DBF", "13_BA1"),
};

}  // namespace

// Wraps the production rows in a module that is built on the first call and shared by later ones.
// The rows are not in order of id: 27 follows 182 and 26 follows 190, so a search by id has to
// look at each row. Alias and DBF name are separate things and must not be swapped: DZIAL.DBF has
// the alias DZ here, while in KE_ST the alias DZIAL belongs to DZIALY.DBF.
const CatalogModule& ke_produkcja() {
    // The last argument is false, as in the other modules except KE_UMOWY, the one that depends on
    // the extended catalogue switch. The row array is a constant with static storage, so it is
    // ready before the first call.
    static const CatalogModule m{"KE_PRODUKCJA", kKeProdukcjaRows, false};
    return m;
}

}  // namespace hr::catalog
