// Fuzzes what the restore reads from an archive: the first byte chooses a data chunk or a catalogue part. A chunk
// must decode or be refused without reading past its bytes, and a decoded block must chunk again to the same block;
// a catalogue part must be read and checked whole or refused, and one that passes must pass again after writing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "archive/chunk_codec.hpp"
#include "archive/records.hpp"
#include "common/arraytext.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        const std::uint32_t id =
            bytes.size() >= 8 ? hr::arc::decode_header(std::string(bytes) + std::string(17, '\0')).id : 0;
        const hr::arc::DecodedChunk d = hr::arc::decode_chunk(bytes, id);
        if (d.fault != hr::arc::ChunkFault::None) return 0;
        if (d.block.size() > hr::arc::kBlockSize) std::abort();
        for (std::uint8_t method : {hr::arc::kMethodStored, hr::arc::kMethodPacked}) {
            const hr::arc::DecodedChunk again = hr::arc::decode_chunk(hr::arc::make_chunk(d.block, id, method), id);
            if (again.fault != hr::arc::ChunkFault::None || again.block != d.block) std::abort();
        }
        return 0;
    }
    std::string_view rest = bytes;
    rt::Value v;
    try {
        v = hr::S2A(rest);
    } catch (const hr::ArrayTextError&) {
        return 0;
    }
    const hr::arc::CatalogueCheck k = hr::arc::checked_catalogue(v);
    if (!k.catalogue) {
        if (k.error.empty()) std::abort();
        return 0;
    }
    if (!hr::arc::checked_catalogue(hr::S2A(hr::A2S(k.catalogue->to_value()))).catalogue) std::abort();
    return 0;
}
