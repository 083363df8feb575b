// Shared helpers of the tests: the reference fixtures and a fresh temporary folder per test.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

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
