// The SSE2 steps from packed 4:2:2 to RGB, shared by the UYVY-to-Rgb32 kernel
// and the YUY2 and 24-bit ones: eight pixels from four pair words, luma
// products exact in 32 bits, chroma products once per pair.
#pragma once

#include <cstdint>

#include "kernels/kernel_coefs.h"
#include "kernels/simd/call_settings.h"
#include "kernels/simd/packed422_rgb_bounds.h"
#include "kernels/simd/sse2_ops.h"

namespace tlx::simd {

// How a kernel call turns a row's 32-bit sums S into bytes, chosen once per
// call. kPost: ((S >> 9) saturated + post) >> 4 in words. kRound: ((S + 4096)
// >> 13) saturated. kFolded: the same integer as either, (S + constant) >> 13
// saturated, with the pre-offsets, the rounding and the post word all in one
// constant per row added once per pair, and the luma products taken per pixel
// parity so that no chroma term is duplicated.
enum class RgbStep { kPost, kRound, kFolded };

// The step a call with these coefficients runs: kFolded where it gives the
// bytes of the form the coefficients ask for, and the test seam allows it.
inline RgbStep rgbStepFor(const KernelCoefs& k, bool post) {
    if (packed422FoldedStepEnabled() && (!post || postFoldsIntoSums(k))) return RgbStep::kFolded;
    return post ? RgbStep::kPost : RgbStep::kRound;
}

struct Packed422RgbWords {
    __m128i lumaWeight;      // coef[0][1], all rows
    __m128i blueWeights;     // (coef[0][0], 0) per pair
    __m128i greenWeights;    // (coef[1][0], coef[1][2]) per pair
    __m128i redWeights;      // (0, coef[2][2]) per pair
    __m128i lumaPre;         // q1 = preOffset[1] >> 7
    __m128i chromaPre;       // (q0, q2) per pair
    __m128i post[3];         // the post word of row r, eight times
    __m128i alpha;           // alphaFill, eight words
    __m128i evenLuma;        // (coef[0][1], 0) per pair
    __m128i oddLuma;         // (0, coef[0][1]) per pair
    __m128i rowConstant[3];  // kFolded: row r's pre-offset products and rounding
};

// The constants of a call; post says which rounding kFolded's row constants
// carry (the post words or the half in their place).
__attribute__((target("sse2"))) inline Packed422RgbWords packed422RgbWords(const KernelCoefs& k,
                                                                           uint8_t alphaFill,
                                                                           bool post = true) {
    const int16_t q0 = int16_t(k.preOffset[0] >> 7);
    const int16_t q1 = int16_t(k.preOffset[1] >> 7);
    const int16_t q2 = int16_t(k.preOffset[2] >> 7);
    const auto pair = [](int16_t a, int16_t b) {
        return _mm_set1_epi32(int32_t(uint32_t(uint16_t(a)) | uint32_t(uint16_t(b)) << 16));
    };
    // Eight times the sums' constant part: no term above 2^27 in size, the
    // whole sum below 2^30, so nothing wraps.
    const int32_t y = k.coef[0][1] * q1;
    const auto constant = [&](int r, int32_t u, int32_t v) {
        const int32_t rounding = post ? 512 * k.offsetPaired[1][r] : 4096;
        return _mm_set1_epi32(8 * (y + u * q0 + v * q2 + rounding));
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
        _mm_set1_epi16(alphaFill),
        pair(k.coef[0][1], 0),
        pair(0, k.coef[0][1]),
        {constant(0, k.coef[0][0], 0), constant(1, k.coef[1][0], k.coef[1][2]),
         constant(2, 0, k.coef[2][2])}};
}

// A row's chroma terms, one per pair. Without post words each takes the half
// that the full-range post words carry (0.5 x 16 = 8, 4096 before the
// shift): without it every byte would be floored, and studio white would come
// out 254. Added once per pair, it is the same sum as added per pixel.
template <class V>
TLX_SIMD_INLINE __m128i rgbChromaTerms(__m128i chroma, __m128i weights) {
    const __m128i t = _mm_madd_epi16(chroma, weights);
    if constexpr (V::step == RgbStep::kPost)
        return t;
    else
        return _mm_add_epi32(t, _mm_set1_epi32(4096));
}

// kPost and kRound: the bytes of one row of eight pixels from its sums.
template <class V>
TLX_SIMD_INLINE __m128i rgbRowWords(__m128i s0, __m128i s1, __m128i post) {
    if constexpr (V::step == RgbStep::kPost) {
        const __m128i t = _mm_packs_epi32(_mm_srai_epi32(s0, 9), _mm_srai_epi32(s1, 9));
        return _mm_srai_epi16(_mm_add_epi16(t, post), 4);
    } else {
        return _mm_packs_epi32(_mm_srai_epi32(s0, 13), _mm_srai_epi32(s1, 13));
    }
}

// Eight words of each row, saturated to bytes (B0..B7 R0..R7 and G0..G7 with
// eight bytes 3) and interleaved into two registers of four pixels.
TLX_SIMD_INLINE void interleaveRowWords(__m128i blue, __m128i green, __m128i red, __m128i alpha,
                                        __m128i& out0, __m128i& out1) {
    const __m128i br = _mm_packus_epi16(blue, red);
    const __m128i ga = _mm_packus_epi16(green, alpha);
    const __m128i bg = _mm_unpacklo_epi8(br, ga);
    const __m128i ra = _mm_unpackhi_epi8(br, ga);
    out0 = _mm_unpacklo_epi16(bg, ra);
    out1 = _mm_unpackhi_epi16(bg, ra);
}

// The kPost and kRound step, as the kernels first ran it.
template <class V>
TLX_SIMD_INLINE void packed422ToRgb8Paired(__m128i v, const Packed422RgbWords& c, __m128i& out0,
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
    interleaveRowWords(blue, green, red, c.alpha, out0, out1);
}

// The kFolded step: bytes, not biased words, multiply, so the pre-offsets
// ride in the row constants with the rounding. Samples enter eight times
// over (at most 2040, so every sum stays below 2^30), which puts
// (S + constant) >> 13 in the upper word of each 32-bit sum: the pairs'
// first and second pixels, summed apart against their pair's chroma term as
// it stands, meet as the two words of one lane, no shift or pack between.
// That word fits 16 bits, so the byte pack saturates it as the kPost and
// kRound steps saturate theirs.
template <class V>
TLX_SIMD_INLINE void packed422ToRgb8Folded(__m128i v, const Packed422RgbWords& c, __m128i& out0,
                                           __m128i& out1) {
    // Eight times the low and the high byte of each word: multiplies, not
    // shifts, which the rest of the step keeps busy.
    const __m128i low =
        _mm_mullo_epi16(_mm_and_si128(v, _mm_set1_epi16(0x00FF)), _mm_set1_epi16(8));
    const __m128i high =
        _mm_mulhi_epu16(_mm_and_si128(v, _mm_set1_epi16(int16_t(0xFF00))), _mm_set1_epi16(2048));
    const __m128i luma = V::yuy2 ? low : high;    // (Y0, Y1) per pair
    const __m128i chroma = V::yuy2 ? high : low;  // (Cb, Cr) per pair
    const __m128i even = _mm_madd_epi16(luma, c.evenLuma);
    const __m128i odd = _mm_madd_epi16(luma, c.oddLuma);
    const __m128i upper = _mm_set1_epi32(int32_t(0xFFFF0000u));
    // Words of pixels 0..7: each first pixel's upper word brought down
    // beside its second pixel's.
    const auto row = [&](__m128i weights, __m128i constant) {
        const __m128i t = _mm_add_epi32(_mm_madd_epi16(chroma, weights), constant);
        return _mm_or_si128(_mm_srli_epi32(_mm_add_epi32(even, t), 16),
                            _mm_and_si128(_mm_add_epi32(odd, t), upper));
    };
    const __m128i blue = row(c.blueWeights, c.rowConstant[0]);
    const __m128i green = row(c.greenWeights, c.rowConstant[1]);
    const __m128i red = row(c.redWeights, c.rowConstant[2]);
    interleaveRowWords(blue, green, red, c.alpha, out0, out1);
}

// Eight pixels from 16 source bytes (four pair words, in YUY2 order where
// V::yuy2) as two registers of four 32-bit pixels B, G, R, byte 3
// (alphaFill for V::pixelBytes 4, 0 for 3), in the call's V::step.
template <class V>
TLX_SIMD_INLINE void packed422ToRgb8(__m128i v, const Packed422RgbWords& c, __m128i& out0,
                                     __m128i& out1) {
    if constexpr (V::step == RgbStep::kFolded)
        packed422ToRgb8Folded<V>(v, c, out0, out1);
    else
        packed422ToRgb8Paired<V>(v, c, out0, out1);
}

// Four 32-bit pixels whose byte 3 is 0 to their twelve colour bytes, at the
// bottom: each 64-bit half closed up to six bytes, then the halves joined.
TLX_SIMD_INLINE __m128i pack12(__m128i p) {
    const __m128i first = _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);
    const __m128i t =
        _mm_or_si128(_mm_and_si128(p, first), _mm_srli_epi64(_mm_andnot_si128(first, p), 8));
    return _mm_or_si128(_mm_move_epi64(t), _mm_slli_si128(_mm_srli_si128(t, 8), 6));
}

