/*
 * Runs pixels through the colour matrix between 32-bit pixels, the luma-first layout and UYVY with
 * a separate alpha plane. Each direction has one worker, and the public kernels only choose its
 * variant by a flag or a template mode. Un-premultiplying is applied to the source samples before
 * the matrix and premultiplying to the results after it, so in both cases the matrix works on
 * straight colour. The workers differ in which alpha they use: those that write four-byte pixels
 * store the matrix's alpha byte, while the one that writes UYVY copies the source's.
 */
#include "kernels/scalar/premultiplied.h"

#include "kernels/scalar/alpha_arithmetic.h"
#include "kernels/scalar/kernel_frame.h"

namespace tlx {

using namespace scalar;

namespace {

// The matrix result holds Cb, Y, Cr, A in bytes 0 to 3; the lambda takes it apart, scales it if
// asked, and packs it again with luma in front. The alpha used for scaling is the transformed one,
// not the source pixel's.
void rgb32ToYuva32Luma(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                       int32_t srcPitch, int32_t dstPitch, const double matrix[4][4],
                       const double offsets[2][4], bool premultiply) {
    mapPixels32(src, dst, width, lines, srcPitch, dstPitch, [&](uint32_t p) {
        const uint32_t t = transformPixel32(p, matrix, offsets);
        uint8_t cb = uint8_t(byteOf(t, 0));
        uint8_t luma = uint8_t(byteOf(t, 1));
        uint8_t cr = uint8_t(byteOf(t, 2));
        const uint8_t a = uint8_t(byteOf(t, 3));
        // Scaling acts on the distance from the base, not on the byte itself. With alpha 51, a
        // fifth of 255, a luma of 216 becomes 16 + 200 / 5 = 56 and a chroma of 28 becomes 128 -
        // 100 / 5 = 108. With alpha 0 the samples land on their bases, which is black without
        // colour.
        if (premultiply) {
            luma = premultiplyYuvSample(luma, kLumaBase, a);
            cb = premultiplyYuvSample(cb, kChromaBase, a);
            cr = premultiplyYuvSample(cr, kChromaBase, a);
        }
        return packPixel(luma, cb, cr, a);
    });
}

// Says what is done to the colour around the matrix. Straight leaves it alone, Unpremultiply acts
// on the input and Premultiply on the output.
enum class RgbAlpha { Straight, Premultiply, Unpremultiply };

// Works pixel by pixel through coordinate-based fetches, so an odd width needs no separate tail.
// kMode is constant in each instantiation, and its tests do not vary from pixel to pixel.
template <RgbAlpha kMode>
void uyvyAlphaToRgb32(const uint8_t* src, const uint8_t* srcAlpha, uint8_t* dst, int32_t width,
                      int32_t lines, int32_t srcPitch, int32_t srcAlphaPitch, int32_t dstPitch,
                      const double matrix[4][4], const double offsets[2][4]) {
    const uint32_t w = countOf(width);
    const uint32_t n = countOf(lines);
    for (uint32_t y = 0; y < n; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t luma, cb, cr;
            fetchPixelUyvy(src, w, n, srcPitch, x, y, &luma, &cb, &cr);
            const uint8_t a = fetchSample8(srcAlpha, w, n, srcAlphaPitch, x, y);
            if (kMode == RgbAlpha::Unpremultiply) {
                // The pair's chroma was scaled by the even pixel's alpha.
                const uint8_t chromaAlpha =
                    (x & 1) ? fetchSample8(srcAlpha, w, n, srcAlphaPitch, x - 1, y) : a;
                // Luma is undone with the pixel's own alpha and chroma with the pair's. For pixel
                // 5 that means alpha 5 for Y but alpha 4 for Cb and Cr; using alpha 5 for the
                // chroma would shift the colour wherever the two alphas differ.
                alphaUnpremulLumaSample(&luma, a);
                cb = unpremultiplyYuvSample(cb, kChromaBase, chromaAlpha);
                cr = unpremultiplyYuvSample(cr, kChromaBase, chromaAlpha);
            }
            // Alpha travels through the matrix as the fourth component, so the byte stored in the
            // destination is the transformed alpha.
            uint32_t t = transformPixel32(packPixel(cb, luma, cr, a), matrix, offsets);
            if (kMode == RgbAlpha::Premultiply) {
                // The scaling uses the alpha that is stored beside the colour, which keeps the
                // output pixel consistent even if the matrix changes alpha. A colour of 200 with
                // alpha 128 gives (25600 + 128) / 255, truncated to 100.
                const uint8_t ta = uint8_t(byteOf(t, 3));
                t = packPixel(premultiplyRgbBiased(uint8_t(byteOf(t, 0)), ta),
                              premultiplyRgbBiased(uint8_t(byteOf(t, 1)), ta),
                              premultiplyRgbBiased(uint8_t(byteOf(t, 2)), ta), ta);
            }
            putPixel32(dst, w, n, dstPitch, x, y, t);
        }
    }
}

// Reads one source pixel for the matrix. Premultiply mode also takes the plain load, since its
// scaling is done later on the Y, Cb and Cr results.
template <RgbAlpha kMode>
uint32_t readRgb32(const uint8_t* p) {
    if (kMode == RgbAlpha::Unpremultiply) return alphaUnpremulRgbPixel(p[0], p[1], p[2], p[3]);
    return load32(p);
}

// Converts two pixels at a time into one four-byte unit and copies their alpha bytes to the alpha
// plane as read from the source. The alpha bytes that the matrix yields are not used.
template <RgbAlpha kMode>
void rgb32ToUyvyAlpha(const uint8_t* src, uint8_t* dst, uint8_t* dstAlpha, int32_t width,
                      int32_t lines, int32_t srcPitch, int32_t dstPitch, int32_t dstAlphaPitch,
                      const double matrix[4][4], const double offsets[2][4]) {
    const uint32_t w = countOf(width);
    const uint32_t n = countOf(lines);
    for (uint32_t y = 0; y < n; ++y) {
        const uint8_t* in = src + unitRowOffset(y, srcPitch);
        uint8_t* out = dst + unitRowOffset(y, dstPitch);
        uint8_t* alpha = dstAlpha + byteRowOffset(y, dstAlphaPitch);
        uint32_t x = 0;
        // A width of 5 gives pairs at 0 and 2 and leaves x at 4 for the tail below; an even width
        // leaves nothing for it.
        for (; x + 2 <= w; x += 2) {
            const uint8_t* p = in + 4 * (ptrdiff_t)x;
            const uint8_t a0 = p[3];
            const uint8_t a1 = p[7];
            const uint32_t t0 = transformPixel32(readRgb32<kMode>(p), matrix, offsets);
            const uint32_t t1 = transformPixel32(readRgb32<kMode>(p + 4), matrix, offsets);
            // The mean of the two chroma values is truncated: 100 and 103 give 101.
            uint8_t cb = uint8_t((byteOf(t0, 0) + byteOf(t1, 0)) >> 1);
            uint8_t cr = uint8_t((byteOf(t0, 2) + byteOf(t1, 2)) >> 1);
            uint8_t y0 = uint8_t(byteOf(t0, 1));
            uint8_t y1 = uint8_t(byteOf(t1, 1));
            if (kMode == RgbAlpha::Premultiply) {
                // The averaged chroma is scaled by the even pixel's alpha alone, although both
                // pixels went into it. This has to agree with the Unpremultiply mode of
                // uyvyAlphaToRgb32, which divides by that same alpha. The odd pixel's alpha
                // affects only its own luma.
                cb = premultiplyYuvSample(cb, kChromaBase, a0);
                cr = premultiplyYuvSample(cr, kChromaBase, a0);
                y0 = premultiplyYuvSample(y0, kLumaBase, a0);
                y1 = premultiplyYuvSample(y1, kLumaBase, a1);
            }
            // A unit holds Cb, Y0, Cr, Y1 and covers two pixels, hence two bytes of offset per
            // pixel.
            store32(out + 2 * (ptrdiff_t)x, packPixel(cb, y0, cr, y1));
            alpha[x] = a0;
            alpha[x + 1] = a1;
        }
        if (x < w) {
            // The last pixel of an odd width keeps its own chroma.
            const uint8_t* p = in + 4 * (ptrdiff_t)x;
            const uint8_t a = p[3];
            const uint32_t t = transformPixel32(readRgb32<kMode>(p), matrix, offsets);
            uint8_t cb = uint8_t(byteOf(t, 0));
            uint8_t luma = uint8_t(byteOf(t, 1));
            uint8_t cr = uint8_t(byteOf(t, 2));
            if (kMode == RgbAlpha::Premultiply) {
                cb = premultiplyYuvSample(cb, kChromaBase, a);
                luma = premultiplyYuvSample(luma, kLumaBase, a);
                cr = premultiplyYuvSample(cr, kChromaBase, a);
            }
            // A store32 here would also overwrite the unit's fourth byte, the luma place of a
            // pixel past the end of the line, so the samples go through the coordinate-based
            // writer instead.
            putPixelUyvy(dst, w, n, dstPitch, x, y, luma, cb, cr);
            alpha[x] = a;
        }
    }
}

}  // namespace

