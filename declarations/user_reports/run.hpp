// The run of a user-defined report: the definition restored and converted, the personnel tables opened, the working
// table (<name>.dbf, alias RD, the union of the open personnel tables' fields) filled with the rows that meet the
// conditions, the order chosen, and the report printed through the report object with the print code "WYDDEF".
// Every text of the definition and of the catalogue (conditions, formulas, the sort formula) compiles in the
// report mode.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "declarations/user_reports/definition.hpp"
#include "runtime/dbf/structure.hpp"
#include "runtime/xbase/expr.hpp"

namespace hr::user_reports {

inline constexpr int kWorkArea = 503;

struct RunOptions {
    bool interactive = true;                // the run-time condition and the sort asked on the screen
    std::string runtime_condition;          // otherwise: the run-time condition ("" none)
    std::optional<std::string> sort_code;   // and the catalogue entry to sort by (nullopt: employee number)
    std::optional<std::string> print_file;  // print into this file instead of the destination menu
    bool on_open_printer = false;           // or on the printer its caller has opened
    bool keep_working_table = false;        // leave the working files whatever KADRYUP(27) says
    // The formulas that failed in the print ("text - why" each): filled here instead of being shown in a box.
    std::vector<std::string>* formula_failures = nullptr;
};

enum class RunResult { Done, Refused };

// WYKONAJ: runs the report of `name` (the .wyd file of the current folder).
RunResult WYKONAJ(const std::string& name, const RunOptions& options = {});

// OPENRD: the working table <name>.dbf made afresh over the open personnel tables and opened exclusively as area
// 503, alias RD; false when it cannot be made (another station holds it open).
bool OPENRD(const std::string& name);
// Erases <name>.dbf, .dbt, .ntx and <name>i.ntx of the current folder, unless another holds the table open (false).
bool erase_working_files(const std::string& name);

// The union structure of the working table over the open personnel tables (first occurrence of a name wins).
std::vector<rt::dbf::FieldDef> working_structure();

// POPRAWDEF2 / POPRAWDEF3: the fixed condition checked on the open working table: compiles in the report mode
// and yields a logical value. The message to show when it does not ("" when it does).
std::string condition_refusal(const StoredDefinition& s, const std::vector<CatalogueEntry>& catalogue);

// The print of the run in progress (PRINTWYDDF): the number of lines printed.
int PRINTWYDDF(bool preview);

// The layout of a report over a definition and the catalogue: the heading lines and one line of the current
// record of the working table (selected). For tests and the print.
class ReportLayout {
public:
    ReportLayout(const ReportDefinition& d, const std::vector<CatalogueEntry>& catalogue);
    // The sums over these records of the working table (selected) taken before the lines: a summed column is then
    // as wide as its sum needs, and the lines add nothing more. Without it the lines add up as they go.
    void measure_sums(const std::vector<std::uint32_t>& records);
    std::vector<std::string> NAGLWYDR() const;
    std::string LINIAWYDR(int n);
    std::string LINIASUMY() const;
    bool has_sums() const;
    int width() const;
    // The same for a spreadsheet: the column heads, a line's cells and the sums' cells, trimmed.
    std::vector<std::string> sheet_heads() const;
    std::vector<std::string> sheet_cells(int n);
    std::vector<std::string> sheet_sums() const;
    // Names of the formula functions the report mode refused (blank columns).
    const std::vector<std::string>& refused() const { return refused_; }
    // The formulas that failed while the lines were made, each once, as "text - why": a run-time error leaves its
    // cell empty, a zero divisor gives 0; the report goes on.
    const std::vector<std::string>& failures() const { return failures_; }

    struct Column {
        CatalogueEntry entry;
        int width = 0;         // of one value
        int extra = 0;         // blanks in front of each value, so that the sum fits under them
        rt::ExprRef formula;   // A, B, S
        rt::ExprRef sum_expr;  // leave formulas' numeric values
        bool summed = false;
        double sum = 0;
        int decimals = 0;
        std::string sum_picture;
        int slot = -2;  // the field's index in the working table once looked up (-1: none)
    };

private:
    std::string cell(Column& c);
    rt::Value evaluate(const rt::ExprRef& e, const std::string& text);
    std::string sum_text(const Column& c) const;
    ReportDefinition def_;
    bool counting_ = true;
    std::vector<Column> cols_;
    std::vector<std::string> refused_;
    std::vector<std::string> failures_;
    // The code lists' labels read so far (type, code): a report's rows repeat the same few codes.
    std::map<std::pair<int, std::string>, std::string> code_labels_;
};

// FINSUM: the position (1-based) of a code in the sums list, 0 when absent.
int FINSUM(const std::string& sums, const std::string& code);

}  // namespace hr::user_reports
