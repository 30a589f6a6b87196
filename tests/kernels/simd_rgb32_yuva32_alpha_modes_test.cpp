#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_format.h"
#include "kernels/alpha_modes_oracle.h"
#include "kernels/simd/rgb32_yuva32_alpha_modes.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

KernPackedCoefsFlagFn* const kModes[4] = {
    kernRgb32ToYuva32KeepAlphaMmx, kernRgb32ToYuva32InvertAlphaMmx, kernRgb32ToYuva32PremulMmx,
    kernRgb32ToYuva32InvertPremulMmx};

KernelCoefs engineCoefs(int32_t src) {
    return coefsFor(src, kFmtYuva32, defaultMatrix(src, kFmtYuva32));
}

// One line of pixels through a mode; the integer-SSE copy converts widths
// of whole steps of 8 in its steps and a width of 1 in its row tail, the
// plain copy steps of 2.
std::vector<Px> run(int32_t mode, const std::vector<Px>& in, const KernelCoefs& k, uint8_t flag) {
    const int32_t w = int32_t(in.size());
    std::vector<uint32_t> src(in.size()), dst(in.size());
    for (size_t i = 0; i < in.size(); ++i) src[i] = word(in[i]);
    kModes[mode](reinterpret_cast<const uint8_t*>(src.data()),
                 reinterpret_cast<uint8_t*>(dst.data()), w, 1, 4 * w, 4 * w, k, flag);
    std::vector<Px> out;
    for (uint32_t p : dst) out.push_back(bytesOf(p));
    return out;
}

// Pixel 0 by the steps (a line of 8) and by the row tail (a line of 1), for
// each loop copy.
struct Paths {
    Px step, tail;
};

std::vector<Paths> paths(int32_t mode, const Px& p, const KernelCoefs& k) {
    std::vector<Paths> out;
    for (uint8_t flag : {uint8_t(0), uint8_t(1)})
        out.push_back({run(mode, std::vector<Px>(8, p), k, flag)[0], run(mode, {p}, k, flag)[0]});
    return out;
}

// Colour bytes 0 to 16 convert as 16 and 235 to 255 as 235 in every path,
// alpha is never clipped: with the engine's words mode 0 keeps every alpha
// byte, mode 1 writes 255 - A, the row tail included.
TEST(SimdRgb32ToYuva32AlphaModes, ClipsColourNotAlpha) {
    for (int32_t src : {kFmtRgb32Clip, kFmtRgb32StudioClip}) {
        SCOPED_TRACE("source " + std::to_string(src));
        const KernelCoefs k = engineCoefs(src);
        for (int32_t mode : {0, 1}) {
            SCOPED_TRACE("mode " + std::to_string(mode));
            for (const auto& [low, high] : {std::pair<int, int>{0, 255}, {7, 240}, {16, 235}}) {
                const Px dark{uint8_t(low), uint8_t(low), uint8_t(low), 0};
                const Px bright{uint8_t(high), uint8_t(high), uint8_t(high), 255};
                const Px clippedDark{16, 16, 16, 0}, clippedBright{235, 235, 235, 255};
                for (const auto& [a, b] : {std::pair<Px, Px>{dark, clippedDark},
                                           std::pair<Px, Px>{bright, clippedBright}}) {
                    const std::vector<Paths> got = paths(mode, a, k), want = paths(mode, b, k);
                    for (size_t i = 0; i < got.size(); ++i) {
                        EXPECT_EQ(got[i].step, want[i].step);
                        EXPECT_EQ(got[i].tail, want[i].tail);
                    }
                }
            }
            for (int32_t alpha = 0; alpha < 256; alpha += 17)
                for (const Paths& p : paths(mode, {90, 120, 200, uint8_t(alpha)}, k)) {
                    const int32_t want = mode == 1 ? 255 - alpha : alpha;
                    EXPECT_EQ(p.step[3], want);
                    EXPECT_EQ(p.tail[3], want);
                }
        }
    }
}

// A multiplier of 0 (mode 2 with A = 0, mode 3 with A = 255) gives the word 0
// in every path, Cb and Cr 0 rather than 128. A multiplier of 255 (mode 2
// with A = 255, mode 3 with A = 0) gives the steps the colour bytes of mode
// 0; in the row tail the factor is 255.5 / 255, which raises some bytes by
// one.
TEST(SimdRgb32ToYuva32AlphaModes, PremultiplyByZeroAndByOne) {
    const KernelCoefs k = engineCoefs(kFmtRgb32Clip);
    bool raised = false;
    for (uint8_t c = 16; c < 236; c += 9) {
        const Px colour{c, uint8_t(251 - c), uint8_t(c / 2 + 60), 0};
        Px opaque = colour;
        opaque[3] = 255;
        for (const Paths& p : paths(2, colour, k)) {
            EXPECT_EQ(word(p.step), 0u);
            EXPECT_EQ(word(p.tail), 0u);
        }
        for (const Paths& p : paths(3, opaque, k)) {
            EXPECT_EQ(word(p.step), 0u);
            EXPECT_EQ(word(p.tail), 0u);
        }
        const std::vector<Paths> keep = paths(0, opaque, k), two = paths(2, opaque, k),
                                 three = paths(3, colour, k);
        for (size_t i = 0; i < keep.size(); ++i)
            for (int r = 0; r < 3; ++r) {
                EXPECT_EQ(two[i].step[r], keep[i].step[r]);
                EXPECT_EQ(three[i].step[r], keep[i].step[r]);
                EXPECT_GE(two[i].tail[r], keep[i].tail[r]);
                EXPECT_LE(two[i].tail[r], keep[i].tail[r] + 1);
                EXPECT_EQ(three[i].tail[r], two[i].tail[r]);
                raised |= two[i].tail[r] != keep[i].tail[r];
            }
    }
    EXPECT_TRUE(raised);
}

