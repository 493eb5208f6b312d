// A deflate decoder (RFC 1951) over pieces: stored, fixed and dynamic blocks, each Huffman code
// decoded by its counts of codes per length, one bit at a time. It is a few times slower than
// the library's inflater and only runs for entries beyond what is inflated in memory.
#include "archive/inflate_stream.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "archive/inflate.h"
#include "base/tempfile.h"

namespace tessor::archive {

namespace {

// This also fixes how much of the output buffer survives each slide, so shrinking it would let a
// valid match point at bytes already dropped.
constexpr std::size_t HISTORY = 32768;  // the farthest a match may refer back
constexpr std::size_t PIECE = 1 << 20;  // read and written at a time
constexpr int MAX_BITS = 15;

// Thrown from any depth of the decoding and caught in inflateToFile, which turns it into the
// returned result; the helpers therefore need no status of their own.
struct Failure {
    StreamResult result;
};

// The packed bytes, a piece at a time, and the bits not yet taken.
struct BitSource {
    const ByteStore& store;
    std::uint64_t at, left; // where the next piece begins, and what remains after it
    std::vector<std::uint8_t> piece = std::vector<std::uint8_t>(PIECE);
    std::size_t pos = 0, len = 0;
    std::uint64_t bits = 0;
    int count = 0;
    // Shared with the caller and the ByteSink. inflateToFile zeroes it first, because byte() reads
    // a failed read with *err still 0 as a store that is too short, which is Damaged, not
    // ReadError.
    int* err;

    BitSource(const ByteStore& s, std::uint64_t from, std::uint64_t n, int* e) : store(s), at(from), left(n), err(e) {}
    std::uint8_t byte() {
        if (pos == len) {
            if (left == 0)
                throw Failure{StreamResult::Damaged}; // the stream runs past its entry
            len = static_cast<std::size_t>(std::min<std::uint64_t>(PIECE, left));
            if (!store.readAt(at, piece.data(), len, err))
                throw Failure{*err != 0 ? StreamResult::ReadError : StreamResult::Damaged};
            at += len;
            left -= len;
            pos = 0;
        }
        return piece[pos++];
    }
    // Bytes enter above the bits already held, so the stream is read from each byte's lowest bit
    // up. Taking 0 bits reads nothing and gives 0, which the codes without extra bits rely on. At
    // most 7 bits are left over after a call, so even 16 more fit easily in the 64-bit store.
    unsigned take(int n) { // n bits, the first one lowest
        while (count < n) {
            bits |= static_cast<std::uint64_t>(byte()) << count;
            count += 8;
        }
        const unsigned v = static_cast<unsigned>(bits & ((std::uint64_t{1} << n) - 1));
        bits >>= n;
        count -= n;
        return v;
    }
    // Drops what remains of a partly used byte. After the three bits of a block header taken from
    // a fresh byte, count is 5 and those five bits go.
    void toByte() {
        bits >>= count % 8;
        count -= count % 8;
    }
};

// The bytes made, with the history that matches copy from; written out a piece at a time.
struct ByteSink {
    int fd;
    std::uint64_t room; // bytes the entry may still take
    std::vector<std::uint8_t> buf = std::vector<std::uint8_t>(HISTORY + PIECE);
    // buf[written..pos) is made but not yet in the file; what lies before written is kept only as
    // history.
    std::size_t pos = 0, written = 0;
    std::uint32_t crc = 0;
    int* err;

