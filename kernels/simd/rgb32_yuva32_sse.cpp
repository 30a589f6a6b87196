#include "kernels/simd/rgb32_yuva32_sse.h"

#include <mmintrin.h>
#include <xmmintrin.h>

#include <cfloat>

#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/simd_frame.h"

namespace tlx {

namespace simd {
namespace {

// The processor's conversion to single precision: beyond the float range
// it gives an infinity (a plain cast would be undefined there).
float toFloat(double v) {
    if (v > double(FLT_MAX)) return __builtin_huge_valf();
    if (v < -double(FLT_MAX)) return -__builtin_huge_valf();
    return float(v);
}

// The transform's 9 colour coefficients and both offset rows, each repeated
// in all four lanes.
struct alignas(16) FloatCoefs {
    __m128 m[3][3];
    __m128 pre[4];
    __m128 post[4];
};

__attribute__((target("sse"))) void fillCoefs(FloatCoefs& k, const double matrix[4][4],
                                              const double offsets[2][4]) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) k.m[r][c] = _mm_set1_ps(toFloat(matrix[r][c]));
    for (int c = 0; c < 4; ++c) {
        k.pre[c] = _mm_set1_ps(toFloat(offsets[0][c]));
        k.post[c] = _mm_set1_ps(toFloat(offsets[1][c]));
    }
}

// Limited to 0..255 (a NaN gives 0), truncated, narrowed with saturation to
// words: one component of four pixels.
__attribute__((target("sse"))) TLX_SIMD_INLINE __m64 componentWords(__m128 v) {
    v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f));
    return _mm_packs_pi32(_mm_cvttps_pi32(v), _mm_cvttps_pi32(_mm_movehl_ps(v, v)));
}

// Four pixels: the two quadwords at in, converted into the two at out.
__attribute__((target("sse"))) TLX_SIMD_INLINE void convertFour(const uint8_t* in, uint8_t* out,
                                                                const FloatCoefs& k) {
    // The bytes gathered by component: (B0..B3, G0..G3) and (R0..R3, A0..A3).
    const __m64 q0 = load64(in), q1 = load64(in + 8);
    const __m64 t0 = _mm_unpacklo_pi8(q0, q1), t1 = _mm_unpackhi_pi8(q0, q1);
    const __m64 bg = _mm_unpacklo_pi8(t0, t1), ra = _mm_unpackhi_pi8(t0, t1);
    const __m128 sB = _mm_add_ps(_mm_cvtpu8_ps(bg), k.pre[0]);
    const __m128 sG = _mm_add_ps(_mm_cvtpu8_ps(_mm_srli_si64(bg, 32)), k.pre[1]);
    const __m128 sR = _mm_add_ps(_mm_cvtpu8_ps(ra), k.pre[2]);
    const __m128 a = _mm_cvtpu8_ps(_mm_srli_si64(ra, 32));
    __m64 w[4];
    for (int row = 0; row < 3; ++row)
        w[row] = componentWords(_mm_add_ps(
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(k.m[row][0], sB), _mm_mul_ps(k.m[row][1], sG)),
                       _mm_mul_ps(k.m[row][2], sR)),
            k.post[row]));
    w[3] = componentWords(_mm_add_ps(_mm_add_ps(a, k.pre[3]), k.post[3]));
    // (Cb0..3, Y0..3) and (Cr0..3, A0..3) back into pixels (Cb, Y, Cr, A).
    const __m64 cbY = _mm_packs_pu16(w[0], w[1]), crA = _mm_packs_pu16(w[2], w[3]);
    const __m64 lo = _mm_unpacklo_pi8(cbY, crA), hi = _mm_unpackhi_pi8(cbY, crA);
    _mm_stream_pi(reinterpret_cast<__m64*>(out), _mm_unpacklo_pi8(lo, hi));
    _mm_stream_pi(reinterpret_cast<__m64*>(out + 8), _mm_unpackhi_pi8(lo, hi));
}

// Limited to 0..255 (a NaN gives 0) and truncated.
uint32_t tailByte(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    return uint32_t(v);
}

// One pixel in double precision, by the steps' sums in the steps' order.
uint32_t tailPixel(uint32_t p, const double m[4][4], const double o[2][4]) {
    const double sB = double(p & 0xFF) + o[0][0], sG = double((p >> 8) & 0xFF) + o[0][1],
                 sR = double((p >> 16) & 0xFF) + o[0][2];
    uint32_t out = 0;
    for (int r = 0; r < 3; ++r)
        out |= tailByte(m[r][0] * sB + m[r][1] * sG + m[r][2] * sR + o[1][r]) << (8 * r);
    return out | tailByte(double(p >> 24) + o[0][3] + o[1][3]) << 24;
}

__attribute__((target("sse"))) void convert(const uint8_t* src, uint8_t* dst, int32_t width,
                                            int32_t lines, int32_t srcPitch, int32_t dstPitch,
                                            const double matrix[4][4], const double offsets[2][4]) {
    FloatCoefs k;
    fillCoefs(k, matrix, offsets);
    forEachLine<8>(
        src, dst, width, countOf(lines), srcPitch, dstPitch,
        [&](const uint8_t* in, uint8_t* out, int32_t x) {
            const uint8_t* p = in + 4 * ptrdiff_t(x);
            _mm_prefetch(prefetchAddress(p, 32), _MM_HINT_NTA);
            convertFour(p, out + 4 * ptrdiff_t(x), k);
            convertFour(p + 16, out + 4 * ptrdiff_t(x) + 16, k);
        },
        [&](const uint8_t* in, uint8_t* out, int32_t x0) {
            for (int32_t x = x0; x < width; ++x)
                scalar::store32(out + 4 * ptrdiff_t(x),
                                tailPixel(scalar::load32(in + 4 * ptrdiff_t(x)), matrix, offsets));
        });
    // The streamed stores are weakly ordered: all of them land before the return.
    _mm_sfence();
}

}  // namespace
}  // namespace simd

void kernRgb32ToYuva32Sse(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                          int32_t srcPitch, int32_t dstPitch, const double matrix[4][4],
                          const double offsets[2][4]) {
    simd::convert(src, dst, width, lines, srcPitch, dstPitch, matrix, offsets);
}

}  // namespace tlx
