// What the UyvyAlpha premultiply and un-premultiply kernels share: the
// pixels after the steps one by one, the alpha plane's copy, and the lines of
// the MMX-register steps.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/scalar/alpha_arithmetic.h"
#include "kernels/scalar/copy_rows.h"
#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/sse2_ops.h"

namespace tlx::simd {

using BaseRule = uint8_t (*)(uint8_t c, uint8_t base, uint8_t alpha);

// Pixels x0 to width - 1 of one line: an even pixel writes U, Y0 and V of its
// word with its own alpha and keeps the word's Y1; an odd pixel writes Y1.
template <BaseRule Rule>
inline void scaleUyvyAlphaPixels(const uint8_t* in, const uint8_t* inAlpha, uint8_t* out,
                                 int32_t x0, int32_t width) {
    using scalar::kChromaBase;
    using scalar::kLumaBase;
    for (int32_t x = x0; x < width; ++x) {
        const uint8_t a = inAlpha[x];
        const uint8_t* u = in + 2 * (ptrdiff_t)(x & ~1);
        uint8_t* o = out + 2 * (ptrdiff_t)(x & ~1);
        if (x & 1) {
            o[3] = Rule(u[3], kLumaBase, a);
        } else {
            const uint8_t cb = Rule(u[0], kChromaBase, a);
            const uint8_t y0 = Rule(u[1], kLumaBase, a);
            const uint8_t cr = Rule(u[2], kChromaBase, a);
            o[0] = cb;
            o[1] = y0;
            o[2] = cr;
        }
    }
}

// (q + (q >> 8)) >> 8 with q = p + 128, on four signed 32-bit products.
__attribute__((target("sse2"))) TLX_SIMD_INLINE __m128i roundAlphaProducts(__m128i p) {
    const __m128i q = _mm_add_epi32(p, _mm_set1_epi32(128));
    return _mm_srai_epi32(_mm_add_epi32(q, _mm_srai_epi32(q, 8)), 8);
}

// Eight words (two pair words) times their alpha words, about the bases:
// the premultiplying step of the SSE2 kernel and of the MMX one at full width.
__attribute__((target("sse2"))) TLX_SIMD_INLINE __m128i premultiplyUyvyWords(__m128i samples,
                                                                             __m128i alpha) {
    const __m128i base = _mm_set_epi16(16, 128, 16, 128, 16, 128, 16, 128);
    const __m128i d = _mm_sub_epi16(samples, base);
    const __m128i lo = _mm_mullo_epi16(d, alpha);
    const __m128i hi = _mm_mulhi_epi16(d, alpha);
    const __m128i r = _mm_packs_epi32(roundAlphaProducts(_mm_unpacklo_epi16(lo, hi)),
                                      roundAlphaProducts(_mm_unpackhi_epi16(lo, hi)));
    return _mm_add_epi16(r, base);
}

using FourPixels = __m64 (*)(__m64 uyvy, __m64 alphaWords);

// 16 pixels per step: four UYVY quadwords and two of alpha bytes, all read
// before the step's stores; Four makes four pixels from one quadword and the
// words of their alpha bytes, Rule the pixels after the steps.
template <FourPixels Four, BaseRule Rule>
__attribute__((target("sse"), noinline)) void scaleUyvyAlphaRows(
    const uint8_t* src, const uint8_t* srcAlpha, uint8_t* dst, int32_t width, uint32_t lines,
    int32_t srcPitch, int32_t srcAlphaPitch, int32_t dstPitch) {
    const int32_t x0 = groupEnd(width, 16);
    const __m64 zero = _mm_setzero_si64();
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* in = src + byteRowOffset(y, srcPitch);
        const uint8_t* inAlpha = srcAlpha + byteRowOffset(y, srcAlphaPitch);
        uint8_t* out = dst + byteRowOffset(y, dstPitch);
        for (int32_t x = 0; x < x0; x += 16) {
            __m64 q[4];
            for (int i = 0; i < 4; ++i) q[i] = load64(in + 2 * (ptrdiff_t)x + 8 * i);
            const __m64 a0 = load64(inAlpha + x);
            const __m64 a1 = load64(inAlpha + x + 8);
            const __m64 alpha[4] = {_mm_unpacklo_pi8(a0, zero), _mm_unpackhi_pi8(a0, zero),
                                    _mm_unpacklo_pi8(a1, zero), _mm_unpackhi_pi8(a1, zero)};
            for (int i = 0; i < 4; ++i)
                store64(out + 2 * (ptrdiff_t)x + 8 * i, Four(q[i], alpha[i]));
        }
        _mm_empty();
        scaleUyvyAlphaPixels<Rule>(in, inAlpha, out, x0, width);
    }
    _mm_empty();
}

// After all lines: the source alpha plane into a destination alpha plane of
// its own; none given, or the same plane, copies nothing.
inline void copyAlphaPlane(const uint8_t* srcAlpha, uint8_t* dstAlpha, int32_t width, int32_t lines,
                           int32_t srcAlphaPitch, int32_t dstAlphaPitch) {
    if (dstAlpha && dstAlpha != srcAlpha)
        kernCopyRows8(srcAlpha, dstAlpha, width, lines, srcAlphaPitch, dstAlphaPitch);
}

}  // namespace tlx::simd
