/*
 * Converts line by line between packed 4:2:2 and 24-bit or 32-bit RGB by packing each pixel into
 * one 32-bit value and passing it to transformPixel32 with the caller's matrix and offsets. Two
 * templates do that work, one per direction; their arguments fix the byte layout and how RGB is
 * read or stored. The last two kernels only change the pixel size and use no matrix. Nothing is
 * kept between calls.
 */
#include "kernels/scalar/packed422_rgb.h"

#include "kernels/scalar/kernel_frame.h"

namespace tlx {

using namespace scalar;

namespace {

// Destination policy for packed422ToRgb: how far a row lies from the start and how a pixel is
// stored. Row offset and pixel size belong together, so 32-bit rows use unitRowOffset and 24-bit
// rows byteRowOffset, as in the two repacking kernels at the end.
struct Rgb32Dest {
    static ptrdiff_t rowOffset(uint32_t y, int32_t pitch) { return unitRowOffset(y, pitch); }
    static void put(uint8_t* row, uint32_t x, uint32_t pixel) {
        // The cast makes the product pointer-sized, where 4 * x alone would be 32-bit unsigned
        // arithmetic.
        store32(row + 4 * (ptrdiff_t)x, pixel);
    }
};

// Stores three separate bytes, as a 32-bit store would run into the next pixel and past the end of
// the last one. Byte 3 of the pixel is dropped.
struct Rgb24Dest {
    static ptrdiff_t rowOffset(uint32_t y, int32_t pitch) { return byteRowOffset(y, pitch); }
    static void put(uint8_t* row, uint32_t x, uint32_t pixel) {
        uint8_t* p = row + 3 * (ptrdiff_t)x;
        p[0] = uint8_t(byteOf(pixel, 0));
        p[1] = uint8_t(byteOf(pixel, 1));
        p[2] = uint8_t(byteOf(pixel, 2));
    }
};

template <class Layout, class Dest>
void packed422ToRgb(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                    int32_t srcPitch, int32_t dstPitch, uint8_t alpha, const double matrix[4][4],
                    const double offsets[2][4]) {
    const uint32_t w = countOf(width);
    const uint32_t n = countOf(lines);
    for (uint32_t y = 0; y < n; ++y) {
        const uint8_t* in = src + unitRowOffset(y, srcPitch);
        uint8_t* out = dst + Dest::rowOffset(y, dstPitch);
        for (uint32_t x = 0; x < w; ++x) {
            // Two pixels share a four-byte unit: x = 5 lies in unit 2, at byte 8, and takes its
            // second luma. Since chroma is read from the unit without a coordinate test, the row
            // must hold the chroma bytes of the last unit even when the width is odd.
            const uint8_t* unit = in + 4 * (ptrdiff_t)(x >> 1);
            const uint8_t luma = unit[(x & 1) ? Layout::y1 : Layout::y0];
            const uint32_t pixel = packPixel(unit[Layout::cb], luma, unit[Layout::cr], alpha);
            Dest::put(out, x, transformPixel32(pixel, matrix, offsets));
        }
    }
}

// Transforms both pixels of a pair before averaging, because chroma exists only after the matrix.
// kWholeUnit selects how the result is stored: as four bytes written directly, or through
// putPacked422, which is given the width and line count.
template <class Source, class Layout, bool kWholeUnit>
void rgbToPacked422(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                    int32_t srcPitch, int32_t dstPitch, const double matrix[4][4],
                    const double offsets[2][4]) {
    const uint32_t w = countOf(width);
    const uint32_t n = countOf(lines);
    for (uint32_t y = 0; y < n; ++y) {
        for (uint32_t x = 0; x < w; x += 2) {
            const uint32_t p =
                transformPixel32(Source::fetch(src, w, n, srcPitch, x, y), matrix, offsets);
            // For an odd width this pixel lies past the line and is fetched as zero; it still goes
            // through the matrix and counts for half of the pair's chroma.
            const uint32_t q =
                transformPixel32(Source::fetch(src, w, n, srcPitch, x + 1, y), matrix, offsets);
            const uint8_t cb = uint8_t((byteOf(p, 0) + byteOf(q, 0)) >> 1);
            const uint8_t cr = uint8_t((byteOf(p, 2) + byteOf(q, 2)) >> 1);
            if (kWholeUnit) {
                // There is no column test here: with a width of 5 the pair at x = 4 fills bytes 8
                // to 11, so the destination row needs 12 bytes and not 10.
                uint8_t* unit = dst + unitRowOffset(y, dstPitch) + 4 * (ptrdiff_t)(x >> 1);
                unit[Layout::y0] = uint8_t(byteOf(p, 1));
                unit[Layout::cb] = cb;
                unit[Layout::y1] = uint8_t(byteOf(q, 1));
                unit[Layout::cr] = cr;
            } else {
                putPacked422<Layout>(dst, w, n, dstPitch, x, y, uint8_t(byteOf(p, 1)), cb, cr);
                putPacked422<Layout>(dst, w, n, dstPitch, x + 1, y, uint8_t(byteOf(q, 1)), cb, cr);
            }
        }
    }
}

}  // namespace

// alphaFill is packed as the fourth component before the matrix is applied, so what ends up in the
// stored alpha is decided by transformPixel32.
void kernUyvyToRgb32(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                     int32_t srcPitch, int32_t dstPitch, uint8_t alphaFill,
                     const double matrix[4][4], const double offsets[2][4]) {
    packed422ToRgb<UyvyLayout, Rgb32Dest>(src, dst, width, lines, srcPitch, dstPitch, alphaFill,
                                          matrix, offsets);
}

void kernYuy2ToRgb32(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                     int32_t srcPitch, int32_t dstPitch, uint8_t alphaFill,
                     const double matrix[4][4], const double offsets[2][4]) {
    packed422ToRgb<Yuy2Layout, Rgb32Dest>(src, dst, width, lines, srcPitch, dstPitch, alphaFill,
                                          matrix, offsets);
}

// The 0 only fills the fourth component of the packed pixel; Rgb24Dest does not store that byte.
void kernUyvyToRgb24(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                     int32_t srcPitch, int32_t dstPitch, const double matrix[4][4],
                     const double offsets[2][4]) {
    packed422ToRgb<UyvyLayout, Rgb24Dest>(src, dst, width, lines, srcPitch, dstPitch, 0, matrix,
                                          offsets);
}

void kernYuy2ToRgb24(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                     int32_t srcPitch, int32_t dstPitch, const double matrix[4][4],
                     const double offsets[2][4]) {
    packed422ToRgb<Yuy2Layout, Rgb24Dest>(src, dst, width, lines, srcPitch, dstPitch, 0, matrix,
                                          offsets);
}

void kernRgb32ToUyvy(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                     int32_t srcPitch, int32_t dstPitch, const double matrix[4][4],
                     const double offsets[2][4]) {
    rgbToPacked422<Rgb32Source, UyvyLayout, false>(src, dst, width, lines, srcPitch, dstPitch,
                                                   matrix, offsets);
}

void kernRgb32ToYuy2(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                     int32_t srcPitch, int32_t dstPitch, const double matrix[4][4],
                     const double offsets[2][4]) {
    rgbToPacked422<Rgb32Source, Yuy2Layout, false>(src, dst, width, lines, srcPitch, dstPitch,
                                                   matrix, offsets);
}

void kernRgb24ToUyvy(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                     int32_t srcPitch, int32_t dstPitch, const double matrix[4][4],
                     const double offsets[2][4]) {
    rgbToPacked422<Rgb24Source, UyvyLayout, false>(src, dst, width, lines, srcPitch, dstPitch,
                                                   matrix, offsets);
}

void kernRgb24ToYuy2(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                     int32_t srcPitch, int32_t dstPitch, const double matrix[4][4],
                     const double offsets[2][4]) {
    rgbToPacked422<Rgb24Source, Yuy2Layout, true>(src, dst, width, lines, srcPitch, dstPitch,
                                                  matrix, offsets);
}

void kernRgb24ToRgb32(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                      int32_t srcPitch, int32_t dstPitch, uint8_t alphaFill) {
    const uint32_t w = countOf(width);
    const uint32_t n = countOf(lines);
    for (uint32_t y = 0; y < n; ++y) {
        const uint8_t* in = src + byteRowOffset(y, srcPitch);
        uint8_t* out = dst + unitRowOffset(y, dstPitch);
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t* p = in + 3 * (ptrdiff_t)x;
            store32(out + 4 * (ptrdiff_t)x, packPixel(p[0], p[1], p[2], alphaFill));
        }
    }
}

void kernRgb32ToRgb24(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                      int32_t srcPitch, int32_t dstPitch) {
    const uint32_t w = countOf(width);
    const uint32_t n = countOf(lines);
    for (uint32_t y = 0; y < n; ++y) {
        const uint8_t* in = src + unitRowOffset(y, srcPitch);
        uint8_t* out = dst + byteRowOffset(y, dstPitch);
        // load32 reads the fourth byte as well, and put leaves it out; the other three keep their
        // order.
        for (uint32_t x = 0; x < w; ++x) Rgb24Dest::put(out, x, load32(in + 4 * (ptrdiff_t)x));
    }
}

}  // namespace tlx
