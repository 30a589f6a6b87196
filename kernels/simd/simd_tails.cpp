#include "kernels/simd/simd_tails.h"

#include <cstddef>
#include <cstring>

#include "kernels/scalar/kernel_frame.h"
#include "platform/numeric.h"

namespace tlx::simd {

using scalar::byteOf;
using scalar::clampTruncate;
using scalar::load32;
using scalar::packPixel;
using scalar::store32;

namespace {

struct Lanes {
    double s[3];
    double alpha;
};

Lanes lanesOf(uint32_t pixel, const double o[2][4]) {
    return {{double(byteOf(pixel, 0)) + o[0][0], double(byteOf(pixel, 1)) + o[0][1],
             double(byteOf(pixel, 2)) + o[0][2]},
            (double(byteOf(pixel, 3)) + o[0][3]) + o[1][3]};
}

}  // namespace

uint32_t tailPixelColumnOrder(uint32_t pixel, const double m[4][4], const double o[2][4]) {
    const Lanes l = lanesOf(pixel, o);
    uint32_t out = clampTruncate(l.alpha) << 24;
    for (unsigned r = 0; r < 3; ++r)
        out |= clampTruncate(((m[r][0] * l.s[0] + m[r][1] * l.s[1]) + m[r][2] * l.s[2]) + o[1][r])
               << (8 * r);
    return out;
}

uint32_t tailPixelOffsetInner(uint32_t pixel, const double m[4][4], const double o[2][4]) {
    const Lanes l = lanesOf(pixel, o);
    uint32_t out = clampTruncate(l.alpha) << 24;
    for (unsigned r = 0; r < 3; ++r)
        out |= clampTruncate(((m[r][2] * l.s[2] + o[1][r]) + m[r][1] * l.s[1]) + m[r][0] * l.s[0])
               << (8 * r);
    return out;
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

namespace {

// An even pixel writes Cb, Y, Cr (bytes 0 to 2 of its pair word), an odd
// pixel only its Y (byte 3).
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

}  // namespace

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
