#include <gtest/gtest.h>

#include <cstring>

#include "kernels/oracle.h"
#include "kernels/scalar/alpha_arithmetic.h"
#include "kernels/scalar/premultiplied.h"

namespace tlx::test {
namespace {

using Images = std::array<Image, 4>;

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

void checkRgb32ToYuva32Luma(bool premul) {
    forEachMatrixCase([&](const KernelCase& c, Rng& rng, const Matrix& mx) {
        const int32_t w = c.width, l = c.lines;
        checkKernel(
            c, rng, {rgb32Plane(w, l)}, {rgb32Plane(w, l)},
            [&](const Images& in, Images& out) {
                for (int32_t y = 0; y < l; ++y)
                    for (int32_t x = 0; x < w; ++x) {
                        const Px t = refTransform(bytesOf(in[0].unit(x, y)), mx);
                        Px q = {t[1], t[0], t[2], t[3]};
                        if (premul)
                            q = {refPremulYuv(t[1], kLuma, t[3]), refPremulYuv(t[0], kChroma, t[3]),
                                 refPremulYuv(t[2], kChroma, t[3]), t[3]};
                        out[0].setUnit(x, y, word(q));
                    }
            },
            [&](TestPicture& s, TestPicture& d) {
                (premul ? kernRgb32ToYuva32LumaPremul : kernRgb32ToYuva32Luma)(
                    s.plane(0), d.plane(0), w, l, s.pitch(0), d.pitch(0), mx.m, mx.o);
            });
    });
}

TEST(Premultiplied, Rgb32ToYuva32LumaWritesLumaFirst) { checkRgb32ToYuva32Luma(false); }
TEST(Premultiplied, Rgb32ToYuva32LumaPremulScalesByTheResultsAlpha) {
    checkRgb32ToYuva32Luma(true);
}

enum class Mode { Straight, Premul, Unpremul };

void checkUyvyAlphaToRgb32(Mode mode) {
    forEachMatrixCase([&](const KernelCase& c, Rng& rng, const Matrix& mx) {
        const int32_t w = c.width, l = c.lines;
        checkKernel(
            c, rng, {packed422Plane(w, l), {}, {}, bytePlane(w, l)}, {rgb32Plane(w, l)},
            [&](const Images& in, Images& out) {
                for (int32_t y = 0; y < l; ++y)
                    for (int32_t x = 0; x < w; ++x) {
                        Px p = packedAt(in[0], false, x, y, w, l);
                        p[3] = in[3].at(x, y);
                        if (mode == Mode::Unpremul) {
                            // Chroma was scaled by the even pixel's alpha.
                            const int32_t chromaAlpha = in[3].at(x - x % 2, y);
                            p = {refUnpremulYuv(p[0], kChroma, chromaAlpha),
                                 refUnpremulYuv(p[1], kLuma, p[3]),
                                 refUnpremulYuv(p[2], kChroma, chromaAlpha), p[3]};
                        }
                        Px t = refTransform(p, mx);
                        if (mode == Mode::Premul)
                            t = {refPremulRgbBiased(t[0], t[3]), refPremulRgbBiased(t[1], t[3]),
                                 refPremulRgbBiased(t[2], t[3]), t[3]};
                        out[0].setUnit(x, y, word(t));
                    }
            },
            [&](TestPicture& s, TestPicture& d) {
                KernFromAlphaPlaneMatrixFn* fn = mode == Mode::Straight ? kernUyvyAlphaToRgb32
                                                 : mode == Mode::Premul
                                                     ? kernUyvyAlphaToRgb32Premul
                                                     : kernUyvyAlphaToRgb32Unpremul;
                fn(s.plane(0), s.plane(3), d.plane(0), w, l, s.pitch(0), s.pitch(3), d.pitch(0),
                   mx.m, mx.o);
            });
    });
}

TEST(Premultiplied, UyvyAlphaToRgb32TakesThePlanesAlpha) { checkUyvyAlphaToRgb32(Mode::Straight); }
TEST(Premultiplied, UyvyAlphaToRgb32PremulScalesTheResult) { checkUyvyAlphaToRgb32(Mode::Premul); }
TEST(Premultiplied, UyvyAlphaToRgb32UnpremulDividesFirst) { checkUyvyAlphaToRgb32(Mode::Unpremul); }

void checkRgb32ToUyvyAlpha(Mode mode) {
    forEachMatrixCase([&](const KernelCase& c, Rng& rng, const Matrix& mx) {
        const int32_t w = c.width, l = c.lines;
        checkKernel(
            c, rng, {rgb32Plane(w, l)}, {packed422Plane(w, l), {}, {}, bytePlane(w, l)},
            [&](const Images& in, Images& out) {
                auto source = [&](int32_t x, int32_t y) {
                    Px p = bytesOf(in[0].unit(x, y));
                    if (mode == Mode::Unpremul)
                        p = {refUnpremulRgb(p[0], p[3]), refUnpremulRgb(p[1], p[3]),
                             refUnpremulRgb(p[2], p[3]), p[3]};
                    return p;
                };
                auto premul = [&](uint8_t v, int32_t base, int32_t a) {
                    return mode == Mode::Premul ? refPremulYuv(v, base, a) : v;
                };
                for (int32_t y = 0; y < l; ++y) {
                    int32_t x = 0;
                    for (; x + 2 <= w; x += 2) {
                        const Px p = source(x, y), q = source(x + 1, y);
                        const Px tp = refTransform(p, mx), tq = refTransform(q, mx);
                        const int32_t a0 = in[0].at(4 * x + 3, y), a1 = in[0].at(4 * x + 7, y);
                        out[0].setUnit(x / 2, y,
                                       word({premul(uint8_t((tp[0] + tq[0]) / 2), kChroma, a0),
                                             premul(tp[1], kLuma, a0),
                                             premul(uint8_t((tp[2] + tq[2]) / 2), kChroma, a0),
                                             premul(tq[1], kLuma, a1)}));
                        out[3].at(x, y) = uint8_t(a0);
                        out[3].at(x + 1, y) = uint8_t(a1);
                    }
                    if (x < w) {  // the last pixel alone, its unit's byte 3 kept
                        const Px t = refTransform(source(x, y), mx);
                        const int32_t a = in[0].at(4 * x + 3, y);
                        out[0].at(2 * x, y) = premul(t[0], kChroma, a);
                        out[0].at(2 * x + 1, y) = premul(t[1], kLuma, a);
                        out[0].at(2 * x + 2, y) = premul(t[2], kChroma, a);
                        out[3].at(x, y) = uint8_t(a);
                    }
                }
            },
            [&](TestPicture& s, TestPicture& d) {
                KernToAlphaPlaneMatrixFn* fn = mode == Mode::Straight ? kernRgb32ToUyvyAlpha
                                               : mode == Mode::Premul
                                                   ? kernRgb32ToUyvyAlphaPremul
                                                   : kernRgb32ToUyvyAlphaUnpremul;
                fn(s.plane(0), d.plane(0), d.plane(3), w, l, s.pitch(0), d.pitch(0), d.pitch(3),
                   mx.m, mx.o);
            });
    });
}

TEST(Premultiplied, Rgb32ToUyvyAlphaPairsThenTheLastPixel) {
    checkRgb32ToUyvyAlpha(Mode::Straight);
}
TEST(Premultiplied, Rgb32ToUyvyAlphaPremulScalesBySourceAlpha) {
    checkRgb32ToUyvyAlpha(Mode::Premul);
}
TEST(Premultiplied, Rgb32ToUyvyAlphaUnpremulDividesEachSourcePixel) {
    checkRgb32ToUyvyAlpha(Mode::Unpremul);
}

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
