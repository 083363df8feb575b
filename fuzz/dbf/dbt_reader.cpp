// Fuzz target: a memo file read at every block it claims and at a few more.
#include "scratch.hpp"

#include "runtime/dbf/error.hpp"
#include "runtime/dbf/memo.hpp"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto dbt = fuzzdbf::scratch() / "M.DBT";
    fuzzdbf::write_file(dbt, reinterpret_cast<const char*>(data), size);
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        auto m = rt::dbf::MemoFile::open(dbt.string(), true);
        std::uint32_t next = m.next_free();
        // The cap of 64 blocks bounds the work on each input, however many blocks the header
        // claims.
        for (std::uint32_t b = 1; b < 64 && b <= next + 1; ++b) {
            // Each block has its own try, so an error at one block does not keep the later ones
            // from being read.
            try {
                std::string text = m.read(b);
                (void)text;
                (void)rt::dbf::memo_text_from_bytes(bytes, static_cast<std::uint64_t>(b) * rt::dbf::kMemoBlock);
            } catch (const rt::Error&) {}
        }
        // An error here goes to the outer handler, so the write below runs only after this read
        // succeeds.
        std::string t = m.read(next);
        (void)t;
        m.write("fuzz");
    } catch (const rt::Error&) {}
    return 0;
}
