#include "kernels/scalar/premultiply_uyvy_alpha.h"
#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/premultiply_uyvy_alpha.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/uyvy_alpha_pixels.h"
#include "kernels/simd/wide_ops.h"

namespace tlx {

namespace simd {
namespace {

// (q + (q >> 8)) >> 8 with q = p + 128, on two signed 32-bit products.
__attribute__((target("sse"))) TLX_SIMD_INLINE __m64 roundProducts(__m64 p) {
    const __m64 q = _mm_add_pi32(p, _mm_set1_pi32(128));
    return _mm_srai_pi32(_mm_add_pi32(q, _mm_srai_pi32(q, 8)), 8);
}

// The words (U, Y0, V, Y1) of one pair word times their alpha words (the
// pair's first alpha three times, then its second), about the bases.
__attribute__((target("sse"))) TLX_SIMD_INLINE __m64 premultiplyPair(__m64 samples, __m64 alpha) {
    const __m64 base = _mm_set_pi16(16, 128, 16, 128);
    const __m64 d = _mm_sub_pi16(samples, base);
    const __m64 lo = _mm_mullo_pi16(d, alpha);
    const __m64 hi = _mm_mulhi_pi16(d, alpha);
    const __m64 r01 = roundProducts(_mm_unpacklo_pi16(lo, hi));
    const __m64 r23 = roundProducts(_mm_unpackhi_pi16(lo, hi));
    return _mm_add_pi16(_mm_packs_pi32(r01, r23), base);
}

// Four pixels: one UYVY quadword and the words of their four alpha bytes.
__attribute__((target("sse"))) TLX_SIMD_INLINE __m64 premultiplyFour(__m64 uyvy, __m64 alpha) {
    const __m64 zero = _mm_setzero_si64();
    const __m64 first = premultiplyPair(_mm_unpacklo_pi8(uyvy, zero),
                                        _mm_shuffle_pi16(alpha, _MM_SHUFFLE(1, 0, 0, 0)));
    const __m64 second = premultiplyPair(_mm_unpackhi_pi8(uyvy, zero),
                                         _mm_shuffle_pi16(alpha, _MM_SHUFFLE(3, 2, 2, 2)));
    return _mm_packs_pu16(first, second);
}

// The loop at full width (x86-64): four pair words per register, the same
// products (premultiplyUyvyWords, as in the SSE2 kernel).

// (A0, A0, A0, A1, A2, A2, A2, A3) from the dwords (A01, A01, A23, A23).
TLX_SIMD_INLINE __m128i pairAlphas(__m128i d) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(d, _MM_SHUFFLE(1, 0, 0, 0)),
                               _MM_SHUFFLE(1, 0, 0, 0));
}

// Eight pixels: one register of pair words, the words of their alpha bytes.
TLX_SIMD_INLINE __m128i premultiplyEight(__m128i uyvy, __m128i alpha) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i first = premultiplyUyvyWords(_mm_unpacklo_epi8(uyvy, zero),
                                               pairAlphas(_mm_unpacklo_epi32(alpha, alpha)));
    const __m128i second = premultiplyUyvyWords(_mm_unpackhi_epi8(uyvy, zero),
                                                pairAlphas(_mm_unpackhi_epi32(alpha, alpha)));
    return _mm_packus_epi16(first, second);
}

__attribute__((target("sse2"), noinline)) void premultiplyRowsWide(
    const uint8_t* src, const uint8_t* srcAlpha, uint8_t* dst, int32_t width, uint32_t lines,
    int32_t srcPitch, int32_t srcAlphaPitch, int32_t dstPitch) {
    const int32_t x0 = groupEnd(width, 16);
    const __m128i zero = _mm_setzero_si128();
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* in = src + byteRowOffset(y, srcPitch);
        const uint8_t* inAlpha = srcAlpha + byteRowOffset(y, srcAlphaPitch);
        uint8_t* out = dst + byteRowOffset(y, dstPitch);
        for (int32_t x = 0; x < x0; x += 16) {
            const __m128i q0 = load128(in + 2 * (ptrdiff_t)x);
            const __m128i q1 = load128(in + 2 * (ptrdiff_t)x + 16);
            const __m128i a = load128(inAlpha + x);
            store128(out + 2 * (ptrdiff_t)x, premultiplyEight(q0, _mm_unpacklo_epi8(a, zero)));
            store128(out + 2 * (ptrdiff_t)x + 16, premultiplyEight(q1, _mm_unpackhi_epi8(a, zero)));
        }
        scaleUyvyAlphaPixels<scalar::premultiplyYuvSample>(in, inAlpha, out, x0, width);
    }
}

}  // namespace
}  // namespace simd

void kernUyvyAlphaToUyvyAlphaPremulMmx(const uint8_t* src, const uint8_t* srcAlpha, uint8_t* dst,
                                       uint8_t* dstAlpha, int32_t width, int32_t lines,
                                       int32_t srcPitch, int32_t srcAlphaPitch, int32_t dstPitch,
                                       int32_t dstAlphaPitch, uint8_t useMmxExt) {
    using namespace simd;
    const uint32_t n = countOf(lines);
    if (!useMmxExt) {
        // The scalar kernel steps UYVY lines by whole words: one line at a
        // time, each at its own address.
        for (uint32_t y = 0; y < n; ++y)
            kernUyvyAlphaToUyvyAlphaPremul(
                src + byteRowOffset(y, srcPitch), srcAlpha + byteRowOffset(y, srcAlphaPitch),
                dst + byteRowOffset(y, dstPitch),
                dstAlpha ? dstAlpha + byteRowOffset(y, dstAlphaPitch) : nullptr, width, 1, 0, 0, 0,
                0);
        return;
    }
    if (kWideLoops && wideLoopsEnabled())
        premultiplyRowsWide(src, srcAlpha, dst, width, n, srcPitch, srcAlphaPitch, dstPitch);
    else
        scaleUyvyAlphaRows<premultiplyFour, scalar::premultiplyYuvSample>(
            src, srcAlpha, dst, width, n, srcPitch, srcAlphaPitch, dstPitch);
    copyAlphaPlane(srcAlpha, dstAlpha, width, lines, srcAlphaPitch, dstAlphaPitch);
    _mm_empty();
}

}  // namespace tlx
