#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernels/premultiply_oracle.h"
#include "kernels/scalar/premultiply_uyvy_alpha.h"
#include "kernels/simd/premultiply_uyvy_alpha.h"

namespace tlx::test {
namespace {

void premulMmx(const uint8_t* s, const uint8_t* sa, uint8_t* d, uint8_t* da, int32_t w, int32_t l,
               int32_t sp, int32_t sap, int32_t dp, int32_t dap) {
    kernUyvyAlphaToUyvyAlphaPremulMmx(s, sa, d, da, w, l, sp, sap, dp, dap, 1);
}

// The SIMD versions with the width of their steps.
struct Version {
    const char* name;
    KernAlphaPlanesFn* run;
    int32_t group;
};

const Version kPremultiply[] = {
    {"MMX", premulMmx, 16},
    {"SSE2", kernUyvyAlphaToUyvyAlphaPremulSse2, 8},
    {"SSE2 aligned copy", kernUyvyAlphaToUyvyAlphaPremulAlignedSse2, 8},
    {"SSE2 unaligned copy", kernUyvyAlphaToUyvyAlphaPremulUnalignedSse2, 8},
};

const Version kUnpremultiply[] = {
    {"SSE2", kernUyvyAlphaToUyvyAlphaUnpremulSse2, 32},
    {"SSE", kernUyvyAlphaToUyvyAlphaUnpremulSse, 16},
};

// A line of group + 1 pixels, every sample s and every alpha a: the chroma
// and luma byte of the first word (taken by the steps) and of the last (the
// line's end, an even pixel on its own).
struct Ends {
    int stepChroma, stepLuma, endChroma, endLuma;
};

Ends runLine(const Version& v, uint8_t s, uint8_t a) {
    const int32_t w = v.group + 1;
    const int32_t words = (w + 1) / 2;
    std::vector<uint8_t> in(size_t(4 * words), s), alpha(size_t(w), a);
    std::vector<uint8_t> out(in.size(), 0xA5), outAlpha(alpha.size());
    v.run(in.data(), alpha.data(), out.data(), outAlpha.data(), w, 1, 4 * words, w, 4 * words, w);
    EXPECT_EQ(out.back(), 0xA5) << "the last word's Y1 is kept";
    EXPECT_EQ(outAlpha, alpha) << "the alpha plane is copied";
    return {out[0], out[1], out[out.size() - 4], out[out.size() - 3]};
}

// The values named with the kernels: U = 0 with A = 1 and Y = 0 with A = 8
// are where the steps' shifts round up from the nearest integer; alpha 0
// gives black, alpha 255 keeps the samples.
TEST(SimdUyvyAlphaPremultiply, WorkedValues) {
    for (const Version& v : kPremultiply) {
        SCOPED_TRACE(v.name);
        const Ends zero1 = runLine(v, 0, 1);
        EXPECT_EQ(zero1.stepChroma, 128);
        EXPECT_EQ(zero1.endChroma, 127);
        const Ends zero8 = runLine(v, 0, 8);
        EXPECT_EQ(zero8.stepLuma, 16);
        EXPECT_EQ(zero8.endLuma, 15);
        const Ends black = runLine(v, 200, 0);
        EXPECT_EQ(black.stepChroma, 128);
        EXPECT_EQ(black.endChroma, 128);
        EXPECT_EQ(black.stepLuma, 16);
        EXPECT_EQ(black.endLuma, 16);
        const Ends opaque = runLine(v, 200, 255);
        EXPECT_EQ(opaque.stepChroma, 200);
        EXPECT_EQ(opaque.endLuma, 200);
    }
}

TEST(SimdUyvyAlphaUnpremultiply, WorkedValues) {
    for (const Version& v : kUnpremultiply) {
        SCOPED_TRACE(v.name);
        const Ends u129 = runLine(v, 129, 4);
        EXPECT_EQ(u129.stepChroma, 192);
        EXPECT_EQ(u129.endChroma, 192);
        const Ends u125 = runLine(v, 125, 7);
        EXPECT_EQ(u125.stepChroma, 19);
        EXPECT_EQ(u125.endChroma, 19);
        // Black with alpha 0 stays black; alpha 255 keeps the samples.
        const Ends black = runLine(v, 128, 0);
        EXPECT_EQ(black.stepChroma, 128);
        EXPECT_EQ(black.endChroma, 128);
        const Ends blackLuma = runLine(v, 16, 0);
        EXPECT_EQ(blackLuma.stepLuma, 16);
        EXPECT_EQ(blackLuma.endLuma, 16);
        const Ends opaque = runLine(v, 77, 255);
        EXPECT_EQ(opaque.stepChroma, 77);
        EXPECT_EQ(opaque.stepLuma, 77);
        EXPECT_EQ(opaque.endChroma, 77);
    }
}

// Each step of 8 pixels reads its 8 alpha bytes and no more: with the alpha
// lines ending at a guard page, a wider read faults. The aligned copy on
// planes that are not aligned takes the unaligned loop, with the same bytes.
TEST(SimdUyvyAlphaPremultiply, Sse2StepsReadTheirOwnAlphaBytesOnAnyPlacement) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    for (const int32_t w : {8, 16, 24})
        for (const uint32_t misalign : {0u, 4u, 6u}) {
            SCOPED_TRACE("width " + std::to_string(w) + ", origin " + std::to_string(misalign));
            const KernelCase c{w, 2, Placement{false, Anchor::Start, misalign, 16}};
            const Placement alphaAtEnd{false, Anchor::End, 0, 0};
            for (const Version& v : kPremultiply) {
                if (v.group != 8) continue;
                SCOPED_TRACE(v.name);
                TestPicture src("source", {packed422Plane(w, 2)}, c.placement, rng);
                TestPicture srcAlpha("source alpha", {bytePlane(w, 2)}, alphaAtEnd, rng);
                TestPicture dst("destination", {packed422Plane(w, 2)}, c.placement, rng);
                TestPicture dstAlpha("destination alpha", {bytePlane(w, 2)}, alphaAtEnd, rng);
                for (TestPicture* p : {&src, &srcAlpha, &dst, &dstAlpha}) p->randomize(rng);
                Images in = src.images(), expected = dst.images();
                in[3] = srcAlpha.images()[0];
                refScaleUyvyAlpha(in, expected, w, 2, 8, refPremulYuvShifts, refPremulYuv, false);
                ASSERT_TRUE(checkedCall(
                    [&] {
                        v.run(src.plane(0), srcAlpha.plane(0), dst.plane(0), dstAlpha.plane(0), w,
                              2, src.pitch(0), srcAlpha.pitch(0), dst.pitch(0), dstAlpha.pitch(0));
                    },
                    {&src, &srcAlpha, &dst, &dstAlpha}));
                EXPECT_TRUE(sameImage(expected[0], dst.images()[0], "UYVY"));
                EXPECT_TRUE(sameImage(in[3], dstAlpha.images()[0], "alpha"));
            }
        }
}

#ifdef TLX_EXHAUSTIVE_TESTS
// Every (sample, alpha) pair: line A of a 512 x 256 picture holds the words
// (s, s, s, s) for s = 0 to 255, every alpha A, converted by the steps; the
// same pairs one per line of width 1, converted by each line's end (U, Y0
// and V of its word, Y1 kept).
struct Sweep {
    std::vector<uint8_t> steps, ends;

