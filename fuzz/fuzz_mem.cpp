// Fuzzes the .MEM reader: any bytes must parse or raise rt::Error; what parses must write back and read again to
// the same variables.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memfile.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<rt::MemEntry> first;
    try {
        first = rt::parse_mem(bytes, "FUZZ.MEM");
    } catch (const rt::Error&) {
        return 0;
    }
    std::vector<rt::MemEntry> again = rt::parse_mem(rt::build_mem(first), "AGAIN.MEM");
    if (again.size() != first.size()) std::abort();
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (again[i].name != rt::upper(first[i].name)) std::abort();
        const rt::Value &a = first[i].value, &b = again[i].value;
        if (a.type() != b.type()) std::abort();
        if (a.is_number() ? (a.number() != b.number() || a.num().fmt.decimals != b.num().fmt.decimals) : !(a == b))
            std::abort();
    }
    return 0;
}
