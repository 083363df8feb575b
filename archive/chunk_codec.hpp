// The archive's data chunks: a 17-byte header (all numbers 32-bit little-endian) followed by the payload.
//
//   0  stored length (payload bytes)    4  archive id    8  method (0 stored, 2 run-length)
//   9  unpacked length                 13  checksum of the unpacked block
//
// Run-length packing: 9E 9E and one triplet {00, n (1..255), byte} per run, used only when strictly shorter than
// the block. The archives are exchanged with the suite's other modules, so every byte here is theirs. Pure
// functions: nothing here touches a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hr::arc {

inline constexpr std::size_t kHeaderSize = 17;
inline constexpr std::size_t kBlockSize = 4096;
inline constexpr std::uint8_t kMethodStored = 0;
inline constexpr std::uint8_t kMethodPacked = 2;

struct ChunkHeader {
    std::uint32_t stored = 0;
    std::uint32_t id = 0;
    std::uint8_t method = 0;
    std::uint32_t unpacked = 0;
    std::uint32_t checksum = 0;
};

// The packed form when strictly shorter than the block, else the block unchanged.
std::string pack(std::string_view block);
// The unpacking rule as the format states it: a payload that begins with 9E 9E and whose complete triplets all
// begin with 00 is expanded (one or two bytes after the last triplet are ignored); anything else stays as it is.
std::string unpack(std::string_view payload);
// ((len AND 0xFF) << 24) OR the low 24 bits of the sum of s[i] + 256 * s[i+1] (s[len] taken as 0).
std::uint32_t checksum(std::string_view block);

std::string encode_header(const ChunkHeader& h);
// The header at the start of `bytes` (at least kHeaderSize of them).
ChunkHeader decode_header(std::string_view bytes);
// A header the reader may act on: both lengths at most one block, a known method, a stored chunk as long as its
// block, and a packed payload never longer than its block. Checked before the payload is allocated or read.
bool header_plausible(const ChunkHeader& h);

// Header and payload of one block: method 0 stores it, method 2 packs it when that is shorter.
std::string make_chunk(std::string_view block, std::uint32_t id, std::uint8_t method);

enum class ChunkFault { None, Header, OtherArchive, Payload, Checksum };
struct DecodedChunk {
    ChunkFault fault = ChunkFault::None;
    std::string block;
};
// The block of a payload read under a plausible header: unpacked only for method 2 with a payload shorter than
// the block (so a raw block that happens to look packed is never expanded), and it must come out at exactly the
// header's length with the header's checksum.
DecodedChunk decode_payload(const ChunkHeader& h, std::string_view payload);
// A whole chunk (header and payload as one text) of the archive `id`.
DecodedChunk decode_chunk(std::string_view chunk, std::uint32_t id);

}  // namespace hr::arc
