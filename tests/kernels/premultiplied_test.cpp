#include <gtest/gtest.h>

#include <cstring>

#include "kernels/oracle.h"
#include "kernels/scalar/alpha_arithmetic.h"
#include "kernels/scalar/premultiplied.h"

namespace tlx::test {
namespace {

TEST(AlphaRules, WorkedValues) {
    uint8_t cr = 129, y = 17, cb = 127;
    alphaUnpremulYuvPixel(&cr, &y, &cb, 2);
    EXPECT_EQ(cr, 255);  // 127.5 rounds away to 128, limited to 127
    EXPECT_EQ(y, 144);
    EXPECT_EQ(cb, 0);
    uint8_t y2 = 200;
    alphaUnpremulLumaSample(&y2, 100);  // 184 x 2.55 = 469.2, limited to 239
    EXPECT_EQ(y2, 255);
    uint8_t black[3] = {30, 40, 50};
    alphaUnpremulYuvPixel(&black[0], &black[1], &black[2], 0);
    EXPECT_EQ(black[0], 128);
    EXPECT_EQ(black[1], 16);
    EXPECT_EQ(black[2], 128);
    EXPECT_EQ(alphaUnpremulRgbPixel(64, 200, 0, 128), 0x8000FF80u);
    EXPECT_EQ(alphaUnpremulRgbPixel(9, 9, 9, 0), 0u);
    EXPECT_EQ(scalar::premultiplyRgbBiased(255, 128), 128);
    EXPECT_EQ(scalar::premultiplyRgbBiased(1, 127), 1);
    EXPECT_EQ(scalar::premultiplyRgbBiased(1, 126), 0);
    EXPECT_EQ(roundToInt(2.5), 3);
    EXPECT_EQ(roundToInt(-2.5), -3);
    EXPECT_EQ(roundToInt(-0.49), 0);
    EXPECT_EQ(alphaUnpremulSample(100, 0), 0);
    EXPECT_EQ(alphaUnpremulSample(200, 1), 255);
    EXPECT_EQ(alphaUnpremulSample(-200, 1), -255);
}

TEST(AlphaRules, EveryColourAndAlphaPair) {
#ifndef TLX_EXHAUSTIVE_TESTS
    GTEST_SKIP() << "exhaustive sweeps are off in this build";
#else
    for (int32_t a = 0; a < 256; ++a) {
        for (int32_t c = 0; c < 256; ++c) {
            ASSERT_EQ(scalar::premultiplyRgbBiased(uint8_t(c), uint8_t(a)),
                      refPremulRgbBiased(c, a));
            ASSERT_EQ(scalar::premultiplyRgbRounded(uint8_t(c), uint8_t(a)),
                      refPremulRgbNearest(c, a));
            ASSERT_EQ(scalar::unpremultiplyRgbExact(uint8_t(c), uint8_t(a)), refUnpremulRgb(c, a));
            for (int32_t base : {kLuma, kChroma}) {
                ASSERT_EQ(scalar::premultiplyYuvSample(uint8_t(c), uint8_t(base), uint8_t(a)),
                          refPremulYuv(c, base, a));
                ASSERT_EQ(scalar::unpremultiplyYuvSample(uint8_t(c), uint8_t(base), uint8_t(a)),
                          refUnpremulYuv(c, base, a));
            }
        }
    }
#endif
}

// Every kernel against its arithmetic is in the registry
// (premultiplied_registry.cpp, uyvy_alpha_rgb32_registry.cpp,
// rgb32_uyvy_alpha_registry.cpp); here the alpha rules and worked values.

TEST(Premultiplied, WorkedExamples) {
    const Matrix id = identityMatrix();
    // Pair with alphas 0 and 255, premultiplied: Cb, Cr, Y0 are black.
    const uint8_t rgb[8] = {200, 90, 30, 0, 60, 70, 80, 255};
    uint8_t unit[4] = {}, alpha[2] = {};
    kernRgb32ToUyvyAlphaPremul(rgb, unit, alpha, 2, 1, 8, 4, 2, id.m, id.o);
    EXPECT_EQ(unit[0], 128);
    EXPECT_EQ(unit[1], 16);
    EXPECT_EQ(unit[2], 128);
    EXPECT_EQ(unit[3], 70);
    EXPECT_EQ(alpha[0], 0);
    EXPECT_EQ(alpha[1], 255);
    // Un-premultiplying a pair whose even pixel has alpha 0: chroma 128 for
    // both, the even Y 16, the odd Y its own.
    const uint8_t uyvy[4] = {50, 90, 200, 120};
    const uint8_t a2[2] = {0, 255};
    uint8_t out[8] = {};
    kernUyvyAlphaToRgb32Unpremul(uyvy, a2, out, 2, 1, 4, 2, 8, id.m, id.o);
    const uint8_t expected[8] = {128, 16, 128, 0, 128, 120, 128, 255};
    EXPECT_EQ(0, std::memcmp(out, expected, 8));
    // Identity: luma-first only swaps bytes 0 and 1.
    const uint8_t px[4] = {1, 2, 3, 4};
    uint8_t lf[4] = {};
    kernRgb32ToYuva32Luma(px, lf, 1, 1, 4, 4, id.m, id.o);
    const uint8_t swapped[4] = {2, 1, 3, 4};
    EXPECT_EQ(0, std::memcmp(lf, swapped, 4));
    // Width 1: no pair; the pixel's own chroma into bytes 0..2, byte 3 kept.
    uint8_t one[4] = {9, 9, 9, 0xEE};
    uint8_t oneAlpha[1] = {};
    kernRgb32ToUyvyAlpha(rgb + 4, one, oneAlpha, 1, 1, 4, 4, 1, id.m, id.o);
    const uint8_t oneExpected[4] = {60, 70, 80, 0xEE};
    EXPECT_EQ(0, std::memcmp(one, oneExpected, 4));
    EXPECT_EQ(oneAlpha[0], 255);
}

}  // namespace
}  // namespace tlx::test
