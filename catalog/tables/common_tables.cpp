// The tables the catalogue root defines itself: the install directory's shared tables and a few without a fixed
// home. Unless a row says otherwise they live in the folder of DIRINST, else \TQ\INSTAL\.
#include "catalog/catalog_rows.hpp"

namespace hr::catalog {

namespace {

// Help.
constexpr FieldRow kHelpFields[] = {
    {"POLE", 'C', 10, 0}, {"SYSTEM", 'N', 2, 0}, {"LINIA", 'C', 80, 0}, {"TEKST", 'M', 10, 0}};
// POLE always fills its ten characters, so SYSTEM starts at position 11 of the key: "KWOTA" in
// system 5 is "KWOTA", five spaces, then " 5".
constexpr IndexRow kHelp1[] = {{"KELPHELP.NTX", "FIELD->POLE+STR(FIELD->SYSTEM,2,0)"}};
// The first entry is the same file and key as in kHelp1, so order 1 means the same under ids 1 and
// 2, while orders 2 to 4 belong to id 2 alone. The last two keys take the first 11 characters in
// upper case, the fourth from the memo text, so a search value must be upper-cased and padded to
// 11 before POLE is added.
constexpr IndexRow kHelp4[] = {{"KELPHELP.NTX", "FIELD->POLE+STR(FIELD->SYSTEM,2,0)"},
                               {"KELPHEL2.NTX", "STR(FIELD->SYSTEM,2,0)+FIELD->POLE"},
                               {"KELPHEL3.NTX", "UPPER(SUBSTR(FIELD->LINIA,1,11))+POLE+STR(FIELD->SYSTEM,2,0)"},
                               {"KELPHEL4.NTX", "UPPER(SUBSTR(FIELD->TEKST,1,11))+POLE+STR(FIELD->SYSTEM,2,0)"}};

// Users.
constexpr FieldRow kUzytkFields[] = {
    {"NR_UZYTK", 'C', 2, 0},
    {"IDENT", 'C', 8, 0},
    {"NAZWISKO", 'C', 20, 0},
    {"KATALOG", 'C', 40, 0},
    {"HASLO", 'N', 9, 0},
    {"UPR", 'C', 20, 0},
    {"SETS", 'C', 100, 0},
    {"GROUPS", 'C', 100, 0},
    {"KASAZAPLA", 'C', 3, 0},
    {"DR_FISK", 'C', 30, 0},
    {"WYDRUK", 'C', 26, 0, fill_const("\"11111111111111111111111111\"")},
    {"AKTYWNY", 'L', 1, 0, fill_const(".T.")},
    {"NRMOD", 'N', 2, 0},
    {"HASLO_A2", 'C', 128, 0}};  // the password's Argon2id hash (encoded); empty for a user not yet migrated
// The third item of a row is the index's condition: UZYTKA holds active users only, UZYTKALL has
// the same key for everyone. TableUse takes order 1 by default, so an inactive user is not found
// by number there; that needs order 3. Order 2 has no condition and finds inactive users by IDENT
// too.
constexpr IndexRow kUzytkIdx[] = {{"UZYTKA.NTX", "FIELD->NR_UZYTK", "FIELD->AKTYWNY"},
                                  {"UZYTKID.NTX", "FIELD->IDENT"},
                                  {"UZYTKALL.NTX", "FIELD->NR_UZYTK"}};

// User parameters.
constexpr FieldRow kUzpFields[] = {{"NR_UZYTK", 'C', 2, 0}, {"KATEX", 'C', 15, 0}, {"UWAGI", 'C', 40, 0}};
// The two-character user number leads, so a search with it alone reaches the first of that user's
// rows and the rest follow by KATEX.
constexpr IndexRow kUzpIdx[] = {{"UZYTKP.NTX", "FIELD->NR_UZYTK+FIELD->KATEX"}};

// Data schema and table types: indexes only.
constexpr IndexRow kSchIdx[] = {{"SCHEMAT.NTX", "FIELD->TYP_ZB+FIELD->NAZWA_POLA"}};
// The table rows using these two sets give no field list, so the fields named in the keys must
// already be in the installed files. Both orders group by SYSTEM first; the second then keeps the
// tables of one ZM_DIR together.
constexpr IndexRow kTzbIdx[] = {{"TYPYZB1.NTX", "FIELD->SYSTEM+FIELD->TYP_ZB+FIELD->NAZWA_ZB+FIELD->ZM_DIR"},
                                {"TYPYZB2.NTX", "FIELD->SYSTEM+FIELD->ZM_DIR+FIELD->TYP_ZB+FIELD->NAZWA_ZB"}};

// Password history.
constexpr FieldRow kPsswdFields[] = {
    {"NR_UZYTK", 'C', 2, 0}, {"PASSWD", 'N', 9, 0}, {"DATA", 'D', 8, 0}, {"PASSWD_A2", 'C', 128, 0}};
// The first order runs oldest to newest within a user, so the latest entry is the user's last. The
// second looks for one PASSWD value of a user and meets its newest use first, because Descend
// turns the date text round. Str to 9 matches the field's width; PASSWD_A2 is in neither key.
constexpr IndexRow kPsswdIdx[] = {{"UZPSSWDD.NTX", "FIELD->NR_UZYTK+DToS(FIELD->DATA)"},
                                  {"UZPSSWDP.NTX", "FIELD->NR_UZYTK+Str(FIELD->PASSWD, 9)+Descend(DToS(FIELD->DATA))"}};

// Form template: LINIA keeps the length of an existing file.
constexpr FieldRow kFormFields[] = {{"LINIA", 'C', 0, 0}, {"NRLINII", 'N', 4, 0}, {"ZNAKI", 'C', 42, 0}};
// STR pads the number to four places, which keeps text order equal to number order: "   9" comes
// before "  10", while unpadded "10" would come before "9".
constexpr IndexRow kFormIdx[] = {{"FORM.NTX", "str(FIELD->NRLINII,4,0)"}};

// Error log.
constexpr FieldRow kErrFields[] = {{"NS", 'C', 3, 0},     {"DATE", 'D', 8, 0},      {"TIME", 'C', 8, 0},
                                   {"ERROR", 'C', 20, 0}, {"LOCATION", 'C', 20, 0}, {"OPERATION", 'C', 40, 0},
                                   {"MEMO", 'M', 10, 0}};

// Currencies and rates.
constexpr FieldRow kWalutyFields[] = {
    {"WALUTA", 'C', 3, 0},
    {"NAZWA", 'C', 20, 0},
    {"SKROT", 'C', 10, 0},
    {"KRAJ", 'C', 20, 0},
    {"KURS", 'N', 11, 4},
    {"DATA", 'D', 8, 0},
    {"P_EURO", 'N', 16, 8},
    {"TYP_WAL", 'C', 1, 0, fill_expr("IIF(FIELD->WALUTA==\"ZLS\" .OR. FIELD->WALUTA==\"ZLN\",\"S\",\"P\")")},
    {"JEDNOSTKA", 'N', 5, 0, fill_const("1")}};
// The bare three-character code is the whole key, and the same code leads the first key of the
// rates table, so a value found here can start a search there.
constexpr IndexRow kWalutyIdx[] = {{"WALUTY.NTX", "FIELD->WALUTA"}};
// The rates have the shape of KURS in kWalutyFields: N 11,4 leaves six digits before the point, so
// 999999.9999 is the largest value, and a rate fits either table unrounded.
constexpr FieldRow kKursyFields[] = {{"WALUTA", 'C', 3, 0},
                                     {"DATA", 'D', 8, 0},
                                     {"TABELA_KUR", 'C', 5, 0},
                                     {"KURS_ZAKUP", 'N', 11, 4},
                                     {"KURS_SPRZE", 'N', 11, 4},
                                     {"KURS_SRED", 'N', 11, 4},
                                     {"JEDNOSTKA", 'N', 5, 0, fill_const("1")}};
// DESCEND puts the newest date first, so a search for a code alone lands on its latest rate. A
// soft search for a code and a day lands on that day or the nearest earlier one: with rates of 2
// and 5 January, 4 January gives the one of 2 January. The caller must still compare WALUTA, since
// a day before the first rate runs on into the next currency. The second order lists all
// currencies of a day together.
constexpr IndexRow kKursyIdx[] = {{"KURS_KOD.NTX", "FIELD->WALUTA+descend(dtos(FIELD->data))"},
                                  {"KURS_DAT.NTX", "descend(dtos(FIELD->DATA))+FIELD->WALUTA"}};

// Data sets, their items, data directories, departments, register codes.
constexpr FieldRow kHeadFields[] = {
    {"SET", 'N', 6, 0}, {"NAME", 'C', 40, 0}, {"SYSTEMS", 'C', 40, 0}, {"SYMBOL", 'C', 4, 0}, {"SETGROUP", 'C', 15, 0}};
// The name key joins 15, 4 and 40 characters and upper-cases the whole, so a search value needs
// the group padded to 15 and the same upper-casing. SSS is called inside the key, so the
// expression evaluator must know it and its result must not change while index files built with it
// exist.
constexpr IndexRow kHeadIdx[] = {{"SETHNAME.NTX", "UPPER(FIELD->SETGROUP+FIELD->SYMBOL+FIELD->NAME)"},
                                 {"SETHSET.NTX", "SSS(FIELD->SET)"}};
// Each row ties a SET number of SETHEADS to a CLASS number of SETCLASS. TYPE has six characters,
// the length of a class code such as "05_WAL".
constexpr FieldRow kItemFields[] = {{"SET", 'N', 6, 0}, {"CLASS", 'N', 6, 0}, {"TYPE", 'C', 6, 0}};
// The first order goes from a set to its item of a wanted type, or with the set number alone
// through all its items; the second goes the other way, from a class to the sets that use it.
constexpr IndexRow kItemIdx[] = {{"SETISET.NTX", "SSS(FIELD->SET)+FIELD->TYPE"}, {"SETICLAS.NTX", "SSS(FIELD->CLASS)"}};
// CLASS and TYPE have the widths they have in kItemFields; change them in both places or the
// values no longer match.
constexpr FieldRow kClassFields[] = {
    {"CLASS", 'N', 6, 0}, {"NAME", 'C', 40, 0}, {"TYPE", 'C', 6, 0}, {"PATH", 'C', 40, 0}};
// SETCTDZI has the key of SETCTYPE but holds only the three types in its condition: "03_BA2" is
// contained in the list and gets in, "05_WAL" is not. PATH is not upper-cased in SETCTPAT, unlike
// NAME in its neighbours, so a path must be searched in the case it was stored.
constexpr IndexRow kClassIdx[] = {
    {"SETCCLAS.NTX", "SSS(FIELD->CLASS)"},
    {"SETCTYPE.NTX", "FIELD->TYPE+UPPER(FIELD->NAME)"},
    {"SETCTPAT.NTX", "FIELD->TYPE+FIELD->PATH"},
    {"SETCTDZI.NTX", "FIELD->TYPE+UPPER(FIELD->NAME)", "FIELD->TYPE$\"03_BA1|03_BA2|03_BA5\""}};
// The expression fills read the record being filled. RECNO() gives each row its own GROUP, 7 for
// record 7, and SETGROUP's 15 characters fit NAZWA1 and NAZWAF1 uncut. The WALUTA fill depends on
// the day it runs, not on the record: "ZLN" from 1 January 1995 on.
constexpr FieldRow kGroupFields[] = {{"SETGROUP", 'C', 15, 0},
                                     {"NAME", 'C', 20, 0, fill_func("CAT_FILL_GROUPTYPE")},
                                     {"PREFIX", 'C', 4, 0},
                                     {"ACCOUNT", 'C', 4, 0},
                                     {"GROUP", 'N', 6, 0, fill_expr("RECNO()")},
                                     {"PATH", 'C', 30, 0},
                                     {"NAZWA1", 'C', 35, 0, fill_expr("FIELD->SETGROUP")},
                                     {"NAZWA2", 'C', 35, 0},
                                     {"NAZWA3", 'C', 35, 0},
                                     {"KOD_POCZ", 'C', 10, 0},
                                     {"MIASTO", 'C', 20, 0},
                                     {"ULICA", 'C', 50, 0},
                                     {"TELEFON", 'C', 20, 0},
                                     {"FAX", 'C', 20, 0},
                                     {"NIP", 'C', 14, 0},
                                     {"NAZWAF1", 'C', 60, 0, fill_expr("FIELD->SETGROUP")},
                                     {"NAZWAF2", 'C', 60, 0},
                                     {"NAZWAF3", 'C', 60, 0},
                                     {"NAZWAF4", 'C', 60, 0},
                                     {"NAZWAF5", 'C', 60, 0},
                                     {"NAZWAF6", 'C', 60, 0},
                                     {"NAZWAF7", 'C', 60, 0},
                                     {"WALUTA", 'C', 3, 0, fill_expr("IIF(DATE()<STOD(\"19950101\"),\"ZLS\",\"ZLN\")")},
                                     {"REGON", 'C', 14, 0},
                                     {"WOJ", 'C', 20, 0},
                                     {"POWIAT", 'C', 20, 0},
                                     {"GMINA", 'C', 20, 0},
                                     {"ULICA1", 'C', 50, 0},
                                     {"NRDOMU", 'C', 10, 0},
                                     {"NRLOKALU", 'C', 10, 0},
                                     {"POCZTA", 'C', 20, 0},
                                     {"KODUS", 'C', 4, 0},
                                     {"PATHJPK", 'C', 50, 0},
                                     {"MAIL", 'C', 50, 0},
                                     {"KRS", 'C', 14, 0}};
// SETGROUP is not upper-cased here, though SETHNAME upper-cases it, so the same mixed-case group
// can stand in a different place in the two tables' orders.
constexpr IndexRow kGroupIdx[] = {{"SETGGROU.NTX", "FIELD->SETGROUP+FIELD->NAME"},
                                  {"SETGNUM.NTX", "SSS(FIELD->GROUP)"}};
// CLASS has the N 6 of kClassFields, which lets SSS give equal keys on both sides.
constexpr FieldRow kDeptsFields[] = {{"TYPE", 'C', 1, 0},  {"DEPT", 'C', 6, 0},     {"NAME", 'C', 20, 0},
                                     {"CLASS", 'N', 6, 0}, {"BACCOUNT", 'C', 5, 0}, {"STATE", 'C', 1, 0}};
// DEPT leads, so a search with the padded, upper-cased code finds a department whatever its TYPE;
// TYPE only separates rows with the same code and keeps its case.
constexpr IndexRow kDeptsIdx[] = {{"SETDDEPT.NTX", "UPPER(FIELD->DEPT)+FIELD->TYPE"},
                                  {"SETDCLAS.NTX", "SSS(FIELD->CLASS)"}};

// Automatic cash desks.
constexpr FieldRow kAkasaFields[] = {
    {"SET", 'N', 6, 0}, {"NR_UZYTK", 'C', 2, 0}, {"KODF", 'C', 1, 0}, {"KASAZAPLA", 'C', 3, 0}, {"CZYBANK", 'L', 1, 0}};
// SSS gets the width 6 as a second argument here. KODF comes last, so set and user together reach
// all of that user's rows in the set.
constexpr IndexRow kAkasaIdx[] = {{"AUTOKASA.NTX", "SSS(FIELD->SET,6)+FIELD->NR_UZYTK+KODF"}};

// Form graphics.
constexpr FieldRow kFormGFields[] = {{"FLAGS", 'C', 1, 0}, {"PATHF", 'C', 80, 0},   {"LEFT", 'N', 5, 0},
                                     {"TOP", 'N', 5, 0},   {"WIDTH_CH", 'N', 5, 0}, {"HEIGHT_CH", 'N', 5, 0},
                                     {"WIDTH", 'N', 5, 0}, {"HEIGHT", 'N', 5, 0},   {"UNDER_TXT", 'L', 1, 0}};
// Within one FLAGS value the pictures come from top to bottom, then left to right; the padding to
// five places puts 9 before 10.
constexpr IndexRow kFormGIdx[] = {{"FORM_G.NTX", "FIELD->FLAGS+str(FIELD->TOP,5,0)+str(FIELD->LEFT,5,0)"}};

// Lock registry.
constexpr FieldRow kLocksFields[] = {{"PROC_ID", 'N', 12, 0}, {"TABLE", 'C', 128, 0}, {"RECORD", 'N', 12, 0},
                                     {"USER_ID", 'C', 8, 0},  {"DATE_L", 'D', 8, 0},  {"TIME_L", 'C', 8, 0}};
// One order for each question: who has a record of a table locked, what a process holds, what a
// user holds. TABLE fills 128 characters, so in the first key the record number starts at position
// 129 and a shorter table name must be padded before it is added.
constexpr IndexRow kLocksIdx[] = {
    {"LOCKTBL.NTX", "FIELD->TABLE+STR(FIELD->RECORD,12,0)+FIELD->USER_ID"},
    {"LOCKPRTB.NTX", "STR(FIELD->PROC_ID,12,0)+FIELD->TABLE+STR(FIELD->RECORD,12,0)+FIELD->USER_ID"},
    {"LOCKUS.NTX", "FIELD->USER_ID+STR(FIELD->PROC_ID,12,0)+FIELD->TABLE+STR(FIELD->RECORD,12,0)"}};

// Several ids may share a file: 1 and 2 differ in their index lists, 10 to 12 are alike. The place
// of an index in its list is its order number, so new ones go at the end. An empty memo item
// leaves the memo file at its default name, as for KELPHELP and ERRORLOG; empty lists mean that
// nothing is laid down here about indexes or fields. The currency rows name no folder but carry
// the class code "05_WAL".
constexpr TableRow kCommonTablesRows[] = {
    {1, "KELPHELP", "DIRINST", kInst, "KELPHELP.DBF", nullptr, nullptr, kHelp1, kHelpFields},
    {2, "KELPHELP", "DIRINST", kInst, "KELPHELP.DBF", nullptr, nullptr, kHelp4, kHelpFields, 1},
    {3, "UZ", "DIRINST", kInst, "UZYTK.DBF", nullptr, nullptr, kUzytkIdx, kUzytkFields},
    {4, "UZP", "DIRINST", kInst, "UZYTKP.DBF", nullptr, nullptr, kUzpIdx, kUzpFields},
    {5, "SCH", "DIRINST", kInst, "SCHEMAT.DBF", nullptr, nullptr, kSchIdx, {}},
    {6, "TZB", "DIRINST", kInst, "TYPYZB.DBF", nullptr, nullptr, kTzbIdx, {}},
    {7, "MOD", "DIRINST", kInst, "MODULY.DBF", nullptr, nullptr, {}, {}},
    {9, "UZPSSWD", "DIRINST", kInst, "UZPSSWD.DBF", nullptr, nullptr, kPsswdIdx, kPsswdFields},
    {10, "FORM", nullptr, nullptr, "FORM.DBF", nullptr, nullptr, kFormIdx, kFormFields},
    {11, "FORM", nullptr, nullptr, "FORM.DBF", nullptr, nullptr, kFormIdx, kFormFields},
    {12, "FORM", nullptr, nullptr, "FORM.DBF", nullptr, nullptr, kFormIdx, kFormFields},
    {13, "ERR", nullptr, kInst, "ERRORLOG.DBF", nullptr, nullptr, {}, kErrFields},
    {15, "WKD", nullptr, nullptr, "WALUTY.DBF", nullptr, "05_WAL", kWalutyIdx, kWalutyFields},
    {16, "WKR", nullptr, nullptr, "KURSY.DBF", nullptr, "05_WAL", kKursyIdx, kKursyFields},
    {20, "HEAD", "DIRINST", kInst, "SETHEADS.DBF", nullptr, nullptr, kHeadIdx, kHeadFields},
    {21, "ITEM", "DIRINST", kInst, "SETITEMS.DBF", nullptr, nullptr, kItemIdx, kItemFields},
    {22, "CLASS", "DIRINST", kInst, "SETCLASS.DBF", nullptr, nullptr, kClassIdx, kClassFields},
    {23, "GROUP", "DIRINST", kInst, "SETGROUP.DBF", nullptr, nullptr, kGroupIdx, kGroupFields},
    {24, "DEPTS", "DIRINST", kInst, "SETDEPTS.DBF", nullptr, nullptr, kDeptsIdx, kDeptsFields},
    {56, "AKASA", "DIRINST", kInst, "AUTOKASA.DBF", nullptr, nullptr, kAkasaIdx, kAkasaFields},
    {248, "FORM_G", nullptr, nullptr, "FORM_G.DBF", nullptr, nullptr, kFormGIdx, kFormGFields},
    {500, "LOCKS", "DIRINST", kInst, "LOCKS.DBF", nullptr, nullptr, kLocksIdx, kLocksFields},
};

}  // namespace

// The span looks into a constant array that lives for the whole run, so callers may keep it and
// nothing is copied.
std::span<const TableRow> common_rows() { return kCommonTablesRows; }

}  // namespace hr::catalog
