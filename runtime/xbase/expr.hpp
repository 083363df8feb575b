// The expression compiler ("macro compiler"): expression text (index keys, FOR conditions, filters, field value
// blocks, report and form expressions, "{|x| ...}" code blocks, & macros) is parsed once into a tree of nodes,
// cached by its text, and evaluated against the current work area (workarea_access.hpp) and the variables (memvar.hpp).
//
//   auto key = rt::compile("FIELD->NREWID+DTOS(FIELD->DATA1)");   // throws rt::CompileError
//   rt::Value k = key->eval();                                     // throws rt::Error
//   rt::BlockRef b = rt::compile_block("{|x| x * 2}");
//
// Compiled expressions are immutable apart from their field-slot caches; they may be shared freely (one thread).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "runtime/xbase/error.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/value.hpp"
#include "runtime/xbase/workarea_access.hpp"

namespace rt {

namespace expr_detail {
struct Node;
}

class CompiledExpr {
public:
    CompiledExpr(std::string text, std::unique_ptr<expr_detail::Node> root);
    ~CompiledExpr();
    CompiledExpr(const CompiledExpr&) = delete;
    CompiledExpr& operator=(const CompiledExpr&) = delete;

    Value eval() const;
    const std::string& text() const { return text_; }
    // A name, FIELD->X, array element or &macro can be assigned (&cVar := value).
    bool assignable() const;
    void assign_to(Value v) const;

private:
    std::string text_;
    std::unique_ptr<expr_detail::Node> root_;
};
using ExprRef = std::shared_ptr<const CompiledExpr>;

// Full: the program's own texts and the catalogue's. Pure: texts read from files (index headers, expressions stored
// in shared tables or settings): only pure functions (FunctionRegistry::Entry::pure), no assignment, ++/--, @
// argument or & macro. Report: texts of report and form templates from a shared folder: the pure functions and the
// report look-ups (FunctionRegistry::Entry::report), no assignment, ++/-- or @ argument; a & macro is allowed and its
// text compiles in the same mode when it runs. A refusal is CompileError BASE/1450 whose operation names the
// function or operator.
enum class CompileMode { Full, Pure, Report };

// Compiles (or takes from the cache) an expression. A syntax error or an unknown function raises CompileError
// (BASE/1449 "Syntax error" or BASE/1001 "Undefined function", with the text and the byte offset).
ExprRef compile(std::string_view text, CompileMode mode = CompileMode::Full);
// True while a report look-up called from a report-mode text runs: a look-up that would write on the way (a
// history row's missing contract type) leaves that to its caller then.
bool in_report_lookup();
// Compile and evaluate in one go (the & macro of the runtime).
Value eval_text(std::string_view text);
// A code block from text: "{|a,b| ...}" gives that block; any other expression gives a block without parameters
// that evaluates it (as the runtime's &("{||" + text + "}") does).
BlockRef compile_block(std::string_view text);
// Calls a block value (EVAL); raises BASE/1004 when `b` is not a block.
Value eval_block(const Value& b, std::span<Value> args);
Value eval_block(const Value& b, std::vector<Value> args = {});

// Drops the compiled-expression cache (tests; memory).
void clear_expr_cache();
std::size_t expr_cache_size();

// The operators as the evaluator applies them, for C++ callers that need the same rules (SET EXACT,
// the collation, number widths): a = b, a == b, a < b (<0, 0, >0), a + b, a - b.
bool xb_equal(const Value& a, const Value& b);                   // "=" (honours SET EXACT for text)
bool xb_exact_equal(const Value& a, const Value& b);             // "=="
int xb_compare(const Value& a, const Value& b, const char* op);  // ordering for < <= > >=; raises on mixed types
Value xb_plus(const Value& a, const Value& b);
Value xb_minus(const Value& a, const Value& b);

// Checks an expression's syntax and result type without needing its data: TYPE()'s letters
// ("U" undefined name or error, "UE" syntax error, "UI" undefined function).
std::string expr_type(std::string_view text);

}  // namespace rt
