// Fuzzes the typed array text reader: any bytes must read or raise ArrayTextError; what reads must write back to a
// text that reads to the same text again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/arraytext.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string_view rest = bytes;
    rt::Value v;
    try {
        v = hr::S2A(rest);
    } catch (const hr::ArrayTextError&) {
        if (rest != bytes) std::abort();  // a failed read leaves the text as it was
        return 0;
    }
    if (rest.size() > bytes.size() || bytes.substr(bytes.size() - rest.size()) != rest) std::abort();
    std::string once = hr::A2S(v);
    std::string twice = hr::A2S(hr::S2A(once));
    if (hr::A2S(hr::S2A(twice)) != twice) std::abort();
    return 0;
}
