// Shared helpers of the tests: the reference fixtures and a fresh temporary folder per test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// A test that runs a program of the build (xbtool, condemo) or an outside one (tmux) and finds it missing: skipped
// on a developer's machine, a failure in CI (HR_CI set), where the test targets depend on the programs they run.
#define HR_REQUIRE_PROGRAM(found, what)                                    \
    do {                                                                   \
        if (!(found)) {                                                    \
            if (::testsupport::in_ci()) FAIL() << (what) << " is missing"; \
            GTEST_SKIP() << (what) << " is missing";                       \
        }                                                                  \
    } while (0)

namespace testsupport {

// Whether the tests run in CI (the environment variable HR_CI is set and not empty).
bool in_ci();
// The folder of the programs and tools the tests start: the build's own bin folder, or the one HR_PROGRAMS_DIR names
// (CI runs the tests that start programs once more on the optimized build, the build users run).
std::string program_dir();
// Whether the program `name` exists in that folder.
bool program_built(const std::string& name);

// Runs a shell command line and collects what it writes on standard output; status -1 when it did not exit normally.
struct CommandResult {
    int status = -1;
    std::string out;
};
CommandResult run_command(const std::string& command_line);

// Folder of the reference xBase files made by an independent implementation.
std::filesystem::path fixtures_dir();
// Reads a whole file as bytes.
std::string read_bytes(const std::filesystem::path& p);
void write_bytes(const std::filesystem::path& p, const std::string& bytes);

// A unique, empty folder removed when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace testsupport
