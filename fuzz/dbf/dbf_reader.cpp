// Fuzz target: a DBF header and records (with a small valid memo file beside it) opened and read through.
#include "scratch.hpp"

#include "runtime/dbf/error.hpp"
#include "runtime/dbf/memo.hpp"
#include "runtime/dbf/table.hpp"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto dbf = fuzzdbf::scratch() / "F.DBF";
    auto dbt = fuzzdbf::scratch() / "F.DBT";
    fuzzdbf::write_file(dbf, reinterpret_cast<const char*>(data), size);
    static bool memo = [&] {
        rt::dbf::MemoFile::create(dbt.string(), false);
        return true;
    }();
    (void)memo;
    try {
        auto t = rt::dbf::Table::open(dbf.string(), {rt::dbf::OpenMode::Shared, true});
        std::string rec(t->record_len(), ' ');
        for (std::uint32_t r = 1; r <= t->record_count() && r <= 10000; ++r) {
            t->read_record(r, rec.data());
            for (const auto& f : t->fields()) {
                auto text =
                    std::string_view(rec).substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.len));
                switch (f.type) {
                    case 'N': (void)rt::dbf::decode_number(text); break;
                    case 'D': (void)rt::dbf::decode_date(text); break;
                    case 'L': (void)rt::dbf::decode_logical(text[0]); break;
                    case 'M': (void)t->read_memo(rt::dbf::decode_memo_ptr(text)); break;
                    default: break;
                }
            }
        }
    } catch (const rt::Error&) {
        // a refused file is the expected outcome for most inputs
    }
    return 0;
}