// Results past 0..255 give 0 and 255 in the steps as in the tail: these
// kernels have no 1..254 limit.
TEST(SimdRgb32ToYuva32AlphaModes, SaturateWithoutTheNarrowLimit) {
    Matrix mx = identityMatrix();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) mx.m[r][c] = r == c ? 2.0 : 0.0;
    mx.o[0][0] = mx.o[0][1] = mx.o[0][2] = -128;
    mx.o[1][0] = mx.o[1][1] = mx.o[1][2] = 128.5;
    mx.o[1][3] = 0.5;
    const KernelCoefs k = coefsFor(kFmtRgb32Clip, kFmtYuva32, mx);
    for (const Paths& p : paths(0, {16, 235, 16, 9}, k)) {
        EXPECT_EQ(p.step, (Px{0, 255, 0, 9}));
        EXPECT_EQ(p.tail, (Px{0, 255, 0, 9}));
    }
}

#ifdef TLX_EXHAUSTIVE_TESTS
// Every (colour byte, alpha) pair through the premultiplying steps of both
// loop copies: a luma weight of 1 on green shifted by whole samples in the
// result offset takes the clipped greens 16..235 to every byte 0..255; the
// steps give that byte times its (complemented) alpha / 255, rounded to
// nearest.
TEST(SimdRgb32ToYuva32AlphaModes, PremultiplyEveryColourAndAlphaPair) {
    std::vector<uint32_t> in(256 * 224), out(in.size());
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t x = 0; x < 224; ++x) in[a * 224 + x] = a << 24 | std::min(16 + x, 235u) << 8;
    for (int32_t shift : {-16, 0, 20}) {
        Matrix mx = identityMatrix();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) mx.m[r][c] = 0;
        mx.m[1][1] = 1;
        for (int c = 0; c < 4; ++c) mx.o[0][c] = 0;
        mx.o[1][0] = mx.o[1][2] = 0;
        mx.o[1][1] = shift;
        mx.o[1][3] = 0.5;
        const KernelCoefs k = coefsFor(kFmtRgb32Clip, kFmtYuva32, mx);
        for (int32_t mode : {2, 3})
            for (uint8_t flag : {uint8_t(0), uint8_t(1)}) {
                SCOPED_TRACE("mode " + std::to_string(mode) + ", useMmxExt " +
                             std::to_string(flag) + ", shift " + std::to_string(shift));
                kModes[mode](reinterpret_cast<const uint8_t*>(in.data()),
                             reinterpret_cast<uint8_t*>(out.data()), 224, 256, 896, 896, k, flag);
                for (int32_t a = 0; a < 256; ++a)
                    for (int32_t x = 0; x < 220; ++x) {
                        const Px p = bytesOf(out[size_t(a) * 224 + x]);
                        const int32_t alpha = mode == 3 ? 255 - a : a;
                        ASSERT_EQ(p[1], refPremulRgbNearest(16 + x + shift, alpha))
                            << x << " " << a;
                        ASSERT_EQ(p[3], alpha);
                    }
            }
    }
}

// Every clipped colour through the steps and through the row tail with the
// engine's own transforms: modes 0 and 1 give the same bytes, modes 2 and 3
// colour bytes within one (the steps scale the rounded byte, the tail the
// unrounded result).
TEST(SimdRgb32ToYuva32AlphaModes, RowTailMatchesTheStepsOnEveryColour) {
    std::vector<uint32_t> in(220 * 220), steps(in.size()), tail(in.size());
    for (int32_t src : {kFmtRgb32Clip, kFmtRgb32StudioClip}) {
        const KernelCoefs k = engineCoefs(src);
        for (uint32_t b = 16; b <= 235; ++b) {
            for (uint32_t g = 0; g < 220; ++g)
                for (uint32_t r = 0; r < 220; ++r)
                    in[g * 220 + r] =
                        ((b * 7 + g * 3 + r) & 0xFF) << 24 | (r + 16) << 16 | (g + 16) << 8 | b;
            const uint8_t* s = reinterpret_cast<const uint8_t*>(in.data());
            for (int32_t mode = 0; mode < 4; ++mode) {
                kModes[mode](s, reinterpret_cast<uint8_t*>(steps.data()), 48400, 1, 0, 0, k, 1);
                kModes[mode](s, reinterpret_cast<uint8_t*>(tail.data()), 5, 9680, 20, 20, k, 1);
                for (size_t i = 0; i < in.size(); ++i) {
                    const Px a = bytesOf(steps[i]), t = bytesOf(tail[i]);
                    ASSERT_EQ(a[3], t[3])
                        << "source " << src << " mode " << mode << " pixel " << std::hex << in[i];
                    for (int c = 0; c < 3; ++c) {
                        const int d = int(a[c]) - int(t[c]);
                        ASSERT_TRUE(mode < 2 ? d == 0 : d >= -1 && d <= 1)
                            << "source " << src << " mode " << mode << " pixel " << std::hex
                            << in[i] << ": " << word(a) << " against " << word(t);
                    }
                }
            }
        }
    }
}
#endif

}  // namespace
}  // namespace tlx::test
