/*
 * Converts between RGB and YUV words with fixed coefficients, by two separate routes. The picture
 * kernel uses 16.16 integer arithmetic through mapPixels32, while the per-pixel routines use
 * doubles and finish in truncateLimit. The routes round differently: pure red gives luma 81 in the
 * kernel and 82 in rgbToYuv601Pixel.
 */
#include "kernels/scalar/bt601.h"

#include "kernels/scalar/kernel_frame.h"
#include "platform/numeric.h"

namespace tlx {

using namespace scalar;

namespace {

constexpr int32_t kSrcRgb32 = 0;
constexpr int32_t kDstYuva32 = 1;

uint32_t truncateLimit(double v) {
    const int32_t i = platform::truncToInt32(v);
    return i < 0 ? 0u : i > 255 ? 255u : uint32_t(i);
}

}  // namespace

void kernRgb32ToYuva32Fixed601(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                               int32_t srcPitch, int32_t dstPitch, int32_t srcFormat,
                               int32_t dstFormat, int32_t /*reserved*/) {
    // Any other format pair returns silently with the destination untouched.
    if (srcFormat != kSrcRgb32 || dstFormat != kDstYuva32) return;
    mapPixels32(src, dst, width, lines, srcPitch, dstPitch, [](uint32_t p) {
        const int32_t b = int32_t(byteOf(p, 0));
        const int32_t g = int32_t(byteOf(p, 1));
        const int32_t r = int32_t(byteOf(p, 2));
        // Arithmetic shifts; subtracting 128 << 16 leaves the same low byte
        // as adding it.
        const int32_t luma = (16832 * r + 33040 * g + 6416 * b + (16 << 16)) >> 16;
        // The coefficients sum to zero, so grey leaves -128, whose low byte is 128. Full blue
        // gives -17, stored as 239.
        const int32_t cb = (28784 * b - 19072 * g - 9712 * r - (128 << 16)) >> 16;
        const int32_t cr = (28784 * r - 24104 * g - 4680 * b - (128 << 16)) >> 16;
        // The masks are needed because cb and cr are negative here; their sign bits would
        // otherwise spill into the higher bytes.
        return packPixel(uint32_t(cb) & 0xFFu, uint32_t(luma) & 0xFFu, uint32_t(cr) & 0xFFu,
                         byteOf(p, 3));
    });
}

// The .5 in each offset turns the later truncation into rounding to nearest.
uint32_t rgbToYuv601Pixel(uint32_t pixel) {
    const double b = byteOf(pixel, 0);
    const double g = byteOf(pixel, 1);
    const double r = byteOf(pixel, 2);
    const double cb = 0.439 * b - (0.148 * r + 0.291 * g) + 128.5;
    const double luma = (0.098 * b + 0.257 * r) + 0.504 * g + 16.5;
    const double cr = (0.439 * r - 0.368 * g) - 0.071 * b + 128.5;
    return packPixel(truncateLimit(cb), truncateLimit(luma), truncateLimit(cr), byteOf(pixel, 3));
}

uint32_t yuvToRgb601Pixel(uint32_t pixel) {
    const int32_t u = int32_t(byteOf(pixel, 0)) - 128;
    const int32_t y = int32_t(byteOf(pixel, 1)) - 16;
    const int32_t v = int32_t(byteOf(pixel, 2)) - 128;
    const double b = 2.018 * u + 1.164 * y;
    const double g = (1.164 * y - 0.391 * u) - 0.813 * v;
    const double r = 1.596 * v + 1.164 * y;
    return packPixel(truncateLimit(b), truncateLimit(g), truncateLimit(r), byteOf(pixel, 3));
}

}  // namespace tlx
