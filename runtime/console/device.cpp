/*
 * Sends positioned output either to the console or, as raw bytes, to a print target, and tracks
 * the row and column reached on paper. On the printer, text and position moves end in print, which
 * picks its target on each pass: the null sink, the open print file, or else the port. A failed
 * write goes to the error handler, which may switch the target through set_printer_file while
 * print still holds the unwritten bytes. File name, descriptor and kept length have to describe
 * the same file, because giving a file up relies on all three.
 */
#include "runtime/console/device.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

#include <algorithm>
#include <optional>

#include "runtime/console/console.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/picture.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/fault.hpp"
#include "runtime/fs/file_tail.hpp"
#include "runtime/fs/lock_file.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/sets.hpp"

namespace rt {

namespace {

// Sub-codes of the terminal subsystem's errors on the print target.
constexpr int kPrinterCreate = 2014;
constexpr int kPrinterWrite = 2015;
constexpr int kTransformArg = 1122;

// can_default is set on each error built here; can_retry is the caller's choice and is false just
// for a failed close.
ErrorInfo print_info(int gen, int sub, int os_code, std::string_view description, std::string_view operation,
                     std::string_view file, bool can_retry) {
    ErrorInfo e;
    e.gen_code = gen;
    e.sub_code = sub;
    e.subsystem = "TERM";
    e.os_code = os_code;
    e.description = std::string(description);
    e.operation = std::string(operation);
    e.file_name = std::string(file);
    e.can_retry = can_retry;
    e.can_default = true;
    return e;
}

[[noreturn]] void print_error(int gen, int sub, int os_code, std::string_view description, std::string_view operation,
                              std::string_view file, bool can_retry) {
    throw Error(print_info(gen, sub, os_code, description, operation, file, can_retry));
}

using rt::fmt::trim_blanks;

// Changes a to z and leaves other bytes alone, so accented code page characters come through
// whatever the locale.
std::string upper_ascii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Windows' null device: "NUL", "nul.prn", "C:\X\NUL.TXT".
bool is_null_device(std::string_view path) {
    std::string name = trim_blanks(path);
    std::size_t slash = name.find_last_of("\\/:");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    // Cuts at the first dot, so a double extension goes as a whole: "nul.prn.txt" leaves "nul".
    std::size_t dot = name.find('.');
    if (dot != std::string::npos) name.erase(dot);
    // Trimmed again for blanks that stood before the dot, as in "NUL .TXT".
    return upper_ascii(trim_blanks(name)) == "NUL";
}

}  // namespace

std::string OutputDevice::set_device(std::string_view name) {
    std::string old = device_name();
    device_ = upper_ascii(trim_blanks(name)) == "PRINTER" ? DeviceKind::Printer : DeviceKind::Screen;
    return old;
}

std::string OutputDevice::device_name() const { return is_printer() ? "PRINTER" : "SCREEN"; }

void OutputDevice::set_printer_file(std::string_view win_path, bool additive, bool carry_over) {
    // NUL and "no print file" have no descriptor, so with them carry_over comes down to a plain
    // open.
    if (carry_over && fd_) {
        // The same file named again (by another name, or a link): the print goes on in it; opening it anew would
        // empty it and then remove it as the failed one.
        std::error_code ec;
        const fs::Resolved named = fs::resolve(trim_blanks(win_path), ec);
        if (!ec && named.exists && fs::is_at(fd_.get(), named.native)) return;
        // the new file first: when it cannot be opened or take the print so far, the old one stays as it is
        struct Previous {
            std::string name;
            fs::Fd fd;
            std::int64_t kept;
        } previous{std::move(file_name_), std::move(fd_), kept_};
        // Puts the old file back in use. This works because its descriptor stays open in previous
        // until the new file has taken the print.
        auto back = [&] {
            file_name_ = std::move(previous.name);
            fd_ = std::move(previous.fd);
            kept_ = previous.kept;
        };
        // The inner call starts by closing the current print file. With the members emptied it
        // finds none, so the old file stays open for the copy below.
        file_name_.clear();
        kept_ = -1;
        try {
            set_printer_file(win_path, additive);
        } catch (...) {
            back();
            throw;
        }
        // Copies this print alone: a file that held 1000 bytes before it is read from offset 1000,
        // a file made for it from 0. With NUL as the new target there is no descriptor and nothing
        // to copy. The result is an error code, 0 for success.
        const int copied = fd_ ? fs::copy_tail(previous.fd.get(), previous.kept < 0 ? 0 : previous.kept, fd_.get()) : 0;
        if (copied != 0) {
            // The name is copied for the error, since giving the file up clears file_name_. That
            // has to happen before back(), while the members still describe the new file.
            const std::string name = file_name_;
            abandon_printer_file();
            back();
            print_error(EG_CREATE, kPrinterCreate, copied, "Create error", "SET PRINTER", name, true);
        }
        // abandon_printer_file works on the members, so the old file is swapped in for that call
        // and the new one put back after it.
        std::swap(file_name_, previous.name);
        std::swap(fd_, previous.fd);
        std::swap(kept_, previous.kept);
        abandon_printer_file();
        file_name_ = std::move(previous.name);
        fd_ = std::move(previous.fd);
        kept_ = previous.kept;
        return;
    }
    // Closing comes first, so a failure further down leaves the device with no print file.
    close_printer_file();
    std::string name = trim_blanks(win_path);
    if (name.empty()) return;
    if (is_null_device(name)) {
        file_name_ = name;
        // The name is kept for callers to read although no descriptor stands behind it; sink_ is
        // what stops print from falling through to the port.
        sink_ = true;
        return;
    }
    std::error_code ec;
    fs::Fd fd = fs::open_file(name, fs::Access::write,
                              additive ? fs::Disposition::open_always : fs::Disposition::create_always, ec);
    if (ec) print_error(EG_CREATE, kPrinterCreate, fs::dos_code(ec), "Create error", "SET PRINTER", name, true);
    // Seeking to the end yields the old length and also places the first write after it.
    const off_t end = additive ? ::lseek(fd.get(), 0, SEEK_END) : 0;
    if (end < 0) {
        print_error(EG_CREATE, kPrinterCreate, fs::dos_from_errno(errno), "Create error", "SET PRINTER", name, true);
    }
    // With 1000 bytes already there kept_ becomes 1000. Appending to an empty file counts as
    // making it: end is 0, kept_ is -1, and giving up the print removes the file.
    kept_ = additive && end > 0 ? end : -1;
    fd_ = std::move(fd);
    file_name_ = std::move(name);
}

void OutputDevice::abandon_printer_file() {
    if (!fd_) return;
    const std::string name = std::move(file_name_);
    file_name_.clear();
    struct stat st {};
    // only a file: a device named as the print file stays what it is
    const bool file = ::fstat(fd_.get(), &st) == 0 && S_ISREG(st.st_mode);
    // Cut through the descriptor, so before the close: 1000 bytes kept and 300 printed go back to
    // 1000. If fstat failed, the file is neither cut nor removed, just closed.
    if (file && kept_ >= 0) (void)::ftruncate(fd_.get(), static_cast<off_t>(kept_));
    fd_.close();
    if (file && kept_ < 0) {
        std::error_code ec;
        fs::erase_file(name, ec);
    }
    kept_ = -1;
}

// The members are cleared before the descriptor is closed, so when the close fails and throws, the
// device is already without a print file. sink_ is reset ahead of the early return because NUL has
// no descriptor.
void OutputDevice::close_printer_file() {
    std::string name = std::move(file_name_);
    file_name_.clear();
    kept_ = -1;
    sink_ = false;
    if (!fd_) return;
    if (!fd_.close()) {
        print_error(EG_CLOSE, kPrinterWrite, fs::dos_from_errno(errno), "Close error", "SET PRINTER", name, false);
    }
}

// Returns once the bytes are out or the target is NUL, and throws otherwise. Empty text returns at
// once, even with no target to write to.
void OutputDevice::print(std::string_view bytes, const char* operation) {
    // A failed write is the printer error; the error handler may answer "retry" (also after redirecting the
    // printer to a file), and the bytes not yet written go out again.
    while (!bytes.empty() && !sink_) {
        ErrorInfo e;
        // The target is chosen afresh on each pass, so a file set by the error handler takes over
        // here. The port is opened just when no print file is set, and stays open until a write to
        // it fails or the port is changed.
        if (!fd_ && !port_name_.empty() && !port_fd_)
            port_fd_ = fs::Fd(::open(port_name_.c_str(), O_WRONLY | O_CLOEXEC));
        const int out = fd_ ? fd_.get() : port_fd_.get();
        if (out < 0) {
            // No print file and no printer port that opens.
            e = print_info(EG_PRINT, kPrinterWrite, 21, "Printer not ready", operation, port_name_, true);
        } else if (!fd_) {
            ssize_t n = ::write(out, bytes.data(), bytes.size());
            if (n > 0) {
                // A short write shortens the rest: if 60 of 100 bytes go out, the next pass sends
                // the last 40.
                bytes.remove_prefix(static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // Dropping the descriptor makes a retry open the port again.
            port_fd_ = fs::Fd();
            e = print_info(EG_PRINT, kPrinterWrite, 21, "Printer not ready", operation, port_name_, true);
        } else {
            // A print file is a file change like any other: the fault gate sees it.
            const fs::fault::Go go = fs::fault::write(fd_.get(), -1, bytes.data(), bytes.size());
            // A skip counts as a full write though nothing reaches the file; an answer other than
            // ahead or skip is a failure, reported from errno.
            ssize_t n = go == fs::fault::Go::ahead  ? ::write(fd_.get(), bytes.data(), bytes.size())
                        : go == fs::fault::Go::skip ? static_cast<ssize_t>(bytes.size())
                                                    : -1;
            if (n > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // A write that takes 0 bytes sets no errno, so it is reported as a full disk.
            int os = n < 0 ? fs::dos_from_errno(errno) : fs::dos::disk_full;
            e = print_info(EG_PRINT, kPrinterWrite, os, "Printer error", operation, file_name_, true);
        }
        std::optional<Value> answer = ask_error_handler(e);
        // Only a logical true retries; false, another type or no answer ends the print. The
        // handler may have switched files without asking for a retry, and the name comparison then
        // leaves the new file alone.
        if (answer && answer->is_logical() && answer->logical()) continue;
        // the print stops here: a print file it could not write whole is not left looking like the print
        if (!e.file_name.empty() && e.file_name == file_name_) abandon_printer_file();
        throw Error(std::move(e));
    }
}

// From row 5, column 10: row 7, column 3 sends two CR LF and 3 blanks; row 2, column 3 sends FF
// CR, two CR LF and 3 blanks; row 5, column 4 sends CR and 4 blanks. The position already reached
// sends nothing, so it cannot raise a printer error.
void OutputDevice::print_pos(int row, int col) {
    row = std::max(row, 0);
    col = std::max(col, 0);
    if (row == prow_ && col == pcol_) return;
    std::string out;
    int r = prow_;
    int c = pcol_;
    if (row != r) {
        if (row < r) {
            out += "\f\r";
            r = 0;
        }
        for (; r < row; ++r) out += "\r\n";
        c = 0;
    } else if (col < c) {
        out += '\r';
        c = 0;
    }
    // col - c cannot be negative: a new row or a carriage return has set c to 0, and otherwise col
    // is at or right of c.
    out.append(static_cast<std::size_t>(col - c), ' ');
    // The position moves only once the bytes are out, so a failed write can be retried from where it was.
    print(out, "DEVPOS");
    prow_ = row;
    pcol_ = col;
}

void OutputDevice::devpos(int row, int col) {
    if (is_printer()) {
        print_pos(row, col);
    } else {
        console().devpos(row, col);
    }
}

void OutputDevice::devout_text(std::string_view cp852, std::string_view color) {
    if (is_printer()) {
        print(cp852, "DEVOUT");
        // Counted in bytes, which are characters in code page 852, and only after print has
        // returned.
        pcol_ += static_cast<int>(cp852.size());
    } else {
        console().devout(cp852, color);
    }
}

void OutputDevice::devout(const Value& value, std::string_view color) { devout_text(rt::devout_text(value), color); }

void OutputDevice::devout_pict(const Value& value, std::string_view picture, std::string_view color) {
    devout_text(devout_pict_text(value, picture), color);
}

void OutputDevice::setprc(int row, int col) {
    prow_ = std::max(row, 0);
    pcol_ = std::max(col, 0);
}

// Goes to the print target whichever device is selected, and also when the position is already
// 0,0.
void OutputDevice::eject() {
    print("\f\r", "EJECT");
    prow_ = 0;
    pcol_ = 0;
}

void OutputDevice::set_port_file(std::string path) {
    // Without this, print would go on using the open descriptor of the old port.
    port_fd_ = fs::Fd();
    port_name_ = std::move(path);
}

std::string lpt1_device_file() {
    const char* env = std::getenv("DOVUR_LPT1");
    // A variable that is set but empty counts as not set.
    return env && *env ? env : "/dev/lp0";
}

OutputDevice& output_device() {
    static OutputDevice device;
    return device;
}

std::string devout_text(const Value& v) {
    switch (v.type()) {
        case Type::Text: return v.text();
        case Type::Number: return fmt::str(v.num(), settings());
        case Type::Date: return fmt::dtoc(v.date(), settings());
        case Type::Logical: return v.logical() ? "T" : "F";
        case Type::Nil: return "NIL";
        default: return {};
    }
}

std::string devout_pict_text(const Value& v, std::string_view picture) {
    switch (v.type()) {
        case Type::Text: return fmt::transform(std::string_view(v.text()), picture);
        case Type::Number: return fmt::transform(v.num(), picture, settings());
        case Type::Date: return fmt::transform(v.date(), picture, settings());
        case Type::Logical: return fmt::transform(v.logical(), picture);
        // NIL ends here too, although devout_text shows it as "NIL".
        default: throw_arg_error(kTransformArg, "TRANSFORM", {v, Value(std::string(picture))});
    }
}

namespace {

// Closing keeps what was printed, unlike giving the file up, and setprc moves the position without
// sending anything.
const StateReset device_reset(
    "runtime: output device",
    [] {
        OutputDevice& device = output_device();
        device.close_printer_file();
        device.set_port_file({});
        device.set_device(DeviceKind::Screen);
        device.setprc(0, 0);
    },
    ResetStage::Runtime);

}  // namespace

}  // namespace rt
