#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/premultiply_uyvy_alpha.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/uyvy_alpha_pixels.h"

namespace tlx {

namespace simd {
namespace {

// Four signed words as four floats.
__attribute__((target("sse"))) TLX_SIMD_INLINE __m128 floatsOf(__m64 words) {
    return _mm_cvtpi32x2_ps(_mm_srai_pi32(_mm_unpacklo_pi16(words, words), 16),
                            _mm_srai_pi32(_mm_unpackhi_pi16(words, words), 16));
}

// The pair word's four samples about their bases (as floats) times 255 and
// the reciprocals, converted in the current rounding mode, saturated to
// words; the bases added back with saturation, so a sample far above what
// its alpha allows stays at the top of the range.
__attribute__((target("sse"))) TLX_SIMD_INLINE __m64 unpremultiplyPair(__m64 samples,
                                                                       __m128 reciprocals) {
    const __m64 base = _mm_set_pi16(16, 128, 16, 128);
    const __m128 d = floatsOf(_mm_sub_pi16(samples, base));
    const __m128 v = _mm_mul_ps(_mm_mul_ps(d, _mm_set1_ps(255.0f)), reciprocals);
    const __m64 words = _mm_packs_pi32(_mm_cvtps_pi32(v), _mm_cvtps_pi32(_mm_movehl_ps(v, v)));
    return _mm_adds_pi16(words, base);
}

// Four pixels: one UYVY quadword and the words of their alpha bytes.
__attribute__((target("sse"))) TLX_SIMD_INLINE __m64 unpremultiplyFour(__m64 uyvy, __m64 alpha) {
    const __m64 zero = _mm_setzero_si64();
    const __m128 r = _mm_rcp_ps(floatsOf(_mm_max_pi16(alpha, _mm_set1_pi16(1))));
    const __m64 first = unpremultiplyPair(_mm_unpacklo_pi8(uyvy, zero),
                                          _mm_shuffle_ps(r, r, _MM_SHUFFLE(1, 0, 0, 0)));
    const __m64 second = unpremultiplyPair(_mm_unpackhi_pi8(uyvy, zero),
                                           _mm_shuffle_ps(r, r, _MM_SHUFFLE(3, 2, 2, 2)));
    return _mm_packs_pu16(first, second);
}

}  // namespace
}  // namespace simd

void kernUyvyAlphaToUyvyAlphaUnpremulSse(const uint8_t* src, const uint8_t* srcAlpha, uint8_t* dst,
                                         uint8_t* dstAlpha, int32_t width, int32_t lines,
                                         int32_t srcPitch, int32_t srcAlphaPitch, int32_t dstPitch,
                                         int32_t dstAlphaPitch) {
    using namespace simd;
    scaleUyvyAlphaRows<unpremultiplyFour, scalar::unpremultiplyYuvSample>(
        src, srcAlpha, dst, width, countOf(lines), srcPitch, srcAlphaPitch, dstPitch);
    copyAlphaPlane(srcAlpha, dstAlpha, width, lines, srcAlphaPitch, dstAlphaPitch);
    _mm_empty();
}

}  // namespace tlx
