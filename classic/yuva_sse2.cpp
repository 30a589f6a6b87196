// The equal-size line loops of the classic converters to packed Yuva in
// SSE2, 16 pixels (or 8 chroma samples) per step: the same bytes moved, the
// same integer tap sums (they fit 16-bit words), the same clamps.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "classic/equal_size_paths.h"
#include "classic/sse2_memory.h"

namespace tlx {
namespace {

using sse2::load16;
using sse2::load8;
using sse2::store16;

inline __m128i widen(__m128i v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }

// Sixteen pixels' Y, Cb, Cr and A bytes as 64 bytes of Yuva.
inline void storeYuva16(uint8_t* out, __m128i y, __m128i cb, __m128i cr, __m128i a) {
    const __m128i yc0 = _mm_unpacklo_epi8(y, cb), yc1 = _mm_unpackhi_epi8(y, cb);
    const __m128i ca0 = _mm_unpacklo_epi8(cr, a), ca1 = _mm_unpackhi_epi8(cr, a);
    store16(out, _mm_unpacklo_epi16(yc0, ca0));
    store16(out + 16, _mm_unpackhi_epi16(yc0, ca0));
    store16(out + 32, _mm_unpacklo_epi16(yc1, ca1));
    store16(out + 48, _mm_unpackhi_epi16(yc1, ca1));
}

// The 4:1:1 taps' products and shifts go to the multipliers, which those
// steps leave idle more than the shifter, busy with the unpacks and packs
// (measured; the 4:2:2 steps measured no faster so): a constant factor the
// compiler cannot see, so a product stays a product, and x >> n (floor,
// signed) as the high word of x * 2^(16 - n).
inline __m128i factorWords(int16_t v) {
    __m128i k = _mm_set1_epi16(v);
    __asm__("" : "+x"(k));
    return k;
}
template <int Bits>
inline __m128i shiftDown(__m128i x) {
    return _mm_mulhi_epi16(x, _mm_set1_epi16(int16_t(1 << (16 - Bits))));
}
// The high byte of each word, as the high word of the word times 2^8.
inline __m128i highBytes(__m128i x) { return _mm_mulhi_epu16(x, _mm_set1_epi16(1 << 8)); }

// The half-position taps -2, 18, 18, -2: the sum is twice 9 (at + after) -
// (before + next), so its shift by 5 is that one's by 4.
inline __m128i halfTapWords(__m128i before, __m128i at, __m128i after, __m128i next) {
    const __m128i inner = _mm_add_epi16(at, after);
    const __m128i t =
        _mm_sub_epi16(_mm_add_epi16(_mm_slli_epi16(inner, 3), inner), _mm_add_epi16(before, next));
    return _mm_srai_epi16(t, 4);
}
inline __m128i halfTaps(__m128i before, __m128i at, __m128i after, __m128i next) {
    const __m128i v = halfTapWords(before, at, after, next);
    return _mm_packus_epi16(v, v);
}

// Samples m .. m+15 of a 4:2:2 chroma line each followed by its
// half-position value: 32 bytes in two registers. The positions are taken
// as words, even and odd apart, from the bytes of three loads (c[m - 1] ..
// c[m + 18]), which leaves the packs and unpacks to the results.
inline void expand422At16(const uint8_t* c, ptrdiff_t m, __m128i* low, __m128i* high) {
    const __m128i byte = _mm_set1_epi16(0xFF);
    const __m128i a = load16(c + m - 1), b = load16(c + m + 1), n = load16(c + m + 3);
    const __m128i aLow = _mm_and_si128(a, byte), aHigh = _mm_srli_epi16(a, 8);
    const __m128i bLow = _mm_and_si128(b, byte), bHigh = _mm_srli_epi16(b, 8);
    // Word j: position m + 2j reads a's two bytes and b's, m + 2j + 1 one
    // byte further.
    const __m128i even = halfTapWords(aLow, aHigh, bLow, bHigh);
    const __m128i odd = halfTapWords(aHigh, bLow, bHigh, _mm_and_si128(n, byte));
    const __m128i half =
        _mm_packus_epi16(_mm_unpacklo_epi16(even, odd), _mm_unpackhi_epi16(even, odd));
    const __m128i at = load16(c + m);
    *low = _mm_unpacklo_epi8(at, half);
    *high = _mm_unpackhi_epi8(at, half);
}

}  // namespace

void yuvaLineSse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t alpha,
                  uint8_t* out, ptrdiff_t pixels) {
    const __m128i a = _mm_set1_epi8(char(alpha));
    for (ptrdiff_t x = 0; x + 16 <= pixels; x += 16)
        storeYuva16(out + 4 * x, load16(y + x), load16(cb + x), load16(cr + x), a);
}

