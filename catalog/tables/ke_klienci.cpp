// Catalogue module KE_KLIENCI (customers).
#include "catalog/catalog_rows.hpp"

namespace hr::catalog {

namespace {

// Declares the customer tables as constant data and hands them out as one catalogue module. A few
// tables carry their own index and field lists; the rest go through bare_row() with just an id,
// alias, DBF and class. The lists stand before the row table because its initialisers name them,
// and the row table in turn goes to the module in ke_klienci(). Index keys, conditions and fill
// values are xBase expressions held as text, so the C++ compiler does not check the field names in
// them: when a field is renamed or dropped, those strings have to be searched as well.
constexpr const char* kBa0 = "04_BA0";
constexpr const char* kBa1 = "04_BA1";
constexpr const char* kDo1 = "06_DO1";

// Countries: always opened with an explicit folder (the personnel module keeps its copy in its own data folder).
constexpr IndexRow kKrajpIdx[] = {{"KRAJP.NTX", "FIELD->KODKRAJU"}};
// UE is worked out by TOUE() from KODKRAJU, so its fill needs a record that already holds its
// country code. KODKRAJU is also the whole key of KRAJP.NTX, which makes its two characters the
// width of the index key.
constexpr FieldRow kKrajpFields[] = {{"KODKRAJU", 'C', 2, 0},
                                     {"OPIS", 'C', 30, 0},
                                     {"UE", 'L', 1, 0, fill_expr("TOUE(FIELD->KODKRAJU)")},
                                     {"OBYW", 'C', 25, 0}};

// Customers: the customer module creates the table (its code KLIENT C 15 and the name and address lines are its
// own); these are the fields its later versions added.
constexpr IndexRow kKlIdx[] = {{"KLIENCIK.NTX", "FIELD->KLIENT"},
                               {"KLIENCIM.NTX", "FIELD->MIASTO+FIELD->KLIENT"},
                               {"KLDOSTAW.NTX", "FIELD->KLIENT", "FIELD->DOSTAWCA"},
                               {"KLODBIOR.NTX", "FIELD->KLIENT", "FIELD->ODBIORCA"},
                               {"KLRODZAJ.NTX", "FIELD->KLRODZAJ+FIELD->KLIENT", "!EMPTY(FIELD->KLRODZAJ)"},
                               {"KLNIP.NTX", "cyfry(FIELD->NIP)"},
                               {"KLNRKONT.NTX", "FIELD->NUMER_K"},
                               {"KLIROZR.NTX", "FIELD->KLIENT", "FIELD->DOROZRACH"},
                               {"KLFILIE.NTX", "FIELD->CENTRALA+FIELD->TEAM+FIELD->KLIENT", "!EMPTY(FIELD->CENTRALA)"},
                               {"KLOPIEKUN.NTX", "FIELD->TEAM+FIELD->KLIENT"},
                               {"KLNRRB1.NTX", "cyfry(FIELD->NRRACHBANK)"}};
// KLIENT is in most of the index keys above but not in this list, because it comes with the table.
// Fill text is an xBase literal or expression of the field's own type, hence the inner quotes
// around POLSKA and the bare .T. and 0. Some fills read other fields: a record with DNDLUG 14 gets
// DNDLUGK 14, and NRRACHBANK takes the first element of what SEEKACCOUNT() finds for KONTO, as
// xBase arrays count from 1. A numeric width includes the decimal point, so N 17,2 leaves 14
// places before it, one of them needed for a minus sign.
constexpr FieldRow kKlFields[] = {{"PESEL", 'C', 11, 0},
                                  {"REGON", 'C', 9, 0},
                                  {"NIP", 'C', 14, 0},
                                  {"ROZRACH", 'C', 1, 0},
                                  {"UWAGI", 'C', 30, 0},
                                  {"NUMER_K", 'C', 13, 0},
                                  {"KREDYTNA", 'N', 17, 2},
                                  {"KREDYTZO", 'N', 17, 2},
                                  {"DOSTAWCA", 'L', 1, 0},
                                  {"ODBIORCA", 'L', 1, 0},
                                  {"KLRODZAJ", 'C', 1, 0},
                                  {"TELEFON", 'C', 40, 0},
                                  {"NRRACHBANK", 'C', 80, 0, fill_expr("SEEKACCOUNT(FIELD->KONTO)[1]")},
                                  {"KONTO", 'C', 80, 0},
                                  {"KOD_RAB", 'C', 2, 0},
                                  {"BEZFAK", 'C', 1, 0},
                                  {"GMINA", 'C', 20, 0},
                                  {"POWIAT", 'C', 30, 0},
                                  {"TELEX", 'C', 50, 0},
                                  {"WWW", 'C', 40, 0},
                                  {"OSWODB", 'L', 1, 0},
                                  {"OSWDATA", 'D', 8, 0},
                                  {"OSWDATADO", 'D', 8, 0},
                                  {"PFRON", 'L', 1, 0},
                                  {"PFRDATA", 'D', 8, 0},
                                  {"PFRDATADO", 'D', 8, 0},
                                  {"PCHRON", 'L', 1, 0},
                                  {"FORMAZAP", 'C', 3, 0},
                                  {"DOROZRACH", 'L', 1, 0, fill_const(".T.")},
                                  {"CENTRALA", 'C', 15, 0},
                                  {"TEAM", 'C', 10, 0},
                                  {"MIASTO", 'C', 25, 0},
                                  {"AW_KODPOCZ", 'C', 10, 0},
                                  {"AW_MIASTO", 'C', 25, 0},
                                  {"AW_ULICA", 'C', 50, 0},
                                  {"KRAJ", 'C', 20, 0, fill_const("\"POLSKA\"")},
                                  {"WALUTA", 'C', 3, 0, fill_expr("WALKL()")},
                                  {"UWAGI_SK", 'C', 53, 0},
                                  {"DNDLUG", 'N', 3, 0},
                                  {"UE_KRAJ", 'C', 2, 0},
                                  {"DNDLUGK", 'N', 3, 0, fill_expr("FIELD->DNDLUG")},
                                  {"DATAPOCZ", 'D', 8, 0},
                                  {"ZGODA", 'L', 1, 0},
                                  {"NR_UZYTK1", 'C', 2, 0},
                                  {"CENANAWZ", 'L', 1, 0, fill_const(".T.")},
                                  {"RODZCENY", 'C', 1, 0},
                                  {"BANKFA", 'C', 3, 0},
                                  {"FORMFA", 'C', 12, 0},
                                  {"NKOPIE", 'N', 2, 0},
                                  {"KONC1OD", 'D', 8, 0},
                                  {"KONC1DO", 'D', 8, 0},
                                  {"KONC2OD", 'D', 8, 0},
                                  {"KONC2DO", 'D', 8, 0},
                                  {"KONC3OD", 'D', 8, 0},
                                  {"KONC3DO", 'D', 8, 0},
                                  {"KONC4OD", 'D', 8, 0},
                                  {"KONC4DO", 'D', 8, 0},
                                  {"ILN", 'C', 13, 0},
                                  {"SPRZAM", 'C', 1, 0},
                                  {"DOD", 'C', 1, 0},
                                  {"OPKWP", 'C', 2, 0},
                                  {"OPKWY", 'C', 2, 0},
                                  {"OPBWP", 'C', 2, 0},
                                  {"OPBWY", 'C', 2, 0},
                                  {"RODZFA", 'C', 2, 0},
                                  {"RODZDO", 'C', 2, 0},
                                  {"CENAPOD", 'C', 1, 0, fill_const("\"T\"")},
                                  {"EXPORT", 'C', 1, 0, fill_const("\"N\"")},
                                  {"CENAM", 'N', 2, 0, fill_const("0")},
                                  {"FAKELOD", 'D', 8, 0},
                                  {"FAKELDO", 'D', 8, 0},
                                  {"DOAKCW", 'L', 1, 0},
                                  {"ZWAKCW", 'C', 1, 0},
                                  {"NAZWA1", 'C', 45, 0},
                                  {"NAZWA2", 'C', 45, 0},
                                  {"NAZWA3", 'C', 45, 0},
                                  {"KONC1", 'C', 10, 0},
                                  {"KONC2", 'C', 10, 0},
                                  {"KONC3", 'C', 10, 0},
                                  {"KONC4", 'C', 10, 0},
                                  {"SRTRAN", 'C', 3, 0},
                                  {"MKASOWA", 'L', 1, 0},
                                  {"DATZGO", 'D', 8, 0},
                                  {"NRDOWOS", 'C', 10, 0},
                                  {"JPK_TP", 'L', 1, 0}};

// The customers' bank accounts, in the install folder.
constexpr IndexRow kImpklIdx[] = {{"IMPKLR.NTX", "FIELD->RACHUNEK+FIELD->KLIENT"},
                                  {"IMPKL.NTX", "FIELD->KLIENT+FIELD->RACHUNEK"}};
// KLIENT has the 15 characters of the customer code and RACHUNEK the 80 of NRRACHBANK in the
// customer table, so values fit both ways. The two indexes join the same fields in opposite order,
// which gives 95-character keys for finding a customer by account or the accounts of a customer.
constexpr FieldRow kImpklFields[] = {
    {"KLIENT", 'C', 15, 0}, {"RACHUNEK", 'C', 80, 0}, {"OPER_WPL", 'C', 2, 0}, {"OPER_WYPL", 'C', 2, 0}};

// The initialisers are positional, so a value put one place off lands in another member. KL is the
// one row here that ends in true; it is also the one whose field list leaves out the fields the
// table is created with. IMPKL gives kInst twice and no class, while KL and KRAJP leave those two
// places null and give a class instead. The ids do not ascend, so a search by id cannot count on
// sorted rows.
constexpr TableRow kKeKlienciRows[] = {
    {33, "KL", nullptr, nullptr, "KLIENCI.DBF", nullptr, kBa0, kKlIdx, kKlFields, 0, true},
    bare_row(63, "KLR", "KLRODZAJ.DBF", kBa0),
    bare_row(34, "RO", "ROZMOW1.DBF", kBa1),
    bare_row(35, "HI", "HISTOR1.DBF", kBa1),
    bare_row(302, "PROJ", "PROJEKTY.DBF", kBa1),
    bare_row(303, "SNIP", "SNIP.DBF", kBa1),
    bare_row(305, "SBL", "SBL.DBF", kBa1),
    bare_row(50, "BRANZE", "BRANZE.DBF", "08_KBR"),
    bare_row(51, "KC_KLI", "KC_KLI.DBF", kDo1),
    bare_row(216, "KL_CEN", "KL_CEN.DBF", kDo1),
    bare_row(28, "KL_RAB", "KL_RAB.DBF", kDo1),
    bare_row(238, "PROM", "PROMOCJE.DBF", kDo1),
    bare_row(239, "PROMK", "PROM_KL.DBF", kDo1),
    bare_row(240, "PROMP", "PROM_KC.DBF", kDo1),
    bare_row(214, "KRABATK", "KRABATK.DBF", kBa0),
    bare_row(29, "KLIMIT", "KLIMIT.DBF", kDo1),
    bare_row(55, "REKLAM", "REKLAM.DBF", kBa1),
    bare_row(17, "KLOS", "KLOSOBY.DBF", kBa0),
    bare_row(19, "TEAM", "KLTEAM.DBF", kBa0),
    bare_row(244, "KODP", "KODP.DBF", kBa0),
    {259, "IMPKL", kInst, kInst, "IMPKL.DBF", nullptr, nullptr, kImpklIdx, kImpklFields},
    {225, "KRAJP", nullptr, nullptr, "KRAJP.DBF", nullptr, kBa0, kKrajpIdx, kKrajpFields},
};

}  // namespace

// The module is built on the first call and the same object is returned afterwards; C++ guarantees
// that a static local is initialised once even when threads call together. The row table has
// static storage as well, so the rows outlive each user of the module.
const CatalogModule& ke_klienci() {
    static const CatalogModule m{"KE_KLIENCI", kKeKlienciRows, false};
    return m;
}

}  // namespace hr::catalog
