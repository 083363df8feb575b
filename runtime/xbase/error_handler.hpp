// The installable error handler, protected sections, the procedure-frame stack and the error object as a value.
//
// Run-time errors are rt::Error exceptions. Without a handler nothing else happens: they are thrown to whoever
// catches them. With a handler installed (the program's start-up does it), every error is given to the handler
// where it is raised, before anything unwinds, so the handler sees the screen, the open tables and the frames as
// they were:
//   - errors whose object allows an answer are asked at the place that can take it: a zero divisor takes a
//     substitute number, a print error takes "retry" (.T.), an append lock that failed takes "fail" (.F.);
//   - any other error is given to the handler when it is constructed; when the handler returns, it is thrown as
//     usual (a handler that deems an error fatal ends the program and does not return).
// Code that handles errors itself opens a ProtectedSection for its extent: inside it no error reaches the
// handler, they are thrown to that code (the local error block of the original runtime).
//
// An error raised while the handler runs, outside a protected section of the handler's own, is not handled
// again: the last resort writes one line with the original error's summary to stderr and ends the program with
// status 1.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/xbase/error.hpp"
#include "runtime/xbase/value.hpp"

namespace rt {

// ---- procedure frames

// Pushes a procedure frame for the life of a C++ scope. A function called by name gets a frame from the
// registry call (line 0); a guard of the same name right inside it gives that frame its line instead of pushing.
// `name` must outlive the frame (a literal, or a registry entry's name).
class ProcFrame {
public:
    explicit ProcFrame(std::string_view name, int line = 0);
    ~ProcFrame();
    ProcFrame(const ProcFrame&) = delete;
    ProcFrame& operator=(const ProcFrame&) = delete;

private:
    bool pushed_ = false;
};

#define RT_PROC_CAT2(a, b) a##b
#define RT_PROC_CAT(a, b) RT_PROC_CAT2(a, b)
// A frame named as the system names the function, with the C++ line.
#define RT_PROC(name) ::rt::ProcFrame RT_PROC_CAT(rt_proc_frame_, __LINE__)(name, __LINE__)

// The live frames, innermost first.
std::vector<ProcEntry> call_stack();
std::size_t frame_depth();

// ---- the error object as a value (VALTYPE "O", class "ERROR")

class ErrorObject : public Object {
public:
    explicit ErrorObject(ErrorInfo info) : info(std::move(info)) {}
    std::string_view class_name() const override { return "ERROR"; }
    ErrorInfo info;
};

Value error_value(ErrorInfo info);
// The error held by a value; nullptr when the value is not an error object.
const ErrorInfo* error_of(const Value& v);

// ---- the handler

// The handler's answer, as the original error block gave it: a number substitutes the result, .F. makes the
// operation fail quietly, .T. retries it; NIL (or returning from an error that allows no answer) lets the error
// be thrown.
using ErrorHandler = std::function<Value(const ErrorInfo&)>;

// Installs a handler (an empty one removes it); returns the previous one.
ErrorHandler set_error_handler(ErrorHandler handler);
bool has_error_handler();

// While alive, errors are thrown to the code that opened it; the handler is not asked.
class ProtectedSection {
public:
    ProtectedSection();
    ~ProtectedSection();
    ProtectedSection(const ProtectedSection&) = delete;
    ProtectedSection& operator=(const ProtectedSection&) = delete;
};
bool in_protected_section();

// While alive, errors raised carry no arguments (code that handles credentials: a report must not show them).
class NoErrorArguments {
public:
    NoErrorArguments();
    ~NoErrorArguments();
    NoErrorArguments(const NoErrorArguments&) = delete;
    NoErrorArguments& operator=(const NoErrorArguments&) = delete;
};

// Asks the handler about an error whose raising place can take an answer. nullopt when there is no handler or a
// protected section is open; marks the error as asked, so throwing it afterwards does not ask again.
std::optional<Value> ask_error_handler(ErrorInfo& e);

// For a catch in a protected section that meets an error it does not expect after all: the handler decides it
// now (unless it was asked already), then the error goes on as it was. Call it inside the catch block, after the
// section has closed.
[[noreturn]] void rethrow_unexpected(Error& e);

// The error the handler is working on (nullptr outside the handler).
const ErrorInfo* error_in_hand();
bool handler_active();

// Called by Error's constructor: records the frames, drops the arguments inside NoErrorArguments, and gives the
// error to the handler unless it was asked already.
void error_raised(ErrorInfo& e);

// ---- ending the program

// Ends the program with a status: std::exit by default (the console gives the terminal back at exit). Tests
// install an end that throws ProgramEnd instead.
struct ProgramEnd {
    int status;
};
using ProgramEndFn = std::function<void(int status)>;
ProgramEndFn set_program_end(ProgramEndFn fn);
[[noreturn]] void end_program(int status);

// The network-error flag (NETERR()): set by the handler when an open or an append failed because another station
// holds the file.
bool neterr();
void set_neterr(bool on);

// A fresh process's state: no handler, no frames, no protected section, the flag off, the default end (tests).
void reset_error_handling();

// ---- the answers at the places that can take one

// A zero divisor: the handler's number, else the error is thrown.
Value zero_divisor(int sub_code, const char* operation, const Value& a, const Value& b);

}  // namespace rt
