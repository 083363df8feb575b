// Errors of the table layer: rt::Error with subsystem "DBFNTX", carrying the generic code, the DOS-style
// operating-system code, the file and the operation, so that the error handler can decide (retry on a sharing
// violation, show the rest).
#pragma once

#include "runtime/xbase/error.hpp"
#include "runtime/xbase/error_handler.hpp"

#include <functional>
#include <string>

namespace rt::dbf {

// DOS codes that callers test for.
inline constexpr int kDosFileNotFound = 2;
inline constexpr int kDosPathNotFound = 3;
inline constexpr int kDosAccessDenied = 5;
inline constexpr int kDosSharingViolation = 32;
inline constexpr int kDosLockViolation = 33;
inline constexpr int kDosFileExists = 80;

// Sub-codes of the table layer.
inline constexpr int kSubDataWidth = 1021;
inline constexpr int kSubDataType = 1020;
inline constexpr int kSubCorruption = 1012;
// An index whose key or FOR text calls what a text from a file may not (the file is not used).
inline constexpr int kSubRefusedExpression = 1013;

class DbError : public rt::Error {
public:
    DbError(int gen, int sub, int os, std::string file, std::string operation, const std::string& description);

    int gen_code() const { return info().gen_code; }
    int sub_code() const { return info().sub_code; }
    int os_code() const { return info().os_code; }
    const std::string& file() const { return info().file_name; }
    const std::string& operation() const { return info().operation; }
    const std::string& description() const { return info().description; }
    bool can_retry() const { return info().can_retry; }
};

// errno to the DOS code the system reports (2 not found, 5 access denied, 32 sharing violation ...).
int dos_code_from_errno(int err);

// An append lock that could not be had: the error handler is told (it may set the network-error flag) and the
// append fails quietly, as it does without a handler.
void append_lock_failed(const std::string& file);

[[noreturn]] void throw_os(int gen, int err, const std::string& file, const std::string& operation);
[[noreturn]] void throw_corrupt(const std::string& file, const std::string& what);

// What the person at the station should know about a table that still works (an index rebuild that is due and
// could not be done beside the other users): `text` in Polish (code page 852) for the person, `detail` the
// technical account for the log. The handler is installed by the system (the opener's message and the log);
// stderr before. Returns the previous handler.
using WarningHandler = std::function<void(const std::string& file, const std::string& text, const std::string& detail)>;
WarningHandler set_warning_handler(WarningHandler handler);
void warn(const std::string& file, const std::string& text, const std::string& detail);

}  // namespace rt::dbf
