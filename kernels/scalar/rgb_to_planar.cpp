// RGB sources read every pixel through coordinate tests: a pair, block or
// group that reaches past the picture takes an all-zero RGB pixel through
// the matrix in place of the missing one, and nothing outside is read.
#include "kernels/scalar/kernel_frame.h"
#include "kernels/scalar/planar_rgb.h"

namespace tlx {

using namespace scalar;

namespace {

// The pixels that share one chroma sample: the 2 x 2 block of 4:2:0 and the
// group of four across of 4:1:1, in the order they are fetched and stored.
struct Block420 {
    // These are the steps of the loops in rgbToPlanarGroups. Their product has to be 4, because
    // that worker fetches four pixels per group and divides the chroma sums by four.
    static constexpr uint32_t kAcross = 2, kDown = 2;
    // Indexes 0 to 3 run over the block line by line: (0, 0), (1, 0), (0, 1), (1, 1).
    static uint32_t dx(unsigned i) { return i & 1; }
    static uint32_t dy(unsigned i) { return i >> 1; }
    // The writer is called once for each of the four pixels, with the same chroma each time.
    static constexpr auto put = &putPixelPlanar420;
};

struct Group411 {
    static constexpr uint32_t kAcross = 4, kDown = 1;
    static uint32_t dx(unsigned i) { return i; }
    // All four pixels lie on the same line, so the row offset is 0 whatever the index.
    static uint32_t dy(unsigned) { return 0; }
    static constexpr auto put = &putPixelPlanar411;
};

// Works in two passes per group: the first transforms the four pixels and sums their chroma, the
// second stores them. They can't be merged, since the chroma mean is known only after the fourth
// pixel. Source decides how a pixel is read and Group which pixels belong together and how they
// are written.
template <class Source, class Group>
void rgbToPlanarGroups(const uint8_t* src, uint8_t* const planes[4], uint32_t width, uint32_t lines,
                       int32_t srcPitch, const int32_t pitches[4], const double matrix[4][4],
                       const double offsets[2][4]) {
    // The loops start a group wherever its first pixel is inside the picture, so groups at the
    // right and bottom edges may be cut. With a width of 5 and Block420, the last block covers
    // columns 4 and 5, and column 5 is fetched as the all-zero pixel.
    for (uint32_t y = 0; y < lines; y += Group::kDown) {
        for (uint32_t x = 0; x < width; x += Group::kAcross) {
            uint32_t t[4];
            uint32_t cb = 0;
            uint32_t cr = 0;
            for (unsigned i = 0; i < 4; ++i) {
                const uint32_t pixel =
                    Source::fetch(src, width, lines, srcPitch, x + Group::dx(i), y + Group::dy(i));
                // The whole result is kept because its luma byte is needed again in the storing
                // pass.
                t[i] = transformPixel32(pixel, matrix, offsets);
                // Pixels past the edge are summed too, so the divisor stays 4 and the chroma of a
                // cut group is drawn towards that of the all-zero pixel.
                cb += byteOf(t[i], 0);
                cr += byteOf(t[i], 2);
            }
            // Coordinates of a cut group can lie past the picture, which is why the writer is
            // given width and lines as well. The mean is truncated: a sum of 407 gives 101.
            for (unsigned i = 0; i < 4; ++i)
                Group::put(planes, width, lines, pitches, x + Group::dx(i), y + Group::dy(i),
                           uint8_t(byteOf(t[i], 1)), uint8_t(cb >> 2), uint8_t(cr >> 2));
        }
    }
}

// Each field on its own: blocks of lines y and y + 2 of the field, the
// second field seen through planes advanced by one line.
void rgb32ToPlanar420Interlaced(const uint8_t* src, uint8_t* const planes[4], uint32_t width,
                                uint32_t lines, int32_t srcPitch, const int32_t pitches[4],
                                const double matrix[4][4], const double offsets[2][4]) {
    // The second condition drops the second field when the picture has a single line.
    for (uint32_t field = 0; field < 2 && field < lines; ++field) {
        const InterlacedField f = interlacedField(planes, pitches, lines, field);
        // The source moves down by the same one line as the destination planes of the field. Both
        // views must start on the same line, or luma would be written to the other field's lines.
        const uint8_t* fieldSrc = src + unitRowOffset(field, srcPitch);
        for (uint32_t y = 0; y < f.lines; y += 4) {
            for (uint32_t x = 0; x < width; x += 2) {
                uint8_t lumaBytes[4];
                uint32_t cb = 0;
                uint32_t cr = 0;
                for (unsigned i = 0; i < 4; ++i) {
                    // i & 1 is the column and i & 2 is directly the line distance, 0 or 2, so no
                    // shift is wanted here. The fetch is bounded by f.lines, not by the picture's
                    // line count, because y is relative to the field.
                    const uint32_t pixel =
                        fetchPixel32(fieldSrc, width, f.lines, srcPitch, x + (i & 1), y + (i & 2));
                    const uint32_t t = transformPixel32(pixel, matrix, offsets);
                    lumaBytes[i] = uint8_t(byteOf(t, 1));
                    cb += byteOf(t, 0);
                    cr += byteOf(t, 2);
                }
                // The luma bytes are handed over in fetch order: two of line y, then two of line y
                // + 2. The chroma is the truncated mean of all four pixels.
                f.putBlock(width, pitches, x, y, lumaBytes, uint8_t(cb >> 2), uint8_t(cr >> 2));
            }
        }
    }
}

// Where a pair's chroma goes in the 4:2:2 destinations.
struct Planar422Chroma {
    // The width is not needed: x is the even column of a pair inside the line, and half of it is
    // the chroma column. It is accepted so that both chroma writers can be called alike. For a
    // width of 5 the last pair, at x = 4, writes column 2.
    static void put(uint8_t* const planes[4], const int32_t pitches[4], uint32_t /*width*/,
                    uint32_t x, uint32_t y, uint8_t cb, uint8_t cr) {
        planes[1][byteRowOffset(y, pitches[1]) + ptrdiff_t(x >> 1)] = cb;
        planes[2][byteRowOffset(y, pitches[2]) + ptrdiff_t(x >> 1)] = cr;
    }
};

// Takes the chroma columns from block422CbColumn and block422CrColumn in place of x / 2, with Cb
// going to plane 1 and Cr to plane 2.
struct Block422Chroma {
    static void put(uint8_t* const planes[4], const int32_t pitches[4], uint32_t width, uint32_t x,
                    uint32_t y, uint8_t cb, uint8_t cr) {
        planes[1][byteRowOffset(y, pitches[1]) + ptrdiff_t(block422CbColumn(x))] = cb;
        // The Cr column is tested on its own against the width; when it falls outside the line,
        // the Cr sample is dropped and the pair's Cb is still stored.
        if (block422CrColumn(x) < width)
            planes[2][byteRowOffset(y, pitches[2]) + ptrdiff_t(block422CrColumn(x))] = cr;
    }
};

// Converts one line at a time in pairs. Luma goes straight to plane 0, while Chroma decides where
// the pair's averaged Cb and Cr are put, so planar and block layouts share the same walk.
template <class Source, class Chroma>
void rgbToPlanar422(const uint8_t* src, uint8_t* const planes[4], uint32_t width, uint32_t lines,
                    int32_t srcPitch, const int32_t pitches[4], const double matrix[4][4],
                    const double offsets[2][4]) {
    for (uint32_t y = 0; y < lines; ++y) {
        uint8_t* luma = planes[0] + byteRowOffset(y, pitches[0]);
        for (uint32_t x = 0; x < width; x += 2) {
            const uint32_t t0 =
                transformPixel32(Source::fetch(src, width, lines, srcPitch, x, y), matrix, offsets);
            // On an odd width the last x + 1 equals the width, and the fetch yields the all-zero
            // pixel. Its chroma is averaged in, unlike rgb32ToUyvyAlpha in premultiplied.cpp,
            // where the last pixel keeps its own chroma.
            const uint32_t t1 = transformPixel32(
                Source::fetch(src, width, lines, srcPitch, x + 1, y), matrix, offsets);
            luma[x] = uint8_t(byteOf(t0, 1));
            // Both means are truncated: 90 and 121 give 105.
            Chroma::put(planes, pitches, width, x, y, uint8_t((byteOf(t0, 0) + byteOf(t1, 0)) >> 1),
                        uint8_t((byteOf(t0, 2) + byteOf(t1, 2)) >> 1));
            // The second pixel of a cut pair counts towards the chroma but has no place in the
            // luma line.
            if (x + 1 < width) luma[x + 1] = uint8_t(byteOf(t1, 1));
        }
    }
}

}  // namespace

void kernRgb32ToPlanar420(const uint8_t* src, uint8_t* const dstPlanes[4], int32_t width,
                          int32_t lines, int32_t srcPitch, const int32_t dstPitches[4],
                          const double matrix[4][4], const double offsets[2][4]) {
    rgbToPlanarGroups<Rgb32Source, Block420>(src, dstPlanes, countOf(width), countOf(lines),
                                             srcPitch, dstPitches, matrix, offsets);
}

void kernRgb32ToPlanar420Flat(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                              int32_t srcPitch, int32_t dstPitch, const double matrix[4][4],
                              const double offsets[2][4]) {
    // The layout value must fit the kernel passed beside it, since it tells intoFlat which planes
    // the single buffer stands for.
    intoFlat(FlatLayout::Planar420Store, kernRgb32ToPlanar420, src, dst, width, lines, srcPitch,
             dstPitch, matrix, offsets);
}

void kernRgb24ToPlanar420(const uint8_t* src, uint8_t* const dstPlanes[4], int32_t width,
                          int32_t lines, int32_t srcPitch, const int32_t dstPitches[4],
                          const double matrix[4][4], const double offsets[2][4]) {
    // Only the Source differs from the 32-bit kernel; blocks, edges and chroma means are handled
    // alike.
    rgbToPlanarGroups<Rgb24Source, Block420>(src, dstPlanes, countOf(width), countOf(lines),
                                             srcPitch, dstPitches, matrix, offsets);
}

void kernRgb32ToPlanar420Interlaced(const uint8_t* src, uint8_t* const dstPlanes[4], int32_t width,
                                    int32_t lines, int32_t srcPitch, const int32_t dstPitches[4],
                                    const double matrix[4][4], const double offsets[2][4]) {
    rgb32ToPlanar420Interlaced(src, dstPlanes, countOf(width), countOf(lines), srcPitch, dstPitches,
                               matrix, offsets);
}

void kernRgb32ToPlanar420InterlacedFlat(const uint8_t* src, uint8_t* dst, int32_t width,
                                        int32_t lines, int32_t srcPitch, int32_t dstPitch,
                                        const double matrix[4][4], const double offsets[2][4]) {
    // Storing interlaced pictures has a layout value of its own, whereas the reading kernels in
    // planar_to_rgb.cpp use one value for both progressive and interlaced.
    intoFlat(FlatLayout::Planar420InterlacedStore, kernRgb32ToPlanar420Interlaced, src, dst, width,
             lines, srcPitch, dstPitch, matrix, offsets);
}

void kernRgb32ToPlanar411(const uint8_t* src, uint8_t* const dstPlanes[4], int32_t width,
                          int32_t lines, int32_t srcPitch, const int32_t dstPitches[4],
                          const double matrix[4][4], const double offsets[2][4]) {
    rgbToPlanarGroups<Rgb32Source, Group411>(src, dstPlanes, countOf(width), countOf(lines),
                                             srcPitch, dstPitches, matrix, offsets);
}

void kernRgb32ToPlanar411Flat(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                              int32_t srcPitch, int32_t dstPitch, const double matrix[4][4],
                              const double offsets[2][4]) {
    intoFlat(FlatLayout::Planar411Store, kernRgb32ToPlanar411, src, dst, width, lines, srcPitch,
             dstPitch, matrix, offsets);
}

void kernRgb32ToPlanar422(const uint8_t* src, uint8_t* const dstPlanes[4], int32_t width,
                          int32_t lines, int32_t srcPitch, const int32_t dstPitches[4],
                          const double matrix[4][4], const double offsets[2][4]) {
    rgbToPlanar422<Rgb32Source, Planar422Chroma>(src, dstPlanes, countOf(width), countOf(lines),
                                                 srcPitch, dstPitches, matrix, offsets);
}

void kernRgb24ToPlanar422(const uint8_t* src, uint8_t* const dstPlanes[4], int32_t width,
                          int32_t lines, int32_t srcPitch, const int32_t dstPitches[4],
                          const double matrix[4][4], const double offsets[2][4]) {
    rgbToPlanar422<Rgb24Source, Planar422Chroma>(src, dstPlanes, countOf(width), countOf(lines),
                                                 srcPitch, dstPitches, matrix, offsets);
}

void kernRgb32ToBlock422(const uint8_t* src, uint8_t* const dstPlanes[4], int32_t width,
                         int32_t lines, int32_t srcPitch, const int32_t dstPitches[4],
                         const double matrix[4][4], const double offsets[2][4]) {
    // Luma and the chroma means come out as in kernRgb32ToPlanar422; only the chroma columns
    // differ.
    rgbToPlanar422<Rgb32Source, Block422Chroma>(src, dstPlanes, countOf(width), countOf(lines),
                                                srcPitch, dstPitches, matrix, offsets);
}

}  // namespace tlx
