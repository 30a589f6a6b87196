#include <gtest/gtest.h>

#include <cstring>

#include "kernels/oracle.h"
#include "kernels/scalar/alpha_plane.h"

namespace tlx::test {
namespace {

using Images = std::array<Image, 4>;

// Alpha of pixel x: the plane's byte, or the fill value.
struct AlphaIn {
    bool plane;
    uint8_t fill;
    uint8_t at(const Images& in, int32_t x, int32_t y) const {
        return plane ? in[3].at(x, y) : fill;
    }
};

void checkUyvyToYuva32(bool alphaPlane) {
    forEachKernelCase([&](const KernelCase& c, Rng& rng) {
        const int32_t w = c.width, l = c.lines;
        const AlphaIn alpha{alphaPlane, rng.byte()};
        auto oracle = [&](const Images& in, Images& out) {
            for (int32_t y = 0; y < l; ++y) {
                for (int32_t x = 0; x < w - w % 2; ++x) {  // whole pairs
                    Px p = packedAt(in[0], false, x, y, w, l);
                    p[3] = alpha.at(in, x, y);
                    out[0].setUnit(x, y, word(p));
                }
            }
        };
        if (alphaPlane)
            checkKernel(c, rng, {packed422Plane(w, l), {}, {}, bytePlane(w, l)}, {rgb32Plane(w, l)},
                        oracle, [&](TestPicture& s, TestPicture& d) {
                            kernUyvyAlphaToYuva32(s.plane(0), s.plane(3), d.plane(0), w, l,
                                                  s.pitch(0), s.pitch(3), d.pitch(0));
                        });
        else
            checkKernel(c, rng, {packed422Plane(w, l)}, {rgb32Plane(w, l)}, oracle,
                        [&](TestPicture& s, TestPicture& d) {
                            kernUyvyToYuva32(s.plane(0), d.plane(0), w, l, s.pitch(0), d.pitch(0),
                                             alpha.fill);
                        });
    });
}

TEST(AlphaPlane, UyvyToYuva32SplitsWholePairsWithTheFill) { checkUyvyToYuva32(false); }
TEST(AlphaPlane, UyvyAlphaToYuva32SplitsWholePairsWithThePlane) { checkUyvyToYuva32(true); }

// Luma-first YUVA to UYVY with alpha, the twin of a SIMD kernel, is in the
// registry.
void checkYuva32ToUyvy(bool plane) {
    forEachKernelCase([&](const KernelCase& c, Rng& rng) {
        const int32_t w = c.width, l = c.lines;
        auto oracle = [&](const Images& in, Images& out) {
            refYuva32ToUyvy(in[0], out, w, l, false, plane);
        };
        if (plane)
            checkKernel(c, rng, {rgb32Plane(w, l)}, {packed422Plane(w, l), {}, {}, bytePlane(w, l)},
                        oracle, [&](TestPicture& s, TestPicture& d) {
                            kernYuva32ToUyvyAlpha(s.plane(0), d.plane(0), d.plane(3), w, l,
                                                  s.pitch(0), d.pitch(0), d.pitch(3));
                        });
        else
            checkKernel(c, rng, {rgb32Plane(w, l)}, {packed422Plane(w, l)}, oracle,
                        [&](TestPicture& s, TestPicture& d) {
                            kernYuva32ToUyvy(s.plane(0), d.plane(0), w, l, s.pitch(0), d.pitch(0));
                        });
    });
}

TEST(AlphaPlane, Yuva32ToUyvyKeepsTheEvenPixelsChroma) { checkYuva32ToUyvy(false); }
TEST(AlphaPlane, Yuva32ToUyvyAlphaMovesAlphaToThePlane) { checkYuva32ToUyvy(true); }

enum class Scale { None, Premul, Unpremul };

void checkUyvyToLumaFirst(bool alphaPlane, Scale scale) {
    forEachKernelCase([&](const KernelCase& c, Rng& rng) {
        const int32_t w = c.width, l = c.lines;
        const AlphaIn alpha{alphaPlane, rng.byte()};
        auto oracle = [&](const Images& in, Images& out) {
            for (int32_t y = 0; y < l; ++y) {
                for (int32_t x = 0; x < w; ++x) {
                    const Px p = packedAt(in[0], false, x, y, w, l);
                    const uint8_t a = alpha.at(in, x, y);
                    Px q = {p[1], p[0], p[2], a};  // Y, Cb, Cr, A
                    if (scale == Scale::Premul)
                        q = {refPremulYuv(p[1], kLuma, a), refPremulYuv(p[0], kChroma, a),
                             refPremulYuv(p[2], kChroma, a), a};
                    if (scale == Scale::Unpremul)
                        q = {refUnpremulYuv(p[1], kLuma, a), refUnpremulYuv(p[0], kChroma, a),
                             refUnpremulYuv(p[2], kChroma, a), a};
                    out[0].setUnit(x, y, word(q));
                }
            }
        };
        if (alphaPlane)
            checkKernel(c, rng, {packed422Plane(w, l), {}, {}, bytePlane(w, l)}, {rgb32Plane(w, l)},
                        oracle, [&](TestPicture& s, TestPicture& d) {
                            KernFromAlphaPlaneFn* fn =
                                scale == Scale::None     ? kernUyvyAlphaToYuva32Luma
                                : scale == Scale::Premul ? kernUyvyAlphaToYuva32LumaPremul
                                                         : kernUyvyAlphaToYuva32LumaUnpremul;
                            fn(s.plane(0), s.plane(3), d.plane(0), w, l, s.pitch(0), s.pitch(3),
                               d.pitch(0));
                        });
        else
            checkKernel(
                c, rng, {packed422Plane(w, l)}, {rgb32Plane(w, l)}, oracle,
                [&](TestPicture& s, TestPicture& d) {
                    (scale == Scale::Premul ? kernUyvyToYuva32LumaPremul : kernUyvyToYuva32Luma)(
                        s.plane(0), d.plane(0), w, l, s.pitch(0), d.pitch(0), alpha.fill);
                });
    });
}

TEST(LumaFirst, UyvyToYuva32LumaConvertsEveryPixel) { checkUyvyToLumaFirst(false, Scale::None); }
TEST(LumaFirst, UyvyToYuva32LumaPremulScalesAboutTheBases) {
    checkUyvyToLumaFirst(false, Scale::Premul);
}
TEST(LumaFirst, UyvyAlphaToYuva32LumaConvertsEveryPixel) {
    checkUyvyToLumaFirst(true, Scale::None);
}
TEST(LumaFirst, UyvyAlphaToYuva32LumaPremulScalesByEachPixelsAlpha) {
    checkUyvyToLumaFirst(true, Scale::Premul);
}
TEST(LumaFirst, UyvyAlphaToYuva32LumaUnpremulDividesByEachPixelsAlpha) {
    checkUyvyToLumaFirst(true, Scale::Unpremul);
}

TEST(LumaFirst, Yuv24LumaBothWays) {
    forEachKernelCase([&](const KernelCase& c, Rng& rng) {
        const int32_t w = c.width, l = c.lines;
        checkKernel(
            c, rng, {packed422Plane(w, l)}, {rgb24Plane(w, l)},
            [&](const Images& in, Images& out) {
                for (int32_t y = 0; y < l; ++y)
                    for (int32_t x = 0; x < w; ++x) {
                        const Px p = packedAt(in[0], false, x, y, w, l);
                        out[0].at(3 * x, y) = p[1];
                        out[0].at(3 * x + 1, y) = p[0];
                        out[0].at(3 * x + 2, y) = p[2];
                    }
            },
            [&](TestPicture& s, TestPicture& d) {
                kernUyvyToYuv24Luma(s.plane(0), d.plane(0), w, l, s.pitch(0), d.pitch(0));
            });
        checkKernel(
            c, rng, {rgb24Plane(w, l)}, {packed422Plane(w, l)},
            [&](const Images& in, Images& out) {
                for (int32_t y = 0; y < l; ++y)
                    for (int32_t x = 0; x < w; ++x) {
                        if (x % 2 == 0)
                            setPackedChroma(out[0], false, x, y, in[0].at(3 * x + 1, y),
                                            in[0].at(3 * x + 2, y));
                        setPackedLuma(out[0], false, x, y, in[0].at(3 * x, y));
                    }
            },
            [&](TestPicture& s, TestPicture& d) {
                kernYuv24LumaToUyvy(s.plane(0), d.plane(0), w, l, s.pitch(0), d.pitch(0));
            });
    });
}

TEST(AlphaPlane, WorkedExamples) {
    const uint8_t pixels[8] = {10, 100, 20, 7, 30, 110, 40, 9};
    uint8_t unit[4] = {};
    kernYuva32ToUyvy(pixels, unit, 2, 1, 8, 4);
    const uint8_t expectedUnit[4] = {10, 100, 20, 110};
    EXPECT_EQ(0, std::memcmp(unit, expectedUnit, 4));

    uint8_t split[8] = {};
    kernUyvyToYuva32(expectedUnit, split, 2, 1, 4, 8, 128);
    const uint8_t expectedSplit[8] = {10, 100, 20, 128, 10, 110, 20, 128};
    EXPECT_EQ(0, std::memcmp(split, expectedSplit, 8));

    // Alpha 128 about the chroma base: 129 and 127 stay, 255 gives 192, 0 gives 64.
    const uint8_t chroma[4] = {129, 16, 255, 16};
    uint8_t luma[8] = {};
    kernUyvyToYuva32LumaPremul(chroma, luma, 2, 1, 4, 8, 128);
    EXPECT_EQ(luma[1], 129);
    EXPECT_EQ(luma[2], 192);
    const uint8_t chroma2[4] = {127, 16, 0, 16};
    kernUyvyToYuva32LumaPremul(chroma2, luma, 2, 1, 4, 8, 128);
    EXPECT_EQ(luma[1], 127);
    EXPECT_EQ(luma[2], 64);

    // Alpha 0 premultiplies to black; alpha 255 copies.
    const uint8_t src[4] = {200, 90, 30, 250};
    const uint8_t alpha[2] = {0, 255};
    kernUyvyAlphaToYuva32LumaPremul(src, alpha, luma, 2, 1, 4, 2, 8);
    const uint8_t expectedLuma[8] = {16, 128, 128, 0, 250, 200, 30, 255};
    EXPECT_EQ(0, std::memcmp(luma, expectedLuma, 8));
}

}  // namespace
}  // namespace tlx::test
