#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "kernels/oracle.h"
#include "kernels/scalar/premultiply_rgb32.h"
#include "kernels/scalar/premultiply_uyvy_alpha.h"

namespace tlx::test {
namespace {

// Every kernel against its rule, from a separate source and in place, is in
// the registry (premultiply_registry.cpp); here worked values, exhaustive
// sweeps and how the table and exact forms differ.

using RgbRule = uint8_t (*)(int32_t c, int32_t a);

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
    // A pitch that is not a multiple of 4 steps exactly: the second line 10
    // bytes on, the bytes between the lines left alone.
    uint8_t two[14] = {10, 10, 10, 128, 7, 7, 7, 7, 7, 7, 20, 20, 20, 255};
    kernRgb32ToRgb32Premul(two, two, 1, 2, 10, 10);
    EXPECT_EQ(two[0], 5);
    for (int i = 4; i < 10; ++i) EXPECT_EQ(two[i], 7) << i;
    EXPECT_EQ(two[10], 20);
    EXPECT_EQ(two[13], 255);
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

}  // namespace
}  // namespace tlx::test
