// An installation with the employee tables (CardFormFixture) and a payroll sums table PLASUM.DBF as the payroll
// module writes it, in the current folder, with the fields the certificate and the benefits report read.
#pragma once

#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../employees/card/card_form_fixture.hpp"
#include "runtime/dbf/workarea.hpp"

namespace payrolltest {

using Row = std::map<std::string, rt::Value>;

// The numeric fields (N 12,2) besides the keys.
inline const std::vector<std::string>& numeric_fields() {
    static const std::vector<std::string> f = {
        // the formulas'
        "WYNZAS", "PREREG", "PREUZ", "DODFUN", "DODSTAZ", "NADGODZ", "P_INNEPRZY", "R_INNEPRZY", "S_INNEPRZY",
        "T_INNEPRZY", "E_INNEPRZY", "D_INNEPRZY", "I_INNEPRZY", "Z_INNEPRZY", "WYNURLOP", "WYNOPDZ", "WYNUROK",
        "WYNPOSZP", "DNIURLOPU", "DNIOPDZ", "DNIUROK", "DNIPOSZP", "POTCHOR", "POTURBEZ", "POTINNE", "POTOPDZ",
        "POTUROK", "POTPOSZP", "POTWYCHNZ", "POTUSPR", "DNIURBEZ", "DNIWYCHNZ", "DNIUSPR", "UEMERYTUB", "URENTAUB",
        "UCHORKW", "ZEMERYTUB", "ZRENTAUB", "ZCHORKW", "U3FPODSTKW", "U3FDODKW", "Z3FPODSTKW", "Z3FDODKW", "ZASCHOR",
        "DCHOR", "SCHOR", "SCHOR2", "WCHOR", "ZASOPIE", "ZASMACIE", "ZASMACIE8", "ZASDMACIE", "ZASDMACIE8", "ZASRMACIE",
        "ZASRMACIE8", "ZASRMACIE6", "ZASOMACIE", "ZASREHAB", "ZASPREHAB", "WREHAB", "ZASWYROW", "WWYROW", "P0ZASMAC",
        "DNIZCHOR", "DNIDCHOR", "DNISCHOR", "DNISCHOR2", "DNIWCHOR", "DNIZOPIE", "DNIZREH", "DNIZPREH", "DNIWREH",
        "DNIZWYR", "DNIWWYR", "DNIZMAC", "DNIZMAC8", "DNIDMAC", "DNIDMAC8", "DNIRMAC", "DNIRMAC8", "DNIRMAC6",
        "DNIOMAC", "PODWZASMAC", "ZASCHORF", "WCHORF", "ZASFWYROW", "P0WARTOSC", "DNIZCHORF", "DNINZCHORF", "DNIWCHORF",
        "DNIFWYR", "RODZ", "RODZ2", "RODZ3", "RODZP", "RODZ2P", "RODZ3P", "PIEL", "WYCH", "WYCHP", "DREHD", "DREHO",
        "DWYP", "DDOJ", "DDOJD", "INNYZAS", "POROD", "POGRZEB", "WZASPOG", "WINNE", "PPK_FIRPPM", "PPK_FIRDPM",
        // the certificate's
        "PDWYN", "PDZASF", "PDZAS", "PODZAO", "UZDROPKW", "UZDROPPR", "ZLEC", "UM_KWOTA", "ZZDROPKW", "PDZLEC", "PDUM",
        // the benefit counts
        "LORODZ", "LORODZP", "LORODZ2", "LORODZ2P", "LORODZ3", "LORODZ3P", "LOPIEL", "LOWYCH", "LOWYCHP", "LODREHD",
        "LODREHO", "LODWYP", "LODDOJ", "LODDOJD", "LOPOR", "LOPOG", "LOWPOG"};
    return f;
}

// PLASUM.DBF in the current folder with the rows given (keys NREWID right-aligned, STU, RRMM, SLP, STUW, RMWYPL,
// RN); the table is left closed, so that the code under test opens it as it would.
inline void write_payroll_sums(const std::vector<Row>& rows) {
    std::vector<rt::dbf::FieldDef> fields{{"NREWID", 'C', 6, 0}, {"STU", 'C', 1, 0},  {"RRMM", 'C', 4, 0},
                                          {"SLP", 'C', 3, 0},    {"STUW", 'C', 1, 0}, {"RMWYPL", 'C', 4, 0},
                                          {"RN", 'C', 10, 0}};
    for (const std::string& f : numeric_fields()) fields.push_back({f, 'N', 12, 2});
    auto& ws = rt::dbf::Workspace::instance();
    // A table written again takes fresh indexes.
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::current_path())) {
        std::string name = e.path().filename().string();
        for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (name.starts_with("PLASUM") && name.ends_with(".NTX")) std::filesystem::remove(e.path());
    }
    rt::dbf::Workspace::create("PLASUM.DBF", fields);
    const int area = ws.first_free();
    ws.use(area, "PLASUM.DBF", "PLASUMW", {rt::dbf::OpenMode::Exclusive, false});
    auto& wa = ws.area(area);
    for (const Row& r : rows) {
        wa.append_blank();
        for (const auto& [name, v] : r) wa.put(name, v);
    }
    wa.commit();
    ws.close(area);
}

// A row of the employee for the list month "YYMM" (paid the same month unless `paid` is given).
inline Row month_row(const std::string& number, const std::string& yymm, Row more = {}, const std::string& paid = {}) {
    const std::string pay = paid.empty() ? yymm : paid;
    Row r{{"NREWID", rt::Value(rt::fmt::padl(number, 6))},
          {"STU", rt::Value(std::string(yymm[0] == '9' ? "1" : "2"))},
          {"RRMM", rt::Value(yymm)},
          {"SLP", rt::Value("1")},
          {"STUW", rt::Value(std::string(pay[0] == '9' ? "1" : "2"))},
          {"RMWYPL", rt::Value(pay)}};
    for (auto& [k, v] : more) r[k] = v;
    return r;
}

inline rt::Value N(double v) { return rt::Value::number(v, 2); }

}  // namespace payrolltest
