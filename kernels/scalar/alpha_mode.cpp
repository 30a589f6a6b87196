/*
 * Transforms 32-bit pixels through a matrix and, for two source formats, limits the colour bytes
 * first and applies an alpha mode afterwards. The row kernel picks the path once per call and maps
 * every pixel through it. The fixed-mode pixel functions enter the same alphaModePixel directly,
 * so they always limit the colour bytes. Results stay in doubles until the final packing, which
 * alone clamps and truncates.
 */
#include "kernels/scalar/alpha_mode.h"

#include "kernels/scalar/kernel_frame.h"

namespace tlx {

using namespace scalar;

namespace {

constexpr int32_t kClippedRgb = 3;
constexpr int32_t kClippedStudioRgb = 4;
constexpr int32_t kModeCount = 7;
constexpr double kInv255 = 1.0 / 255.0;

double limitStudio(uint32_t c) { return c < 16 ? 16.0 : c > 235 ? 235.0 : double(c); }

uint32_t alphaModePixel(uint32_t pixel, int32_t mode, const double matrix[4][4],
                        const double offsets[2][4]) {
    const double s0 = limitStudio(byteOf(pixel, 0)) + offsets[0][0];
    const double s1 = limitStudio(byteOf(pixel, 1)) + offsets[0][1];
    const double s2 = limitStudio(byteOf(pixel, 2)) + offsets[0][2];
    double colour[3];
    for (unsigned r = 0; r < 3; ++r) colour[r] = matrixRow(matrix, offsets, r, s0, s1, s2);
    // Alpha bypasses both the 16..235 limit and the matrix; only its two offsets are added.
    double alpha = (double(byteOf(pixel, 3)) + offsets[0][3]) + offsets[1][3];

    // The factors come from the unlimited alpha and scale the unlimited
    // colour results, post-offsets included.
    static constexpr double kBlack[3] = {128.0, 16.0, 128.0};
    static constexpr double kWhite[3] = {128.0, 235.0, 128.0};
    // Mode 0 falls to the default and keeps the transform result as it is.
    switch (mode) {
    case 1: alpha = 255.0 - alpha; break;
    case 2: {
        // Scales colour by alpha but writes alpha itself unchanged, unlike mode 3.
        const double f = alpha * kInv255;
        for (double& c : colour) c *= f;
        break;
    }
    case 3: {
        // The factor uses the inverted alpha, which is also what gets stored: alpha 64 scales
        // colour by 191/255 and writes 191.
        const double f = (255.0 - alpha) * kInv255;
        for (double& c : colour) c *= f;
        alpha = 255.0 - alpha;
        break;
    }
    case 4:
    case 5: {
        const double* k = mode == 4 ? kBlack : kWhite;
        // Subtracts the backdrop's share and leaves alpha alone. At alpha 255 nothing is removed;
        // at alpha 0 the whole backdrop goes, so in mode 4 a result of (128, 16, 128) becomes (0,
        // 0, 0).
        const double f = (255.0 - alpha) * kInv255;
        for (unsigned r = 0; r < 3; ++r) colour[r] -= k[r] * f;
        break;
    }
    case 6: alpha = 255.0; break;
    default: break;
    }
    return packPixel(clampTruncate(colour[0]), clampTruncate(colour[1]), clampTruncate(colour[2]),
                     clampTruncate(alpha));
}

}  // namespace

uint32_t alphaInvertPremulPixel(uint32_t pixel, const double matrix[4][4],
                                const double offsets[2][4]) {
    return alphaModePixel(pixel, 3, matrix, offsets);
}

uint32_t alphaBlendBlackPixel(uint32_t pixel, const double matrix[4][4],
                              const double offsets[2][4]) {
    return alphaModePixel(pixel, 4, matrix, offsets);
}

uint32_t alphaBlendWhitePixel(uint32_t pixel, const double matrix[4][4],
                              const double offsets[2][4]) {
    return alphaModePixel(pixel, 5, matrix, offsets);
}

uint32_t alphaOpaquePixel(uint32_t pixel, const double matrix[4][4], const double offsets[2][4]) {
    return alphaModePixel(pixel, 6, matrix, offsets);
}

void kernPacked32ToPacked32Matrix(const uint8_t* src, uint8_t* dst, int32_t width, int32_t lines,
                                  int32_t srcPitch, int32_t dstPitch, int32_t srcFormat,
                                  int32_t alphaMode, const double matrix[4][4],
                                  const double offsets[2][4]) {
    const bool clipped = srcFormat == kClippedRgb || srcFormat == kClippedStudioRgb;
    // Rejecting the mode before mapping leaves the destination untouched. Without this check an
    // unknown mode would reach the switch default and act like mode 0.
    if (clipped && (alphaMode < 0 || alphaMode >= kModeCount)) return;
    mapPixels32(src, dst, width, lines, srcPitch, dstPitch, [&](uint32_t p) {
        return clipped ? alphaModePixel(p, alphaMode, matrix, offsets)
                       : transformPixel32(p, matrix, offsets);
    });
}

}  // namespace tlx
