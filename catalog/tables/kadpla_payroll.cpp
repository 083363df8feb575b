// The payroll module's tables of the personnel data-set class: component types, the payroll lists (catalogued
// under template names: rr year, mm month, ss the list's symbol; callers give the real names), the benefit
// payments, the piece-work cards and their activities, and the contractors' bills and contracts. The payroll
// module owns them: the fields listed are those added in its later versions, so the structure check adds them to
// an installed table, while a missing table is left for the payroll module to create (all but those listed whole).
#include "catalog/tables/kadpla_tables.hpp"

namespace hr::catalog {

namespace {

// The component flags a later version added, filled from the component's kind: P_ST (subject to contributions),
// P_ZDR (health insurance), P_CHOR (sickness base) and P_PIT (tax form). The last two ask the payroll's own
// settings, only for the rows that need them (row_functions.hpp).
constexpr const char* kPStFill =
    "IIF(FIELD->WSK=\"+\",IIF(FIELD->RODZAJ=\"A\".OR.FIELD->RODZAJ=\"N\",\"N\","
    "IIF(FIELD->P_URL=\"T\".OR.FIELD->P_I=\"T\",\"T\",\"N\")),\" \")";
constexpr const char* kPZdrFill = "IIF(FIELD->WSK=\"+\",FIELD->P_I,\" \")";

constexpr IndexRow kTyIdx[] = {{"TYPY.NTX", "_FIELD->WSK+_FIELD->RODZAJ+_FIELD->TYP"}};
constexpr FieldRow kTyFields[] = {
    {"P_URL", 'C', 1, 0, fill_expr("IIF(FIELD->RODZAJ=\"N\",\"T\",\"N\")")},
    {"STAWKAPROC", 'N', 5, 1, fill_func("F_STPROC")},
    {"P_ST", 'C', 1, 0, fill_expr(kPStFill)},
    {"P_ZDR", 'C', 1, 0, fill_expr(kPZdrFill)},
    {"PRZEP", 'C', 1, 0, fill_const("\"N\"")},
    {"ALG", 'C', 3, 0},
    {"P_CHOR", 'C', 1, 0, fill_func("CAT_FILL_P_CHOR")},
    {"P_PIT", 'C', 1, 0, fill_func("CAT_FILL_P_PIT")},
};

constexpr IndexRow kMpIdx[] = {{"Lrrmmssi.NTX", "FIELD->NREWID"},
                               {"Lrrmmssn.NTX", "FIELD->NAZWISKO+FIELD->IMIE"},
                               {"Lrrmmssj.NTX", "FIELD->DZIAL+FIELD->NREWID"},
                               {"Lrrmmsso.NTX", "FIELD->DZIAL+FIELD->NAZWISKO"}};

constexpr IndexRow kMtIdx[] = {
    {"Lrrmmss_.NTX", "_FIELD->NREWID+_FIELD->WSK+_FIELD->RODZAJ+_FIELD->TYP+dtos(_FIELD->DATA)"},
    {"LrrmmssR.NTX", "_FIELD->WSK+_FIELD->RODZAJ+_FIELD->TYP+_FIELD->NREWID"}};
constexpr FieldRow kMtFields[] = {{"P_ST", 'C', 1, 0, fill_expr(kPStFill)},
                                  {"P_ZDR", 'C', 1, 0, fill_expr(kPZdrFill)},
                                  {"P_CHOR", 'C', 1, 0, fill_func("CAT_FILL_P_CHOR")},
                                  {"P_PIT", 'C', 1, 0, fill_func("CAT_FILL_P_PIT")}};

constexpr IndexRow kMaIdx[] = {{"LrrmmssA.NTX", "_FIELD->NREWID+dtos(_FIELD->DATA1)"},
                               {"LrrmmssB.NTX", "_FIELD->NREWID+dtos(_FIELD->DATAAB)"}};
constexpr FieldRow kMaFields[] = {{"NREWID", 'C', 6, 0}, {"TYP_ABSEN", 'C', 2, 0}, {"DATAAB", 'D', 8, 0},
                                  {"DATA1", 'D', 8, 0},  {"DATA2", 'D', 8, 0},     {"KODCH", 'C', 2, 0},
                                  {"TYPCH", 'C', 2, 0},  {"RBG", 'N', 7, 2},       {"DNIPRACY", 'N', 3, 0},
                                  {"DNI", 'N', 3, 0}};

constexpr IndexRow kWyrIdx[] = {
    {"ZASWYRL.NTX", "FIELD->NREWID+FIELD->STU+FIELD->RRMM+FIELD->SLP+FIELD->PSTU+FIELD->PRRMM+FIELD->PSLP"},
    {"ZASWYRT.NTX", "FIELD->STUW+FIELD->RMWYPL+FIELD->NREWID+FIELD->PTYPZAS"},
    {"ZASWYRR.NTX", "FIELD->NREWID+FIELD->PSTU+FIELD->PRRMM+FIELD->PSLP+FIELD->PTYPZAS"}};
constexpr FieldRow kWyrFields[] = {
    {"NREWID", 'C', 6, 0},     {"STU", 'C', 1, 0},       {"RRMM", 'C', 4, 0},     {"SLP", 'C', 2, 0},
    {"STUW", 'C', 1, 0},       {"RMWYPL", 'C', 4, 0},    {"PSTU", 'C', 1, 0},     {"DWYPL", 'D', 8, 0},
    {"PRRMM", 'C', 4, 0},      {"PSLP", 'C', 2, 0},      {"PDWYPL", 'D', 8, 0},   {"PTYPZAS", 'C', 2, 0},
    {"PDNIZAS", 'N', 3, 0},    {"PPODSTZ", 'N', 13, 2},  {"PPODSTP", 'N', 13, 2}, {"PWARTOSCZ", 'N', 13, 2},
    {"PWARTOSCP", 'N', 13, 2}, {"PZASWYR", 'N', 13, 2},  {"PDATAOD", 'D', 8, 0},  {"PDATADO", 'D', 8, 0},
    {"PODSETKI", 'N', 13, 2},  {"MACPODST", 'N', 13, 2}, {"MACEMPR", 'N', 5, 2},  {"MACEMKW", 'N', 13, 2},
    {"MACREPR", 'N', 5, 2},    {"MACREKW", 'N', 13, 2},  {"DNIMACZUS", 'N', 3, 0}};

constexpr IndexRow kKartapIdx[] = {{"KARTAPR.NTX", "_FIELD->NRRAP+_FIELD->NREWID+DTOS(_FIELD->DATAW)+_FIELD->PRACA"},
                                   {"KARTAPK.NTX", "_FIELD->NRZLECN+_FIELD->NREWID"},
                                   {"KARTAPL.NTX", "_FIELD->NRLISTY+_FIELD->NREWID+DTOS(_FIELD->DATAW)"},
                                   {"KARTAPE.NTX", "_FIELD->NREWID+DTOS(_FIELD->DATAW)"},
                                   {"KARTAPN.NTX", "_FIELD->NRNAP+_FIELD->NRKAWY"}};
constexpr FieldRow kKartapFields[] = {{"AKORD", 'C', 1, 0, fill_const("\"D\"")},
                                      {"ILOSCW", 'N', 14, 4},
                                      {"UWAGA", 'C', 40, 0},
                                      {"CPZ", 'N', 4, 2},
                                      {"NRNAP", 'C', 8, 0},
                                      {"RBG", 'N', 7, 2},
                                      {"PRACA", 'C', 8, 0}};

constexpr IndexRow kCzynnoscIdx[] = {{"CZYNNOSC.NTX", "_FIELD->SYMBOL"}};
constexpr FieldRow kCzynnoscFields[] = {{"AKORD", 'C', 1, 0}, {"SYMBOL", 'C', 8, 0},   {"OPISCZ", 'C', 20, 0},
                                        {"GRUPA", 'C', 1, 0}, {"CPZ", 'N', 4, 2},      {"ILOSCW", 'N', 14, 4},
                                        {"JEDN", 'C', 6, 0},  {"STAWKACZ", 'N', 7, 2}, {"UWAGA", 'C', 40, 0},
                                        {"WKP", 'N', 6, 2},   {"RBG", 'N', 7, 2}};

constexpr IndexRow kRachzlecIdx[] = {
    {"RACHZLEC.NTX", "_FIELD->NREWID+_FIELD->TypRach+DToS(_FIELD->DataRach)+_FIELD->NrUmRach"},
    {"RACH2.NTX", "_FIELD->TypRach+DToS(_FIELD->DataRach)+_FIELD->NrUmRach"},
    {"RACH3.NTX", "_FIELD->Stu+_FIELD->RRMM+_FIELD->SLP+_FIELD->TypRach+_FIELD->NrEwid"}};
constexpr IndexRow kZleceniaIdx[] = {
    {"ZLECENIA.NTX", "_FIELD->RodzUm+_FIELD->NREWID+Str(Descend(_FIELD->DataZak))+_FIELD->NrUmowy"},
    {"ZLEC2.NTX", "_FIELD->NREWID+_FIELD->RodzUm+DToS(DataZak)+_FIELD->NrUmowy"},
    {"ZLEC3.NTX", "_FIELD->RodzUm+_FIELD->NrUmowy"}};

constexpr TableRow kKadplaPayrollRows[] = {
    {160, "TY", "DIRTY", kKadpla, "TYPY.DBF", nullptr, kZa2, kTyIdx, kTyFields, 0, true},
    {162, "MP", "DIRMP", kKadpla, "Lrrmmss.DBF", nullptr, kZa2, kMpIdx, {}},
    {159, "MT", "DIRMP", kKadpla, "Lrrmmss_.DBF", nullptr, kZa2, kMtIdx, kMtFields, 0, true},
    {235, "MA", "DIRMP", kKadpla, "LrrmmssA.DBF", nullptr, kZa2, kMaIdx, kMaFields},
    {246, "WYR", "DIRPL", kKadpla, "ZASWYR.DBF", nullptr, kZa2, kWyrIdx, kWyrFields},
    {161, "PLKARTAP", "DIRKA", kKadpla, "KARTAP.DBF", nullptr, kZa2, kKartapIdx, kKartapFields, 0, true},
    {175, "CZYNNOSC", "DIRKA", kKadpla, "CZYNNOSC.DBF", nullptr, kZa2, kCzynnoscIdx, kCzynnoscFields},
    {153, "RACHZLEC", nullptr, kKadpla, "RACHZLEC.DBF", nullptr, kZa2, kRachzlecIdx, {}},
    {154, "ZLECENIA", nullptr, kKadpla, "ZLECENIA.DBF", nullptr, kZa2, kZleceniaIdx, {}},
};

}  // namespace

std::span<const TableRow> kadpla_payroll_rows() { return kKadplaPayrollRows; }

}  // namespace hr::catalog