void kernRgb32ToYuva32Luma(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                           int32_t srcPitch, int32_t dstPitch, const double matrix[4][4],
                           const double offsets[2][4]) {
    rgb32ToYuva32Luma(src, dst, width, lines, srcPitch, dstPitch, matrix, offsets, false);
}

void kernRgb32ToYuva32LumaPremul(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                                 int32_t srcPitch, int32_t dstPitch, const double matrix[4][4],
                                 const double offsets[2][4]) {
    rgb32ToYuva32Luma(src, dst, width, lines, srcPitch, dstPitch, matrix, offsets, true);
}

void kernUyvyAlphaToRgb32(const uint8_t* src, const uint8_t* srcAlpha, uint8_t* dst, int32_t width,
                          int32_t lines, int32_t srcPitch, int32_t srcAlphaPitch, int32_t dstPitch,
                          const double matrix[4][4], const double offsets[2][4]) {
    uyvyAlphaToRgb32<RgbAlpha::Straight>(src, srcAlpha, dst, width, lines, srcPitch, srcAlphaPitch,
                                         dstPitch, matrix, offsets);
}

void kernUyvyAlphaToRgb32Premul(const uint8_t* src, const uint8_t* srcAlpha, uint8_t* dst,
                                int32_t width, int32_t lines, int32_t srcPitch,
                                int32_t srcAlphaPitch, int32_t dstPitch, const double matrix[4][4],
                                const double offsets[2][4]) {
    // Straight samples in, premultiplied pixels out.
    uyvyAlphaToRgb32<RgbAlpha::Premultiply>(src, srcAlpha, dst, width, lines, srcPitch,
                                            srcAlphaPitch, dstPitch, matrix, offsets);
}

