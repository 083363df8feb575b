// User-defined list reports: the definition kept in <name>.wyd (a .MEM file of the `def_` variables), its texts, the
// name rule of its files, the conversion of definitions written by the older program, and the field catalogue
// (OPISY) the columns and conditions draw on.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/xbase/value.hpp"

namespace hr::user_reports {

inline constexpr int kOpisyId = 166;
inline constexpr int kDefesId = 236;

struct ReportDefinition {
    std::string zb = "PR";   // DEF_ZB: "PR" employed, "ZW" dismissed, "ZL" contractors, "AL" all
    std::string zb1 = "++";  // DEF_ZB1: extra data, "++" none
    std::string xxx;         // DEF_XXX: the catalogue condition of the offered fields
    std::string p1 = "W";    // DEF_P1: "S" wide, "W" narrow paper
    int p2 = 1;              // DEF_P2: density 1..5 = 10, 12, 15, 17, 20 CPI
    bool p3 = true;          // DEF_P3: numbering
    int lr = 80, dl = 75, dlud = 0, odst = 1;
    std::string lista, sumy, wrnk, lst1;
    std::string tyt1, tyt2, tyt3;
    std::string txtdef, txtpar;

    std::vector<std::string> columns() const;  // DEF_LISTA split into codes of 3
    std::vector<std::string> summed() const;   // DEF_SUMY split
};

// The line width of paper ("S" wide, else narrow) and density 1..5.
int line_width(std::string_view paper, int density);
// DEF_XXX for the employees and extra data.
std::string offered_condition(std::string_view employees, std::string_view extra);
// DEF_TXTDEF (the extra data's register name for "EWIDEF" + number) and DEF_TXTPAR.
std::string definition_text(std::string_view employees, std::string_view extra, std::string_view register_name = {});
std::string parameters_text(std::string_view paper, int density, bool numbering);
// The three fields derived from paper, density and numbering, and the two descriptions.
void derive(ReportDefinition& d, std::string_view register_name = {});

// KONCOWKA: Polish number agreement ("*" word: without the number; " " word: without the added blank).
std::string KONCOWKA(std::string_view word, std::string_view one, std::string_view few, std::string_view many, long n);

// The name of a definition: letters, digits and "_" only, at most 8 characters. The reason it is refused, or "".
std::string name_refusal(std::string_view name);
// A name taken by a table file of the catalogue or a scratch file of the reports.
bool reserved_name(std::string_view name);

// The .wyd file of a name in the current folder.
std::string definition_file(std::string_view name);
// The entries as read (nullopt when the file cannot be read; `error` gets why).
struct StoredDefinition {
    ReportDefinition def;
    bool older = false;  // written by the older program (DEF_P3 not logical)
    rt::Value raw_p2, raw_zb;
};
std::optional<StoredDefinition> read_definition(const std::string& path, std::string* error = nullptr);
// Writes exactly the `def_` variables.
void write_definition(const std::string& path, const ReportDefinition& d);

// POPRAWDEF1: an older definition brought to the current form; the messages to show (in order).
std::vector<std::string> POPRAWDEF1(StoredDefinition& s);
// The column codes' map of the older program.
std::string map_older_code(std::string_view code);

// A row of the field catalogue.
struct CatalogueEntry {
    std::string code;         // KOLEJN
    std::string description;  // OPIS
    std::string field;        // POLE (trimmed)
    std::string type;         // TYP
    std::string formula;      // ALGOL (trimmed)
    std::string head1, head2;
    std::string table;  // ZBIORR
    int width = 0;
    std::string offered;  // ZBIOR1..ZBIOR11: the non-blank ones' numbers as characters "1".."11" by position
    bool offered_for(int n) const { return n >= 1 && n <= 11 && offered[static_cast<std::size_t>(n - 1)] != ' '; }
};
// The catalogue in code order (OPISY opened when it is not open, closed again then); empty when it cannot be read.
std::vector<CatalogueEntry> read_catalogue();
// The entries offered by DEF_XXX: for the employees and extra data.
std::vector<CatalogueEntry> offered_entries(const std::vector<CatalogueEntry>& all, std::string_view employees,
                                            std::string_view extra);
const CatalogueEntry* find_entry(const std::vector<CatalogueEntry>& all, std::string_view code);
// The code type (KODY's TYPKO) of a coded field, 0 for another field.
int code_type_of(std::string_view field);

}  // namespace hr::user_reports
