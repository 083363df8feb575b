// File errors as the system reports them: the DOS-style operating-system code (2 file not found, 3 path not found,
// 5 access denied, 80 file exists ...) with the file name the caller gave, so that the error handler and the
// messages can show the code and its text exactly as the original did.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace rt::fs {

// The operating-system codes this layer produces (the published DOS/Windows numbers).
namespace dos {
inline constexpr int ok = 0;
inline constexpr int file_not_found = 2;
inline constexpr int path_not_found = 3;
inline constexpr int too_many_open_files = 4;
inline constexpr int access_denied = 5;
inline constexpr int invalid_handle = 6;
inline constexpr int not_enough_memory = 8;
inline constexpr int invalid_data = 13;
inline constexpr int invalid_drive = 15;
inline constexpr int current_directory = 16;  // removing the current folder
inline constexpr int not_same_device = 17;    // rename across drives
inline constexpr int write_protect = 19;      // read-only file system
inline constexpr int not_ready = 21;
inline constexpr int general_failure = 31;
inline constexpr int sharing_violation = 32;
inline constexpr int lock_violation = 33;
inline constexpr int file_exists = 80;
inline constexpr int invalid_parameter = 87;
inline constexpr int disk_full = 112;
inline constexpr int invalid_name = 123;
}  // namespace dos

// errno to the DOS-style code. ENOENT gives 2; the path layer tells 2 from 3 itself, because Linux does not.
// Anything without a closer match gives 31 (general failure).
int dos_from_errno(int err);

// std::error_code category whose values are the DOS-style codes.
const std::error_category& dos_category();
inline std::error_code make_dos_error(int code) { return {code, dos_category()}; }
// The DOS-style code of any error_code: its value for the dos category, the errno mapping for the system and
// generic categories, 0 for no error, 31 otherwise.
int dos_code(const std::error_code& ec);

// A failed file operation. file() is the name as the caller gave it (code page 852); operation() a short verb
// ("open", "rename" ...). what() is UTF-8, for logs.
class FsError : public std::runtime_error {
public:
    FsError(int dos_code, std::string_view operation, std::string_view file, int sys_errno = 0);
    int dos_code() const { return dos_code_; }
    int sys_errno() const { return errno_; }
    const std::string& operation() const { return operation_; }
    const std::string& file() const { return file_; }

private:
    int dos_code_;
    int errno_;
    std::string operation_;
    std::string file_;
};

}  // namespace rt::fs
