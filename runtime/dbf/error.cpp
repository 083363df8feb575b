/*
 * Turns failures of the table layer into ErrorInfo records with DOS codes. They are thrown as
 * DbError, except a failed append lock, which goes to the error handler and then returns to the
 * caller. Warnings take a separate path through one replaceable handler.
 */
#include "runtime/dbf/error.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "runtime/xbase/error_handler.hpp"

namespace rt::dbf {

namespace {
ErrorInfo make_info(int gen, int sub, int os, std::string file, std::string op, const std::string& desc) {
    ErrorInfo e;
    e.gen_code = gen;
    e.sub_code = sub;
    e.os_code = os;
    e.subsystem = "DBFNTX";
    e.description = desc;
    e.operation = std::move(op);
    e.file_name = std::move(file);
    // An open or lock that failed because another station holds the file may be tried again.
    e.can_retry = os == kDosSharingViolation || os == kDosLockViolation || gen == EG_APPENDLOCK;
    e.can_default = e.can_retry;
    return e;
}
}  // namespace

DbError::DbError(int gen, int sub, int os, std::string file, std::string operation, const std::string& description)
    : rt::Error(make_info(gen, sub, os, std::move(file), std::move(operation), description)) {}

int dos_code_from_errno(int err) {
    switch (err) {
        case ENOENT: return kDosFileNotFound;
        case ENOTDIR: return kDosPathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR: return kDosAccessDenied;
        // The one errno whose code makes an error retryable: 32 sets can_retry and can_default,
        // while ENOENT, for example, gives 2 and sets neither.
        case EWOULDBLOCK: return kDosSharingViolation;
        case EEXIST: return kDosFileExists;
        case EMFILE:
        case ENFILE: return 4;
        case ENOSPC: return 39;
        case EINVAL: return 87;
        default: return 31;  // general failure
    }
}

// The OS code is 0, so the error is retryable through its generic code alone. The handler's answer
// is dropped, and the caller must itself treat the append as failed.
void append_lock_failed(const std::string& file) {
    ErrorInfo e = make_info(EG_APPENDLOCK, 1024, 0, file, "APPEND", "Append lock failed");
    (void)ask_error_handler(e);
}

void throw_os(int gen, int err, const std::string& file, const std::string& operation) {
    const char* what = gen == EG_OPEN     ? "Open error"
                       : gen == EG_CREATE ? "Create error"
                       : gen == EG_READ   ? "Read error"
                       : gen == EG_WRITE  ? "Write error"
                                          : "File error";
    // EG_OPEN with ENOENT gives code 2 and a text starting "Open error - ". The strerror wording
    // after it tells apart causes that share one code, such as EACCES and EROFS.
    throw DbError(gen, 0, dos_code_from_errno(err), file, operation, std::string(what) + " - " + std::strerror(err));
}

void throw_corrupt(const std::string& file, const std::string& what) {
    throw DbError(EG_CORRUPTION, kSubCorruption, 0, file, "", "Damaged file - " + what);
}

namespace {
WarningHandler& warning_handler() {
    static WarningHandler h;
    return h;
}
}  // namespace

WarningHandler set_warning_handler(WarningHandler handler) {
    auto prev = std::move(warning_handler());
    // An empty handler sends later warnings back to stderr.
    warning_handler() = std::move(handler);
    return prev;
}

void warn(const std::string& file, const std::string& text, const std::string& detail) {
    if (auto& h = warning_handler()) {
        h(file, text, detail);
        return;
    }
    // Without a handler only `detail` is printed; `text` is dropped.
    std::fprintf(stderr, "%s: %s\n", file.c_str(), detail.c_str());
}

}  // namespace rt::dbf
