// The program's error handler and the error log: DEFERROR decides every run-time error (a zero divisor gives 0, an
// open refused by another station and a failed append lock fail quietly, a printer error is offered for repair,
// anything else is fatal: logged to the error-log table, shown, optionally written to ERRORS.TXT, and the program
// ends with status 1), the report's sections, and the small toolkit for evaluating code with errors caught.
//
// The report names the working users (AKTUZ), the firm lines of the data set, the module's identity and the user's
// rights; the fatal path takes the user off the list of logged users and removes this station's lock-registry rows.
// A part that is not set up (no users table, nobody logged in, no lock registry open) leaves its piece out.
#pragma once

#include <span>
#include <string>

#include "runtime/xbase/error.hpp"
#include "runtime/xbase/value.hpp"

namespace rt {
class FunctionRegistry;
}

namespace hr {

// ---- texts of an error
std::string ERRDOSDESC(int code);
std::string ERRTYPE(const rt::ErrorInfo& e);
std::string ERRDESC(const rt::ErrorInfo& e);
std::string ERRDOS(const rt::ErrorInfo& e);
// The error as the fatal error's box names it: a full disk as such, any other error in Polish with its kind and
// operating-system code (the runtime's English words and codes stay in the log).
std::string fatal_error_text(const rt::ErrorInfo& e);

// ---- evaluating with errors caught
// A code block from text with a parameter list; NIL when the text is empty, not a text or does not compile.
rt::Value S2B(const rt::Value& text, const rt::Value& params = {});
// Evaluates a block under a local handler: NIL on success (the block's value in `result`), else the error object
// (and `result` NIL).
rt::Value ERREXECUTE(rt::Value& result, const rt::Value& block, std::span<rt::Value> args);

// ---- the frames of the error in hand
// Up to 10 levels, each ";" + name padded to 22 + "(" + line + ")" padded to 6.
std::string CALLSTACK();
// The live frames above the one that raised the error in hand (the handler's own levels).
int E_OFFSET();

// ---- the report (each line ends with CR LF)
std::string E_INFO();
std::string E_ERROR(const rt::ErrorInfo& e);
std::string E_SYSINFO();
std::string E_ARGUMENTS(const rt::ErrorInfo& e);
std::string E_USERS();
std::string E_CALLSTACK(const rt::ErrorInfo& e);
std::string E_DATABASES();
std::string E_ENVIRONMENT(int last_key, int row, int col);
std::string E_SCREEN();
std::string E_REGINFO(const std::string& key = {});
// The nine sections in order; `databases` is the databases section built before anything was opened for the log.
std::string error_report(const rt::ErrorInfo& e, int last_key, int row, int col, const std::string& databases);

// ---- the log and the file
// Appends the error-log row (table 13): false when the log could not be opened (nothing written, nothing shown).
bool ERRORTODBF(const rt::ErrorInfo& e, int last_key, int row, int col);
// Appends the report and a form feed to ERRORS.TXT in the current folder.
bool ERRORTOFILE(const rt::ErrorInfo& e, int last_key, int row, int col);

// ---- screen helpers of the handler
// Saves a region, clears it in C_S and frames it (style 2 in C_R1, else C_R); returns the saved region.
std::string WINDOW(int top, int left, int bottom, int right, int style, const rt::Value& box = {});
// Asks for a print file after a printer error and sends the printer there.
void PRNREDIRECT();

// ---- the handler
// The answer to the runtime: 0 for a zero divisor, .F. to fail quietly, .T. to retry; a fatal error ends the
// program (with no screen, see install_error_system, it answers NIL and the error is thrown).
rt::Value DEFERROR(const rt::ErrorInfo& e);
// Installs DEFERROR, selects code page 852 and gives the opener the Polish texts of the operating-system codes.
void ERRORSYS();
// `screen` false: the handler runs without a screen (xbtool eval --errorsys): what would be fatal is thrown as if
// no handler were there, and nothing is logged; a printer error, which needs the user, is thrown too.
void install_error_system(bool screen);
// Back to a fresh process: no handler, no operating-system texts, the screen assumed.
void remove_error_system();

void register_error_functions(rt::FunctionRegistry& r);

}  // namespace hr
