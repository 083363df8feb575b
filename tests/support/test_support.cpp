/*
 * Gives tests their surroundings: environment settings, built programs, shell commands, whole-file
 * reads and writes, and temporary folders. File errors are thrown, while a command's outcome comes
 * back in its result.
 */
#include "support/test_support.hpp"

#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

// Set but empty counts as unset.
bool in_ci() {
    const char* v = std::getenv("HR_CI");
    return v && *v;
}

std::string program_dir() {
    const char* dir = std::getenv("HR_PROGRAMS_DIR");
    return dir && *dir ? dir : HR_BUILD_BIN_DIR;
}

bool program_built(const std::string& name) {
    return std::filesystem::exists(std::filesystem::path(program_dir()) / name);
}

CommandResult run_command(const std::string& command_line) {
    CommandResult r;
    FILE* p = ::popen(command_line.c_str(), "r");
    // Without a pipe the result keeps its initial values.
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // Output is read to its end first, since a child blocked on a full pipe would never exit.
    const int st = ::pclose(p);
    // An exit code of 3 gives 3; a shell killed by a signal gives -1.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::filesystem::path fixtures_dir() { return HR_FIXTURES_DIR; }

std::string read_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_bytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

TempDir::TempDir() {
    static std::atomic<unsigned> counter{0};
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto p = base / ("hrtest-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        // False means the name exists, perhaps left by an earlier process with this id: after
        // hrtest-70-0 comes hrtest-70-1. Other errors throw, ending the loop.
        if (std::filesystem::create_directory(p)) {
            path_ = p;
            return;
        }
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error code keeps the destructor from throwing.
    std::filesystem::remove_all(path_, ec);
}

}  // namespace testsupport
