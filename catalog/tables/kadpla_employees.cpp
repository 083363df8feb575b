// The employee table and the tables kept per employee. Field lists are complete (a fresh installation creates the
// tables from them); widths the suite's installed tables leave open are the smallest that hold what the system
// writes, so the structure check never rewrites a suite table that already holds them.
#include "catalog/tables/kadpla_tables.hpp"

namespace hr::catalog {

namespace {

// The employee register relies on these order numbers.
constexpr IndexRow kPracowIdx[] = {{"PRNREK.NTX", "FIELD->ZWOLN+FIELD->NREWID"},
                                   {"PRNAZK.NTX", "FIELD->ZWOLN+FIELD->NAZWISKO+FIELD->IMIE"},
                                   {"PRDNAZK.NTX", "FIELD->ZWOLN+FIELD->DZIAL+FIELD->NAZWISKO"},
                                   {"PRNREP.NTX", "FIELD->AKTYWNY+FIELD->NREWID"},
                                   {"PRNAZP.NTX", "FIELD->AKTYWNY+FIELD->NAZWISKO+FIELD->IMIE"},
                                   {"PRDNRP.NTX", "FIELD->AKTYWNY+FIELD->DZIAL+FIELD->NREWID"},
                                   {"PRDNAZP.NTX", "FIELD->AKTYWNY+FIELD->DZIAL+FIELD->NAZWISKO"},
                                   {"PRNREWID.NTX", "FIELD->NREWID"},
                                   {"PRNAZWIM.NTX", "FIELD->NAZWISKO+FIELD->IMIE"}};

// URLOP less the statutory entitlement for the school years, the seniority start, the dismissal date or today and
// the additional days (the leave rules register LICZURLNAL).
constexpr const char* kPozostajeFill =
    "FIELD->URLOP-LICZURLNAL(FIELD->LATAN,FIELD->D_ST,IIF(FIELD->ZWOLN==\"T\",FIELD->D_ZW,DATE()),FIELD->URLDOD)";

// Eight of the nine orders above start with a flag, a department behind it or a name; only order 8
// finds an employee by NREWID alone. Under order 1, TableUse's default, the search value must
// begin with ZWOLN. The POZOSTAJE fill reads URLOP, LATAN, D_ST, ZWOLN, D_ZW and URLDOD of the
// same record, and for someone not dismissed its result depends on the day it runs. It may go
// below zero: URLOP 20 against an entitlement of 26 gives -6, and the four places hold down to
// -999.
constexpr FieldRow kPracowFields[] = {
    {"NREWID", 'C', 6, 0},
    {"ZWOLN", 'C', 1, 0},
    {"AKTYWNY", 'C', 1, 0},
    {"NAZWISKO", 'C', 31, 0},
    {"IMIE", 'C', 15, 0},
    {"IMIE2", 'C', 15, 0},
    {"NAZW_POPR", 'C', 20, 0},
    {"IMIEO", 'C', 15, 0},
    {"IMIEM", 'C', 15, 0},
    {"PLEC", 'C', 1, 0},
    {"D_UR", 'D', 8, 0},
    {"MIEJUR", 'C', 20, 0},
    {"PESEL", 'C', 11, 0},
    {"NIP", 'C', 13, 0},
    {"CZYNIP", 'C', 1, 0},
    {"REZYDENT", 'C', 1, 0},
    {"DO_NR", 'C', 10, 0},
    {"DO_WYD", 'C', 28, 0},
    {"DO_DWYD", 'D', 8, 0},
    {"DO_WA", 'D', 8, 0},
    {"PASP_NR", 'C', 10, 0},
    {"PASP_WA", 'D', 8, 0},
    {"PASPWZUS", 'C', 1, 0},
    {"KOD", 'C', 5, 0},
    {"MIASTO", 'C', 20, 0},
    {"ULICA", 'C', 25, 0},
    {"NRDOM", 'C', 7, 0},
    {"NRMIE", 'C', 4, 0},
    {"POCZTA", 'C', 20, 0},
    {"GMINA", 'C', 25, 0},
    {"POWIAT", 'C', 20, 0},
    {"WOJEWOD", 'C', 20, 0},
    {"AKRAJ", 'C', 15, 0},
    {"SKRPOCZ", 'C', 10, 0},
    {"TELEFON", 'C', 20, 0},
    {"EMAIL", 'C', 50, 0},
    // correspondence address
    {"KKOD", 'C', 5, 0},
    {"KMIASTO", 'C', 20, 0},
    {"KULICA", 'C', 25, 0},
    {"KNRDOM", 'C', 7, 0},
    {"KNRMIE", 'C', 4, 0},
    {"KKRAJ", 'C', 15, 0},
    // registered address
    {"ZKOD", 'C', 5, 0},
    {"ZGMINA", 'C', 25, 0},
    {"ZMIASTO", 'C', 20, 0},
    {"ZULICA", 'C', 25, 0},
    {"ZNRDOM", 'C', 7, 0},
    {"ZNRMIE", 'C', 4, 0},
    {"ZKRAJ", 'C', 15, 0},
    {"KRAJ", 'C', 15, 0},
    {"DZIAL", 'C', 6, 0},
    {"D_DEZA", 'D', 8, 0},
    {"D_ZW", 'D', 8, 0},
    {"KODZWOLN", 'C', 2, 0},
    {"D_ROZWUM", 'D', 8, 0},
    {"D_ST", 'D', 8, 0},
    {"D_ST_Z", 'D', 8, 0},
    {"TYPPRACY", 'C', 2, 0},
    {"TYPUMOWY", 'C', 2, 0},
    {"D_UM", 'D', 8, 0},
    {"EMERYT", 'C', 1, 0},
    {"INWALIDA", 'N', 1, 0},
    // Listed twice: an installed four-character title is widened and gets its two digits.
    {"TYTUB", 'C', 4, 0},
    {"TYTUB", 'C', 6, 0, fill_func("CAT_FILL_TYTUB")},
    {"KALEN", 'C', 3, 0, fill_const("\"S\"")},
    {"WYKSZT", 'C', 2, 0},
    {"UCZEL", 'C', 20, 0},
    {"UCZRO", 'N', 4, 0},
    {"LATAN", 'N', 2, 0},
    {"ZAWODUCZ", 'C', 6, 0},
    {"ZAWODWYK", 'C', 6, 0},
    {"DYPLOM", 'C', 10, 0},
    {"STANCYW", 'C', 1, 0},
    {"JWOJ", 'C', 1, 0},
    {"OWOJ", 'C', 14, 0},
    {"KWOJ", 'C', 10, 0},
    {"NRDOK1", 'C', 15, 0},
    {"NRDOK2", 'C', 15, 0},
    {"D_DOK1", 'D', 8, 0},
    {"D_DOK2", 'D', 8, 0},
    {"NRDOK3", 'C', 15, 0},
    {"NRDOK4", 'C', 15, 0},
    {"URLOP", 'N', 3, 0},
    {"URLDOD", 'N', 2, 0},
    {"URLDOT", 'N', 2, 0},
    {"URLOPZ", 'N', 2, 0},
    {"POZOSTAJE", 'N', 4, 0, fill_expr(kPozostajeFill)},
    {"POZOSTRBG", 'N', 7, 2},
    {"URLOPZRBG", 'N', 6, 2},
    {"URLDODRBG", 'N', 7, 2},
    {"PROPURL", 'L', 1, 0, fill_const(".F.")},
    {"KODUS", 'C', 6, 0},
    {"PKO", 'C', 1, 0},
    {"PRZELEW", 'N', 10, 2},
    {"BANK", 'C', 40, 0},
    {"NRRACH", 'C', 40, 0},
    {"KUP", 'C', 1, 0},
    {"KUPI", 'N', 10, 2},
    {"ULGA", 'C', 1, 0},
    {"KASACH", 'C', 3, 0},
    {"FP", 'N', 5, 2},
    {"FO", 'N', 5, 2},
    {"UBEZ", 'N', 13, 2},
    {"FEP", 'C', 1, 0},
    {"FEPPR", 'N', 5, 2},
    {"PPE", 'C', 1, 0, fill_const("\"N\"")},
    {"ROCZPODST", 'C', 1, 0},
    {"PROC3FILAR", 'N', 5, 2},
    {"KWOT3FILAR", 'N', 13, 2},
    {"EMEPRPL", 'N', 5, 2},
    {"EMEPRUB", 'N', 5, 2},
    {"RENPRPL", 'N', 5, 2},
    {"RENPRUB", 'N', 5, 2},
    {"WYPPR", 'N', 5, 2},
    {"CHORPR", 'N', 5, 2},
    {"ZDROPPR", 'N', 5, 2},
    {"ZDROPR", 'N', 5, 2},
    {"FPMIN", 'C', 1, 0},
    {"FPZWOD", 'C', 6, 0},
    {"FPZWDO", 'C', 6, 0},
    {"FPZWOD2", 'C', 6, 0},
    {"FPZWOD3", 'C', 6, 0},
    {"FPZWOD4", 'C', 6, 0},
    {"FPZWOD5", 'C', 6, 0},
    {"FPZWDO2", 'C', 6, 0},
    {"FPZWDO3", 'C', 6, 0},
    {"FPZWDO4", 'C', 6, 0},
    {"FPZWDO5", 'C', 6, 0},
    {"FPZWILMC", 'N', 3, 0},
    {"FPZWZLEC", 'C', 1, 0},
    {"WSPDOCH", 'C', 1, 0},
    {"CZYUM", 'C', 1, 0},
    {"PWPISOWE", 'N', 13, 2},
    {"PWLP", 'C', 6, 0},
    {"PSKLADKA", 'N', 13, 2},
    {"PSLP", 'C', 6, 0},
    {"PWKLAD", 'N', 13, 2},
    {"NR_UZYTK", 'C', 2, 0},
    {"DATAPOCZ", 'D', 8, 0},
    {"ZGODA", 'L', 1, 0},
    {"NRARCHIW", 'N', 2, 0},
    {"UWAGI", 'M', 10, 0}};

// Yearly data: newest year first.
constexpr IndexRow kDanerokuIdx[] = {{"DRNRROK.NTX", "FIELD->NREWID+DESCEND(STR(FIELD->ROK,4))"},
                                     {"DRROKNR.NTX", "DESCEND(STR(FIELD->ROK,4))+FIELD->NREWID"}};
// A search with NREWID alone in the first order lands on the employee's latest year; for a given
// year the value must pass through DESCEND(STR(year,4)) as the key does. N 10,2 holds up to
// 9999999.99, and the N 13,2 totals three digits more. PDKOR2021 and PDKORZ2021 have no decimals,
// so an amount stored there loses its fraction. Names such as SUMEMERYT0 already use the ten
// characters a DBF field name may have, so they cannot be lengthened.
constexpr FieldRow kDanerokuFields[] = {
    {"NREWID", 'C', 6, 0},     {"ROK", 'N', 4, 0},         {"ODOCHOD", 'N', 10, 2},   {"OZLEC", 'N', 10, 2},
    {"S_KUP", 'N', 10, 2},     {"S_UPO", 'N', 10, 2},      {"ZALICZKA", 'N', 10, 2},  {"NDOCHOD", 'N', 10, 2},
    {"UPSPEC", 'N', 10, 2},    {"ROZUPS", 'N', 10, 2},     {"RPODATEK", 'N', 10, 2},  {"DNIZCHOR", 'N', 4, 0},
    {"DNIZCHOR0", 'N', 4, 0},  {"DNIZCHORZ", 'N', 4, 0},   {"SUMPODST", 'N', 13, 2},  {"SUMEMERYT", 'N', 13, 2},
    {"SUMRENTA", 'N', 13, 2},  {"SUMUBZDRO", 'N', 13, 2},  {"SUMPODST0", 'N', 13, 2}, {"SUMEMERYT0", 'N', 13, 2},
    {"SUMRENTA0", 'N', 13, 2}, {"SUMUBZDRO0", 'N', 13, 2}, {"OINNE", 'N', 13, 2},     {"GODZNAD", 'N', 7, 2},
    {"PROG1", 'C', 2, 0},      {"PROG2", 'C', 2, 0},       {"PROG3", 'C', 2, 0},      {"PROG4", 'C', 2, 0},
    {"MIESPROG1", 'C', 2, 0},  {"MIESPROG2", 'C', 2, 0},   {"MIESPROG3", 'C', 2, 0},  {"MIESPROG4", 'C', 2, 0},
    {"ROCZPODST", 'C', 1, 0},  {"ROCZPAUTO", 'C', 1, 0},   {"ROPIEKADZ", 'C', 1, 0},  {"PIT0", 'C', 1, 0},
    {"PIT0DATA", 'D', 8, 0},   {"S_UKS", 'N', 13, 2},      {"PDKOR2021", 'N', 13, 0}, {"PDKORZ2021", 'N', 13, 0}};

// Employment history in the firm: newest first.
constexpr IndexRow kPopsIdx[] = {{"POPS.NTX", "FIELD->NREWID+STR(DESCEND(FIELD->D_WYNZAS))"}};
// DESCEND of a date gives a number that falls as the date rises, and STR makes it text of fixed
// width that can follow NREWID. A search for a date must be built the same way; DTOS text would
// never match. NREWID alone finds the entry with the latest D_WYNZAS, which may still lie in the
// future. ETAT has one digit before the point and three after, so a half is 0.500 and 9.999 the
// limit.
constexpr FieldRow kPopsFields[] = {{"NREWID", 'C', 6, 0},   {"D_WYNZAS", 'D', 8, 0}, {"STANO", 'C', 6, 0},
                                    {"ETAT", 'N', 5, 3},     {"SGM", 'C', 1, 0},      {"KAR_PRA", 'C', 1, 0},
                                    {"GRWYNZAS", 'C', 3, 0}, {"WYNZAS", 'N', 13, 2},  {"GRDODFUN", 'C', 3, 0},
                                    {"PRDODFUN", 'N', 5, 1}, {"DODFUN", 'N', 13, 2},  {"GRPREREG", 'C', 3, 0},
                                    {"PRPREREG", 'N', 5, 1}, {"PREREG", 'N', 13, 2},  {"TYPUMOWY", 'C', 2, 0},
                                    {"D_UM", 'D', 8, 0},     {"D_ZW", 'D', 8, 0}};

// Previous employment: oldest first.
constexpr IndexRow kPopzIdx[] = {{"POPZ.NTX", "FIELD->NREWID+DTOS(FIELD->DATAP)"}};
// DTOS gives year, month and day as text, so plain text order is date order and no DESCEND is
// used. An empty DATAP becomes eight spaces and puts its row before the employee's dated ones.
// DATAZ is in no key, so filling it in later does not move the row.
constexpr FieldRow kPopzFields[] = {{"NREWID", 'C', 6, 0},    {"DATAP", 'D', 8, 0},  {"DATAZ", 'D', 8, 0},
                                    {"PRZYCZYNA", 'C', 2, 0}, {"NAZWA", 'C', 20, 0}, {"STAZ", 'C', 1, 0}};

// Disability history: its memo file is the default POPI.DBT beside the table.
constexpr IndexRow kPopiIdx[] = {{"POPI.NTX", "FIELD->NREWID+STR(DESCEND(FIELD->DINVOD))"}};
// The first row found for an employee is the one with the latest DINVOD, not necessarily the one
// in force: DINVDO is not in the key and has to be compared by the reader. MEMOINV's ten
// characters in the table only point to the text in the memo file, so the DBF and the DBT must be
// copied and moved together.
constexpr FieldRow kPopiFields[] = {{"NREWID", 'C', 6, 0},  {"DINVOD", 'D', 8, 0}, {"DINVDO", 'D', 8, 0},
                                    {"GINV", 'N', 1, 0},    {"OINV", 'C', 14, 0},  {"UINV", 'C', 40, 0},
                                    {"MEMOINV", 'M', 10, 0}};

// Family members.
constexpr IndexRow kRodzinaIdx[] = {{"RONRE.NTX", "FIELD->NREWID"}};
// The index has only NREWID, so all relatives of an employee share one key: a search finds the
// first, and the reader goes on while NREWID stays the same. Surname, first name, RPESEL and RNIP
// have the widths of the matching fields of kPracowFields (31, 15, 11 and 13), so a value copied
// between the tables is not cut. The inner quotes in the fills belong to the value: they make N a
// text, where a bare N would be read as a name.
constexpr FieldRow kRodzinaFields[] = {{"NREWID", 'C', 6, 0},
                                       {"NAZWR", 'C', 31, 0},
                                       {"IMIER", 'C', 15, 0},
                                       {"D_URR", 'D', 8, 0},
                                       {"POKREW", 'C', 1, 0},
                                       {"ZASRODZ", 'C', 1, 0},
                                       {"ZASPIEL", 'C', 1, 0},
                                       {"DODREH", 'C', 1, 0, fill_const("\"N\"")},
                                       {"DODWYP", 'C', 1, 0, fill_const("\"N\"")},
                                       {"DODDOJ", 'C', 1, 0, fill_const("\"N\"")},
                                       {"RPESEL", 'C', 11, 0},
                                       {"RNIP", 'C', 13, 0},
                                       {"ULGAPROR", 'C', 1, 0, fill_const("\"N\"")}};

// Employee loan fund loans.
constexpr IndexRow kKzpIdx[] = {{"KZP.NTX", "FIELD->NREWID+STR(DESCEND(FIELD->DPOZOD))"}};
// The key has the form of the POPS one, so NREWID alone reaches the loan with the latest DPOZOD
// and older ones follow; two loans of the same day have equal keys and must be told apart by their
// other fields. WARTPOZ, RATAPOZ and SPLACONO share N 13,2, so the amount repaid can reach the
// full loan without overflowing. PROCPOZ keeps one decimal: 4.25 does not fit exactly.
constexpr FieldRow kKzpFields[] = {{"NREWID", 'C', 6, 0},   {"DPOZOD", 'D', 8, 0},  {"DPOZDO", 'D', 8, 0},
                                   {"WARTPOZ", 'N', 13, 2}, {"PROCPOZ", 'N', 5, 1}, {"RATAPOZ", 'N', 13, 2},
                                   {"SPLATA1", 'C', 4, 0},  {"SPLATAO", 'C', 6, 0}, {"SPLACONO", 'N', 13, 2},
                                   {"CELPOZ", 'C', 40, 0}};

// Employee parameters with validity periods.
constexpr IndexRow kKaparIdx[] = {{"KAPAR.NTX", "_FIELD->NREWID+_FIELD->TYP+Str(Descend(_FIELD->DATAOD))"},
                                  {"KAPARD.NTX", "FIELD->NREWID+DTOS(FIELD->DATAOD)"}};
// In the first order a soft search for employee, TYP and a day finds the latest row starting no
// later than that day: with rows from 1 January and 1 July, 15 March gives the January one. The
// reader must then check that NREWID and TYP still match, as the search may run on into the next
// type or employee, and that DATADO has not passed. The second order leaves TYP out and lists an
// employee's rows of all types, oldest first. _FIELD means the same as FIELD in these keys.
constexpr FieldRow kKaparFields[] = {{"NREWID", 'C', 6, 0}, {"TYP", 'C', 2, 0},      {"DATAOD", 'D', 8, 0},
                                     {"DATADO", 'D', 8, 0}, {"WARTOSC", 'C', 10, 0}, {"WARTN", 'N', 13, 2}};

// NREWID is C 6 in all eight tables and leads most of their keys; another width must be set in
// every one of them and the indexes rebuilt, or employees no longer match their rows. POPS and
// POPI take their folder from DIRPS, KAPAR names no variable, the others use DIRSYS, so the tables
// of one employee need not lie in one folder. Only PERSONEL names its memo file. Alias and file
// name can differ, as PRACOW and PERSONEL do, and the ids are not in sequence: 52 stands between
// 158 and 156, so a row's place says nothing of its id.
constexpr TableRow kKadplaEmployeesRows[] = {
    {150, "PRACOW", "DIRSYS", kKadpla, "PERSONEL.DBF", "PERSONEL.DBT", kZa2, kPracowIdx, kPracowFields},
    {151, "DANEROKU", "DIRSYS", kKadpla, "DANEROKU.DBF", nullptr, kZa2, kDanerokuIdx, kDanerokuFields},
    {157, "POPS", "DIRPS", kKadpla, "POPS.DBF", nullptr, kZa2, kPopsIdx, kPopsFields},
    {158, "POPZ", "DIRSYS", kKadpla, "POPZ.DBF", nullptr, kZa2, kPopzIdx, kPopzFields},
    {52, "POPI", "DIRPS", kKadpla, "POPI.DBF", nullptr, kZa2, kPopiIdx, kPopiFields},
    {156, "RODZINA", "DIRSYS", kKadpla, "RODZINA.DBF", nullptr, kZa2, kRodzinaIdx, kRodzinaFields},
    {226, "KZP", "DIRSYS", kKadpla, "KZP.DBF", nullptr, kZa2, kKzpIdx, kKzpFields},
    {304, "KAPAR", nullptr, kKadpla, "KAPAR.DBF", nullptr, kZa2, kKaparIdx, kKaparFields},
};

}  // namespace

// The rows come in the order written above and stay valid for the whole run, as the span only
// points at the constant array; nobody has to free or copy them.
std::span<const TableRow> kadpla_employee_rows() { return kKadplaEmployeesRows; }

}  // namespace hr::catalog
