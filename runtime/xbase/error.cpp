/*
 * Builds the runtime's error exceptions and their one-line summary. The throw helpers fill an
 * ErrorInfo, and constructing Error from it calls error_raised, so an installed handler may
 * already have run before the throw itself takes place.
 */
#include "runtime/xbase/error.hpp"

#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"

namespace rt {

std::string error_summary(const ErrorInfo& e) {
    std::string s = e.subsystem + "/" + std::to_string(e.sub_code) + " " + e.description;
    if (!e.operation.empty()) s += " " + e.operation;
    if (!e.file_name.empty()) s += " (" + e.file_name + ")";
    if (e.os_code != 0) s += " [OS " + std::to_string(e.os_code) + "]";
    return s;
}

// The base class is initialised first, so the summary is made before info is moved from.
// error_raised gets the stored copy, and what it records there stays with the exception.
Error::Error(ErrorInfo info) : std::runtime_error(error_summary(info)), info_(std::move(info)) { error_raised(info_); }

CompileError::CompileError(ErrorInfo info, std::string text, std::size_t position)
    : Error(std::move(info)), text_(std::move(text)), position_(position) {}

void throw_arg_error(int sub_code, std::string operation, std::vector<Value> args) {
    ErrorInfo e;
    e.gen_code = EG_ARG;
    e.sub_code = sub_code;
    e.description = "Argument error";
    e.operation = std::move(operation);
    e.can_substitute = true;
    e.args = std::move(args);
    throw Error(std::move(e));
}

void throw_error(int gen_code, int sub_code, std::string description, std::string operation, std::vector<Value> args) {
    ErrorInfo e;
    e.gen_code = gen_code;
    e.sub_code = sub_code;
    e.description = std::move(description);
    e.operation = std::move(operation);
    e.args = std::move(args);
    throw Error(std::move(e));
}

}  // namespace rt
