// Programs run outside the module and the print files kept for a USB printer.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "runtime/console/device.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "startup/program/program.hpp"
#include "startup/program/program_internal.hpp"

// Starts an outside program and brings its answer back through a text file, and sets finished
// printer output aside in numbered files. A program run holds the caller until the child has
// ended; the numbering continues between calls through the counter in the starter state.
extern char** environ;

namespace hr {

using rt::operator""_cp;
using rt::Value;
using namespace program_detail;

void DOUSB() {
    // Closed first, so that usb.prn is complete when its size is tested and it is moved.
    rt::output_device().close_printer_file();
    std::error_code ec;
    if (!rt::fs::file_exists("usb.prn") || rt::fs::file_size("usb.prn", ec) == 0) return;
    if (!rt::fs::dir_exists("usb")) rt::fs::make_dir("usb", ec);
    StarterState& st = starter();
    // Taken names are skipped: with the counter at 1 and usb\001usb.prn present, the output goes
    // to usb\002usb.prn and the counter ends at 3.
    for (;; ++st.usb_next) {
        char name[32];
        std::snprintf(name, sizeof name, "usb\\%03dusb.prn", st.usb_next);
        if (rt::fs::file_exists(name)) continue;
        rt::fs::rename_file("usb.prn", name, rt::fs::Overwrite::no, ec);
        ++st.usb_next;
        return;
    }
}

std::string F_ZEWN(std::string_view program, std::string_view argument) {
    FGDZIE("zewn.txt");
    // The program and its argument go to the process as they are: no command processor sees them.
    const std::string prog(program), arg(argument);
    std::vector<char*> argv{const_cast<char*>(prog.c_str())};
    if (!arg.empty()) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        // A signal can break the wait; without the repeat the answer would be read while the
        // program still runs.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }
    std::string file = arg;
    // Argument "wynik" is read back from wynik.txt; a name with a dot stays as given.
    if (file.find('.') == std::string::npos) file += ".txt";
    std::error_code ec;
    rt::fs::Fd fd = rt::fs::open_file(file, rt::fs::Access::read, rt::fs::Disposition::open_existing, ec);
    if (ec) return {};
    char buf[50];
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n <= 0) return {};
    return std::string(rt::fmt::alltrim(std::string_view(buf, static_cast<std::size_t>(n))));
}

}  // namespace hr
