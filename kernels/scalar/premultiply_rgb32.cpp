/*
 * Multiplies or divides the three colour bytes of each 32-bit pixel by its own alpha. One worker
 * walks the picture, and the four kernels differ only in the arithmetic they hand to it.
 */
#include "kernels/scalar/premultiply_rgb32.h"

#include "kernels/scalar/alpha_arithmetic.h"
#include "kernels/scalar/kernel_frame.h"

namespace tlx {

using namespace scalar;

namespace {

// Scale is called as scale(colour, alpha) for bytes 0 to 2; byte 3 is packed back as it was read.
template <class Scale>
void scaleRgb32(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines, int32_t srcPitch,
                int32_t dstPitch, const Scale& scale) {
    mapPixels32(src, dst, width, lines, srcPitch, dstPitch, [&](uint32_t p) {
        const uint8_t a = uint8_t(byteOf(p, 3));
        return packPixel(scale(uint8_t(byteOf(p, 0)), a), scale(uint8_t(byteOf(p, 1)), a),
                         scale(uint8_t(byteOf(p, 2)), a), a);
    });
}

}  // namespace

void kernRgb32ToRgb32Premul(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                            int32_t srcPitch, int32_t dstPitch) {
    scaleRgb32(src, dst, width, lines, srcPitch, dstPitch, premultiplyRgbRounded);
}

void kernRgb32ToRgb32PremulExact(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                                 int32_t srcPitch, int32_t dstPitch) {
    // A colour of 127 with alpha 1 gives (127 + 128) / 255 = 1 here, where rounding to nearest
    // gives 0.
    scaleRgb32(src, dst, width, lines, srcPitch, dstPitch, premultiplyRgbBiased);
}

void kernRgb32ToRgb32Unpremul(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                              int32_t srcPitch, int32_t dstPitch) {
    // The table must be built before the first pixel is scaled. It is local to the call, so
    // concurrent calls share nothing through it.
    UnpremulTable table;
    buildUnpremulTable(table);
    scaleRgb32(src, dst, width, lines, srcPitch, dstPitch,
               [&table](uint8_t c, uint8_t a) { return unpremultiplyRgbTable(c, a, table); });
}

void kernRgb32ToRgb32UnpremulExact(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                                   int32_t srcPitch, int32_t dstPitch) {
    scaleRgb32(src, dst, width, lines, srcPitch, dstPitch, unpremultiplyRgbExact);
}

}  // namespace tlx
