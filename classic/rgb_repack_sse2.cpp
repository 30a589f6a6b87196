// The equal-size line loops of the classic Bgra32 / Bgr24 repacks in SSE2,
// 16 pixels per step: four registers of 32-bit pixels against three of
// 24-bit ones, or (every step but a line's last) 8-byte loads or stores of
// two 24-bit pixels each, two per register, which spare the shuffles.
// Dropping or adding the fourth byte of each pixel is the same in any order,
// so the bytes are those of the word-at-a-time loops.
#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstddef>
#include <cstdint>

#include "classic/equal_size_paths.h"
#include "classic/sse2_memory.h"

namespace tlx {
namespace {

using sse2::load16;
using sse2::store16;
using sse2::storeUnitsInterleaved3;

inline __m128 asFloats(__m128i v) { return _mm_castsi128_ps(v); }
inline __m128i asInts(__m128 v) { return _mm_castps_si128(v); }

// A 4 x 4 transpose of 32-bit lanes: register j of the result holds lane j
// of the four inputs.
inline void transpose(__m128i& a, __m128i& b, __m128i& c, __m128i& d) {
    const __m128i ab0 = _mm_unpacklo_epi32(a, b), ab1 = _mm_unpackhi_epi32(a, b);
    const __m128i cd0 = _mm_unpacklo_epi32(c, d), cd1 = _mm_unpackhi_epi32(c, d);
    a = _mm_unpacklo_epi64(ab0, cd0);
    b = _mm_unpackhi_epi64(ab0, cd0);
    c = _mm_unpacklo_epi64(ab1, cd1);
    d = _mm_unpackhi_epi64(ab1, cd1);
}

// Four pixels, from two pairs of 24-bit pixels 6 bytes apart, one pair per
// 64-bit lane (8 bytes read from each), made opaque.
inline __m128i bgraFromPairs(const uint8_t* pair) {
    const __m128i lanes = _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(sse2::load8(pair)),
                                                        reinterpret_cast<const double*>(pair + 6)));
    const __m128i first = _mm_and_si128(lanes, _mm_set_epi32(0, 0xFFFFFF, 0, 0xFFFFFF));
    const __m128i second =
        _mm_and_si128(_mm_slli_epi64(lanes, 8), _mm_set_epi32(0xFFFFFF, 0, 0xFFFFFF, 0));
    return _mm_or_si128(_mm_or_si128(first, second), _mm_set1_epi32(int32_t(0xFF000000u)));
}

// Four pixels as 12 bytes of 24-bit pixels, one pair per 64-bit lane
// stored 6 bytes apart; each lane's store writes two bytes more (zeros),
// which the next store covers.
inline void storeBgr24FromPairs(uint8_t* out, __m128i pixels) {
    const __m128i first = _mm_and_si128(pixels, _mm_set_epi32(0, 0xFFFFFF, 0, 0xFFFFFF));
    const __m128i second =
        _mm_and_si128(_mm_srli_epi64(pixels, 8),
                      _mm_set_epi32(0xFFFF, int32_t(0xFF000000u), 0xFFFF, int32_t(0xFF000000u)));
    const __m128i lanes = _mm_or_si128(first, second);
    sse2::store8(out, lanes);
    _mm_storeh_pi(reinterpret_cast<__m64*>(out + 6), _mm_castsi128_ps(lanes));
}

}  // namespace