    void run(KernAlphaPlanesFn* kernel) {
        std::vector<uint8_t> words(256 * 1024), alphas(256 * 512, 0), outAlpha(alphas.size());
        for (int32_t a = 0; a < 256; ++a) {
            for (int32_t s = 0; s < 256; ++s)
                for (int k = 0; k < 4; ++k) words[size_t(a) * 1024 + 4 * s + k] = uint8_t(s);
            std::fill(alphas.begin() + a * 512, alphas.begin() + (a + 1) * 512, uint8_t(a));
        }
        steps.assign(words.size(), 0);
        kernel(words.data(), alphas.data(), steps.data(), outAlpha.data(), 512, 256, 1024, 512,
               1024, 512);
        std::vector<uint8_t> alphaOfLine(65536);
        for (size_t i = 0; i < alphaOfLine.size(); ++i) alphaOfLine[i] = uint8_t(i / 256);
        // Line i = 256 a + s is word s of line a above.
        ends.assign(words.size(), 0);
        std::vector<uint8_t> alphaOut(alphaOfLine.size());
        kernel(words.data(), alphaOfLine.data(), ends.data(), alphaOut.data(), 1, 65536, 4, 1, 4,
               1);
    }

    // Byte k (0 chroma, 1 luma, 3 the second luma) of the steps' word for
    // (s, a), and the chroma or luma of the line end's.
    uint8_t step(int32_t s, int32_t a, int k) const { return steps[size_t(a) * 1024 + 4 * s + k]; }
    uint8_t end(int32_t s, int32_t a, int k) const { return ends[(size_t(a) * 256 + s) * 4 + k]; }