    ByteSink(int f, std::uint64_t size, int* e) : fd(f), room(size), err(e) {}
    // The CRC advances here and nowhere else, so it covers just the bytes written out and is
    // complete only after a last flush.
    void flush() {
        if (!writeAll(fd, buf.data() + written, pos - written)) {
            *err = errno;
            throw Failure{StreamResult::WriteError};
        }
        crc = crc32(buf.data() + written, pos - written, crc);
        written = pos;
    }
    // Room for n more bytes in the buffer, the last HISTORY bytes kept.
    void reserve(std::size_t n) {
        if (n > room)
            throw Failure{StreamResult::Damaged}; // more than the entry's size
        // The room is charged before the bytes are made, so no output beyond the entry's size
        // reaches the buffer or the file.
        room -= n;
        if (pos + n <= buf.size())
            return;
        flush();
        // The buffer is nearly full here and n is at most 258, so pos is well past HISTORY and the
        // subtraction cannot wrap. Setting written to HISTORY as well keeps the moved history from
        // being written and counted in the CRC twice.
        std::memmove(buf.data(), buf.data() + pos - HISTORY, HISTORY);
        pos = written = HISTORY;
    }
    void literal(std::uint8_t b) {
        reserve(1);
        buf[pos++] = b;
    }
    void match(std::size_t length, std::size_t distance, std::uint64_t made) {
        // made counts the whole output so far, not what is in the buffer; without this test an
        // early match could reach before the first byte.
        if (distance > made || distance > HISTORY)
            throw Failure{StreamResult::Damaged};
        // This may slide the buffer and change pos. The copy still finds its source because it is
        // addressed by distance back from pos.
        reserve(length);
        // Copied byte by byte because the source may overlap the target: distance 1 with length 5
        // repeats the last byte five times, which a block copy would not do.
        for (std::size_t k = 0; k < length; ++k, ++pos)
            buf[pos] = buf[pos - distance];
    }
};

// A canonical Huffman code: how many codes of each length, and the symbols in code order.
struct Huffman {
    std::uint16_t counts[MAX_BITS + 1] = {};
    std::uint16_t symbols[288] = {};