// Sixteen 32-bit pixels whose byte 3 is 0, four registers in pixel order, as
// their 48 colour bytes in three registers. Each pixel pair is closed up to
// six bytes at the bottom of its 64 bits (a + b 2^32 - b (2^32 - 2^24), the
// multiply sparing a shift); the pairs 0 and 4, 1 and 5, 2 and 6, 3 and 7
// then share registers, so that 64-bit shifts put every pair where its
// bytes go in two of the three stores.
TLX_SIMD_INLINE void pack48(const __m128i p[4], __m128i out[3]) {
    const __m128i down = _mm_set1_epi32(int32_t(0xFF000000u));
    __m128i c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = _mm_sub_epi64(p[i], _mm_mul_epu32(_mm_srli_epi64(p[i], 32), down));
    const __m128i p04 = _mm_unpacklo_epi64(c[0], c[2]), p15 = _mm_unpackhi_epi64(c[0], c[2]);
    const __m128i p26 = _mm_unpacklo_epi64(c[1], c[3]), p37 = _mm_unpackhi_epi64(c[1], c[3]);
    // Bytes 0..7 of the first store and 8..15 of the second; 8..15 of the
    // first and 0..7 of the third; 0..7 of the second and 8..15 of the third.
    const __m128i u = _mm_or_si128(p04, _mm_slli_epi64(p15, 48));
    const __m128i v = _mm_or_si128(_mm_srli_epi64(p15, 16), _mm_slli_epi64(p26, 32));
    const __m128i w = _mm_or_si128(_mm_srli_epi64(p26, 32), _mm_slli_epi64(p37, 16));
    out[0] = _mm_unpacklo_epi64(u, v);
    out[1] = _mm_castpd_si128(_mm_move_sd(_mm_castsi128_pd(u), _mm_castsi128_pd(w)));
    out[2] = _mm_unpackhi_epi64(v, w);
}