void yuvaLineFromPairsSse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t alpha,
                           uint8_t* out, ptrdiff_t pixels) {
    const __m128i a = _mm_set1_epi8(char(alpha));
    for (ptrdiff_t x = 0; x + 16 <= pixels; x += 16) {
        const __m128i b = load8(cb + x / 2), r = load8(cr + x / 2);
        storeYuva16(out + 4 * x, load16(y + x), _mm_unpacklo_epi8(b, b), _mm_unpacklo_epi8(r, r),
                    a);
    }
}

namespace {

// Samples m .. m+7 of a 4:2:2 chroma line each followed by its half-position
// value: 16 bytes.
inline __m128i expand422At(const uint8_t* c, ptrdiff_t m) {
    const __m128i at = load8(c + m);
    const __m128i half = halfTaps(widen(load8(c + m - 1)), widen(at), widen(load8(c + m + 1)),
                                  widen(load8(c + m + 2)));
    return _mm_unpacklo_epi8(at, half);
}

// The quarter, half and three-quarter sums of positions between samples at
// and after (before and next the outer ones), shifted to bytes unclamped.
// With b, c the samples either side of the position and a, d the outer
// ones, the quarter sum -2a + 27b + 8c - d is 8 (b + c) - (a + d) + 19b - a
// and the three-quarter one its mirror; every partial sum stays inside
// 16-bit words, so each is the integer sum of the four products. The loops'
// ((sum + 1024) >> 5) - 32 is sum >> 5: the bias is a whole 32 steps of the
// shift.
struct Taps411 {
    __m128i quarter, half, three;
};
inline Taps411 taps411(__m128i before, __m128i at, __m128i after, __m128i next) {
    const __m128i inner = _mm_add_epi16(at, after), outer = _mm_add_epi16(before, next);
    const __m128i inner8 = _mm_mullo_epi16(inner, factorWords(8));
    const __m128i common = _mm_sub_epi16(inner8, outer), nineteen = factorWords(19);
    return {
        shiftDown<5>(_mm_sub_epi16(_mm_add_epi16(common, _mm_mullo_epi16(at, nineteen)), before)),
        shiftDown<4>(_mm_sub_epi16(_mm_add_epi16(inner8, inner), outer)),
        shiftDown<5>(_mm_sub_epi16(_mm_add_epi16(common, _mm_mullo_epi16(after, nineteen)), next))};
}

// Samples m .. m+7 of a 4:1:1 chroma line each followed by its quarter, half
// and three-quarter values: 32 bytes in two registers.
inline void expand411At(const uint8_t* c, ptrdiff_t m, __m128i* low, __m128i* high) {
    const __m128i at = widen(load8(c + m));
    const Taps411 t =
        taps411(widen(load8(c + m - 1)), at, widen(load8(c + m + 1)), widen(load8(c + m + 2)));
    // Bytes: the samples then the half values, the quarter then the
    // three-quarter values, each clamped by the pack as the taps clamp.
    const __m128i samplesHalf = _mm_packus_epi16(at, t.half);
    const __m128i quarterThree = _mm_packus_epi16(t.quarter, t.three);
    const __m128i first = _mm_unpacklo_epi8(samplesHalf, quarterThree);
    const __m128i second = _mm_unpackhi_epi8(samplesHalf, quarterThree);
    *low = _mm_unpacklo_epi16(first, second);
    *high = _mm_unpackhi_epi16(first, second);
}

// Words of even and odd positions as 16 bytes in order, clamped.
inline __m128i inOrder(__m128i even, __m128i odd) {
    return _mm_packus_epi16(_mm_unpacklo_epi16(even, odd), _mm_unpackhi_epi16(even, odd));
}

// Samples m .. m+15 of a 4:1:1 chroma line each followed by its quarter,
// half and three-quarter values: 64 bytes in four registers, the positions
// taken as words, even and odd apart, from three loads (c[m - 1] ..
// c[m + 18]).
inline void expand411At16(const uint8_t* c, ptrdiff_t m, __m128i out[4]) {
    const __m128i byte = _mm_set1_epi16(0xFF);
    const __m128i a = load16(c + m - 1), b = load16(c + m + 1), n = load16(c + m + 3);
    const __m128i aLow = _mm_and_si128(a, byte), aHigh = highBytes(a);
    const __m128i bLow = _mm_and_si128(b, byte), bHigh = highBytes(b);
    const Taps411 even = taps411(aLow, aHigh, bLow, bHigh);
    const Taps411 odd = taps411(aHigh, bLow, bHigh, _mm_and_si128(n, byte));
    const __m128i at = load16(c + m), quarter = inOrder(even.quarter, odd.quarter);
    const __m128i half = inOrder(even.half, odd.half), three = inOrder(even.three, odd.three);
    const __m128i aq0 = _mm_unpacklo_epi8(at, quarter), ht0 = _mm_unpacklo_epi8(half, three);
    const __m128i aq1 = _mm_unpackhi_epi8(at, quarter), ht1 = _mm_unpackhi_epi8(half, three);
    out[0] = _mm_unpacklo_epi16(aq0, ht0);
    out[1] = _mm_unpackhi_epi16(aq0, ht0);
    out[2] = _mm_unpacklo_epi16(aq1, ht1);
    out[3] = _mm_unpackhi_epi16(aq1, ht1);
}

}  // namespace