void kernUyvyAlphaToRgb32Unpremul(const uint8_t* src, const uint8_t* srcAlpha, uint8_t* dst,
                                  int32_t width, int32_t lines, int32_t srcPitch,
                                  int32_t srcAlphaPitch, int32_t dstPitch,
                                  const double matrix[4][4], const double offsets[2][4]) {
    uyvyAlphaToRgb32<RgbAlpha::Unpremultiply>(src, srcAlpha, dst, width, lines, srcPitch,
                                              srcAlphaPitch, dstPitch, matrix, offsets);
}

void kernRgb32ToUyvyAlpha(const uint8_t* src, uint8_t* dst, uint8_t* dstAlpha, int32_t width,
                          int32_t lines, int32_t srcPitch, int32_t dstPitch, int32_t dstAlphaPitch,
                          const double matrix[4][4], const double offsets[2][4]) {
    rgb32ToUyvyAlpha<RgbAlpha::Straight>(src, dst, dstAlpha, width, lines, srcPitch, dstPitch,
                                         dstAlphaPitch, matrix, offsets);
}

void kernRgb32ToUyvyAlphaPremul(const uint8_t* src, uint8_t* dst, uint8_t* dstAlpha, int32_t width,
                                int32_t lines, int32_t srcPitch, int32_t dstPitch,
                                int32_t dstAlphaPitch, const double matrix[4][4],
                                const double offsets[2][4]) {
    rgb32ToUyvyAlpha<RgbAlpha::Premultiply>(src, dst, dstAlpha, width, lines, srcPitch, dstPitch,
                                            dstAlphaPitch, matrix, offsets);
}

void kernRgb32ToUyvyAlphaUnpremul(const uint8_t* src, uint8_t* dst, uint8_t* dstAlpha,
                                  int32_t width, int32_t lines, int32_t srcPitch, int32_t dstPitch,
                                  int32_t dstAlphaPitch, const double matrix[4][4],
                                  const double offsets[2][4]) {
    // Premultiplied pixels in, straight samples out. The alpha plane still receives the source
    // alpha unchanged.
    rgb32ToUyvyAlpha<RgbAlpha::Unpremultiply>(src, dst, dstAlpha, width, lines, srcPitch, dstPitch,
                                              dstAlphaPitch, matrix, offsets);
}

}  // namespace tlx
