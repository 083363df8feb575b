// Fuzz target: an NTX file opened, walked both ways, sought into and verified.
#include "runtime/ntx/ntx.hpp"

#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
std::filesystem::path scratch_file() {
    static std::filesystem::path p = [] {
        auto d = std::filesystem::temp_directory_path() / ("fuzz-ntx-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d / "F.NTX";
    }();
    return p;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto path = scratch_file();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // The key type is not stored in the file; let the first byte pick one so every comparison path is reached.
    static const rt::ntx::KeyType types[] = {rt::ntx::KeyType::Character, rt::ntx::KeyType::Numeric,
                                             rt::ntx::KeyType::Date, rt::ntx::KeyType::Logical};
    rt::ntx::OpenOptions opt;
    opt.type = types[size ? data[0] % 4 : 0];
    opt.shared = false;
    try {
        auto index = rt::ntx::Index::open(path, opt);
        (void)index->verify();
        rt::ntx::Cursor c(*index);
        int steps = 0;
        for (bool ok = c.first(); ok && steps < 100000; ok = c.next()) ++steps;
        steps = 0;
        for (bool ok = c.last(); ok && steps < 100000; ok = c.prev()) ++steps;
        (void)c.seek("A");
        (void)c.seek("", true);
    } catch (const rt::ntx::NtxError&) {
        // a refused file is the expected outcome for most inputs
    }
    return 0;
}
