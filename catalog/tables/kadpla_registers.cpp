// Absences, leave, calendars, the code dictionary, tax offices, user-defined registers, the form catalogue and the
// printout field dictionary, with complete field lists; and the payroll tables the module reads, which the payroll
// module describes and keeps up to date (indexes only: never created or upgraded from here).
#include "catalog/tables/kadpla_tables.hpp"

namespace hr::catalog {

namespace {

// Describes these tables as constant data, with no logic beyond one accessor. Each table has an
// array of index rows and, where this module keeps the structure, an array of field rows;
// kKadplaRegistersRows ties them to an id, alias, directory and class, and kadpla_register_rows
// hands out the result. Index keys, filters and fill values are xBase expressions held as text, so
// the C++ compiler does not check the field names in them: renaming a field means changing each
// expression that uses it.
constexpr const char* kKal = "00_KAL";
// Class of the two printout dictionaries, OPISY and OPISYPL; the calendar tables use kKal and the
// other rows kZa2.
constexpr const char* kZa3 = "00_ZA3";

// Absences.
constexpr IndexRow kAbsencIdx[] = {{"ABDAT.NTX", "FIELD->NREWID+DTOS(FIELD->DATA1)"},
                                   {"ABDATD.NTX", "FIELD->NREWID+STR(DESCEND(FIELD->DATA1))"}};
// DATA1 is part of both keys. ABDAT runs oldest first through DTOS, while ABDATD runs newest
// first: DESCEND turns a date into a number that shrinks as the date grows, and STR makes it text
// that can be joined to NREWID. A seek must build its key the same way.
constexpr FieldRow kAbsencFields[] = {{"NREWID", 'C', 6, 0},    {"DATA1", 'D', 8, 0},  {"DATA2", 'D', 8, 0},
                                      {"TYP_ABSEN", 'C', 2, 0}, {"KODCH", 'C', 2, 0},  {"ARBG", 'N', 7, 2},
                                      {"DNI", 'N', 4, 0},       {"ROZLICZ", 'N', 4, 0}};

// Leave rows. Rows older than SPROZL were settled in days, except the hours-based balance rows "BZ".
constexpr IndexRow kUrlopIdx[] = {
    {"URLOP.NTX", "FIELD->NREWID+STR(DESCEND(FIELD->DURLOD))"},
    {"URLOPK.NTX", "FIELD->NREWID+FIELD->KODU+STR(DESCEND(FIELD->DURLOD))"},
    {"URLOPR.NTX", "FIELD->NREWID+FIELD->KODU+FIELD->RECZNIE+STR(DESCEND(FIELD->DURLOD))"}};
// The SPROZL fill reads KODU from the same row. KODU is three characters wide, so the code is
// stored as "BZ " and ALLTRIM must strip the blank before the exact == can match: "BZ " gives "G",
// any other code gives a blank.
constexpr FieldRow kUrlopFields[] = {{"NREWID", 'C', 6, 0},
                                     {"DURLOD", 'D', 8, 0},
                                     {"KODU", 'C', 3, 0},
                                     {"DNIU", 'N', 4, 0},
                                     {"RBGU", 'N', 7, 2},
                                     {"OPISU", 'C', 40, 0},
                                     {"UZYTK", 'C', 2, 0},
                                     {"RECZNIE", 'C', 1, 0},
                                     {"SPROZL", 'C', 1, 0, fill_expr("IIF(ALLTRIM(FIELD->KODU)==\"BZ\",\"G\",\" \")")}};

// Calendar groups and days.
constexpr IndexRow kKalengrIdx[] = {{"KALENGR.NTX", "FIELD->GRUPA"}};
// The fill text is an expression, so a bare 8 is a number, as the numeric DOBRBG needs; it is
// stored as 8.00.
constexpr FieldRow kKalengrFields[] = {
    {"GRUPA", 'C', 3, 0}, {"NAZWA", 'C', 20, 0}, {"DOBRBG", 'N', 5, 2, fill_const("8")}};
// GRUPA takes its full three characters in the key, so group "S" on 1 March 2024 is "S  20240301".
// A seek with an unpadded group would miss the day.
constexpr IndexRow kKalenIdx[] = {{"KALEN.NTX", "FIELD->GRUPA+DTOS(FIELD->DZIEN)"}};
// The inner quotes make the GRUPA fill a character value, unlike the bare 8 in KALENGR. GRUPA has
// the same type and width in both tables, so a group's value can start a KALEN key as it stands.
constexpr FieldRow kKalenFields[] = {{"GRUPA", 'C', 3, 0, fill_const("\"S\"")},
                                     {"DZIEN", 'D', 8, 0},
                                     {"TYP", 'C', 1, 0},
                                     {"GODZOD", 'N', 5, 2},
                                     {"GODZDO", 'N', 5, 2},
                                     {"GODZOD1", 'N', 5, 2},
                                     {"GODZDO1", 'N', 5, 2},
                                     {"GODZOD2", 'N', 5, 2},
                                     {"GODZDO2", 'N', 5, 2},
                                     {"GODZOD3", 'N', 5, 2},
                                     {"GODZDO3", 'N', 5, 2}};

// Code dictionary; orders 3 and 4 hold the active codes only.
constexpr IndexRow kKodyIdx[] = {{"KODY.NTX", "STR(FIELD->TYPKO,2)+FIELD->KOD"},
                                 {"KODYZUS.NTX", "STR(FIELD->TYPKO,2)+FIELD->DODAT"},
                                 {"KODYAKT.NTX", "STR(FIELD->TYPKO,2)+FIELD->KOD", "FIELD->AKTYWNY=\" \""},
                                 {"KODYLP.NTX", "STR(FIELD->TYPKO,2)+FIELD->LP+FIELD->KOD", "FIELD->AKTYWNY=\" \""}};
// STR(TYPKO,2) pads the type to two places, so type 5 with code "AB" has the key " 5AB" plus four
// blanks, and type 5 sorts before 12. A blank AKTYWNY means active; other values drop the row from
// KODYAKT and KODYLP, yet KODY and KODYZUS still find it. LP is text, so "10" sorts before "2"
// unless the numbers are padded.
constexpr FieldRow kKodyFields[] = {{"TYPKO", 'N', 2, 0},  {"KOD", 'C', 6, 0},     {"OPIS", 'C', 50, 0},
                                    {"OPIS2", 'C', 50, 0}, {"DODAT", 'C', 10, 0},  {"DODAT2", 'C', 6, 0},
                                    {"LP", 'C', 3, 0},     {"AKTYWNY", 'C', 1, 0}, {"MAXDL", 'N', 3, 0}};

// Tax offices.
constexpr IndexRow kUskarbIdx[] = {{"USKOD.NTX", "FIELD->KODUS"}, {"USMIASTO.NTX", "FIELD->MIASTO"}};
// USMIASTO sorts MIASTO as stored, without the upper() that the form catalogue uses for names, so
// letter case affects both order and seeks.
constexpr FieldRow kUskarbFields[] = {{"KODUS", 'C', 6, 0},   {"NAZWAUS", 'C', 30, 0}, {"KOD", 'C', 5, 0},
                                      {"MIASTO", 'C', 20, 0}, {"WOJEWOD", 'C', 20, 0}, {"ULICA", 'C', 25, 0},
                                      {"NRDOM", 'C', 7, 0},   {"BANK", 'C', 40, 0},    {"NRRACH", 'C', 40, 0},
                                      {"KONTOKS", 'C', 13, 0}};

// User-defined registers and their entries.
constexpr IndexRow kDefesIdx[] = {{"DEFES.NTX", "FIELD->NRES"}};
// NRES links a register to its entries in EWIDEF. Keep its type and width equal in both tables,
// since it is a part of both EWIDEF keys.
constexpr FieldRow kDefesFields[] = {{"NRES", 'C', 2, 0},   {"NAZWAES", 'C', 25, 0}, {"DATA2DE", 'L', 1, 0},
                                     {"OBD2DE", 'L', 1, 0}, {"KODDE", 'L', 1, 0},    {"DLKODDE", 'N', 2, 0},
                                     {"NRPDOD", 'N', 1, 0}, {"FORMES", 'C', 7, 0},   {"NRWSWPRES", 'C', 3, 0}};
// Both orders put the newest entry first within one register and employee. EWIDEFKO goes through a
// register employee by employee, EWIDEFNE through an employee register by register, so a seek on
// the leading field alone finds the start of either group.
constexpr IndexRow kEwidefIdx[] = {{"EWIDEFKO.NTX", "FIELD->NRES+FIELD->NREWID+STR(DESCEND(DATA1ES))"},
                                   {"EWIDEFNE.NTX", "FIELD->NREWID+FIELD->NRES+STR(DESCEND(DATA1ES))"}};
// UWAGIES is a memo: its ten characters in the DBF only point to text kept in EWIDEF.DBT. That is
// why this table's row names a second file, and the two must be moved or copied together.
constexpr FieldRow kEwidefFields[] = {{"NRES", 'C', 2, 0},    {"NREWID", 'C', 6, 0}, {"DATA1ES", 'D', 8, 0},
                                      {"DATA2ES", 'D', 8, 0}, {"KODES", 'C', 15, 0}, {"OPISES", 'C', 50, 0},
                                      {"UWAGIES", 'M', 10, 0}};

// Form catalogue: orders 1-2 hold the personnel module's forms, 3-4 the payroll module's.
constexpr IndexRow kFormulIdx[] = {{"KAFORMKP.NTX", "FIELD->FORMULARZ+FIELD->PLIKF", "FIELD->DOVUR"},
                                   {"KAFORMKN.NTX", "FIELD->FORMULARZ+upper(FIELD->NAZWAF)", "FIELD->DOVUR"},
                                   {"KAFORMPP.NTX", "FIELD->FORMULARZ+FIELD->PLIKF", "FIELD->PLACE"},
                                   {"KAFORMPN.NTX", "FIELD->FORMULARZ+upper(FIELD->NAZWAF)", "FIELD->PLACE"}};
// DOVUR and PLACE are the filters of the four orders. A form with both set shows up in all of
// them, and one with neither shows up in none, though its record is still in the table.
constexpr FieldRow kFormulFields[] = {
    {"PLIKF", 'C', 7, 0}, {"NAZWAF", 'C', 50, 0}, {"FORMULARZ", 'C', 3, 0}, {"DOVUR", 'L', 1, 0}, {"PLACE", 'L', 1, 0}};

// Field dictionaries of user-defined printouts (this module's and the payroll module's).
constexpr IndexRow kOpisyIdx[] = {{"OPISY.NTX", "FIELD->KOLEJN"}};
// KOLEJN is text, so positions sort properly only when padded to equal length. ZBIOR7 to ZBIOR11
// come after ALGOL, so the ZBIOR fields cannot be walked as one run of adjacent columns.
constexpr FieldRow kOpisyFields[] = {
    {"KOLEJN", 'C', 3, 0}, {"OPIS", 'C', 40, 0},  {"POLE", 'C', 10, 0},   {"DLUG", 'N', 3, 0},
    {"TYP", 'C', 1, 0},    {"NAGL1", 'C', 25, 0}, {"NAGL2", 'C', 25, 0},  {"ZBIORR", 'C', 10, 0},
    {"ZBIOR1", 'C', 1, 0}, {"ZBIOR2", 'C', 1, 0}, {"ZBIOR3", 'C', 1, 0},  {"ZBIOR4", 'C', 1, 0},
    {"ZBIOR5", 'C', 1, 0}, {"ZBIOR6", 'C', 1, 0}, {"ALGOL", 'C', 80, 0},  {"ZBIOR7", 'C', 1, 0},
    {"ZBIOR8", 'C', 1, 0}, {"ZBIOR9", 'C', 1, 0}, {"ZBIOR10", 'C', 1, 0}, {"ZBIOR11", 'C', 1, 0}};
// Same key as OPISY, but the table row gives no field list, so only the index is described here.
constexpr IndexRow kOpisyplIdx[] = {{"OPISYPL.NTX", "FIELD->KOLEJN"}};

// Payroll sums and list headers.
constexpr IndexRow kPlasumIdx[] = {{"PLASUMI.NTX", "_FIELD->NREWID+_FIELD->STU+_FIELD->RRMM+_FIELD->SLP"},
                                   {"PLASUMM.NTX", "_FIELD->STU+_FIELD->RRMM+_FIELD->SLP"},
                                   {"PLASUMN.NTX", "_FIELD->NREWID+DESCEND(_FIELD->STU+_FIELD->RRMM+_FIELD->SLP)"},
                                   {"PLASUMW.NTX", "_FIELD->NREWID+_FIELD->STUW+_FIELD->RMWYPL+_FIELD->SLP"},
                                   {"PLASUMR.NTX", "_FIELD->STUW+_FIELD->RMWYPL+_FIELD->SLP"}};
// STU+RRMM+SLP identifies a list here just as in PLASUMM, which lets a header lead to its sums.
// NAG2LP groups by STAN first, so changing STAN while walking that order moves the record to
// another place in it.
constexpr IndexRow kNagllpIdx[] = {{"NAG1LP.NTX", "FIELD->STU+FIELD->RRMM+FIELD->SLP"},
                                   {"NAG2LP.NTX", "FIELD->STAN+FIELD->STU+FIELD->RRMM+FIELD->SLP"}};

// An empty {} in the last place marks a table whose fields are not described here: OPISYPL, PLASUM
// and NAGLLP. Order numbers follow the position in the index arrays, so inserting an index in the
// middle renumbers those after it. Rows are not sorted by id.
constexpr TableRow kKadplaRegistersRows[] = {
    {155, "ABSENC", "DIRSYS", kKadpla, "ABSENC.DBF", nullptr, kZa2, kAbsencIdx, kAbsencFields},
    {179, "URLOP", "DIRSYS", kKadpla, "URLOP.DBF", nullptr, kZa2, kUrlopIdx, kUrlopFields},
    {171, "KALENGR", "DIRSYS", kKadpla, "KALENGR.DBF", nullptr, kKal, kKalengrIdx, kKalengrFields},
    {165, "KALEN", "DIRSYS", kKadpla, "KALEN.DBF", nullptr, kKal, kKalenIdx, kKalenFields},
    {164, "KODY", "DIRSYS", kKadpla, "KODY.DBF", nullptr, kZa2, kKodyIdx, kKodyFields},
    {167, "USKARB", "DIRSYS", kKadpla, "USKARB.DBF", nullptr, kZa2, kUskarbIdx, kUskarbFields},
    {236, "DEFES", "DIRSYS", kKadpla, "DEFES.DBF", nullptr, kZa2, kDefesIdx, kDefesFields},
    {237, "EWIDEF", "DIRSYS", kKadpla, "EWIDEF.DBF", "EWIDEF.DBT", kZa2, kEwidefIdx, kEwidefFields},
    {241, "FORMUL", "DIRSYS", kKadpla, "KAFORMUL.DBF", nullptr, kZa2, kFormulIdx, kFormulFields},
    {166, "OPISY", "DIRSYS", kInst, "OPISY.DBF", nullptr, kZa3, kOpisyIdx, kOpisyFields},
    {215, "OPISYPL", "DIRSYS", kInst, "OPISYPL.DBF", nullptr, kZa3, kOpisyplIdx, {}},
    {163, "PLASUM", "DIRSYS", kKadpla, "PLASUM.DBF", nullptr, kZa2, kPlasumIdx, {}},
    {152, "NAGLLP", "DIRPL", kKadpla, "NAGLLP.DBF", nullptr, kZa2, kNagllpIdx, {}},
};

}  // namespace

// The span points at a constant array with static storage, so it stays valid for the whole run and
// nothing is copied.
std::span<const TableRow> kadpla_register_rows() { return kKadplaRegistersRows; }

}  // namespace hr::catalog
