// Run-time errors of the xBase runtime: a C++ exception carrying the fields of the runtime's error object, so that
// the start-up error handler can decide what each becomes (retry, default, quit).
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/xbase/value.hpp"

namespace rt {

// Generic error codes of the runtime (the error object's genCode).
enum GenCode : int {
    EG_ARG = 1,
    EG_BOUND = 2,
    EG_STROVERFLOW = 3,
    EG_NUMOVERFLOW = 4,
    EG_ZERODIV = 5,
    EG_NUMERR = 6,
    EG_SYNTAX = 7,
    EG_COMPLEXITY = 8,
    EG_MEM = 11,
    EG_NOFUNC = 12,
    EG_NOMETHOD = 13,
    EG_NOVAR = 14,
    EG_NOALIAS = 15,
    EG_NOVARMETHOD = 16,
    EG_BADALIAS = 17,
    EG_DUPALIAS = 18,
    EG_CREATE = 20,
    EG_OPEN = 21,
    EG_CLOSE = 22,
    EG_READ = 23,
    EG_WRITE = 24,
    EG_PRINT = 25,
    EG_UNSUPPORTED = 30,
    EG_LIMIT = 31,
    EG_CORRUPTION = 32,
    EG_DATATYPE = 33,
    EG_DATAWIDTH = 34,
    EG_NOTABLE = 35,
    EG_NOORDER = 36,
    EG_SHARED = 37,
    EG_UNLOCKED = 38,
    EG_READONLY = 39,
    EG_APPENDLOCK = 40,
    EG_LOCK = 41,
};

// Sub-codes of subsystem "BASE" that this runtime raises.
namespace base_sub {
constexpr int kNoFunction = 1001;    // undefined function
constexpr int kNoAlias = 1002;       // alias does not exist
constexpr int kNoVariable = 1003;    // variable does not exist
constexpr int kArrayAccess = 1068;   // argument error: array access
constexpr int kArrayAssign = 1069;   // argument error: array assign
constexpr int kEqual = 1070;         // ==
constexpr int kEq = 1071;            // =
constexpr int kNotEqual = 1072;      // <> != #
constexpr int kLess = 1073;          // <
constexpr int kLessEq = 1074;        // <=
constexpr int kGreater = 1075;       // >
constexpr int kGreaterEq = 1076;     // >=
constexpr int kNot = 1077;           // .NOT.
constexpr int kAnd = 1078;           // .AND.
constexpr int kOr = 1079;            // .OR.
constexpr int kPlus = 1081;          // +
constexpr int kMinus = 1082;         // -
constexpr int kMult = 1083;          // *
constexpr int kDiv = 1084;           // /
constexpr int kMod = 1085;           // %
constexpr int kInc = 1086;           // ++
constexpr int kDec = 1087;           // --
constexpr int kPower = 1088;         // ^ **
constexpr int kInstr = 1109;         // $
constexpr int kBound = 1132;         // bound error: array access
constexpr int kBoundAssign = 1133;   // bound error: array assign
constexpr int kZeroDiv = 1340;       // zero divisor /
constexpr int kZeroMod = 1341;       // zero divisor %
constexpr int kSyntax = 1449;        // syntax error (macro compiler)
constexpr int kNotPure = 1450;       // a text from a file calls a function or operator it may not use
constexpr int kCondition = 1066;     // argument error: conditional
constexpr int kNotBlock = 1004;      // not a code block / no exported method EVAL
constexpr int kMemFile = 2001;       // damaged or unreadable .MEM file
constexpr int kMemNameClash = 2002;  // two variable names equal in their first 10 characters
}  // namespace base_sub

// One level of the procedure-frame stack: a function's name and the source line of its frame (0 when unknown).
struct ProcEntry {
    std::string name;
    int line = 0;
    friend bool operator==(const ProcEntry&, const ProcEntry&) = default;
};

struct ErrorInfo {
    int gen_code = 0;
    int os_code = 0;  // DOS-style operating-system code, 0 when none
    std::string subsystem = "BASE";
    int sub_code = 0;
    std::string description;  // code page 852
    std::string operation;    // the operator, function or command that failed
    std::string file_name;
    bool can_retry = false;
    bool can_default = false;
    bool can_substitute = false;
    int severity = 2;                   // 2 = error
    std::vector<Value> args;            // the operands or arguments involved
    std::vector<ProcEntry> call_stack;  // the procedure frames when raised, innermost first
    bool answered = false;              // the error handler has been asked already (error_handler.hpp)
};

// Raising an error (constructing it) records the procedure frames and, when an error handler is installed and no
// protected section is open, gives the error to the handler there and then (error_handler.hpp).
class Error : public std::runtime_error {
public:
    explicit Error(ErrorInfo info);
    const ErrorInfo& info() const { return info_; }
    ErrorInfo& info() { return info_; }

private:
    ErrorInfo info_;
};

// "BASE/1081 Argument error +" style summary (code page 852).
std::string error_summary(const ErrorInfo& e);

// A syntax error or an unknown function found while compiling an expression: the text and the 0-based byte offset.
class CompileError : public Error {
public:
    CompileError(ErrorInfo info, std::string text, std::size_t position);
    const std::string& text() const { return text_; }
    std::size_t position() const { return position_; }

private:
    std::string text_;
    std::size_t position_;
};

// Convenience constructors for the common cases.
[[noreturn]] void throw_arg_error(int sub_code, std::string operation, std::vector<Value> args);
[[noreturn]] void throw_error(int gen_code, int sub_code, std::string description, std::string operation,
                              std::vector<Value> args = {});

}  // namespace rt