ptrdiff_t expand422StepsSse2(const uint8_t* c, uint8_t* out, ptrdiff_t from, ptrdiff_t to) {
    ptrdiff_t m = from;
    for (; m + 8 <= to; m += 8) store16(out + 2 * m, expand422At(c, m));
    return m;
}

ptrdiff_t expand411StepsSse2(const uint8_t* c, uint8_t* out, ptrdiff_t from, ptrdiff_t to) {
    ptrdiff_t m = from;
    for (; m + 8 <= to; m += 8) {
        __m128i low, high;
        expand411At(c, m, &low, &high);
        store16(out + 4 * m, low);
        store16(out + 4 * m + 16, high);
    }
    return m;
}

ptrdiff_t yuvaFrom422StepsSse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                               uint8_t alpha, uint8_t* out, ptrdiff_t from, ptrdiff_t to) {
    const __m128i a = _mm_set1_epi8(char(alpha));
    ptrdiff_t m = from;
    for (; m + 16 <= to; m += 16) {
        __m128i cbLow, cbHigh, crLow, crHigh;
        expand422At16(cb, m, &cbLow, &cbHigh);
        expand422At16(cr, m, &crLow, &crHigh);
        storeYuva16(out + 8 * m, load16(y + 2 * m), cbLow, crLow, a);
        storeYuva16(out + 8 * m + 64, load16(y + 2 * m + 16), cbHigh, crHigh, a);
    }
    const auto step = [&](ptrdiff_t m) {
        storeYuva16(out + 8 * m, load16(y + 2 * m), expand422At(cb, m), expand422At(cr, m), a);
    };
    for (; m + 8 <= to; m += 8) step(m);
    if (m == to || to - from < 8) return m;
    step(to - 8);
    return to;
}

