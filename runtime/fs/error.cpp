/*
 * Translates errno values into DOS-style codes, gives those codes a std::error_category with
 * message texts, and builds the text of FsError from both. An errno goes through dos_from_errno to
 * a code, and the category's message for that code ends up in what(). dos_code does the reverse
 * job for callers holding a std::error_code, reducing its category and value to one DOS number.
 */
#include "runtime/fs/error.hpp"

#include <cerrno>
#include <cstring>

#include "runtime/text/codepage.hpp"

namespace rt::fs {

// Several errno values share one code, so the mapping cannot be undone; FsError carries the errno
// beside the code for that reason.
int dos_from_errno(int err) {
    switch (err) {
        case 0: return dos::ok;
        case ENOENT: return dos::file_not_found;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return dos::path_not_found;
        case EMFILE:
        case ENFILE: return dos::too_many_open_files;
        case EACCES:
        case EPERM:
        case EISDIR:
        case ENOTEMPTY:  // DOS refuses to remove a folder that is not empty with "access denied"
            return dos::access_denied;
        case EBADF: return dos::invalid_handle;
        case ENOMEM: return dos::not_enough_memory;
        case EXDEV: return dos::not_same_device;
        case EROFS: return dos::write_protect;
        case ENODEV:
        case ENXIO:
        case ENOMEDIUM: return dos::not_ready;
        case EBUSY:
        case ETXTBSY: return dos::sharing_violation;
        case EAGAIN:
        case EDEADLK: return dos::lock_violation;
        case EEXIST: return dos::file_exists;
        case EINVAL: return dos::invalid_parameter;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return dos::disk_full;
        default: return dos::general_failure;
    }
}

namespace {

class DosCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "dos"; }
    // A code without a text of its own still gets a readable message: 99 gives "DOS error 99".
    std::string message(int code) const override {
        switch (code) {
            case dos::ok: return "no error";
            case dos::file_not_found: return "file not found";
            case dos::path_not_found: return "path not found";
            case dos::too_many_open_files: return "too many open files";
            case dos::access_denied: return "access denied";
            case dos::invalid_handle: return "invalid handle";
            case dos::not_enough_memory: return "not enough memory";
            case dos::invalid_drive: return "invalid drive";
            case dos::current_directory: return "cannot remove the current folder";
            case dos::not_same_device: return "not the same device";
            case dos::write_protect: return "write-protected";
            case dos::not_ready: return "device not ready";
            case dos::general_failure: return "general failure";
            case dos::sharing_violation: return "sharing violation";
            case dos::lock_violation: return "lock violation";
            case dos::file_exists: return "file exists";
            case dos::invalid_parameter: return "invalid parameter";
            case dos::disk_full: return "disk full";
            case dos::invalid_name: return "invalid file name";
            default: return "DOS error " + std::to_string(code);
        }
    }
};

}  // namespace

const std::error_category& dos_category() {
    // Error categories are compared by address, so there must be one instance only. It is built on
    // first use, which also makes it usable while other static objects are being initialised.
    static const DosCategory category;
    return category;
}

int dos_code(const std::error_code& ec) {
    if (!ec) return dos::ok;
    // A value in the dos category is already a DOS code and must not be mapped again. ENOENT in
    // the generic category goes through the mapping and gives 2.
    if (ec.category() == dos_category()) return ec.value();
    if (ec.category() == std::system_category() || ec.category() == std::generic_category())
        return dos_from_errno(ec.value());
    return dos::general_failure;
}

namespace {
// Code 2 for "open" on A.DBF with ENOENT reads: open 'A.DBF': file not found (DOS 2): No such file
// or directory. The last part is left out when err is 0. Only the file name is converted to UTF-8;
// operation is copied as it is.
std::string describe(int code, std::string_view operation, std::string_view file, int err) {
    std::string s(operation);
    s += " '";
    s += cp852_to_utf8(file);
    s += "': ";
    s += dos_category().message(code);
    s += " (DOS " + std::to_string(code) + ")";
    if (err != 0) {
        s += ": ";
        s += std::strerror(err);
    }
    return s;
}
}  // namespace

// The base class is initialised before the members, so describe() works from the parameters. file_
// keeps the unconverted code page 852 bytes. The errno is passed in, not read here, so the caller
// must save it before another call can overwrite it.
FsError::FsError(int dos_code, std::string_view operation, std::string_view file, int sys_errno)
    : std::runtime_error(describe(dos_code, operation, file, sys_errno)),
      dos_code_(dos_code),
      errno_(sys_errno),
      operation_(operation),
      file_(file) {}

}  // namespace rt::fs
