// The designer's parts that hold state apart from the screen: the column choice with its free width, the sums, the
// extra-data choices, and the check of a condition on the working table.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "declarations/user_reports/definition.hpp"

namespace hr::user_reports {

// The chosen columns: every column after the first also takes one character of gap.
class ColumnChoice {
public:
    explicit ColumnChoice(int available) : available_(available) {}
    // Appends the entry when unchosen (false with "Pole zbyt długie - dopisanie niemożliwe" when it does not fit),
    // removes it when chosen (the later ones move up).
    bool toggle(const CatalogueEntry& e, std::string* refusal = nullptr);
    int position(const std::string& code) const;  // 1-based, 0 when not chosen
    int used() const;
    int free() const { return available_ - used(); }
    std::string list() const;  // DEF_LISTA
    const std::vector<std::pair<std::string, int>>& columns() const { return cols_; }

private:
    int available_;
    std::vector<std::pair<std::string, int>> cols_;  // code, width
};

// AUZUPTAB: the extra-data choices for the employees: {label, DEF_ZB1}, the user registers from DEFES (number +
// " " + name) and "Bez uzupełnienia" last.
std::vector<std::pair<std::string, std::string>> AUZUPTAB(const std::string& employees);

// DEFSUMY's toggle: the code added to or taken from the sums.
std::string toggle_sum(const std::string& sums, const std::string& code);

// The condition yields a logical value on the working table (the one open as RD, or a scratch one of the same
// structure over the open personnel tables); false also when it does not compile in the report mode.
bool condition_is_logical(const std::string& text);

// The user register's definition row (DEFES) of a number: whether it has an end date and a code, and the code
// width.
struct RegisterShape {
    std::string name;
    bool has_end = false, has_code = false;
    int code_width = 15;
};
std::optional<RegisterShape> register_shape(const std::string& number);

// OGRANICZ: the condition dialog; nullopt when left without a condition.
struct Condition {
    std::string expr, readable;
};
std::optional<Condition> OGRANICZ(const ReportDefinition& d, const std::vector<CatalogueEntry>& catalogue, bool fixed);

}  // namespace hr::user_reports
