// The SSE2 step from packed 4:2:2 to RGB, shared by the UYVY-to-Rgb32 kernel
// and the YUY2 and 24-bit ones: eight pixels from four pair words, luma
// products exact in 32 bits, chroma products once per pair.
#pragma once

#include <cstdint>

#include "kernels/kernel_coefs.h"
#include "kernels/simd/sse2_ops.h"

namespace tlx::simd {

struct Packed422RgbWords {
    __m128i lumaWeight;    // coef[0][1], all rows
    __m128i blueWeights;   // (coef[0][0], 0) per pair
    __m128i greenWeights;  // (coef[1][0], coef[1][2]) per pair
    __m128i redWeights;    // (0, coef[2][2]) per pair
    __m128i lumaPre;       // q1 = preOffset[1] >> 7
    __m128i chromaPre;     // (q0, q2) per pair
    __m128i post[3];       // the post word of row r, eight times
    __m128i alpha;         // alphaFill, eight words
};

__attribute__((target("sse2"))) inline Packed422RgbWords packed422RgbWords(const KernelCoefs& k,
                                                                           uint8_t alphaFill) {
    const int16_t q0 = int16_t(k.preOffset[0] >> 7);
    const int16_t q1 = int16_t(k.preOffset[1] >> 7);
    const int16_t q2 = int16_t(k.preOffset[2] >> 7);
    const auto pair = [](int16_t a, int16_t b) {
        return _mm_set1_epi32(int32_t(uint32_t(uint16_t(a)) | uint32_t(uint16_t(b)) << 16));
    };
    return Packed422RgbWords{
        _mm_set1_epi16(k.coef[0][1]),
        pair(k.coef[0][0], 0),
        pair(k.coef[1][0], k.coef[1][2]),
        pair(0, k.coef[2][2]),
        _mm_set1_epi16(q1),
        pair(q0, q2),
        {_mm_set1_epi16(k.offsetPaired[1][0]), _mm_set1_epi16(k.offsetPaired[1][1]),
         _mm_set1_epi16(k.offsetPaired[1][2])},
        _mm_set1_epi16(alphaFill)};
}

// The 32-bit sums of one output row for 8 pixels (two registers of four) as
// eight words: with post words (V::post) ((S >> 9) saturated + post) >> 4,
// otherwise ((S + 4096) >> 13) saturated, the 4096 already in S
// (rgbChromaTerms).
template <class V>
TLX_SIMD_INLINE __m128i rgbRowWords(__m128i s0, __m128i s1, __m128i post) {
    if constexpr (V::post) {
        const __m128i t = _mm_packs_epi32(_mm_srai_epi32(s0, 9), _mm_srai_epi32(s1, 9));
        return _mm_srai_epi16(_mm_add_epi16(t, post), 4);
    } else {
        return _mm_packs_epi32(_mm_srai_epi32(s0, 13), _mm_srai_epi32(s1, 13));
    }
}

// A row's chroma terms, one per pair. Without post words each takes the half
// that the full-range post words carry (0.5 x 16 = 8, 4096 before the
// shift): without it every byte would be floored, and studio white would come
// out 254. Added once per pair, it is the same sum as added per pixel.
template <class V>
TLX_SIMD_INLINE __m128i rgbChromaTerms(__m128i chroma, __m128i weights) {
    const __m128i t = _mm_madd_epi16(chroma, weights);
    if constexpr (V::post)
        return t;
    else
        return _mm_add_epi32(t, _mm_set1_epi32(4096));
}

// Eight pixels from 16 source bytes (four pair words, in YUY2 order where
// V::yuy2) as two registers of four 32-bit pixels B, G, R, byte 3
// (alphaFill for V::pixelBytes 4, 0 for 3).
template <class V>
TLX_SIMD_INLINE void packed422ToRgb8(__m128i v, const Packed422RgbWords& c, __m128i& out0,
                                     __m128i& out1) {
    const __m128i low = _mm_and_si128(v, _mm_set1_epi16(0x00FF)), high = _mm_srli_epi16(v, 8);
    const __m128i luma = _mm_add_epi16(V::yuy2 ? low : high, c.lumaPre);
    const __m128i chroma = _mm_add_epi16(V::yuy2 ? high : low, c.chromaPre);
    // Exact 32-bit luma products, pixels 0..3 and 4..7.
    const __m128i lo = _mm_mullo_epi16(luma, c.lumaWeight);
    const __m128i hi = _mm_mulhi_epi16(luma, c.lumaWeight);
    const __m128i l0 = _mm_unpacklo_epi16(lo, hi);
    const __m128i l1 = _mm_unpackhi_epi16(lo, hi);
    // Chroma products once per pair, shared by the pair's two pixels.
    const __m128i b = rgbChromaTerms<V>(chroma, c.blueWeights);
    const __m128i g = rgbChromaTerms<V>(chroma, c.greenWeights);
    const __m128i r = rgbChromaTerms<V>(chroma, c.redWeights);
    const __m128i blue = rgbRowWords<V>(_mm_add_epi32(l0, _mm_unpacklo_epi32(b, b)),
                                        _mm_add_epi32(l1, _mm_unpackhi_epi32(b, b)), c.post[0]);
    const __m128i green = rgbRowWords<V>(_mm_add_epi32(l0, _mm_unpacklo_epi32(g, g)),
                                         _mm_add_epi32(l1, _mm_unpackhi_epi32(g, g)), c.post[1]);
    const __m128i red = rgbRowWords<V>(_mm_add_epi32(l0, _mm_unpacklo_epi32(r, r)),
                                       _mm_add_epi32(l1, _mm_unpackhi_epi32(r, r)), c.post[2]);
    // B0..B7 R0..R7 and G0..G7 with eight bytes 3, interleaved into pixels.
    const __m128i br = _mm_packus_epi16(blue, red);
    const __m128i ga = _mm_packus_epi16(green, c.alpha);
    const __m128i bg = _mm_unpacklo_epi8(br, ga);
    const __m128i ra = _mm_unpackhi_epi8(br, ga);
    out0 = _mm_unpacklo_epi16(bg, ra);
    out1 = _mm_unpackhi_epi16(bg, ra);
}

}  // namespace tlx::simd