    static int32_t baseOf(int k) { return k == 0 || k == 2 ? kChroma : kLuma; }

    ::testing::AssertionResult matches(YuvRule stepRule, YuvRule endRule) const {
        for (int32_t a = 0; a < 256; ++a)
            for (int32_t s = 0; s < 256; ++s) {
                for (int k = 0; k < 4; ++k)
                    if (step(s, a, k) != stepRule(s, baseOf(k), a))
                        return ::testing::AssertionFailure()
                               << "steps, sample " << s << " byte " << k << " alpha " << a << ": "
                               << int(step(s, a, k)) << ", expected "
                               << int(stepRule(s, baseOf(k), a));
                for (int k = 0; k < 3; ++k)
                    if (end(s, a, k) != endRule(s, baseOf(k), a))
                        return ::testing::AssertionFailure()
                               << "line end, sample " << s << " byte " << k << " alpha " << a
                               << ": " << int(end(s, a, k)) << ", expected "
                               << int(endRule(s, baseOf(k), a));
                if (end(s, a, 3) != 0) return ::testing::AssertionFailure() << "Y1 written";
            }
        return ::testing::AssertionSuccess();
    }
};

// The steps' shifts are one above the nearest integer exactly where p is
// negative and p + 128 a multiple of 255: 65 chroma and 9 luma pairs.
TEST(SimdUyvyAlphaPremultiply, EverySampleAndAlphaPair) {
    Sweep sweep;
    for (const Version& v : kPremultiply) {
        SCOPED_TRACE(v.name);
        sweep.run(v.run);
        EXPECT_TRUE(sweep.matches(refPremulYuvShifts, refPremulYuv));
        for (int k : {0, 1}) {
            int above = 0;
            for (int32_t a = 0; a < 256; ++a)
                for (int32_t s = 0; s < 256; ++s) {
                    const int d = int(sweep.step(s, a, k)) - int(sweep.end(s, a, k));
                    if (d == 0) continue;
                    ++above;
                    EXPECT_EQ(d, 1);
                    const int32_t p = (s - Sweep::baseOf(k)) * a;
                    EXPECT_TRUE(p < 0 && (p + 128) % 255 == 0) << s << " " << a;
                }
            EXPECT_EQ(above, k == 0 ? 65 : 9);
        }
    }
}

// Both kernels follow the processor's reciprocal; on every pair the premultiply
// can produce they are within one of the exact division and equal to it
// where the quotient lies more than a tenth from a half; alpha 255 returns
// every sample. On every other pair too the two kernels give the same bytes.
TEST(SimdUyvyAlphaUnpremultiply, EverySampleAndAlphaPair) {
    Sweep sse2, sse;
    sse2.run(kernUyvyAlphaToUyvyAlphaUnpremulSse2);
    sse.run(kernUyvyAlphaToUyvyAlphaUnpremulSse);
    EXPECT_TRUE(sse2.matches(refUnpremulYuvReciprocal, refUnpremulYuv));
    EXPECT_TRUE(sse.matches(refUnpremulYuvReciprocal, refUnpremulYuv));
    EXPECT_EQ(sse2.steps, sse.steps);
    for (int k : {0, 1}) {
        const int32_t base = Sweep::baseOf(k);
        int reachable = 0;
        for (int32_t a = 0; a < 256; ++a) {
            bool seen[256] = {};
            for (int32_t c = 0; c < 256; ++c) seen[refPremulYuv(c, base, a)] = true;
            for (int32_t s = 0; s < 256; ++s) {
                if (!seen[s]) continue;
                ++reachable;
                const int p = sse2.step(s, a, k), x = sse2.end(s, a, k);
                ASSERT_LE(std::abs(p - x), 1) << s << " " << a;
                if (a == 0) continue;
                const double q = double(s - base) * 255.0 / a;
                if (std::abs(q - std::floor(q) - 0.5) > 0.1) {
                    EXPECT_EQ(p, x) << s << " " << a;
                }
            }
            if (a == 255) {
                for (int32_t s = 0; s < 256; ++s) EXPECT_EQ(sse2.step(s, a, k), s);
            }
        }
        EXPECT_EQ(reachable, 32896);
    }
}
#endif

}  // namespace
}  // namespace tlx::test
