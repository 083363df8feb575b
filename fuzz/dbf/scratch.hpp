// A per-process scratch folder for the fuzz targets: the readers work on files, as they do in the program.
#pragma once

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzzdbf {

inline std::filesystem::path scratch() {
    static std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("fuzz-dbf-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

inline void write_file(const std::filesystem::path& p, const char* data, std::size_t n) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(n));
}

}  // namespace fuzzdbf
