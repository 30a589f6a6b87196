/*
 * Reads a pair of pixels, keeps one Cb and one Cr for both, and writes the pair back as packed
 * 4:2:2 in another byte order, without colour, or with its colours sent through a matrix. The
 * layout changes and the grey form are one template with different arguments. The 10-bit packing
 * stands apart: it takes the samples in their stored order, works in groups of 8 pixels and is the
 * only kernel here that can refuse its input.
 */
#include "kernels/scalar/packed422_repack.h"

#include "kernels/scalar/kernel_frame.h"

namespace tlx {

using namespace scalar;

namespace {

template <class Src, class Dst, bool kGrey>
void repack422(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines, int32_t srcPitch,
               int32_t dstPitch) {
    const uint32_t w = countOf(width);
    const uint32_t n = countOf(lines);
    for (uint32_t y = 0; y < n; ++y) {
        for (uint32_t x = 0; x + 2 <= w; x += 2) {
            uint8_t even, odd, cb, cr;
            fetchPacked422<Src>(src, w, n, srcPitch, x, y, &even, &cb, &cr);
            // Both fetches write the same cb and cr, so the order matters: the odd pixel's chroma
            // replaces the even pixel's and goes to both puts.
            fetchPacked422<Src>(src, w, n, srcPitch, x + 1, y, &odd, &cb, &cr);
            if (kGrey) {
                cb = kOutsideChroma;
                cr = kOutsideChroma;
            }
            putPacked422<Dst>(dst, w, n, dstPitch, x, y, even, cb, cr);
            putPacked422<Dst>(dst, w, n, dstPitch, x + 1, y, odd, cb, cr);
        }
    }
}

}  // namespace

void kernUyvyToYuy2(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                    int32_t srcPitch, int32_t dstPitch) {
    repack422<UyvyLayout, Yuy2Layout, false>(src, dst, width, lines, srcPitch, dstPitch);
}

void kernYuy2ToUyvy(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                    int32_t srcPitch, int32_t dstPitch) {
    repack422<Yuy2Layout, UyvyLayout, false>(src, dst, width, lines, srcPitch, dstPitch);
}

void kernUyvyToUyvyGrey(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                        int32_t srcPitch, int32_t dstPitch) {
    repack422<UyvyLayout, UyvyLayout, true>(src, dst, width, lines, srcPitch, dstPitch);
}

void kernUyvyToUyvyMatrix(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                          int32_t srcPitch, int32_t dstPitch, const double matrix[4][4],
                          const double offsets[2][4]) {
    const uint32_t w = countOf(width);
    const uint32_t n = countOf(lines);
    for (uint32_t y = 0; y < n; ++y) {
        for (uint32_t x = 0; x + 2 <= w; x += 2) {
            uint8_t even, odd, cb, cr;
            fetchPixelUyvy(src, w, n, srcPitch, x, y, &even, &cb, &cr);
            fetchPixelUyvy(src, w, n, srcPitch, x + 1, y, &odd, &cb, &cr);
            // Each pixel goes through the matrix with the shared chroma, since luma may feed into
            // the output chroma. The two results can therefore differ and are averaged, for
            // example 121 and 124 to 122.
            const uint32_t p = transformPixel32(packPixel(cb, even, cr, 255), matrix, offsets);
            const uint32_t q = transformPixel32(packPixel(cb, odd, cr, 255), matrix, offsets);
            const uint8_t outCb = uint8_t((byteOf(p, 0) + byteOf(q, 0)) >> 1);
            const uint8_t outCr = uint8_t((byteOf(p, 2) + byteOf(q, 2)) >> 1);
            putPixelUyvy(dst, w, n, dstPitch, x, y, uint8_t(byteOf(p, 1)), outCb, outCr);
            putPixelUyvy(dst, w, n, dstPitch, x + 1, y, uint8_t(byteOf(q, 1)), outCb, outCr);
        }
    }
}

int32_t kernUyvyToUyvy10(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                         int32_t srcPitch, int32_t dstPitch) {
    if (width % 8 != 0) return -1;
    const uint32_t groups = countOf(width) / 8;
    const uint32_t n = countOf(lines);
    for (uint32_t y = 0; y < n; ++y) {
        const uint8_t* in = src + byteRowOffset(y, srcPitch);
        uint8_t* out = dst + byteRowOffset(y, dstPitch);
        for (uint32_t g = 0; g < groups; ++g, in += 16, out += 20) {
            const uint8_t* s = in;
            // Field k starts at bit 10k and its sample two bits higher, which multiplies it by 4.
            // Field 3 starts at bit 30, so the top two bits of this word are its zero low bits and
            // s[3] begins the next word.
            store32(out + 0, uint32_t(s[0]) << 2 | uint32_t(s[1]) << 12 | uint32_t(s[2]) << 22);
            // s[6] starts at bit 62 and is split: 0xB5 leaves its low two bits, 1, at the top of
            // this word and 45 at the bottom of the next. s[9] and s[12] are split 4 + 4 and 6 + 2
            // in the same way.
            store32(out + 4, uint32_t(s[3]) | uint32_t(s[4]) << 10 | uint32_t(s[5]) << 20 |
                                 uint32_t(s[6] & 3) << 30);
            store32(out + 8, uint32_t(s[6] >> 2) | uint32_t(s[7]) << 8 | uint32_t(s[8]) << 18 |
                                 uint32_t(s[9] & 15) << 28);
            store32(out + 12, uint32_t(s[9] >> 4) | uint32_t(s[10]) << 6 | uint32_t(s[11]) << 16 |
                                  uint32_t(s[12] & 63) << 26);
            store32(out + 16, uint32_t(s[12] >> 6) | uint32_t(s[13]) << 4 | uint32_t(s[14]) << 14 |
                                  uint32_t(s[15]) << 24);
        }
    }
    return 0;
}

}  // namespace tlx
