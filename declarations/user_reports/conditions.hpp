// The condition builder of user-defined reports: the operators a field offers (WYBOPER), the input picture
// (PICER), the expression and readable pieces of one condition, and the joined condition with its limits. The
// expression is written over the working table's field names and compiles in the report mode; every value goes in
// as a literal that cannot end early, and dates are compared as DTOS texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "declarations/user_reports/definition.hpp"

namespace hr::user_reports {

inline constexpr int kMaxConditions = 255;

// The value as an xBase literal: single quotes, else double quotes, else square brackets; nullopt when it holds
// all three (refused with "Wartość zawiera niedozwolone znaki").
std::optional<std::string> text_literal(std::string_view value);

// WYBOPER's list: the operator symbols a field offers ("=", ">", "<", ">=", "<=", "<>" and ":" for the dated
// registers' start fields; only "=" and "<>" for ZASRODZ) and their menu lines.
std::vector<std::string> operators_for(const CatalogueEntry& e);
std::string operator_label(std::string_view op);

// PICER: the input picture of a field of a type and width.
std::string PICER(std::string_view type, int width, std::string_view field);

struct ConditionPiece {
    std::string expr;      // over the working table
    std::string readable;  // description (25), operator, value
};
// One condition: the field, the operator and the value as entered (a date as yyyymmdd or a date text of the
// picture, seniority as the six digits yymmdd). nullopt with `refusal` set when the value cannot be written.
std::optional<ConditionPiece> condition_piece(const CatalogueEntry& e, std::string_view op, std::string_view value,
                                              std::string* refusal = nullptr);

// The conditions of a definition as they are built: pieces joined by " .or. "/" .and. " (" LUB "/" I "), the
// whole put in parentheses by "Nawiasy".
class ConditionBuilder {
public:
    // Appends a piece after a join (the first piece takes none); false, with the message, beyond the limit.
    bool add(const ConditionPiece& p, bool or_join, std::string* refusal = nullptr);
    void parenthesise();
    void clear();
    int count() const { return count_; }
    const std::string& expr() const { return expr_; }
    const std::string& readable() const { return readable_; }

private:
    std::string expr_, readable_;
    int count_ = 0;
};

// The readable text in three lines of 78 ("..." beyond 234), as DRULL1 shows it.
std::vector<std::string> readable_lines(const std::string& readable);

}  // namespace hr::user_reports
