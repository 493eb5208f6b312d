// Inflating in pieces into a file: the same bytes and CRC-32 as the data compressed, for
// every kind of block and across the pieces' edges; a damaged stream or a wrong size refused.
#include <gtest/gtest.h>

#include <random>
#include <unistd.h>

#include "archive/inflate.h"
#include "archive/inflate_stream.h"
#include "base/tempfile.h"
#include "support/zip_writer.h"

#ifdef TESSOR_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace {

using tessor::archive::ByteStore;
using tessor::archive::StreamResult;
using Bytes = testing_support::Bytes;

struct Inflated {
    StreamResult result;
    Bytes bytes;
    std::uint32_t crc = 0;
};

Inflated inflate(const Bytes& packed, std::uint64_t size, std::uint64_t at = 0) {
    ByteStore store;
    store.mem = packed.data();
    store.size = packed.size();
    const int fd = tessor::openTemporaryFile();
    EXPECT_GE(fd, 0);
    Inflated r;
    int err = 0;
    r.result = tessor::archive::inflateToFile(store, at, packed.size() - at, fd, size, &r.crc, &err);
    const off_t length = ::lseek(fd, 0, SEEK_END);
    r.bytes.resize(static_cast<std::size_t>(length));
    EXPECT_EQ(::pread(fd, r.bytes.data(), r.bytes.size(), 0), length);
    ::close(fd);
    return r;
}

// Texts of few words (long matches, dynamic codes), random bytes (stored blocks and literals),
// a run of one byte (distance 1, length 258), and a pattern repeated at the farthest distance.
std::vector<std::pair<std::string, Bytes>> samples() {
    std::mt19937 rng(7);
    Bytes text, noise(3 << 20), run(2 << 20, 'x'), far;
    const char* words[] = {"class ", "method ", "field ", "java/lang/Object ", "\n", "()V "};
    while (text.size() < (3u << 20))
        for (char c : std::string(words[rng() % 6]))
            text.push_back(static_cast<std::uint8_t>(c));
    for (auto& b : noise)
        b = static_cast<std::uint8_t>(rng());
    Bytes block(32768);
    for (auto& b : block)
        b = static_cast<std::uint8_t>(rng());
    for (int k = 0; k < 40; ++k)
        far.insert(far.end(), block.begin(), block.end());
    Bytes mixed = text;
    mixed.insert(mixed.end(), noise.begin(), noise.begin() + (1 << 20));
    mixed.insert(mixed.end(), run.begin(), run.begin() + 100000);
    return {{"text", text}, {"noise", noise}, {"run", run}, {"far", far}, {"mixed", mixed}, {"empty", {}}};
}

TEST(InflateStream, StoredBlocksGiveTheirBytes) {
    for (const auto& [label, data] : samples()) {
        SCOPED_TRACE(label);
        const Inflated r = inflate(testing_support::deflateStored(data), data.size());
        ASSERT_EQ(r.result, StreamResult::Ok);
        EXPECT_TRUE(r.bytes == data);
        EXPECT_EQ(r.crc, tessor::archive::crc32(data.data(), data.size()));
    }
}

#ifdef TESSOR_HAVE_LIBDEFLATE
Bytes compress(const Bytes& data, int level) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(level);
    Bytes out(libdeflate_deflate_compress_bound(c, data.size()));
    out.resize(libdeflate_deflate_compress(c, data.data(), data.size(), out.data(), out.size()));
    libdeflate_free_compressor(c);
    return out;
}

TEST(InflateStream, EveryLevelOfTheLibraryGivesTheSameBytes) {
    for (const auto& [label, data] : samples())
        for (int level : {0, 1, 6, 12}) {
            SCOPED_TRACE(label + " level " + std::to_string(level));
            const Inflated r = inflate(compress(data, level), data.size());
            ASSERT_EQ(r.result, StreamResult::Ok);
            EXPECT_TRUE(r.bytes == data);
            EXPECT_EQ(r.crc, tessor::archive::crc32(data.data(), data.size()));
        }
}

TEST(InflateStream, DamageAndWrongSizesAreRefused) {
    const Bytes data = samples()[0].second;
    const Bytes packed = compress(data, 6);
    EXPECT_EQ(inflate(packed, data.size() - 1).result, StreamResult::Damaged);
    EXPECT_EQ(inflate(packed, data.size() + 1).result, StreamResult::Damaged);
    Bytes cut(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed.size() / 2));
    EXPECT_EQ(inflate(cut, data.size()).result, StreamResult::Damaged);
    Bytes reserved = packed;
    reserved[0] = static_cast<std::uint8_t>(reserved[0] | 0x06); // block type 3
    EXPECT_EQ(inflate(reserved, data.size()).result, StreamResult::Damaged);
    // A match that reaches back before the first byte.
    EXPECT_EQ(inflate(Bytes{0x63, 0x00, 0x02, 0x00}, 10).result, StreamResult::Damaged);
    // Whatever the bytes, the inflater ends with an answer and never writes beyond the size.
    std::mt19937 rng(3);
    for (int k = 0; k < 2000; ++k) {
        Bytes junk = packed;
        junk.resize(200 + rng() % 2000);
        for (int flips = 0; flips < 4; ++flips)
            junk[rng() % junk.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        const Inflated r = inflate(junk, 5000);
        EXPECT_LE(r.bytes.size(), 5000u);
    }
}
#endif

} // namespace