// Sixteen pixels from the 32 bytes of eight pair words, stored.
template <class V, class Stores>
TLX_SIMD_INLINE void packed422ToRgb16(const uint8_t* pairs, uint8_t* out,
                                      const Packed422RgbWords& c, const Stores& stores) {
    __m128i p[4];
    packed422ToRgb8<V>(load16<V::aligned>(pairs), c, p[0], p[1]);
    packed422ToRgb8<V>(load16<V::aligned>(pairs + 16), c, p[2], p[3]);
    if constexpr (V::pixelBytes == 4) {
        for (int i = 0; i < 4; ++i) stores.put(out + 16 * i, p[i]);
    } else if constexpr (V::step == RgbStep::kFolded) {
        __m128i bytes[3];
        pack48(p, bytes);
        for (int i = 0; i < 3; ++i) stores.put(out + 16 * i, bytes[i]);
    } else {
        for (__m128i& v : p) v = pack12(v);
        stores.put(out, _mm_or_si128(p[0], _mm_slli_si128(p[1], 12)));
        stores.put(out + 16, _mm_or_si128(_mm_srli_si128(p[1], 4), _mm_slli_si128(p[2], 8)));
        stores.put(out + 32, _mm_or_si128(_mm_srli_si128(p[2], 8), _mm_slli_si128(p[3], 4)));
    }
}

}  // namespace tlx::simd
