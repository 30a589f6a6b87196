#include "kernels/simd/simd_tails.h"

#include <emmintrin.h>

#include <cstddef>
#include <cstring>

#include "kernels/scalar/kernel_frame.h"
#include "platform/numeric.h"

namespace tlx::simd {

using scalar::byteOf;
using scalar::load32;
using scalar::packPixel;
using scalar::store32;

namespace {

// Two results per register: outputs 0 and 1 in one, output 2 and alpha in
// the other. Each lane takes the products and sums of its own output in the
// order its scalar form takes them, each rounded to double as there; the
// alpha lane goes through the same steps as 1 x (A + o[0][3]) with products
// 0 x 0, and x + 0 and 1 x x are x exactly (a -0 becomes +0, which limits to
// 0 all the same).
struct Lanes {
    __m128d s[3];  // (s_c, s_c) for outputs 0 and 1, (s_c, 1 or 0) for 2 and alpha
    __m128d t[3];
};

struct Rows {
    __m128d m01[3];  // (m[0][c], m[1][c])
    __m128d m2a[3];  // (m[2][c], 1 for the column that carries alpha, else 0)
    __m128d o01, o2a;
};

inline __m128d pairOf(double lo, double hi) { return _mm_set_pd(hi, lo); }

// The inputs s_c = c + o[0][c] of the pixel's three lanes, and alpha's
// A + o[0][3], in the column alphaColumn.
Lanes lanesOf(uint32_t pixel, const double o[2][4], int alphaColumn) {
    Lanes l;
    const double alpha = double(byteOf(pixel, 3)) + o[0][3];
    for (int c = 0; c < 3; ++c) {
        const double s = double(byteOf(pixel, unsigned(c))) + o[0][c];
        l.s[c] = _mm_set1_pd(s);
        l.t[c] = pairOf(s, c == alphaColumn ? alpha : 0.0);
    }
    return l;
}

Rows rowsOf(const double m[4][4], const double o[2][4], int alphaColumn) {
    Rows r;
    for (int c = 0; c < 3; ++c) {
        r.m01[c] = pairOf(m[0][c], m[1][c]);
        r.m2a[c] = pairOf(m[2][c], c == alphaColumn ? 1.0 : 0.0);
    }
    r.o01 = pairOf(o[1][0], o[1][1]);
    r.o2a = pairOf(o[1][2], o[1][3]);
    return r;
}

// Each lane limited to 0..255 and truncated toward zero, as clampTruncate
// does it: maxpd gives its second operand, 0, for a NaN.
inline uint32_t bytesOf(__m128d v01, __m128d v2a) {
    const __m128d zero = _mm_setzero_pd(), top = _mm_set1_pd(255.0);
    const __m128i lo = _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(v01, zero), top));
    const __m128i hi = _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(v2a, zero), top));
    const __m128i words = _mm_packs_epi32(_mm_unpacklo_epi64(lo, hi), lo);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

}  // namespace

uint32_t tailPixelColumnOrder(uint32_t pixel, const double m[4][4], const double o[2][4]) {
    // ((m0 s0 + m1 s1) + m2 s2) + o: alpha rides in column 0.
    const Lanes l = lanesOf(pixel, o, 0);
    const Rows r = rowsOf(m, o, 0);
    __m128d v01 = _mm_mul_pd(r.m01[0], l.s[0]);
    __m128d v2a = _mm_mul_pd(r.m2a[0], l.t[0]);
    for (int c = 1; c < 3; ++c) {
        v01 = _mm_add_pd(v01, _mm_mul_pd(r.m01[c], l.s[c]));
        v2a = _mm_add_pd(v2a, _mm_mul_pd(r.m2a[c], l.t[c]));
    }
    return bytesOf(_mm_add_pd(v01, r.o01), _mm_add_pd(v2a, r.o2a));
}

uint32_t tailPixelOffsetInner(uint32_t pixel, const double m[4][4], const double o[2][4]) {
    // ((m2 s2 + o) + m1 s1) + m0 s0: alpha rides in column 2.
    const Lanes l = lanesOf(pixel, o, 2);
    const Rows r = rowsOf(m, o, 2);
    __m128d v01 = _mm_add_pd(_mm_mul_pd(r.m01[2], l.s[2]), r.o01);
    __m128d v2a = _mm_add_pd(_mm_mul_pd(r.m2a[2], l.t[2]), r.o2a);
    for (int c = 1; c >= 0; --c) {
        v01 = _mm_add_pd(v01, _mm_mul_pd(r.m01[c], l.s[c]));
        v2a = _mm_add_pd(v2a, _mm_mul_pd(r.m2a[c], l.t[c]));
    }
    return bytesOf(v01, v2a);
}

