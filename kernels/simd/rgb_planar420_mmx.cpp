#include "kernels/simd/rgb_planar420.h"

#include <cstring>

#include "kernels/scalar/planar_rgb.h"
#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/rgb_yuv_words.h"
#include "kernels/simd/simd_frame.h"

namespace tlx {

namespace simd {
namespace {

// The scalar twin of each source layout finishes what the steps leave.
template <class Layout>
constexpr KernToPlanarMatrixFn* kTwin = kernRgb32ToPlanar420;
template <>
constexpr KernToPlanarMatrixFn* kTwin<Rgb24Pixels> = kernRgb24ToPlanar420;

struct Rows {
    __m64 y, cb, cr;  // coef rows 1, 0 and 2, lanes (B, G, R, A)
};

// One step: pixels x to x + 15 of two lines, 16 luma bytes per line and
// 8 Cb and 8 Cr bytes, all with ordinary 8-byte stores.
template <class Layout, class Ops>
TLX_SIMD_INLINE void step16(const uint8_t* s0, const uint8_t* s1, uint8_t* y0, uint8_t* y1,
                            uint8_t* cb, uint8_t* cr, const Rows& rows) {
    __m64 cbWords[2];
    __m64 crWords[2];
    for (int h = 0; h < 2; ++h) {
        __m64 a[4];
        __m64 b[4];
        Layout::template load8<Ops>(s0 + 8 * h * Layout::bytesPerPixel, a);
        Layout::template load8<Ops>(s1 + 8 * h * Layout::bytesPerPixel, b);
        store64(y0 + 8 * h, floorLuma8<Ops>(a, rows.y));
        store64(y1 + 8 * h, floorLuma8<Ops>(b, rows.y));
        __m64 sums[4];
        for (int j = 0; j < 4; ++j) sums[j] = _mm_add_pi16(pixelSum(a[j]), pixelSum(b[j]));
        cbWords[h] = floorChroma4(sums, rows.cb);
        crWords[h] = floorChroma4(sums, rows.cr);
    }
    store64(cb, Ops::limit1To254(_mm_packs_pu16(cbWords[0], cbWords[1])));
    store64(cr, Ops::limit1To254(_mm_packs_pu16(crWords[0], crWords[1])));
}

// The destination planes from pixel x0 of line y (both even, so the blocks
// and chroma samples are the picture's own).
struct SubPlanes {
    uint8_t* planes[4];
};
SubPlanes subPlanes(uint8_t* const planes[4], const int32_t pitches[4], uint32_t y, int32_t x0) {
    return {{planes[0] + byteRowOffset(y, pitches[0]) + x0,
             planes[1] + byteRowOffset(y / 2, pitches[1]) + x0 / 2,
             planes[2] + byteRowOffset(y / 2, pitches[2]) + x0 / 2, nullptr}};
}

// The end of a line pair after the steps (under 16 pixels) through the twin.
// The twin steps a 32-bit source by whole units of its pitch, the steps by
// the exact pitch: the pixels go through a copy of their own, so that with a
// pitch that is not a multiple of 4 the second line is still the one the
// steps read.
template <class Layout>
void twinPairEnd(const uint8_t* src, uint8_t* const planes[4], int32_t width, uint32_t y,
                 int32_t srcPitch, const int32_t pitches[4], int32_t x0, const KernelCoefs& k) {
    constexpr int32_t kCopyPitch = 16 * 4;
    alignas(8) uint8_t pixels[2 * kCopyPitch];
    const size_t bytes = size_t(width - x0) * Layout::bytesPerPixel;
    for (uint32_t l = 0; l < 2; ++l)
        std::memcpy(pixels + l * kCopyPitch,
                    src + byteRowOffset(y + l, srcPitch) + Layout::bytesPerPixel * x0, bytes);
    kTwin<Layout>(pixels, subPlanes(planes, pitches, y, x0).planes, width - x0, 2, kCopyPitch,
                  pitches, k.matrix, k.offsets);
}

// One whole line (the last of an odd count) through the twin: a single line
// never steps by the pitch.
template <class Layout>
void twinLine(const uint8_t* src, uint8_t* const planes[4], int32_t width, uint32_t y,
              int32_t srcPitch, const int32_t pitches[4], const KernelCoefs& k) {
    kTwin<Layout>(src + byteRowOffset(y, srcPitch), subPlanes(planes, pitches, y, 0).planes, width,
                  1, srcPitch, pitches, k.matrix, k.offsets);
}

template <class Layout, class Ops>
TLX_SIMD_INLINE void convertRows(const uint8_t* src, uint8_t* const planes[4], int32_t width,
                                 uint32_t lines, int32_t srcPitch, const int32_t pitches[4],
                                 const KernelCoefs& k) {
    const Rows rows{loadWords(k.coef[1]), loadWords(k.coef[0]), loadWords(k.coef[2])};
    const int32_t x0 = groupEnd(width, 16);
    uint32_t y = 0;
    for (; lines - y >= 2; y += 2) {
        const uint8_t* s0 = src + byteRowOffset(y, srcPitch);
        const uint8_t* s1 = s0 + srcPitch;
        uint8_t* y0 = planes[0] + byteRowOffset(y, pitches[0]);
        uint8_t* y1 = y0 + pitches[0];
        uint8_t* cb = planes[1] + byteRowOffset(y / 2, pitches[1]);
        uint8_t* cr = planes[2] + byteRowOffset(y / 2, pitches[2]);
        for (int32_t x = 0; x < x0; x += 16)
            step16<Layout, Ops>(s0 + Layout::bytesPerPixel * x, s1 + Layout::bytesPerPixel * x,
                                y0 + x, y1 + x, cb + x / 2, cr + x / 2, rows);
        _mm_empty();
        if (x0 < width) twinPairEnd<Layout>(src, planes, width, y, srcPitch, pitches, x0, k);
    }
    // The last line of an odd count has no partner inside the picture: the
    // twin converts it whole, reading nothing below it.
    if (y < lines) twinLine<Layout>(src, planes, width, y, srcPitch, pitches, k);
    _mm_empty();
}

template <class Layout>
struct ToPlanar420 {
    template <class Ops, class... A>
    static TLX_SIMD_INLINE void rows(const A&... a) {
        convertRows<Layout, Ops>(a...);
    }
};

template <class Layout>
void convert(const uint8_t* src, uint8_t* const planes[4], int32_t width, int32_t lines,
             int32_t srcPitch, const int32_t pitches[4], const KernelCoefs& coefs,
             uint8_t useMmxExt) {
    KernelCoefs k;
    copyCoefs(k, coefs);
    runLoopCopy<ToPlanar420<Layout>>(useMmxExt, src, planes, width, countOf(lines), srcPitch,
                                     pitches, k);
}

}  // namespace
}  // namespace simd

void kernRgb32ToPlanar420Mmx(const uint8_t* src, uint8_t* const dstPlanes[4], int32_t width,
                             int32_t lines, int32_t srcPitch, const int32_t dstPitches[4],
                             KernelCoefs coefs, uint8_t useMmxExt) {
    simd::convert<simd::Rgb32Pixels>(src, dstPlanes, width, lines, srcPitch, dstPitches, coefs,
                                     useMmxExt);
}

void kernRgb32ToPlanar420FlatMmx(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                                 int32_t srcPitch, int32_t dstPitch, KernelCoefs coefs,
                                 uint8_t useMmxExt) {
    const auto flat = simd::flatPlanar420(dst, width, lines, dstPitch);
    simd::convert<simd::Rgb32Pixels>(src, flat.planes, width, lines, srcPitch, flat.pitches, coefs,
                                     useMmxExt);
}

void kernRgb24ToPlanar420Mmx(const uint8_t* src, uint8_t* const dstPlanes[4], int32_t width,
                             int32_t lines, int32_t srcPitch, const int32_t dstPitches[4],
                             KernelCoefs coefs, uint8_t useMmxExt) {
    simd::convert<simd::Rgb24Pixels>(src, dstPlanes, width, lines, srcPitch, dstPitches, coefs,
                                     useMmxExt);
}

}  // namespace tlx