    void build(const std::uint8_t* lengths, int n) {
        std::fill(std::begin(counts), std::end(counts), 0);
        for (int s = 0; s < n; ++s)
            ++counts[lengths[s]];
        counts[0] = 0;
        // left is the number of codes still free at each length. Three codes of length 1 give 2 -
        // 3 = -1 and are refused; a set that leaves codes free passes, and decode refuses those
        // codes if they turn up.
        int left = 1;
        for (int len = 1; len <= MAX_BITS; ++len) {
            left = left * 2 - counts[len];
            if (left < 0)
                throw Failure{StreamResult::Damaged}; // more codes than the lengths allow
        }
        std::uint16_t offsets[MAX_BITS + 2] = {};
        for (int len = 1; len <= MAX_BITS; ++len)
            offsets[len + 1] = static_cast<std::uint16_t>(offsets[len] + counts[len]);
        // Sorts the symbols by length, then by value. Lengths {2, 1, 3, 3} for symbols 0 to 3 give
        // the order 1, 0, 2, 3.
        for (int s = 0; s < n; ++s)
            if (lengths[s] != 0)
                symbols[offsets[lengths[s]]++] = static_cast<std::uint16_t>(s);
    }
    // first is the lowest code of the current length and index the place of its symbol. With the
    // lengths {2, 1, 3, 3}, the bits 1, 1, 0 pass lengths 1 and 2, then at length 3 code is 6,
    // first is 6 and index is 2, so the symbol is 2.
    int decode(BitSource& in) const {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= MAX_BITS; ++len) {
            code |= static_cast<int>(in.take(1));
            const int count = counts[len];
            if (code - count < first)
                return symbols[index + (code - first)];
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        throw Failure{StreamResult::Damaged}; // a code the lengths leave unused
    }
};

constexpr std::uint16_t LENGTH_BASE[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t LENGTH_EXTRA[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t DISTANCE_BASE[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                             33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                             1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t DISTANCE_EXTRA[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Runs one block's symbols until the end code 256. made must follow every literal and match, since
// match checks distances against it.
void codes(BitSource& in, ByteSink& out, std::uint64_t& made, const Huffman& lit, const Huffman& dist) {
    while (true) {
        const int sym = lit.decode(in);
        if (sym < 256) {
            out.literal(static_cast<std::uint8_t>(sym));
            ++made;
            continue;
        }
        if (sym == 256)
            return;
        if (sym > 285)
            throw Failure{StreamResult::Damaged};
        // Symbol 266 has base 13 and one extra bit, so it means 13 or 14. The length's extra bits
        // come before the distance code in the stream, so these reads must stay in this order.
        const std::size_t length = LENGTH_BASE[sym - 257] + in.take(LENGTH_EXTRA[sym - 257]);
        const int d = dist.decode(in);
        if (d >= 30)
            throw Failure{StreamResult::Damaged};
        const std::size_t distance = DISTANCE_BASE[d] + in.take(DISTANCE_EXTRA[d]);
        out.match(length, distance, made);
        made += length;
    }
}

void fixedCodes(Huffman& lit, Huffman& dist) {
    std::uint8_t lengths[288];
    std::fill(lengths, lengths + 144, 8);
    std::fill(lengths + 144, lengths + 256, 9);
    std::fill(lengths + 256, lengths + 280, 7);
    // Symbols 286 and 287 never stand for a length, and codes() refuses them, but they must hold
    // their places: without them the nine-bit codes would start at the wrong value.
    std::fill(lengths + 280, lengths + 288, 8);
    lit.build(lengths, 288);
    std::fill(lengths, lengths + 30, 5);
    dist.build(lengths, 30);
}

void dynamicCodes(BitSource& in, Huffman& lit, Huffman& dist) {
    static constexpr std::uint8_t ORDER[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    const int nlen = static_cast<int>(in.take(5)) + 257;
    const int ndist = static_cast<int>(in.take(5)) + 1;
    const int ncode = static_cast<int>(in.take(4)) + 4;
    if (nlen > 286 || ndist > 30)
        throw Failure{StreamResult::Damaged};
    std::uint8_t lengths[320] = {};
    // The lengths arrive in ORDER, and those not sent stay 0, meaning the symbol has no code.
    for (int k = 0; k < ncode; ++k)
        lengths[ORDER[k]] = static_cast<std::uint8_t>(in.take(3));
    Huffman lencode;
    lencode.build(lengths, 19);
    std::fill(std::begin(lengths), std::end(lengths), 0);
    // Literal and distance lengths form one run, so a repeat may cross from the first set into the
    // second; they are split only when the two codes are built.
    for (int k = 0; k < nlen + ndist;) {
        const int sym = lencode.decode(in);
        if (sym < 16) {
            lengths[k++] = static_cast<std::uint8_t>(sym);
            continue;
        }
        std::uint8_t value = 0;
        unsigned repeat;
        if (sym == 16) {
            if (k == 0)
                throw Failure{StreamResult::Damaged};
            value = lengths[k - 1];
            repeat = 3 + in.take(2);
        } else if (sym == 17) {
            repeat = 3 + in.take(3);
        } else {
            repeat = 11 + in.take(7);
        }
        // Checked before the fill, so k never passes nlen + ndist, at most 316 of the array's 320
        // places.
        if (k + static_cast<int>(repeat) > nlen + ndist)
            throw Failure{StreamResult::Damaged};
        for (unsigned r = 0; r < repeat; ++r)
            lengths[k++] = value;
    }
    if (lengths[256] == 0)
        throw Failure{StreamResult::Damaged}; // no code ends the block
    lit.build(lengths, nlen);
    dist.build(lengths + nlen, ndist);
}

} // namespace

StreamResult inflateToFile(const ByteStore& store, std::uint64_t at, std::uint64_t packedSize, int fd,
                           std::uint64_t outSize, std::uint32_t* crc, int* err) {
    *err = 0;
    try {
        BitSource in(store, at, packedSize, err);
        ByteSink out(fd, outSize, err);
        std::uint64_t made = 0;
        Huffman lit, dist;
        for (bool last = false; !last;) {
            last = in.take(1) != 0;
            const unsigned type = in.take(2);
            if (type == 0) {
                in.toByte();
                const unsigned length = in.take(16);
                // The length is followed by its complement: 5 comes with 0xFFFA, and the exclusive
                // or gives 5 back.
                if ((in.take(16) ^ 0xFFFFu) != length)
                    throw Failure{StreamResult::Damaged};
                for (unsigned k = 0; k < length; ++k)
                    out.literal(static_cast<std::uint8_t>(in.take(8)));
                made += length;
            } else if (type == 1) {
                fixedCodes(lit, dist);
                codes(in, out, made, lit, dist);
            } else if (type == 2) {
                dynamicCodes(in, lit, dist);
                codes(in, out, made, lit, dist);
            } else {
                throw Failure{StreamResult::Damaged};
            }
        }
        // Only too little output is left to catch here, as reserve refuses too much. Earlier
        // pieces may already be in fd when this or any other failure is returned, and *crc is then
        // not set.
        if (made != outSize)
            return StreamResult::Damaged;
        out.flush();
        *crc = out.crc;
        return StreamResult::Ok;
    } catch (const Failure& f) {
        return f.result;
    }
}

} // namespace tessor::archive
