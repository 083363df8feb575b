// Catalogue module KE_MAGAZYN (warehouse).
#include "catalog/catalog_rows.hpp"
#include "catalog/tables/row_functions.hpp"

namespace hr::catalog {

namespace {

// Describes the warehouse tables as constant rows, two of them with indexes and fields of their
// own, and returns them as one module. The widths that depend on the product code SWW are not
// settled by the constants: one field names SWW where a number would stand, and the width of SWW
// in the product name table is written by complete_kcnazwy() from DLIND(). The row of that table
// carries the function, so its field list gives the final shape only after the function has run on
// the descriptor.
constexpr const char* kBa2 = "05_BA2";

// Products: the warehouse module creates the table and fixes the width of its code SWW; these are the fields its
// later versions added.
constexpr IndexRow kKcIdx[] = {{"KC.NTX", "FIELD->SWW"},
                               {"KCN.NTX", "UPPER(FIELD->NAZWA)"},
                               {"KCS.NTX", "FIELD->SIGP"},
                               {"KCO.NTX", "FIELD->SWW", "!EMPTY(FIELD->WSK_OP)"},
                               {"KC5.NTX", "FIELD->SWW", "FIELD->TOWAR==\"N\".OR.FIELD->STANAKT>0"},
                               {"KC6.NTX", "UPPER(FIELD->NAZWA)", "FIELD->TOWAR==\"N\".OR.FIELD->STANAKT>0"}};
// OPAK takes both width and decimals from SWW: with an 8-character SWW it is 8 wide too and can
// hold a whole product code. The fill of ZMCEN reads the field itself, keeps the first five
// characters and sets the other five to zeros, so "ABCDE" becomes "ABCDE00000"; run on a full
// value, it resets characters 6 to 10. STANAKT, tested by KC5 and KC6, is not listed, so like SWW
// it has to come with the table. Those two indexes take a product with TOWAR "N" at any stock
// level, and others only while STANAKT is above 0.
constexpr FieldRow kKcFields[] = {{"RODZT", 'C', 10, 0},
                                  {"KONTOMAT", 'C', 3, 0},
                                  {"NAZWA", 'C', 40, 0},
                                  {"NAZWA1", 'C', 40, 0},
                                  {"DATAPOCZ", 'D', 8, 0},
                                  {"DATAROZ", 'D', 8, 0},
                                  {"DATAPRZY", 'D', 8, 0},
                                  {"CENAZA", 'N', 17, 2},
                                  {"CENAHB", 'N', 17, 2},
                                  {"CENAH", 'N', 17, 2},
                                  {"CENAD", 'N', 17, 2},
                                  {"CENAAKT", 'N', 17, 2},
                                  {"CENA_ZL", 'N', 17, 2},
                                  {"K_POB", 'C', 2, 0},
                                  {"K_VAT", 'C', 2, 0},
                                  {"UWAGI", 'C', 30, 0},
                                  {"CENA_WAL", 'N', 13, 2},
                                  {"WALUTA", 'C', 3, 0},
                                  {"TOWAR", 'C', 1, 0},
                                  {"SWW_KU", 'C', 14, 0},
                                  {"K_MAD", 'C', 2, 0},
                                  {"K_MAH", 'C', 2, 0},
                                  {"SIGP", 'C', 25, 0},
                                  {"DOSTAWCA", 'C', 15, 0},
                                  {"JEDNMIARY", 'C', 6, 0},
                                  {"JEDNMIARY2", 'C', 6, 0},
                                  {"JEDNMIARY3", 'C', 6, 0},
                                  {"PRZEL_JM2", 'N', 10, 4},
                                  {"PRZEL_JM3", 'N', 10, 4},
                                  {"WSK_MIG", 'L', 1, 0},
                                  {"CENAM", 'N', 17, 2},
                                  {"DATZMCEN", 'D', 8, 0},
                                  {"ZMCEN", 'C', 10, 0, fill_expr("LEFT(FIELD->ZMCEN,5)+\"00000\"")},
                                  {"K_MAM", 'C', 2, 0},
                                  {"WSK_OP", 'L', 1, 0},
                                  {"OPAK", 'C', "SWW", "SWW"},
                                  {"IL_OPAK", 'N', 4, 0},
                                  {"WAGA", 'N', 12, 3},
                                  {"KUBATURA", 'N', 12, 3},
                                  {"AKTYWNY", 'L', 1, 0},
                                  {"KODCN", 'C', 8, 0},
                                  {"KRAJPOCH", 'C', 2, 0},
                                  {"JMUE", 'C', 1, 0},
                                  {"KCKONTO4", 'C', 13, 0},
                                  {"DOD", 'C', 5, 0},
                                  {"BEZRAB", 'N', 6, 2},
                                  {"K_FUN", 'C', 2, 0},
                                  {"P_AKCW", 'N', 9, 4},
                                  {"P_TONA", 'N', 9, 4, fill_const("1")},
                                  {"VATOO", 'L', 1, 0},
                                  {"KONCES", 'L', 1, 0},
                                  {"TOWARUE", 'L', 1, 0},
                                  {"LASTUZ", 'C', 2, 0},
                                  {"DATZMIA", 'D', 8, 0},
                                  {"VATOOLIM", 'L', 1, 0},
                                  {"CENAJP", 'N', 17, 2},
                                  {"ILOSCJP", 'N', 13, 3},
                                  {"SKROTJP", 'C', 6, 0},
                                  {"UWAGI_SK", 'C', 53, 0},
                                  {"WAGAT", 'N', 9, 4},
                                  {"WAGAA", 'N', 9, 4},
                                  {"WAGAP", 'N', 9, 4},
                                  {"WSK_MPP", 'L', 1, 0},
                                  {"GTU", 'C', 2, 0}};

// Product names in other languages: the first name of each product, and all of them.
constexpr IndexRow kKcnazwyIdx[] = {{"KCNAZWY.NTX", "FIELD->SWW+KRAJP+NR", "FIELD->NR==\"\x01\""},
                                    {"KCNAZW2.NTX", "FIELD->SWW+KRAJP+NR"}};
// SWW has to stay the first field, because complete_kcnazwy() addresses it as fields[0]; the 5
// given here is overwritten. NR holds its number as a character code, so the first name has code 1
// and not the digit "1", which is what the condition of KCNAZWY.NTX compares with. With an
// 8-character SWW the keys are 8+2+1 = 11 characters long.
constexpr FieldRow kKcnazwyFields[] = {
    {"SWW", 'C', 5, 0}, {"KRAJP", 'C', 2, 0}, {"NR", 'C', 1, 0}, {"OPISPOZ", 'C', 50, 0}};

// The product code takes the width the installed product table has.
void complete_kcnazwy(Descriptor& d) { d.fields[0].len.value = DLIND(); }

// KCNAZWY spells out 0 and false only to reach the last place, where its completing function goes,
// since positional initialisers cannot skip a member. KC belongs to class 05_BA1, not to the
// 05_BA2 of kBa2 that many of its neighbours use, so the constant cannot replace the literal. KS
// has no class at all.
constexpr TableRow kKeMagazynRows[] = {
    bare_row(75, "KODYPR", "KODYPR.DBF", "08_KPR"),
    {71, "KC", nullptr, nullptr, "KC.DBF", nullptr, "05_BA1", kKcIdx, kKcFields, 0, true},
    {18, "KCNAZWY", nullptr, nullptr, "KCNAZWY.DBF", nullptr, kBa2, kKcnazwyIdx, kKcnazwyFields, 0, false,
     complete_kcnazwy},
    bare_row(72, "KM", "KM.DBF", kBa2),
    bare_row(73, "KMP", "KMP.DBF", kBa2),
    bare_row(84, "KMR", "KMR.DBF", kBa2),
    bare_row(74, "KS", "KS.DBF", nullptr),
    bare_row(83, "JORG", "JORG.DBF", "08_KJO"),
    bare_row(70, "GMWZOR", "GMWZOR.DBF", "00_MAG"),
    bare_row(108, "OP", "RODZOP.DBF", "08_KOP"),
    bare_row(87, "LISTIW", "LISTIW.DBF", kBa2),
    bare_row(85, "IM", "INWENT.DBF", kBa2),
    bare_row(88, "LISTPRZE", "LISTPRZE.DBF", kBa2),
    bare_row(86, "PM", "PRZECENY.DBF", kBa2),
    bare_row(89, "HP", "HIPRO.DBF", kBa2),
    bare_row(90, "KKRES", "KODYKRES.DBF", kBa2),
    bare_row(48, "SUBI", "SUBSTYT.DBF", kBa2),
    bare_row(54, "SWWKU", "SWWKU.DBF", kBa2),
    bare_row(57, "KODYUE", "KODYUE.DBF", kBa2),
    bare_row(247, "RTOW", "RTOW.DBF", kBa2),
};

}  // namespace

// Builds the module once, on the first call. The completing function is only stored with its row
// here; neither it nor DLIND() runs in this call.
const CatalogModule& ke_magazyn() {
    static const CatalogModule m{"KE_MAGAZYN", kKeMagazynRows, false};
    return m;
}

}  // namespace hr::catalog
