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

// The four-tap sum at eight positions, each from samples m-1 .. m+2 as
// words, as bytes 0..7 clamped by the pack. The loops' ((sum + 1024) >> 5)
// - 32 is sum >> 5: the bias is a whole 32 steps of the shift.
template <int T0, int T1, int T2, int T3>
inline __m128i taps(__m128i before, __m128i at, __m128i after, __m128i next) {
    const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(before, _mm_set1_epi16(T0)),
                                                    _mm_mullo_epi16(at, _mm_set1_epi16(T1))),
                                      _mm_add_epi16(_mm_mullo_epi16(after, _mm_set1_epi16(T2)),
                                                    _mm_mullo_epi16(next, _mm_set1_epi16(T3))));
    const __m128i v = _mm_srai_epi16(sum, 5);
    return _mm_packus_epi16(v, v);
}

// The half-position taps -2, 18, 18, -2: the sum is twice 9 (at + after) -
// (before + next), so its shift by 5 is that one's by 4.
inline __m128i halfTaps(__m128i before, __m128i at, __m128i after, __m128i next) {
    const __m128i inner = _mm_add_epi16(at, after);
    const __m128i t =
        _mm_sub_epi16(_mm_add_epi16(_mm_slli_epi16(inner, 3), inner), _mm_add_epi16(before, next));
    const __m128i v = _mm_srai_epi16(t, 4);
    return _mm_packus_epi16(v, v);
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

// Samples m .. m+7 of a 4:1:1 chroma line each followed by its quarter, half
// and three-quarter values: 32 bytes in two registers.
inline void expand411At(const uint8_t* c, ptrdiff_t m, __m128i* low, __m128i* high) {
    const __m128i at = load8(c + m);
    const __m128i w0 = widen(load8(c + m - 1)), w1 = widen(at);
    const __m128i w2 = widen(load8(c + m + 1)), w3 = widen(load8(c + m + 2));
    const __m128i quarter = taps<-2, 27, 8, -1>(w0, w1, w2, w3);
    const __m128i half = halfTaps(w0, w1, w2, w3);
    const __m128i three = taps<-1, 8, 27, -2>(w0, w1, w2, w3);
    const __m128i first = _mm_unpacklo_epi8(at, quarter), second = _mm_unpacklo_epi8(half, three);
    *low = _mm_unpacklo_epi16(first, second);
    *high = _mm_unpackhi_epi16(first, second);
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
    for (; m + 8 <= to; m += 8)
        storeYuva16(out + 8 * m, load16(y + 2 * m), expand422At(cb, m), expand422At(cr, m), a);
    return m;
}

ptrdiff_t yuvaFrom411StepsSse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                               uint8_t alpha, uint8_t* out, ptrdiff_t from, ptrdiff_t to) {
    const __m128i a = _mm_set1_epi8(char(alpha));
    ptrdiff_t m = from;
    for (; m + 8 <= to; m += 8) {
        __m128i cbLow, cbHigh, crLow, crHigh;
        expand411At(cb, m, &cbLow, &cbHigh);
        expand411At(cr, m, &crLow, &crHigh);
        storeYuva16(out + 16 * m, load16(y + 4 * m), cbLow, crLow, a);
        storeYuva16(out + 16 * m + 64, load16(y + 4 * m + 16), cbHigh, crHigh, a);
    }
    return m;
}

void packedLineToYuvaSse2(const uint8_t* in, uint8_t* out, uint8_t alpha, ptrdiff_t pairs,
                          bool uyvy) {
    const __m128i byte = _mm_set1_epi32(0xFF), a = _mm_set1_epi32(int32_t(uint32_t(alpha) << 24));
    for (ptrdiff_t k = 0; k + 4 <= pairs; k += 4) {
        // One pair per 32-bit lane: Y0 Cb Y1 Cr, or Cb Y0 Cr Y1.
        const __m128i p = load16(in + 4 * k);
        __m128i y0, y1, chroma;
        if (uyvy) {
            y0 = _mm_and_si128(_mm_srli_epi32(p, 8), byte);
            y1 = _mm_srli_epi32(p, 24);
            chroma = _mm_or_si128(_mm_slli_epi32(_mm_and_si128(p, byte), 8),
                                  _mm_and_si128(p, _mm_set1_epi32(0xFF0000)));
        } else {
            y0 = _mm_and_si128(p, byte);
            y1 = _mm_and_si128(_mm_srli_epi32(p, 16), byte);
            chroma = _mm_or_si128(_mm_and_si128(p, _mm_set1_epi32(0xFF00)),
                                  _mm_and_si128(_mm_srli_epi32(p, 8), _mm_set1_epi32(0xFF0000)));
        }
        const __m128i rest = _mm_or_si128(chroma, a);
        const __m128i first = _mm_or_si128(y0, rest), second = _mm_or_si128(y1, rest);
        store16(out + 8 * k, _mm_unpacklo_epi32(first, second));
        store16(out + 8 * k + 16, _mm_unpackhi_epi32(first, second));
    }
}

}  // namespace tlx
