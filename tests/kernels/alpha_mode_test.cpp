#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "kernels/oracle.h"
#include "kernels/scalar/alpha_mode.h"

namespace tlx::test {
namespace {

using Images = std::array<Image, 4>;

constexpr int32_t kRgb32 = 0;
constexpr int32_t kClippedRgb = 3;
constexpr int32_t kClippedStudioRgb = 4;

// Every mode and source against its arithmetic is in the registry (the
// alpha-mode families and Packed32Matrix, which draws a mode for sources
// without a clip range); here what it cannot say.

TEST(AlphaMode, ModeOutsideTheRangeWritesNothingForClippedSources) {
    Rng rng = Rng::forTest();
    const Matrix mx = rgbToYuvMatrix();
    for (int32_t source : {kClippedRgb, kClippedStudioRgb, kRgb32}) {
        for (int32_t mode : {-1, 7, 1000, INT32_MIN}) {
            TestPicture src("source", {rgb32Plane(9, 3)}, Placement{}, rng);
            TestPicture dst("destination", {rgb32Plane(9, 3)}, Placement{true}, rng);
            src.randomize(rng);
            dst.randomize(rng);
            std::array<Image, 4> expected = dst.images();
            if (source == kRgb32)  // the mode is not looked at
                for (int32_t y = 0; y < 3; ++y)
                    for (int32_t x = 0; x < 9; ++x)
                        expected[0].setUnit(
                            x, y, word(refTransform(bytesOf(src.images()[0].unit(x, y)), mx)));
            kernPacked32ToPacked32Matrix(src.plane(0), dst.plane(0), 9, 3, src.pitch(0),
                                         dst.pitch(0), source, mode, mx.m, mx.o);
            EXPECT_TRUE(dst.matches(expected)) << source << " " << mode;
        }
    }
}

uint32_t runOne(uint32_t pixel, int32_t source, int32_t mode, const Matrix& mx) {
    uint32_t out = 0;
    kernPacked32ToPacked32Matrix(reinterpret_cast<const uint8_t*>(&pixel),
                                 reinterpret_cast<uint8_t*>(&out), 1, 1, 4, 4, source, mode, mx.m,
                                 mx.o);
    return out;
}

TEST(AlphaMode, WorkedCases) {
    const Matrix id = identityMatrix();
    // Colour limited to 16..235 for the clipped sources only.
    EXPECT_EQ(runOne(0x40FF00C8u, kClippedRgb, 0, id), 0x40EB10C8u);
    EXPECT_EQ(runOne(0x40FF00C8u, kRgb32, 0, id), 0x40FF00C8u);
    // Mode 1 inverts alpha; mode 6 makes it opaque whatever the offsets.
    EXPECT_EQ(runOne(0x00505050u, kClippedRgb, 1, id) >> 24, 255u);
    Matrix shifted = id;
    shifted.o[0][3] = -30;
    shifted.o[1][3] = -30;
    EXPECT_EQ(runOne(0x10505050u, kClippedRgb, 6, shifted) >> 24, 255u);
    EXPECT_EQ(runOne(0x10505050u, kRgb32, 6, shifted) >> 24, 0u);  // mode ignored
    // Mode 4: black at alpha 0 becomes zero; opaque pixels are unchanged.
    EXPECT_EQ(runOne(0x00801080u, kClippedRgb, 4, id), 0u);
    EXPECT_EQ(runOne(0xFF801080u, kClippedRgb, 4, id), 0xFF801080u);
    // Mode 5 at alpha 0 takes the white level off: byte 1 becomes 0.
    EXPECT_EQ((runOne(0x00F0F0F0u, kClippedRgb, 5, id) >> 8) & 0xFF, 0u);
    // Mode 2 with alpha raised past 255 scales colour by more than 1.
    Matrix raised = id;
    raised.o[1][3] = 100;
    EXPECT_EQ(runOne(0xC8646464u, kClippedRgb, 2, raised), 0xFF757575u);  // 100 x 300 / 255
    // Truncation: 100.99 is stored as 100.
    Matrix frac = id;
    frac.o[1][0] = 0.99;
    EXPECT_EQ(runOne(0x00000064u, kClippedRgb, 0, frac) & 0xFF, 100u);
}

TEST(AlphaMode, PixelRoutinesAreModesThreeToSix) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    PixelMatrixFn* routines[4] = {alphaInvertPremulPixel, alphaBlendBlackPixel,
                                  alphaBlendWhitePixel, alphaOpaquePixel};
    for (int i = 0; i < 2000; ++i) {
        const Matrix mx = pickMatrix(rng);
        const uint32_t p = rng.next();
        for (int32_t mode = 3; mode <= 6; ++mode)
            ASSERT_EQ(routines[mode - 3](p, mx.m, mx.o),
                      word(refAlphaMode(bytesOf(p), kClippedRgb, mode, mx)));
    }
}

}  // namespace
}  // namespace tlx::test