void bgraLineToBgr24Sse2(const uint8_t* in, uint8_t* out, int32_t pixels) {
    const __m128i low24 = _mm_set1_epi32(0xFFFFFF), low16 = _mm_set1_epi32(0xFFFF),
                  low8 = _mm_set1_epi32(0xFF);
    // Every step but the last writes 2 bytes past its 48, which the next
    // step writes again; the last keeps to its own bytes.
    int32_t x = 0;
    for (; x + 16 < pixels; x += 16, in += 64, out += 48) {
        // The source asked for 20 steps ahead (measured a little faster).
        _mm_prefetch(reinterpret_cast<const char*>(in + 1280), _MM_HINT_T0);
        storeBgr24FromPairs(out, load16(in));
        storeBgr24FromPairs(out + 12, load16(in + 16));
        storeBgr24FromPairs(out + 24, load16(in + 32));
        storeBgr24FromPairs(out + 36, load16(in + 48));
    }
    for (; x + 16 <= pixels; x += 16, in += 64, out += 48) {
        // Lane j of pixel register k: pixel 4j + k.
        __m128i p0 = load16(in), p1 = load16(in + 16), p2 = load16(in + 32), p3 = load16(in + 48);
        transpose(p0, p1, p2, p3);
        // Each group of four pixels as three 32-bit units, as the word loop
        // forms them.
        const __m128i a = _mm_or_si128(_mm_and_si128(p0, low24), _mm_slli_epi32(p1, 24));
        const __m128i b =
            _mm_or_si128(_mm_and_si128(_mm_srli_epi32(p1, 8), low16), _mm_slli_epi32(p2, 16));
        const __m128i c =
            _mm_or_si128(_mm_and_si128(_mm_srli_epi32(p2, 16), low8), _mm_slli_epi32(p3, 8));
        storeUnitsInterleaved3(out, a, b, c);
    }
}

void bgr24LineToBgraSse2(const uint8_t* in, uint8_t* out, int32_t pixels) {
    const __m128i low24 = _mm_set1_epi32(0xFFFFFF), opaque = _mm_set1_epi32(int32_t(0xFF000000u));
    // Every step but the last reads 2 bytes past its 48, inside the line.
    int32_t x = 0;
    for (; x + 16 < pixels; x += 16, in += 48, out += 64) {
        // The source asked for 20 steps ahead, as in the other direction.
        _mm_prefetch(reinterpret_cast<const char*>(in + 960), _MM_HINT_T0);
        store16(out, bgraFromPairs(in));
        store16(out + 16, bgraFromPairs(in + 12));
        store16(out + 32, bgraFromPairs(in + 24));
        store16(out + 48, bgraFromPairs(in + 36));
    }
    for (; x + 16 <= pixels; x += 16, in += 48, out += 64) {
        // The 32-bit units A0 B0 C0 A1 | B1 C1 A2 B2 | C2 A3 B3 C3, each
        // group of four pixels one A, B and C.
        const __m128 l0 = asFloats(load16(in)), l1 = asFloats(load16(in + 16)),
                     l2 = asFloats(load16(in + 32));
        const __m128i a = asInts(_mm_shuffle_ps(l0, _mm_shuffle_ps(l1, l2, _MM_SHUFFLE(1, 1, 2, 2)),
                                                _MM_SHUFFLE(2, 0, 3, 0)));
        const __m128i b = asInts(_mm_shuffle_ps(_mm_shuffle_ps(l0, l1, _MM_SHUFFLE(0, 0, 1, 1)),
                                                _mm_shuffle_ps(l1, l2, _MM_SHUFFLE(2, 2, 3, 3)),
                                                _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i c = asInts(_mm_shuffle_ps(_mm_shuffle_ps(l0, l1, _MM_SHUFFLE(1, 1, 2, 2)),
                                                _mm_shuffle_ps(l2, l2, _MM_SHUFFLE(3, 3, 0, 0)),
                                                _MM_SHUFFLE(2, 0, 2, 0)));
        // Pixel k of each group, made opaque.
        __m128i p0 = _mm_or_si128(_mm_and_si128(a, low24), opaque);
        __m128i p1 = _mm_or_si128(
            _mm_and_si128(_mm_or_si128(_mm_srli_epi32(a, 24), _mm_slli_epi32(b, 8)), low24),
            opaque);
        __m128i p2 = _mm_or_si128(
            _mm_and_si128(_mm_or_si128(_mm_srli_epi32(b, 16), _mm_slli_epi32(c, 16)), low24),
            opaque);
        __m128i p3 = _mm_or_si128(_mm_srli_epi32(c, 8), opaque);
        transpose(p0, p1, p2, p3);
        store16(out, p0);
        store16(out + 16, p1);
        store16(out + 32, p2);
        store16(out + 48, p3);
    }
}

}  // namespace tlx
