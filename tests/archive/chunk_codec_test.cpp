/*
 * Pins down the byte layout of an archive chunk and the run packing inside it. Blocks go in
 * through make_chunk and come back through decode_header and decode_chunk, which must yield the
 * original block or a particular fault. The damage cases overwrite header bytes at the offsets
 * fixed by the first test. The last test repeats the main operations through the function table,
 * by name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/chunk_codec.hpp"
#include "runtime/xbase/functions.hpp"
#include "system/system_by_name.hpp"

namespace {

using namespace hr::arc;

std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int x : b) s.push_back(static_cast<char>(x));
    return s;
}

TEST(ChunkCodec, GoldenChunkOfThreeBytes) {
    // The header takes 17 bytes, numbers low byte first: stored length at 0, archive id at 4 (C0
    // A8 is 0xA8C0, or 43200), method at 8, unpacked length at 9, checksum at 13. The payload
    // follows.
    EXPECT_EQ(make_chunk("abc", 43200, kMethodStored),
              bytes({0x03, 0, 0, 0, 0xC0, 0xA8, 0, 0, 0, 0x03, 0, 0, 0, 0x26, 0xC6, 0, 0x03, 'a', 'b', 'c'}));
    EXPECT_EQ(checksum("abc"), 0x0300C626u);
    EXPECT_EQ(checksum(""), 0u);
}

// Packed data opens with 9E 9E, and a run is 0, count, byte. For "aaaaab" that would take 2 + 3 +
// 1 = 6 bytes, no fewer than the block itself, so it stays raw. The count is one byte, so 300 x's
// split into runs of 255 and 45.
TEST(ChunkCodec, PackingIsUsedOnlyWhenStrictlyShorter) {
    struct Case {
        std::string block;
        std::string packed;
    } cases[] = {
        {std::string(10, 'a'), bytes({0x9E, 0x9E, 0, 10, 'a'})},
        {"aaaaab", "aaaaab"},
        {"", ""},
        {std::string(300, 'x'), bytes({0x9E, 0x9E, 0, 255, 'x', 0, 45, 'x'})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pack(c.block), c.packed) << c.block.size();
        EXPECT_EQ(unpack(pack(c.block)), c.block);
    }
    const std::string blanks(4096, ' ');
    // 4096 is 16 runs of 255 and one of 16: 17 runs of 3 bytes plus the 2 opening bytes.
    EXPECT_EQ(pack(blanks).size(), 53u);
    const std::string chunk = make_chunk(blanks, 7, kMethodPacked);
    const ChunkHeader h = decode_header(chunk);
    EXPECT_EQ(h.stored, 53u);
    EXPECT_EQ(h.method, kMethodPacked);
    EXPECT_EQ(h.unpacked, 4096u);
    EXPECT_EQ(decode_chunk(chunk, 7).block, blanks);
}

TEST(ChunkCodec, ARawBlockThatLooksPackedReadsBackAsItself) {
    // Expanded on its looks alone, this would become five A's.
    const std::string raw = bytes({0x9E, 0x9E, 0, 5, 'A'});
    const std::string chunk = make_chunk(raw, 1, kMethodPacked);
    EXPECT_EQ(decode_header(chunk).stored, 5u);  // packing could not shorten it
    const DecodedChunk d = decode_chunk(chunk, 1);
    EXPECT_EQ(d.fault, ChunkFault::None);
    EXPECT_EQ(d.block, raw);
}

TEST(ChunkCodec, DamagedChunksAreRefused) {
    const std::string good = make_chunk(std::string(10, 'a'), 9, kMethodPacked);
    // Overwrites in place without changing the length, so the other fields keep their offsets.
    auto with = [&](std::size_t at, std::string b) {
        std::string c = good;
        c.replace(at, b.size(), b);
        return c;
    };
    // Stored 5, unpacked 11: the payload expands to 10 bytes.
    std::string wrong_length = with(9, bytes({11, 0, 0, 0}));
    // The bytes 01 10 00 00 read as 4097, one more than a block may hold.
    struct Case {
        const char* what;
        std::string chunk;
        std::uint32_t id;
        ChunkFault fault;
    } cases[] = {
        {"good", good, 9, ChunkFault::None},
        {"another archive", good, 10, ChunkFault::OtherArchive},
        {"bad checksum", with(13, bytes({0x01})), 9, ChunkFault::Checksum},
        {"unpacked length above a block", with(9, bytes({0x01, 0x10, 0, 0})), 9, ChunkFault::Header},
        {"stored length above a block", with(0, bytes({0x01, 0x10, 0, 0})), 9, ChunkFault::Header},
        {"huge stored length", with(0, bytes({0xFF, 0xFF, 0xFF, 0xFF})), 9, ChunkFault::Header},
        {"unpacks to another length", wrong_length, 9, ChunkFault::Payload},
        {"unknown method", with(8, bytes({1})), 9, ChunkFault::Header},
        {"truncated payload", good.substr(0, good.size() - 1), 9, ChunkFault::Payload},
        {"truncated header", good.substr(0, 10), 9, ChunkFault::Header},
    };
    for (const Case& c : cases) EXPECT_EQ(decode_chunk(c.chunk, c.id).fault, c.fault) << c.what;
}

TEST(ChunkCodec, ByName) {
    hr::register_system_functions();
    auto& f = rt::functions();
    std::vector<rt::Value> args{rt::Value("abc"), rt::Value::integer(43200), rt::Value::integer(0)};
    const rt::Value chunk = f.call("ARCCHUNK", args);
    ASSERT_TRUE(chunk.is_text());
    // Method 0 stores the text as it is: 17 header bytes and 3 of payload.
    EXPECT_EQ(chunk.text().size(), 20u);
    std::vector<rt::Value> back{chunk, rt::Value::integer(43200)};
    EXPECT_EQ(f.call("ARCUNCHUNK", back), rt::Value("abc"));
    std::vector<rt::Value> other{chunk, rt::Value::integer(1)};
    EXPECT_TRUE(f.call("ARCUNCHUNK", other).is_nil());
    std::vector<rt::Value> ten{rt::Value(std::string(10, 'a'))};
    EXPECT_EQ(f.call("ARCPACK", ten).text().size(), 5u);
    std::vector<rt::Value> packed{f.call("ARCPACK", ten)};
    EXPECT_EQ(f.call("ARCUNPACK", packed), ten[0]);
    std::vector<rt::Value> abc{rt::Value("abc")};
    EXPECT_EQ(f.call("ARCCHECKSUM", abc).number(), static_cast<double>(0x0300C626u));
}

}  // namespace