ptrdiff_t yuvaFrom411StepsSse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                               uint8_t alpha, uint8_t* out, ptrdiff_t from, ptrdiff_t to) {
    const __m128i a = _mm_set1_epi8(char(alpha));
    const auto step = [&](ptrdiff_t m) {
        __m128i cbLow, cbHigh, crLow, crHigh;
        expand411At(cb, m, &cbLow, &cbHigh);
        expand411At(cr, m, &crLow, &crHigh);
        storeYuva16(out + 16 * m, load16(y + 4 * m), cbLow, crLow, a);
        storeYuva16(out + 16 * m + 64, load16(y + 4 * m + 16), cbHigh, crHigh, a);
    };
    ptrdiff_t m = from;
    // Sixteen samples a step while its last load (to c[m + 18]) stays inside
    // c[to + 1], as the steps of 8 do.
    for (; m + 16 < to; m += 16) {
        __m128i cbs[4], crs[4];
        expand411At16(cb, m, cbs);
        expand411At16(cr, m, crs);
        for (int k = 0; k < 4; ++k)
            storeYuva16(out + 16 * m + 64 * k, load16(y + 4 * m + 16 * k), cbs[k], crs[k], a);
    }
    for (; m + 8 <= to; m += 8) step(m);
    if (m == to || to - from < 8) return m;
    step(to - 8);
    return to;
}

namespace {

// Four Yuy2 (or Uyvy) pairs, one per 32-bit lane, as eight Yuva pixels.
template <bool Uyvy>
inline void storePairsAsYuva(uint8_t* out, __m128i p, __m128i a) {
    const __m128i byte = _mm_set1_epi32(0xFF);
    __m128i y0, y1, chroma;
    if (Uyvy) {  // Cb Y0 Cr Y1
        y0 = _mm_and_si128(_mm_srli_epi32(p, 8), byte);
        y1 = _mm_srli_epi32(p, 24);
        chroma = _mm_or_si128(_mm_slli_epi32(_mm_and_si128(p, byte), 8),
                              _mm_and_si128(p, _mm_set1_epi32(0xFF0000)));
    } else {  // Y0 Cb Y1 Cr
        y0 = _mm_and_si128(p, byte);
        y1 = _mm_and_si128(_mm_srli_epi32(p, 16), byte);
        chroma = _mm_or_si128(_mm_and_si128(p, _mm_set1_epi32(0xFF00)),
                              _mm_and_si128(_mm_srli_epi32(p, 8), _mm_set1_epi32(0xFF0000)));
    }
    const __m128i rest = _mm_or_si128(chroma, a);
    const __m128i first = _mm_or_si128(y0, rest), second = _mm_or_si128(y1, rest);
    store16(out, _mm_unpacklo_epi32(first, second));
    store16(out + 16, _mm_unpackhi_epi32(first, second));
}

// Two registers of pairs a step, one more for a last odd one.
template <bool Uyvy>
void packedPairsToYuva(const uint8_t* in, uint8_t* out, uint8_t alpha, ptrdiff_t pairs) {
    const __m128i a = _mm_set1_epi32(int32_t(uint32_t(alpha) << 24));
    ptrdiff_t k = 0;
    for (; k + 8 <= pairs; k += 8) {
        storePairsAsYuva<Uyvy>(out + 8 * k, load16(in + 4 * k), a);
        storePairsAsYuva<Uyvy>(out + 8 * k + 32, load16(in + 4 * k + 16), a);
    }
    if (k + 4 <= pairs) storePairsAsYuva<Uyvy>(out + 8 * k, load16(in + 4 * k), a);
}

}  // namespace

void packedLineToYuvaSse2(const uint8_t* in, uint8_t* out, uint8_t alpha, ptrdiff_t pairs,
                          bool uyvy) {
    if (uyvy)
        packedPairsToYuva<true>(in, out, alpha, pairs);
    else
        packedPairsToYuva<false>(in, out, alpha, pairs);
}

}  // namespace tlx
