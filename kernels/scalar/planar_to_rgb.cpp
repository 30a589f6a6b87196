/*
 * Turns planar 4:2:0 and 4:1:1 pictures into 32-bit pixels, sending each pixel through a 4 x 4
 * matrix with offsets. Chroma is repeated over the pixels that share a sample, not interpolated,
 * and kOutsideChroma stands in where there is no sample to read. Both 4:2:0 kernels run one
 * template and differ only in the function that maps a picture line to a chroma line; 4:1:1 has a
 * loop of its own. The Flat forms pass the matching plane-array kernel to fromFlat together with
 * the single pointer and pitch.
 */
#include "kernels/scalar/kernel_frame.h"
#include "kernels/scalar/planar_rgb.h"

namespace tlx {

using namespace scalar;

namespace {

uint32_t progressiveChromaLine(uint32_t y) { return y / 2; }

// ChromaLine is a template argument, so the choice between progressive and interlaced is fixed at
// compile time and costs no test per line.
template <uint32_t (*ChromaLine)(uint32_t)>
void planar420ToRgb32(const uint8_t* const planes[4], uint8_t* dst, uint32_t width, uint32_t lines,
                      const int32_t pitches[4], int32_t dstPitch, const double matrix[4][4],
                      const double offsets[2][4]) {
    const uint32_t chromaLines = chromaLines420(lines);
    for (uint32_t y = 0; y < lines; ++y) {
        const uint32_t cy = ChromaLine(y);
        // ChromaLine may name a line at or past chromaLines. The chroma pointers then stay null,
        // and the tests in the pixel loop keep them from being read.
        const bool hasChroma = cy < chromaLines;
        const uint8_t* luma = planes[0] + byteRowOffset(y, pitches[0]);
        const uint8_t* cb = hasChroma ? planes[1] + byteRowOffset(cy, pitches[1]) : nullptr;
        const uint8_t* cr = hasChroma ? planes[2] + byteRowOffset(cy, pitches[2]) : nullptr;
        uint8_t* out = dst + unitRowOffset(y, dstPitch);
        for (uint32_t x = 0; x < width; ++x) {
            // The matrix takes its input as Cb, Y, Cr and a fourth byte, which is a constant 0
            // because no alpha is read here. Pixels 6 and 7 both use chroma column 3.
            const uint32_t pixel = packPixel(hasChroma ? cb[x >> 1] : kOutsideChroma, luma[x],
                                             hasChroma ? cr[x >> 1] : kOutsideChroma, 0);
            // The cast comes before the multiplication, so the byte offset is not computed in
            // 32-bit unsigned arithmetic where ptrdiff_t is wider.
            store32(out + 4 * (ptrdiff_t)x, transformPixel32(pixel, matrix, offsets));
        }
    }
}

}  // namespace

void kernPlanar420ToRgb32(const uint8_t* const srcPlanes[4], uint8_t* dst, int32_t width,
                          int32_t lines, const int32_t srcPitches[4], int32_t dstPitch,
                          const double matrix[4][4], const double offsets[2][4]) {
    planar420ToRgb32<progressiveChromaLine>(srcPlanes, dst, countOf(width), countOf(lines),
                                            srcPitches, dstPitch, matrix, offsets);
}

void kernPlanar420ToRgb32Flat(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                              int32_t srcPitch, int32_t dstPitch, const double matrix[4][4],
                              const double offsets[2][4]) {
    fromFlat(FlatLayout::Planar420Read, kernPlanar420ToRgb32, src, dst, width, lines, srcPitch,
             dstPitch, matrix, offsets);
}

void kernPlanar420InterlacedToRgb32(const uint8_t* const srcPlanes[4], uint8_t* dst, int32_t width,
                                    int32_t lines, const int32_t srcPitches[4], int32_t dstPitch,
                                    const double matrix[4][4], const double offsets[2][4]) {
    planar420ToRgb32<interlacedChromaLine>(srcPlanes, dst, countOf(width), countOf(lines),
                                           srcPitches, dstPitch, matrix, offsets);
}

void kernPlanar420InterlacedToRgb32Flat(const uint8_t* src, uint8_t* dst, int32_t width,
                                        int32_t lines, int32_t srcPitch, int32_t dstPitch,
                                        const double matrix[4][4], const double offsets[2][4]) {
    // The flat layout is the same as for the progressive kernel: interlacing changes which chroma
    // line is read, not where the planes lie.
    fromFlat(FlatLayout::Planar420Read, kernPlanar420InterlacedToRgb32, src, dst, width, lines,
             srcPitch, dstPitch, matrix, offsets);
}

void kernPlanar411ToRgb32(const uint8_t* const srcPlanes[4], uint8_t* dst, int32_t width,
                          int32_t lines, const int32_t srcPitches[4], int32_t dstPitch,
                          const double matrix[4][4], const double offsets[2][4]) {
    const uint32_t w = countOf(width);
    const uint32_t n = countOf(lines);
    for (uint32_t y = 0; y < n; ++y) {
        const uint8_t* luma = srcPlanes[0] + byteRowOffset(y, srcPitches[0]);
        const uint8_t* cbRow = srcPlanes[1] + byteRowOffset(y, srcPitches[1]);
        const uint8_t* crRow = srcPlanes[2] + byteRowOffset(y, srcPitches[2]);
        uint8_t* out = dst + unitRowOffset(y, dstPitch);
        // With a width of 6 the group at 0 reads chroma column 0, while the group at 4 fails the
        // test 4 + 3 < 6, so pixels 4 and 5 are converted with neutral chroma.
        for (uint32_t x = 0; x < w; x += 4) {
            // The chroma is read with the group's fourth pixel: a group cut by
            // the end of the line takes neutral chroma for all its pixels.
            uint8_t cb = kOutsideChroma;
            uint8_t cr = kOutsideChroma;
            if (x + 3 < w) {
                cb = cbRow[x >> 2];
                cr = crRow[x >> 2];
            }
            // Only the pixels inside the line are stored.
            for (uint32_t px = x; px < x + 4 && px < w; ++px) {
                const uint32_t pixel = packPixel(cb, luma[px], cr, 0);
                store32(out + 4 * (ptrdiff_t)px, transformPixel32(pixel, matrix, offsets));
            }
        }
    }
}

}  // namespace tlx
