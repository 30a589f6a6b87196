#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "kernels/oracle.h"
#include "kernels/scalar/premultiply_rgb32.h"
#include "kernels/scalar/premultiply_uyvy_alpha.h"

namespace tlx::test {
namespace {

using Images = std::array<Image, 4>;

// Reciprocal table of the table forms and the two table rules, from their
// statements (64-bit products, results limited to their ranges).
uint32_t refTable(int32_t a) { return a == 0 ? 0u : uint32_t(66846720.0 / a + 0.5); }

uint8_t refUnpremulRgbTable(int32_t c, int32_t a) {
    const uint64_t v = (uint64_t(c) * refTable(a) + 131072u) >> 18;
    return uint8_t(v > 255 ? 255 : v);
}

uint8_t refUnpremulYuvTable(int32_t c, int32_t base, int32_t a) {
    const int64_t p = int64_t(c - base) * refTable(a);
    int64_t r = p / 262144;
    if (p % 262144 != 0 && p < 0) --r;  // toward minus infinity
    r = std::max<int64_t>(-base, std::min<int64_t>(255 - base, r));
    return uint8_t(r + base);
}

using RgbRule = uint8_t (*)(int32_t c, int32_t a);

// Each kernel from a separate source and in place.
void checkRgb32Scale(KernPackedFn* kernel, RgbRule rule) {
    for (bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in place" : "separate source");
        forEachKernelCase([&](const KernelCase& c, Rng& rng) {
            const int32_t w = c.width, l = c.lines;
            auto oracle = [&](const Images& in, Images& out) {
                for (int32_t y = 0; y < l; ++y)
                    for (int32_t x = 0; x < w; ++x) {
                        const Px p = bytesOf(in[0].unit(x, y));
                        out[0].setUnit(
                            x, y,
                            word({rule(p[0], p[3]), rule(p[1], p[3]), rule(p[2], p[3]), p[3]}));
                    }
            };
            if (inPlace)
                checkKernel(
                    c, rng, {}, {rgb32Plane(w, l)},
                    [&](const Images&, Images& out) { oracle(out, out); },
                    [&](TestPicture&, TestPicture& d) {
                        kernel(d.plane(0), d.plane(0), w, l, d.pitch(0), d.pitch(0));
                    });
            else
                checkKernel(c, rng, {rgb32Plane(w, l)}, {rgb32Plane(w, l)}, oracle,
                            [&](TestPicture& s, TestPicture& d) {
                                kernel(s.plane(0), d.plane(0), w, l, s.pitch(0), d.pitch(0));
                            });
        });
    }
}

TEST(Rgb32Premultiply, RoundsToNearest) {
    checkRgb32Scale(kernRgb32ToRgb32Premul, refPremulRgbNearest);
}

TEST(Rgb32Premultiply, ExactFormAddsHalfThenDivides) {
    checkRgb32Scale(kernRgb32ToRgb32PremulExact, refPremulRgbBiased);
}

TEST(Rgb32Unpremultiply, TableFormLimitsInvalidSamples) {
    checkRgb32Scale(kernRgb32ToRgb32Unpremul, refUnpremulRgbTable);
}

TEST(Rgb32Unpremultiply, ExactFormRoundsHalfUp) {
    checkRgb32Scale(kernRgb32ToRgb32UnpremulExact, refUnpremulRgb);
}

uint8_t runRgb(KernPackedFn* kernel, uint8_t c, uint8_t a) {
    const uint8_t in[4] = {c, c, c, a};
    uint8_t out[4] = {};
    kernel(in, out, 1, 1, 4, 4);
    EXPECT_EQ(out[3], a);
    return out[0];
}

TEST(Rgb32Premultiply, WorkedValues) {
    EXPECT_EQ(runRgb(kernRgb32ToRgb32Premul, 1, 127), 0);
    EXPECT_EQ(runRgb(kernRgb32ToRgb32PremulExact, 1, 127), 1);
    EXPECT_EQ(runRgb(kernRgb32ToRgb32UnpremulExact, 11, 22), 128);
    EXPECT_EQ(runRgb(kernRgb32ToRgb32Unpremul, 11, 22), 127);
    for (KernPackedFn* k : {kernRgb32ToRgb32Premul, kernRgb32ToRgb32PremulExact,
                            kernRgb32ToRgb32Unpremul, kernRgb32ToRgb32UnpremulExact}) {
        EXPECT_EQ(runRgb(k, 200, 0), 0);
        EXPECT_EQ(runRgb(k, 200, 255), 200);
    }
    // A colour far above its alpha: 255 x T[1] needs more than 32 bits.
    EXPECT_EQ(runRgb(kernRgb32ToRgb32Unpremul, 255, 1), 255);
    EXPECT_EQ(runRgb(kernRgb32ToRgb32Unpremul, 2, 1), 255);
    // A pitch that is not a multiple of 4 steps whole pixels, rounded toward zero.
    uint8_t two[12] = {10, 10, 10, 128, 7, 7, 7, 7, 20, 20, 20, 255};
    kernRgb32ToRgb32Premul(two, two, 1, 2, 10, 10);  // second line 8 bytes on
    EXPECT_EQ(two[0], 5);
    EXPECT_EQ(two[4], 7);
    EXPECT_EQ(two[8], 20);
}

TEST(Rgb32Premultiply, EveryColourAndAlphaPair) {
#ifndef TLX_EXHAUSTIVE_TESTS
    GTEST_SKIP() << "exhaustive sweeps are off in this build";
#else
    // One picture holds every pair: line A, pixel c.
    std::vector<uint8_t> in(256 * 1024), out(in.size());
    for (int32_t a = 0; a < 256; ++a)
        for (int32_t c = 0; c < 256; ++c) {
            uint8_t* p = &in[size_t(a) * 1024 + 4 * c];
            p[0] = p[1] = p[2] = uint8_t(c);
            p[3] = uint8_t(a);
        }
    struct Sweep {
        KernPackedFn* kernel;
        RgbRule rule;
    };
    std::vector<std::vector<uint8_t> > results;
    for (const Sweep& s : {Sweep{kernRgb32ToRgb32Premul, refPremulRgbNearest},
                           Sweep{kernRgb32ToRgb32PremulExact, refPremulRgbBiased},
                           Sweep{kernRgb32ToRgb32Unpremul, refUnpremulRgbTable},
                           Sweep{kernRgb32ToRgb32UnpremulExact, refUnpremulRgb}}) {
        s.kernel(in.data(), out.data(), 256, 256, 1024, 1024);
        for (int32_t a = 0; a < 256; ++a)
            for (int32_t c = 0; c < 256; ++c) {
                const uint8_t* p = &out[size_t(a) * 1024 + 4 * c];
                ASSERT_EQ(p[0], s.rule(c, a)) << c << " " << a;
                ASSERT_EQ(p[2], p[0]);
                ASSERT_EQ(p[3], a);
            }
        results.push_back(out);
    }
    // The two premultiply forms differ (by one, upward) in 128 pairs; the two
    // un-premultiply forms, on valid data, in the 92 exact midpoints.
    int premulDiffs = 0, unpremulDiffs = 0;
    for (int32_t a = 0; a < 256; ++a)
        for (int32_t c = 0; c < 256; ++c) {
            const size_t i = size_t(a) * 1024 + 4 * c;
            if (results[0][i] != results[1][i]) {
                ++premulDiffs;
                EXPECT_EQ(results[1][i], results[0][i] + 1);
            }
            if (c <= a && results[2][i] != results[3][i]) {
                ++unpremulDiffs;
                EXPECT_EQ(results[2][i] + 1, results[3][i]);
                EXPECT_EQ(c * 255 * 2 % (2 * a), a);  // c x 255 / A is k + 1/2
            }
        }
    EXPECT_EQ(premulDiffs, 128);
    EXPECT_EQ(unpremulDiffs, 92);
#endif
}

// ---------------------------------------------------------------------------
using YuvRule = uint8_t (*)(int32_t c, int32_t base, int32_t a);

enum class AlphaOut { Separate, Same, None };

void checkUyvyAlphaScale(KernAlphaPlanesFn* kernel, YuvRule rule, AlphaOut alphaOut, bool inPlace) {
    forEachKernelCase([&](const KernelCase& c, Rng& rng) {
        const int32_t w = c.width, l = c.lines;
        auto oracle = [&](const Images& in, Images& out) {
            for (int32_t y = 0; y < l; ++y) {
                for (int32_t x = 0; x < w; x += 2) {
                    const int32_t a0 = in[3].at(x, y);
                    out[0].at(2 * x, y) = rule(in[0].at(2 * x, y), kChroma, a0);
                    out[0].at(2 * x + 1, y) = rule(in[0].at(2 * x + 1, y), kLuma, a0);
                    out[0].at(2 * x + 2, y) = rule(in[0].at(2 * x + 2, y), kChroma, a0);
                    if (x + 1 < w)  // an odd last pixel keeps the unit's Y1
                        out[0].at(2 * x + 3, y) =
                            rule(in[0].at(2 * x + 3, y), kLuma, in[3].at(x + 1, y));
                }
                if (alphaOut == AlphaOut::Separate)
                    for (int32_t x = 0; x < w; ++x) out[3].at(x, y) = in[3].at(x, y);
            }
        };
        const PlaneSpec uyvy = packed422Plane(w, l), alpha = bytePlane(w, l);
        if (inPlace) {
            checkKernel(
                c, rng, {}, {uyvy, {}, {}, alpha},
                [&](const Images&, Images& out) { oracle(out, out); },
                [&](TestPicture&, TestPicture& d) {
                    kernel(d.plane(0), d.plane(3), d.plane(0), d.plane(3), w, l, d.pitch(0),
                           d.pitch(3), d.pitch(0), d.pitch(3));
                });
            return;
        }
        if (alphaOut == AlphaOut::Separate)
            checkKernel(c, rng, {uyvy, {}, {}, alpha}, {uyvy, {}, {}, alpha}, oracle,
                        [&](TestPicture& s, TestPicture& d) {
                            kernel(s.plane(0), s.plane(3), d.plane(0), d.plane(3), w, l, s.pitch(0),
                                   s.pitch(3), d.pitch(0), d.pitch(3));
                        });
        else
            checkKernel(c, rng, {uyvy, {}, {}, alpha}, {uyvy}, oracle,
                        [&](TestPicture& s, TestPicture& d) {
                            kernel(s.plane(0), s.plane(3), d.plane(0), nullptr, w, l, s.pitch(0),
                                   s.pitch(3), d.pitch(0), 0);
                        });
    });
}

TEST(UyvyAlphaPremultiply, ScalesAboutTheBasesPairByPair) {
    checkUyvyAlphaScale(kernUyvyAlphaToUyvyAlphaPremul, refPremulYuv, AlphaOut::Separate, false);
    checkUyvyAlphaScale(kernUyvyAlphaToUyvyAlphaPremul, refPremulYuv, AlphaOut::None, false);
    checkUyvyAlphaScale(kernUyvyAlphaToUyvyAlphaPremul, refPremulYuv, AlphaOut::Same, true);
}

TEST(UyvyAlphaUnpremultiply, TableFormRoundsDown) {
    checkUyvyAlphaScale(kernUyvyAlphaToUyvyAlphaUnpremul, refUnpremulYuvTable, AlphaOut::Separate,
                        false);
    checkUyvyAlphaScale(kernUyvyAlphaToUyvyAlphaUnpremul, refUnpremulYuvTable, AlphaOut::Same,
                        true);
}

TEST(UyvyAlphaUnpremultiply, ExactFormRoundsHalfAway) {
    checkUyvyAlphaScale(kernUyvyAlphaToUyvyAlphaUnpremulExact, refUnpremulYuv, AlphaOut::Separate,
                        false);
    checkUyvyAlphaScale(kernUyvyAlphaToUyvyAlphaUnpremulExact, refUnpremulYuv, AlphaOut::Same,
                        true);
}

// One pair of equal samples with equal alphas; the result's byte `index`
// (0 chroma, 1 luma).
uint8_t runUyvy(KernAlphaPlanesFn* kernel, uint8_t u, uint8_t a, int index = 0) {
    const uint8_t in[4] = {u, u, u, u};
    const uint8_t alpha[2] = {a, a};
    uint8_t out[4] = {}, outAlpha[2] = {};
    kernel(in, alpha, out, outAlpha, 2, 1, 4, 2, 4, 2);
    return out[index];
}

TEST(UyvyAlphaPremultiply, WorkedValues) {
    EXPECT_EQ(runUyvy(kernUyvyAlphaToUyvyAlphaPremul, 0, 1), 127);
    EXPECT_EQ(runUyvy(kernUyvyAlphaToUyvyAlphaUnpremul, 129, 4), 191);
    EXPECT_EQ(runUyvy(kernUyvyAlphaToUyvyAlphaUnpremulExact, 129, 4), 192);
    EXPECT_EQ(runUyvy(kernUyvyAlphaToUyvyAlphaUnpremul, 125, 7), 18);
    EXPECT_EQ(runUyvy(kernUyvyAlphaToUyvyAlphaUnpremulExact, 125, 7), 19);
    // Alpha 0 gives black and black un-premultiplies to black; alpha 255 keeps.
    const uint8_t in[4] = {10, 200, 250, 3};
    const uint8_t zero[2] = {0, 0}, full[2] = {255, 255};
    uint8_t out[4], outAlpha[2];
    kernUyvyAlphaToUyvyAlphaPremul(in, zero, out, outAlpha, 2, 1, 4, 2, 4, 2);
    const uint8_t black[4] = {128, 16, 128, 16};
    EXPECT_EQ(0, std::memcmp(out, black, 4));
    for (KernAlphaPlanesFn* k :
         {kernUyvyAlphaToUyvyAlphaUnpremul, kernUyvyAlphaToUyvyAlphaUnpremulExact}) {
        k(black, zero, out, outAlpha, 2, 1, 4, 2, 4, 2);
        EXPECT_EQ(0, std::memcmp(out, black, 4));
        k(in, full, out, outAlpha, 2, 1, 4, 2, 4, 2);
        EXPECT_EQ(0, std::memcmp(out, in, 4));
    }
    // A luma offset far beyond its alpha needs more than 32 bits in the table
    // form: limited to the sample range, never wrapped.
    EXPECT_EQ(runUyvy(kernUyvyAlphaToUyvyAlphaUnpremul, 255, 1), 255);
    EXPECT_EQ(runUyvy(kernUyvyAlphaToUyvyAlphaUnpremul, 0, 1, 1), 0);
    EXPECT_EQ(runUyvy(kernUyvyAlphaToUyvyAlphaUnpremul, 255, 1, 1), 255);
}

TEST(UyvyAlphaUnpremultiply, TableAgainstExactOnReachableSamples) {
#ifndef TLX_EXHAUSTIVE_TESTS
    GTEST_SKIP() << "exhaustive sweeps are off in this build";
#else
    // Over every (premultiplied sample, alpha) that premultiplication can
    // produce, the table form is never above the exact form and one below it
    // in 15,757 chroma and 16,025 luma combinations.
    for (int32_t base : {kChroma, kLuma}) {
        int reachable = 0, lower = 0;
        for (int32_t a = 0; a < 256; ++a) {
            bool seen[256] = {};
            for (int32_t c = 0; c < 256; ++c) seen[refPremulYuv(c, base, a)] = true;
            for (int32_t p = 0; p < 256; ++p) {
                if (!seen[p]) continue;
                ++reachable;
                const int index = base == kLuma ? 1 : 0;
                const uint8_t t =
                    runUyvy(kernUyvyAlphaToUyvyAlphaUnpremul, uint8_t(p), uint8_t(a), index);
                const uint8_t x =
                    runUyvy(kernUyvyAlphaToUyvyAlphaUnpremulExact, uint8_t(p), uint8_t(a), index);
                ASSERT_LE(t, x);
                ASSERT_GE(t + 1, x);
                lower += t != x;
            }
        }
        EXPECT_EQ(reachable, 32896);
        EXPECT_EQ(lower, base == kChroma ? 15757 : 16025);
    }
#endif
}

TEST(UyvyAlphaPremultiply, OddWidthTouchesOnlyTheLastPixelsOwnAlpha) {
    // Width 3: the alpha lines end at byte 2 (the guard page follows), the
    // last unit keeps its Y1 byte.
    Rng rng = Rng::forTest();
    for (KernAlphaPlanesFn* k : {kernUyvyAlphaToUyvyAlphaPremul, kernUyvyAlphaToUyvyAlphaUnpremul,
                                 kernUyvyAlphaToUyvyAlphaUnpremulExact}) {
        TestPicture src("source", {packed422Plane(3, 2), {}, {}, PlaneSpec::bytes(3, 2)},
                        Placement{}, rng);
        TestPicture dst("destination", {packed422Plane(3, 2), {}, {}, PlaneSpec::bytes(3, 2)},
                        Placement{}, rng);
        src.randomize(rng);
        dst.randomize(rng);
        const uint8_t keep = dst.images()[0].at(7, 1);
        ASSERT_TRUE(checkedCall(
            [&] {
                k(src.plane(0), src.plane(3), dst.plane(0), dst.plane(3), 3, 2, src.pitch(0),
                  src.pitch(3), dst.pitch(0), dst.pitch(3));
            },
            {&src, &dst}));
        EXPECT_EQ(dst.images()[0].at(7, 1), keep);
        EXPECT_TRUE(sameImage(src.images()[3], dst.images()[3], "alpha"));
    }
}

}  // namespace
}  // namespace tlx::test
