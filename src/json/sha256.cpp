// SHA-256, block by block over the bytes, the last block padded with their length in bits.
#include "json/sha256.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace tessor {

namespace {

// Computes a SHA-256 digest in one call. The function sha256 sets up eight state words, sends the
// whole 64-byte blocks through blocks straight from the caller's memory, then a padded copy of the
// remainder, and writes the state out big-endian. For each run, blocks chooses between the
// processor's SHA instructions and the portable block. Both update h in place and read this table
// in round order, so either path gives the same digest.
constexpr std::uint32_t K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// n must be 1 to 31: with 0 the left shift would be by 32, which is undefined for a 32-bit value.
inline std::uint32_t rotr(std::uint32_t x, int n) { return x >> n | x << (32 - n); }

void block(std::uint32_t h[8], const u1* p) {
    std::uint32_t w[64];
    // The words are big-endian whatever the host's order, and reading by bytes lets p have any
    // alignment.
    for (int t = 0; t < 16; ++t)
        w[t] = static_cast<std::uint32_t>(p[4 * t]) << 24 | static_cast<std::uint32_t>(p[4 * t + 1]) << 16 |
               static_cast<std::uint32_t>(p[4 * t + 2]) << 8 | p[4 * t + 3];
    for (int t = 16; t < 64; ++t) {
        // The last term is a plain shift, not a rotation; >> binds tighter than ^.
        const std::uint32_t s0 = rotr(w[t - 15], 7) ^ rotr(w[t - 15], 18) ^ w[t - 15] >> 3;
        const std::uint32_t s1 = rotr(w[t - 2], 17) ^ rotr(w[t - 2], 19) ^ w[t - 2] >> 10;
        w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
    for (int t = 0; t < 64; ++t) {
        const std::uint32_t t1 = k + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[t] + w[t];
        const std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // The variables move down from the last to the first, so each takes its neighbour's value
        // from before this round; e must read d before d is replaced.
        k = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += k;
}

#if defined(__x86_64__)
// The same rounds with the processor's SHA instructions, where it has them: four rounds per
// pair of instructions, the message schedule in four registers.
__attribute__((target("sha,sse4.1,ssse3"))) void blocksWithShaInstructions(std::uint32_t h[8], const u1* p,
                                                                            std::size_t blocks) {
    const __m128i swap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&h[0]));
    __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&h[4]));
    // The round instructions want the state as ABEF and CDGH, not in the order of h, so the two
    // halves are regrouped here once for all blocks.
    t = _mm_shuffle_epi32(t, 0xB1);
    s1 = _mm_shuffle_epi32(s1, 0x1B);
    __m128i s0 = _mm_alignr_epi8(t, s1, 8);  // ABEF
    s1 = _mm_blend_epi16(s1, t, 0xF0);       // CDGH
    for (; blocks > 0; --blocks, p += 64) {
        const __m128i abef = s0, cdgh = s1;
        __m128i m[4];
        for (int i = 0; i < 16; ++i) {
            __m128i w;
            if (i < 4) {
                w = m[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i)), swap);
            } else {
                // m is a ring of the last sixteen words, and m[i & 3] holds the oldest four. At i
                // = 4, words 16 to 19 come from words 0 to 4, 9 to 12 and 14 onwards, and replace
                // words 0 to 3.
                __m128i x = _mm_sha256msg1_epu32(m[i & 3], m[(i + 1) & 3]);
                x = _mm_add_epi32(x, _mm_alignr_epi8(m[(i + 3) & 3], m[(i + 2) & 3], 4));
                w = m[i & 3] = _mm_sha256msg2_epu32(x, m[(i + 3) & 3]);
            }
            __m128i k = _mm_add_epi32(w, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&K[4 * i])));
            // Each instruction does two rounds with the low two lanes of k, so the shuffle brings
            // down the upper two. The roles of s0 and s1 swap in between, and are back in place
            // after four rounds.
            s1 = _mm_sha256rnds2_epu32(s1, s0, k);
            k = _mm_shuffle_epi32(k, 0x0E);
            s0 = _mm_sha256rnds2_epu32(s0, s1, k);
        }
        s0 = _mm_add_epi32(s0, abef);
        s1 = _mm_add_epi32(s1, cdgh);
    }
    // Back to the order of h; s0 is blended before s1 is overwritten, since both results need the
    // old s1.
    t = _mm_shuffle_epi32(s0, 0x1B);
    s1 = _mm_shuffle_epi32(s1, 0xB1);
    s0 = _mm_blend_epi16(t, s1, 0xF0);
    s1 = _mm_alignr_epi8(s1, t, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&h[0]), s0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&h[4]), s1);
}

bool haveShaInstructions() {
    static const bool have = [] {
        unsigned a, b, c, d;
        if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_SSE4_1) || !(c & bit_SSSE3))
            return false;
        // Leaf 7 reports the SHA extensions in bit 29 of EBX.
        return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & (1u << 29)) != 0;
    }();
    return have;
}
#endif

void blocks(std::uint32_t h[8], const u1* p, std::size_t count, Sha256Rounds rounds) {
#if defined(__x86_64__)
    if (rounds == Sha256Rounds::Best && haveShaInstructions()) {
        blocksWithShaInstructions(h, p, count);
        return;
    }
#else
    (void)rounds;
#endif
    for (std::size_t i = 0; i < count; ++i)
        block(h, p + 64 * i);
}

} // namespace

std::array<u1, 32> sha256(std::span<const u1> bytes, Sha256Rounds rounds) {
    std::uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    const std::size_t i = bytes.size() / 64 * 64;
    blocks(h, bytes.data(), bytes.size() / 64, rounds);
    u1 last[128] = {};
    const std::size_t left = bytes.size() - i;
    // An empty span may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (left != 0)
        std::memcpy(last, bytes.data() + i, left);
    last[left] = 0x80;
    // The 0x80 byte and the eight length bytes need nine bytes: 55 left over fill one block
    // exactly, 56 take a second.
    const std::size_t tail = left < 56 ? 64 : 128;
    const std::uint64_t bits = static_cast<std::uint64_t>(bytes.size()) * 8;
    // The length goes big-endian into the final eight bytes: for a 3-byte input, last[63] is 24
    // and the seven before it stay 0.
    for (int k = 0; k < 8; ++k)
        last[tail - 1 - k] = static_cast<u1>(bits >> (8 * k));
    blocks(h, last, tail / 64, rounds);
    std::array<u1, 32> digest;
    for (int k = 0; k < 8; ++k)
        for (int b = 0; b < 4; ++b)
            digest[4 * k + b] = static_cast<u1>(h[k] >> (24 - 8 * b));
    return digest;
}

} // namespace tessor
