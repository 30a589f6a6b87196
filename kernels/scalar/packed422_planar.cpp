/*
 * Walks a picture line by line, two pixels at a time, and moves 8-bit luma and chroma between one
 * interleaved buffer and separate planes. Most exported kernels only choose a layout, and towards
 * packed also a chroma line shift, for the templates above them; Yuv24 and Block422 have loops of
 * their own. Packed 4:2:2 sources are read through fetch422, which accepts coordinates past the
 * edge, while planes are read through row pointers, so those loops test the column themselves. No
 * state is kept between calls.
 */
#include "kernels/scalar/packed422_planar.h"

#include "kernels/scalar/kernel_frame.h"

namespace tlx {

using namespace scalar;

namespace {

// One pixel's luma with the chroma fetched for the same coordinates, held by value so that a block
// can read two or four pixels before it writes any.
struct Sample {
    uint8_t luma, cb, cr;
};

// Turns the three output pointers of fetchPacked422 into a returned value. The width and line
// count travel along for its coordinate tests, which is what lets callers ask for x + 1 or y + 1
// at the edge and get 16, 128, 128 back.
template <class Layout>
Sample fetch422(const uint8_t* plane, uint32_t width, uint32_t lines, int32_t pitch, uint32_t x,
                uint32_t y) {
    Sample s;
    fetchPacked422<Layout>(plane, width, lines, pitch, x, y, &s.luma, &s.cb, &s.cr);
    return s;
}

template <class Layout>
void packed422ToPlanar422(const uint8_t* src, uint8_t* const planes[4], int32_t width,
                          int32_t lines, int32_t srcPitch, const int32_t pitches[4]) {
    const uint32_t w = countOf(width);
    const uint32_t n = countOf(lines);
    for (uint32_t y = 0; y < n; ++y) {
        // Testing x + 2 <= w admits whole pairs only and cannot wrap for a width of 0 or 1, as the
        // unsigned w - 2 would. With a width of 5 the pairs start at 0 and 2, and column 4 is not
        // converted.
        for (uint32_t x = 0; x + 2 <= w; x += 2) {
            const Sample even = fetch422<Layout>(src, w, n, srcPitch, x, y);
            const Sample odd = fetch422<Layout>(src, w, n, srcPitch, x + 1, y);
            putPixelPlanar422(planes, w, n, pitches, x, y, even.luma, even.cb, even.cr);
            putPixelPlanar422(planes, w, n, pitches, x + 1, y, odd.luma, odd.cb, odd.cr);
        }
    }
}

template <class Layout>
void packed422ToPlanar420(const uint8_t* src, uint8_t* const planes[4], int32_t width,
                          int32_t lines, int32_t srcPitch, const int32_t pitches[4]) {
    const uint32_t w = countOf(width);
    const uint32_t n = countOf(lines);
    for (uint32_t y = 0; y < n; y += 2) {
        for (uint32_t x = 0; x + 2 <= w; x += 2) {
            // Each line's chroma comes with its odd pixel; a missing second
            // line contributes the neutral 128.
            const Sample s00 = fetch422<Layout>(src, w, n, srcPitch, x, y);
            const Sample s01 = fetch422<Layout>(src, w, n, srcPitch, x + 1, y);
            const Sample s10 = fetch422<Layout>(src, w, n, srcPitch, x, y + 1);
            const Sample s11 = fetch422<Layout>(src, w, n, srcPitch, x + 1, y + 1);
            // The bytes are added as int, so 255 + 255 does not wrap before the shift. The half is
            // cut off: 101 and 104 give 102.
            const uint8_t cb = uint8_t((s01.cb + s11.cb) >> 1);
            const uint8_t cr = uint8_t((s01.cr + s11.cr) >> 1);
            // All four pixels carry the same averaged chroma, so the stored value does not depend
            // on which of them the put takes it from.
            putPixelPlanar420(planes, w, n, pitches, x, y, s00.luma, cb, cr);
            putPixelPlanar420(planes, w, n, pitches, x + 1, y, s01.luma, cb, cr);
            putPixelPlanar420(planes, w, n, pitches, x, y + 1, s10.luma, cb, cr);
            putPixelPlanar420(planes, w, n, pitches, x + 1, y + 1, s11.luma, cb, cr);
        }
    }
}

template <class Layout>
void packed422ToPlanar420Interlaced(const uint8_t* src, uint8_t* const planes[4], int32_t width,
                                    int32_t lines, int32_t srcPitch, const int32_t pitches[4]) {
    const uint32_t w = countOf(width);
    const uint32_t n = countOf(lines);
    // A picture of one line has no second field, and field < n keeps the source pointer from being
    // moved past it.
    for (uint32_t field = 0; field < 2 && field < n; ++field) {
        const InterlacedField f = interlacedField(planes, pitches, n, field);
        const uint8_t* fieldSrc = src + unitRowOffset(field, srcPitch);
        for (uint32_t y = 0; y < f.lines; y += 4) {
            // Here an odd width keeps its last column: both x + 1 fetches fall outside, so the
            // chroma averages 128 with 128 and stays neutral.
            for (uint32_t x = 0; x < w; x += 2) {
                const Sample s00 = fetch422<Layout>(fieldSrc, w, f.lines, srcPitch, x, y);
                const Sample s01 = fetch422<Layout>(fieldSrc, w, f.lines, srcPitch, x + 1, y);
                const Sample s20 = fetch422<Layout>(fieldSrc, w, f.lines, srcPitch, x, y + 2);
                const Sample s21 = fetch422<Layout>(fieldSrc, w, f.lines, srcPitch, x + 1, y + 2);
                const uint8_t lumaBytes[4] = {s00.luma, s01.luma, s20.luma, s21.luma};
                f.putBlock(w, pitches, x, y, lumaBytes, uint8_t((s01.cb + s21.cb) >> 1),
                           uint8_t((s01.cr + s21.cr) >> 1));
            }
        }
    }
}

// Planar 4:2:0 (chroma line y / 2) or 4:2:2 (chroma line y) to packed 4:2:2.
template <class Layout, uint32_t ChromaLineShift>
void planarToPacked422(const uint8_t* const planes[4], uint8_t* dst, int32_t width, int32_t lines,
                       const int32_t pitches[4], int32_t dstPitch) {
    const uint32_t w = countOf(width);
    const uint32_t n = countOf(lines);
    for (uint32_t y = 0; y < n; ++y) {
        const uint8_t* luma = planes[0] + byteRowOffset(y, pitches[0]);
        const uint8_t* cbRow = planes[1] + byteRowOffset(y >> ChromaLineShift, pitches[1]);
        const uint8_t* crRow = planes[2] + byteRowOffset(y >> ChromaLineShift, pitches[2]);
        for (uint32_t x = 0; x < w; x += 2) {
            // The chroma comes with the odd pixel; a pair cut by the end of
            // the line takes the neutral values.
            uint8_t oddLuma = kOutsideLuma;
            uint8_t cb = kOutsideChroma;
            uint8_t cr = kOutsideChroma;
            if (x + 1 < w) {
                oddLuma = luma[x + 1];
                // x is even, so (x + 1) / 2 equals x / 2: the pair at 6 and 7 reads chroma column
                // 3.
                cb = cbRow[(x + 1) / 2];
                cr = crRow[(x + 1) / 2];
            }
            putPacked422<Layout>(dst, w, n, dstPitch, x, y, luma[x], cb, cr);
            putPacked422<Layout>(dst, w, n, dstPitch, x + 1, y, oddLuma, cb, cr);
        }
    }
}

}  // namespace

void kernUyvyToPlanar422(const uint8_t* src, uint8_t* const dstPlanes[4], int32_t width,
                         int32_t lines, int32_t srcPitch, const int32_t dstPitches[4]) {
    packed422ToPlanar422<UyvyLayout>(src, dstPlanes, width, lines, srcPitch, dstPitches);
}

// Passes the plane version to intoFlat along with the single destination and pitch, so both forms
// share one pixel loop.
void kernUyvyToPlanar422Flat(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                             int32_t srcPitch, int32_t dstPitch) {
    intoFlat(FlatLayout::Planar422, kernUyvyToPlanar422, src, dst, width, lines, srcPitch,
             dstPitch);
}

void kernYuy2ToPlanar422(const uint8_t* src, uint8_t* const dstPlanes[4], int32_t width,
                         int32_t lines, int32_t srcPitch, const int32_t dstPitches[4]) {
    packed422ToPlanar422<Yuy2Layout>(src, dstPlanes, width, lines, srcPitch, dstPitches);
}

void kernUyvyToPlanar420(const uint8_t* src, uint8_t* const dstPlanes[4], int32_t width,
                         int32_t lines, int32_t srcPitch, const int32_t dstPitches[4]) {
    packed422ToPlanar420<UyvyLayout>(src, dstPlanes, width, lines, srcPitch, dstPitches);
}

void kernUyvyToPlanar420Flat(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                             int32_t srcPitch, int32_t dstPitch) {
    intoFlat(FlatLayout::Planar420Store, kernUyvyToPlanar420, src, dst, width, lines, srcPitch,
             dstPitch);
}

void kernYuy2ToPlanar420(const uint8_t* src, uint8_t* const dstPlanes[4], int32_t width,
                         int32_t lines, int32_t srcPitch, const int32_t dstPitches[4]) {
    packed422ToPlanar420<Yuy2Layout>(src, dstPlanes, width, lines, srcPitch, dstPitches);
}

void kernYuy2ToPlanar420Interlaced(const uint8_t* src, uint8_t* const dstPlanes[4], int32_t width,
                                   int32_t lines, int32_t srcPitch, const int32_t dstPitches[4]) {
    packed422ToPlanar420Interlaced<Yuy2Layout>(src, dstPlanes, width, lines, srcPitch, dstPitches);
}

void kernUyvyToPlanar420Interlaced(const uint8_t* src, uint8_t* const dstPlanes[4], int32_t width,
                                   int32_t lines, int32_t srcPitch, const int32_t dstPitches[4]) {
    packed422ToPlanar420Interlaced<UyvyLayout>(src, dstPlanes, width, lines, srcPitch, dstPitches);
}

void kernPlanar420ToUyvy(const uint8_t* const srcPlanes[4], uint8_t* dst, int32_t width,
                         int32_t lines, const int32_t srcPitches[4], int32_t dstPitch) {
    planarToPacked422<UyvyLayout, 1>(srcPlanes, dst, width, lines, srcPitches, dstPitch);
}

void kernPlanar420ToYuy2(const uint8_t* const srcPlanes[4], uint8_t* dst, int32_t width,
                         int32_t lines, const int32_t srcPitches[4], int32_t dstPitch) {
    planarToPacked422<Yuy2Layout, 1>(srcPlanes, dst, width, lines, srcPitches, dstPitch);
}

void kernPlanar422ToUyvy(const uint8_t* const srcPlanes[4], uint8_t* dst, int32_t width,
                         int32_t lines, const int32_t srcPitches[4], int32_t dstPitch) {
    planarToPacked422<UyvyLayout, 0>(srcPlanes, dst, width, lines, srcPitches, dstPitch);
}

void kernYuv24ToUyvy(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                     int32_t srcPitch, int32_t dstPitch) {
    const uint32_t w = countOf(width);
    const uint32_t n = countOf(lines);
    for (uint32_t y = 0; y < n; ++y) {
        for (uint32_t x = 0; x < w; x += 2) {
            // Bytes Cb, Y, Cr; a missing odd pixel is 0, 0, 0 in the means.
            const uint32_t p0 = fetchPixel24(src, w, n, srcPitch, x, y);
            const uint32_t p1 = fetchPixel24(src, w, n, srcPitch, x + 1, y);
            // With a width of 3 the last pair is pixel 2 and a zero pixel, so a chroma of 128 is
            // halved to 64 instead of staying neutral as in the 4:2:2 fetches.
            const uint8_t cb = uint8_t((byteOf(p0, 0) + byteOf(p1, 0)) >> 1);
            const uint8_t cr = uint8_t((byteOf(p0, 2) + byteOf(p1, 2)) >> 1);
            putPixelUyvy(dst, w, n, dstPitch, x, y, uint8_t(byteOf(p0, 1)), cb, cr);
            putPixelUyvy(dst, w, n, dstPitch, x + 1, y, uint8_t(byteOf(p1, 1)), cb, cr);
        }
    }
}

// Stores the luma straight and places each pair's Cb and Cr at the columns given by
// block422CbColumn and block422CrColumn. Those take the pixel column x, not a pair index.
void kernUyvyToBlock422(const uint8_t* src, uint8_t* const dstPlanes[4], int32_t width,
                        int32_t lines, int32_t srcPitch, const int32_t dstPitches[4]) {
    const uint32_t w = countOf(width);
    const uint32_t n = countOf(lines);
    for (uint32_t y = 0; y < n; ++y) {
        uint8_t* luma = dstPlanes[0] + byteRowOffset(y, dstPitches[0]);
        uint8_t* cbRow = dstPlanes[1] + byteRowOffset(y, dstPitches[1]);
        uint8_t* crRow = dstPlanes[2] + byteRowOffset(y, dstPitches[2]);
        for (uint32_t x = 0; x < w; x += 2) {
            // The pair's chroma comes with its odd pixel (128 past the line).
            const Sample even = fetch422<UyvyLayout>(src, w, n, srcPitch, x, y);
            const Sample odd = fetch422<UyvyLayout>(src, w, n, srcPitch, x + 1, y);
            luma[x] = even.luma;
            cbRow[block422CbColumn(x)] = odd.cb;
            // A Cr column at or past the width is skipped, so that pair's Cr is not kept.
            if (block422CrColumn(x) < w) crRow[block422CrColumn(x)] = odd.cr;
            if (x + 1 < w) luma[x + 1] = odd.luma;
        }
    }
}

void kernBlock422ToUyvy(const uint8_t* const srcPlanes[4], uint8_t* dst, int32_t width,
                        int32_t lines, const int32_t srcPitches[4], int32_t dstPitch) {
    const uint32_t w = countOf(width);
    const uint32_t n = countOf(lines);
    for (uint32_t y = 0; y < n; ++y) {
        const uint8_t* luma = srcPlanes[0] + byteRowOffset(y, srcPitches[0]);
        const uint8_t* cbRow = srcPlanes[1] + byteRowOffset(y, srcPitches[1]);
        const uint8_t* crRow = srcPlanes[2] + byteRowOffset(y, srcPitches[2]);
        for (uint32_t x = 0; x < w; x += 2) {
            // A pair cut by the end of the line takes the neutral chroma.
            uint8_t cb = kOutsideChroma;
            uint8_t cr = kOutsideChroma;
            uint8_t oddLuma = kOutsideLuma;
            if (x + 1 < w) {
                cb = cbRow[block422CbColumn(x)];
                // Mirrors the skipped store of kernUyvyToBlock422: where the Cr column is outside
                // the width, Cr stays neutral while Cb is still taken from its plane.
                if (block422CrColumn(x) < w) cr = crRow[block422CrColumn(x)];
                oddLuma = luma[x + 1];
            }
            putPixelUyvy(dst, w, n, dstPitch, x, y, luma[x], cb, cr);
            putPixelUyvy(dst, w, n, dstPitch, x + 1, y, oddLuma, cb, cr);
        }
    }
}

}  // namespace tlx
