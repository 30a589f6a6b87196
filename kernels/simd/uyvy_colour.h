// The fixed-point colour of the kernels from UYVY (with or without an alpha
// plane) to RGB32: a pixel's lanes are 128 x (U, Y, V, 0) plus preOffset, the
// Q13 rows are applied by pmaddwd, each sum is cut to its upper 16 bits with
// saturation, postOffset (1/16 sample) is added with wrap-around and the
// word is shifted down by 4 before the bytes are saturated. No rounding term:
// a rounding half, where wanted, comes with postOffset.
#pragma once

#include <type_traits>

#include "kernels/kernel_coefs.h"
#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/wide_ops.h"

namespace tlx::simd {

struct UyvyColourCoefs {
    __m64 row[3];  // coef rows 0 to 2 over (U, Y, V, A)
    __m64 pre;     // preOffset, 1/128 sample
    __m64 post;    // postOffset, 1/16 sample
};

TLX_SIMD_INLINE UyvyColourCoefs uyvyColourCoefs(const KernelCoefs& k) {
    return {{loadWords(k.coef[0]), loadWords(k.coef[1]), loadWords(k.coef[2])},
            loadWords(k.preOffset),
            loadWords(k.postOffset)};
}

// The lanes of the two pixels of a widened pair word: (U, Y0, V, 0) and
// (U, Y1, V, 0); the integer-SSE copy shuffles Y1 into place.
TLX_SIMD_INLINE __m64 evenPixel(__m64 w) { return _mm_and_si64(w, _mm_set_pi16(0, -1, -1, -1)); }

template <class Ops>
TLX_SIMD_INLINE __m64 oddPixel(__m64 w) {
    if constexpr (std::is_same_v<Ops, IntegerSse>)
        return _mm_and_si64(_mm_shuffle_pi16(w, _MM_SHUFFLE(3, 2, 3, 0)),
                            _mm_set_pi16(0, -1, -1, -1));
    const __m64 chroma = _mm_and_si64(w, _mm_set_pi16(0, -1, 0, -1));
    return _mm_or_si64(chroma, _mm_srli_si64(_mm_and_si64(w, _mm_set_pi16(-1, 0, 0, 0)), 32));
}

// Words (u0, u1, u2, *) of one pixel: S_r = (w0 k0 + w1 k1) + (w2 k2 + w3 k3),
// t_r = S_r >> 16, u_r = (t_r + post_r) >> 4, all 16-bit additions wrapping.
TLX_SIMD_INLINE __m64 colourWords(__m64 lanes, const UyvyColourCoefs& c) {
    const __m64 w = _mm_add_pi16(lanes, c.pre);
    const __m64 s01 = addPairSums(_mm_madd_pi16(w, c.row[0]), _mm_madd_pi16(w, c.row[1]));
    const __m64 s2 = addPairSums(_mm_madd_pi16(w, c.row[2]), _mm_setzero_si64());
    const __m64 t = _mm_packs_pi32(_mm_srai_pi32(s01, 16), _mm_srai_pi32(s2, 16));
    return _mm_srai_pi16(_mm_add_pi16(t, c.post), 4);
}

// The two pixels of a widened pair word as 8 bytes (B, G, R, byte 3 of the
// saturation, twice): byte 3 is for the caller to replace.
template <class Ops>
TLX_SIMD_INLINE __m64 colourPair(__m64 w, const UyvyColourCoefs& c) {
    return _mm_packs_pu16(colourWords(evenPixel(w), c), colourWords(oddPixel<Ops>(w), c));
}

// The alpha bytes of four pixel pairs (8 bytes a, pixel order) as byte 3 of
// each pixel of a pair's two destination pixels: pair[k] holds a[2k] in byte
// 3 and a[2k + 1] in byte 7, every other byte 0.
TLX_SIMD_INLINE void pairAlphas(__m64 a, __m64 pair[4]) {
    const __m64 zero = _mm_setzero_si64();
    const __m64 lo = _mm_unpacklo_pi8(zero, a);
    const __m64 hi = _mm_unpackhi_pi8(zero, a);
    pair[0] = _mm_unpacklo_pi16(zero, lo);
    pair[1] = _mm_unpackhi_pi16(zero, lo);
    pair[2] = _mm_unpacklo_pi16(zero, hi);
    pair[3] = _mm_unpackhi_pi16(zero, hi);
}

// The full-width form: eight pixels (16 bytes of pair words) per step. A
// pair's chroma products are made once, (U k0 + V k2), and each pixel's
// (Y k1 + pre3 k3) added to them: the same four products summed modulo 2^32,
// as pmaddwd and the 32-bit additions sum them in any order.
struct UyvyColourWide {
    __m128i chromaRow[3];  // (k0, k2) of row r, repeated
    __m128i lumaRow[3];    // (k1, k3) of row r, repeated
    __m128i chromaPre;     // (pre0, pre2), repeated
    __m128i lumaPre;       // pre1 in every word
    __m128i alphaPre;      // pre3 in every word
    __m128i post[3];       // post_r in every word
};

TLX_SIMD_INLINE UyvyColourWide uyvyColourWide(const KernelCoefs& k) {
    const auto pairOf = [](int16_t a, int16_t b) {
        return _mm_set1_epi32(int32_t(uint32_t(uint16_t(a)) | uint32_t(uint16_t(b)) << 16));
    };
    UyvyColourWide c;
    for (int r = 0; r < 3; ++r) {
        c.chromaRow[r] = pairOf(k.coef[r][0], k.coef[r][2]);
        c.lumaRow[r] = pairOf(k.coef[r][1], k.coef[r][3]);
        c.post[r] = _mm_set1_epi16(k.postOffset[r]);
    }
    c.chromaPre = pairOf(k.preOffset[0], k.preOffset[2]);
    c.lumaPre = _mm_set1_epi16(k.preOffset[1]);
    c.alphaPre = _mm_set1_epi16(k.preOffset[3]);
    return c;
}

// The colour words u_r of eight pixels, row by row (B, G, R), from their four
// pair words (chroma in the even bytes, luma in the odd ones).
TLX_SIMD_INLINE void colourWords8(__m128i pairs, const UyvyColourWide& c, __m128i out[3]) {
    const __m128i low = _mm_set1_epi16(0x00FF);
    const __m128i chroma =
        _mm_add_epi16(_mm_slli_epi16(_mm_and_si128(pairs, low), 7), c.chromaPre);  // U, V, ...
    const __m128i luma = _mm_add_epi16(_mm_srli_epi16(_mm_andnot_si128(low, pairs), 1), c.lumaPre);
    const __m128i lumaLo = _mm_unpacklo_epi16(luma, c.alphaPre);  // pixels 0..3, with pre3
    const __m128i lumaHi = _mm_unpackhi_epi16(luma, c.alphaPre);  // pixels 4..7
    for (int r = 0; r < 3; ++r) {
        const __m128i ch = _mm_madd_epi16(chroma, c.chromaRow[r]);  // pairs 0..3
        const __m128i lo =
            _mm_add_epi32(_mm_madd_epi16(lumaLo, c.lumaRow[r]), _mm_unpacklo_epi32(ch, ch));
        const __m128i hi =
            _mm_add_epi32(_mm_madd_epi16(lumaHi, c.lumaRow[r]), _mm_unpackhi_epi32(ch, ch));
        const __m128i t = _mm_packs_epi32(_mm_srai_epi32(lo, 16), _mm_srai_epi32(hi, 16));
        out[r] = _mm_srai_epi16(_mm_add_epi16(t, c.post[r]), 4);
    }
}

// Eight pixels (B, G, R, A) as two registers from the colour words (saturated
// to bytes) and eight alpha bytes at the bottom of a.
TLX_SIMD_INLINE void pixels8(const __m128i words[3], __m128i a, __m128i& lo, __m128i& hi) {
    const __m128i bg = _mm_packus_epi16(words[0], words[1]);
    const __m128i bgPixels = _mm_unpacklo_epi8(bg, _mm_srli_si128(bg, 8));
    const __m128i raPixels = _mm_unpacklo_epi8(_mm_packus_epi16(words[2], words[2]), a);
    lo = _mm_unpacklo_epi16(bgPixels, raPixels);
    hi = _mm_unpackhi_epi16(bgPixels, raPixels);
}

}  // namespace tlx::simd
