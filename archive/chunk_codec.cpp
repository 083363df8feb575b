/*
 * Turns blocks of archive data into chunks and back, reporting damage as a ChunkFault value.
 * Writing goes through make_chunk, which packs the payload if asked, takes the checksum of the
 * unpacked block and puts the encoded header in front. Reading runs the other way: decode_header,
 * header_plausible, then decode_payload; decode_chunk does this for a chunk held as one text. No
 * state is kept between calls.
 */
#include "archive/chunk_codec.hpp"

namespace hr::arc {

namespace {

constexpr unsigned char kMark = 0x9E;

// Low byte first, whatever the host's byte order: 0x01020304 is written as 04 03 02 01.
void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// There is no bounds check, so at + 4 must not pass the end of b. The cast keeps bytes from 0x80
// up from being sign-extended over the higher bits.
std::uint32_t get32(std::string_view b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

// The two marks alone already count as packed and expand to an empty block.
bool looks_packed(std::string_view p) {
    if (p.size() < 2 || static_cast<unsigned char>(p[0]) != kMark || static_cast<unsigned char>(p[1]) != kMark)
        return false;
    for (std::size_t i = 2; i + 3 <= p.size(); i += 3)
        if (p[i] != 0) return false;
    return true;
}

// Expands a payload of the packed form; stops (nullopt) as soon as the output would pass `limit`.
std::optional<std::string> expand(std::string_view p, std::size_t limit) {
    std::string out;
    for (std::size_t i = 2; i + 3 <= p.size(); i += 3) {
        const std::size_t n = static_cast<unsigned char>(p[i + 1]);
        // Tested before the append, so out never grows beyond limit, whatever run lengths the
        // payload claims.
        if (out.size() + n > limit) return std::nullopt;
        out.append(n, p[i + 2]);
    }
    return out;
}

}  // namespace

std::string pack(std::string_view block) {
    std::string out;
    out.push_back(static_cast<char>(kMark));
    out.push_back(static_cast<char>(kMark));
    for (std::size_t i = 0; i < block.size();) {
        std::size_t n = 1;
        while (i + n < block.size() && n < 255 && block[i + n] == block[i]) ++n;
        // A run costs three bytes on top of the two marks. Six equal bytes pack to 5 and stay
        // packed; five equal bytes would also need 5, so the block goes back raw.
        if (out.size() + 3 >= block.size()) return std::string(block);  // no longer strictly shorter
        out.push_back('\0');
        out.push_back(static_cast<char>(n));
        out.push_back(block[i]);
        i += n;
    }
    // Decides the empty block: the loop does not run, and the two marks alone would be longer than
    // nothing.
    return out.size() < block.size() ? out : std::string(block);
}

std::string unpack(std::string_view payload) {
    if (!looks_packed(payload)) return std::string(payload);
    // No length can exceed npos, so expand cannot return nullopt here and the dereference holds.
    return *expand(payload, std::string::npos);
}

std::uint32_t checksum(std::string_view s) {
    std::uint32_t sum = 0;
    const std::size_t len = s.size();
    for (std::size_t i = 0; i < len; ++i) {
        const std::uint32_t lo = static_cast<unsigned char>(s[i]);
        // Each byte after the first counts twice, as hi for its predecessor and then as lo. For
        // "AB" that is 65 + 256*66 + 66 = 17027 (0x4283), and with the length on top 0x02004283.
        const std::uint32_t hi = i + 1 < len ? static_cast<unsigned char>(s[i + 1]) : 0;
        sum = (sum + lo + 256 * hi) & 0xFFFFFF;
    }
    return (static_cast<std::uint32_t>(len & 0xFF) << 24) | sum;
}

std::string encode_header(const ChunkHeader& h) {
    std::string out;
    out.reserve(kHeaderSize);
    put32(out, h.stored);
    put32(out, h.id);
    out.push_back(static_cast<char>(h.method));
    put32(out, h.unpacked);
    put32(out, h.checksum);
    return out;
}

ChunkHeader decode_header(std::string_view b) {
    ChunkHeader h;
    h.stored = get32(b, 0);
    h.id = get32(b, 4);
    h.method = static_cast<std::uint8_t>(b[8]);
    h.unpacked = get32(b, 9);
    h.checksum = get32(b, 13);
    return h;
}

bool header_plausible(const ChunkHeader& h) {
    if (h.stored > kBlockSize || h.unpacked > kBlockSize) return false;
    if (h.method == kMethodStored) return h.stored == h.unpacked;
    if (h.method == kMethodPacked) return h.stored <= h.unpacked;
    return false;
}

std::string make_chunk(std::string_view block, std::uint32_t id, std::uint8_t method) {
    // pack may hand the block back unchanged while the method still says packed; the equal lengths
    // in the header then tell decode_payload to take the payload raw.
    const std::string payload = method == kMethodPacked ? pack(block) : std::string(block);
    ChunkHeader h;
    h.stored = static_cast<std::uint32_t>(payload.size());
    h.id = id;
    h.method = method == kMethodPacked ? kMethodPacked : kMethodStored;
    h.unpacked = static_cast<std::uint32_t>(block.size());
    h.checksum = checksum(block);
    return encode_header(h) + payload;
}

DecodedChunk decode_payload(const ChunkHeader& h, std::string_view payload) {
    DecodedChunk d;
    if (!header_plausible(h)) {
        d.fault = ChunkFault::Header;
        return d;
    }
    if (payload.size() != h.stored) {
        d.fault = ChunkFault::Payload;
        return d;
    }
    if (h.method == kMethodPacked && h.stored < h.unpacked) {
        std::optional<std::string> out = looks_packed(payload) ? expand(payload, h.unpacked) : std::nullopt;
        if (!out || out->size() != h.unpacked) {
            d.fault = ChunkFault::Payload;
            return d;
        }
        d.block = std::move(*out);
    } else {
        d.block.assign(payload);
    }
    // Covers both branches, so a raw block is verified like an unpacked one; on a mismatch no data
    // is handed out.
    if (checksum(d.block) != h.checksum) {
        d.fault = ChunkFault::Checksum;
        d.block.clear();
    }
    return d;
}

DecodedChunk decode_chunk(std::string_view chunk, std::uint32_t id) {
    if (chunk.size() < kHeaderSize) return {ChunkFault::Header, {}};
    const ChunkHeader h = decode_header(chunk);
    // Comes before the id test, so that a damaged header is reported as Header and not as
    // OtherArchive.
    if (!header_plausible(h)) return {ChunkFault::Header, {}};
    if (h.id != id) return {ChunkFault::OtherArchive, {}};
    // Everything behind the header counts as payload, so surplus bytes end in a Payload fault.
    return decode_payload(h, chunk.substr(kHeaderSize));
}

}  // namespace hr::arc