int16_t offsetWord(double v) { return int16_t(uint16_t(uint32_t(platform::truncToInt32(v)))); }

void tailRowPlanar420ToRgb32(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr,
                             uint8_t* dst, int32_t x0, int32_t width, const double m[4][4],
                             const double o[2][4]) {
    for (int32_t x = x0; x < width; ++x) {
        const uint32_t pixel = packPixel(cb[x >> 1], luma[x], cr[x >> 1], 0);
        store32(dst + 4 * (ptrdiff_t)x, tailPixelColumnOrder(pixel, m, o));
    }
}

void tailRowUyvyToRgb32(const uint8_t* src, uint8_t* dst, int32_t x0, int32_t width,
                        uint8_t alphaFill, const double m[4][4], const double o[2][4]) {
    for (int32_t x = x0; x < width; ++x) {
        const uint8_t* pair = src + 4 * (ptrdiff_t)(x >> 1);
        const uint32_t pixel = packPixel(pair[0], pair[(x & 1) ? 3 : 1], pair[2], alphaFill);
        store32(dst + 4 * (ptrdiff_t)x, tailPixelColumnOrder(pixel, m, o));
    }
}

void storeUyvyPixel(uint8_t* dst, int32_t x, uint32_t yuv) {
    uint8_t* pair = dst + 4 * (ptrdiff_t)(x >> 1);
    if (x & 1) {
        pair[3] = uint8_t(byteOf(yuv, 1));
    } else {
        pair[0] = uint8_t(byteOf(yuv, 0));
        pair[1] = uint8_t(byteOf(yuv, 1));
        pair[2] = uint8_t(byteOf(yuv, 2));
    }
}

void tailRowRgb32ToUyvy(const uint8_t* src, uint8_t* dst, int32_t x0, int32_t width,
                        const double m[4][4], const double o[2][4]) {
    for (int32_t x = x0; x < width; ++x)
        storeUyvyPixel(dst, x, tailPixelOffsetInner(load32(src + 4 * (ptrdiff_t)x), m, o));
}

void tailRowUyvyToUyvy(const uint8_t* src, uint8_t* dst, int32_t x0, int32_t width,
                       const double m[4][4], const double o[2][4]) {
    for (int32_t x = x0; x < width; ++x) {
        const uint8_t* pair = src + 4 * (ptrdiff_t)(x >> 1);
        const uint32_t pixel = packPixel(pair[0], pair[(x & 1) ? 3 : 1], pair[2], 255);
        storeUyvyPixel(dst, x, tailPixelOffsetInner(pixel, m, o));
    }
}

void tailRowPacked422ToRgb(const uint8_t* src, uint8_t* dst, int32_t x0, int32_t width, bool yuy2,
                           int32_t pixelBytes, uint8_t alphaFill, const double m[4][4],
                           const double o[2][4]) {
    const unsigned cb = yuy2 ? 1 : 0, cr = yuy2 ? 3 : 2, y0 = yuy2 ? 0 : 1, y1 = yuy2 ? 2 : 3;
    for (int32_t x = x0; x < width; ++x) {
        const uint8_t* pair = src + 4 * (ptrdiff_t)(x >> 1);
        const uint32_t pixel = packPixel(pair[cb], pair[(x & 1) ? y1 : y0], pair[cr], alphaFill);
        const uint32_t rgba = tailPixelOffsetInner(pixel, m, o);
        uint8_t* out = dst + (ptrdiff_t)pixelBytes * x;
        for (int32_t i = 0; i < pixelBytes; ++i) out[i] = uint8_t(byteOf(rgba, unsigned(i)));
    }
}

void tailRowPacked32(const uint8_t* src, uint8_t* dst, int32_t x0, int32_t width,
                     const double m[4][4], const double o[2][4]) {
    for (int32_t x = x0; x < width; ++x)
        store32(dst + 4 * (ptrdiff_t)x, tailPixelOffsetInner(load32(src + 4 * (ptrdiff_t)x), m, o));
}

}  // namespace tlx::simd
