#include <gtest/gtest.h>

#include "engine/engine_format.h"
#include "kernels/scalar/packed422_rgb.h"
#include "kernels/simd/uyvy_rgb32.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

// The steps of each kernel against their arithmetic, on every width, tail
// and placement, are in the registry (uyvy_rgb32_registry.cpp); here what
// differs between the kernels on purpose and worked colours.

constexpr int32_t kSources[] = {kFmtUyvy, kFmtUyvy709};
constexpr int32_t kDestinations[] = {kFmtRgb32, kFmtRgb32Studio, kFmtRgb32Premul};

// With the engine's own transforms the SSE2 steps (rounding half added for
// full range) give exactly the MMX kernel's bytes, and the MMX kernel gives
// exactly the scalar twin's.
TEST(SimdUyvyToRgb32, EngineTransformsGiveTheTwinsBytes) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    const int32_t w = 67, l = 3, pitch = 4 * 34, dstPitch = 4 * w;
    for (int32_t src : kSources) {
        for (int32_t dst : kDestinations) {
            const Matrix mx = defaultMatrix(src, dst);
            const KernelCoefs k = coefsFor(src, dst, mx);
            std::vector<uint8_t> in(size_t(pitch) * l);
            rng.fill(in.data(), in.size());
            const uint8_t fill = rng.byte();
            std::vector<uint8_t> twin(size_t(dstPitch) * l), mmx(twin.size()), sse2(twin.size());
            kernUyvyToRgb32(in.data(), twin.data(), w, l, pitch, dstPitch, fill, mx.m, mx.o);
            for (uint8_t flag : flagValues()) {
                kernUyvyToRgb32Mmx(in.data(), mmx.data(), w, l, pitch, dstPitch, k, fill, flag);
                EXPECT_EQ(twin, mmx) << "pair " << src << ">" << dst << ", useMmxExt " << int(flag);
            }
            kernUyvyToRgb32Sse2(in.data(), sse2.data(), w, l, pitch, dstPitch, k, fill);
            EXPECT_EQ(mmx, sse2) << "pair " << src << ">" << dst;
        }
    }
}

// Studio white (Y 235) is full-range white, 255, on every kernel.
TEST(SimdUyvyToRgb32, FullRangeWhiteIs255OnEveryKernel) {
    const KernelCoefs k = coefsFor(kFmtUyvy, kFmtRgb32, defaultMatrix(kFmtUyvy, kFmtRgb32));
    const uint32_t white = 0xEB80EB80u;  // Cb 128, Y 235, Cr 128, Y 235
    std::vector<uint32_t> in(16, white);
    const uint8_t* src = reinterpret_cast<const uint8_t*>(in.data());
    std::vector<uint32_t> out(32);
    uint8_t* dst = reinterpret_cast<uint8_t*>(out.data());
    kernUyvyToRgb32Sse2(src, dst, 32, 1, 64, 128, k, 255);
    EXPECT_EQ(std::vector<uint32_t>(32, 0xFFFFFFFFu), out);
    for (uint8_t flag : flagValues()) {
        kernUyvyToRgb32Mmx(src, dst, 32, 1, 64, 128, k, 255, flag);
        EXPECT_EQ(std::vector<uint32_t>(32, 0xFFFFFFFFu), out);
    }
}

// How far the SSE2 kernel may differ from the MMX kernel with a caller's
// transform: it applies five coefficients and whole-sample pre-offsets, and
// below a first post word of 9 a fixed half in place of the post words. With
// the YCbCr-to-RGB shape and pre-offsets in whole samples, only the post
// words count: post words of 0 give bytes at most one above the MMX kernel's.
TEST(SimdUyvyToRgb32, Sse2TakesAFixedHalfInPlaceOfSmallPostWords) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    Matrix mx = defaultMatrix(kFmtUyvy, kFmtRgb32);
    for (int i = 0; i < 4; ++i) mx.o[1][i] = 0.0;
    const KernelCoefs k = coefsFor(kFmtUyvy, kFmtRgb32, mx);
    const int32_t w = 64;
    std::vector<uint8_t> in(2 * w);
    rng.fill(in.data(), in.size());
    std::vector<uint8_t> mmx(4 * w), sse2(4 * w);
    kernUyvyToRgb32Mmx(in.data(), mmx.data(), w, 1, 2 * w, 4 * w, k, 0, 1);
    kernUyvyToRgb32Sse2(in.data(), sse2.data(), w, 1, 2 * w, 4 * w, k, 0);
    int above = 0;
    for (size_t i = 0; i < mmx.size(); ++i) {
        ASSERT_TRUE(sse2[i] == mmx[i] || sse2[i] == mmx[i] + 1) << "byte " << i;
        above += sse2[i] != mmx[i];
    }
    EXPECT_GT(above, 0);

    // A blue weight on Cr reaches the MMX steps and the tails, not the SSE2 steps.
    Matrix odd = defaultMatrix(kFmtUyvy, kFmtRgb32Studio);
    odd.m[0][2] = 0.5;
    const KernelCoefs kOdd = coefsFor(kFmtUyvy, kFmtRgb32Studio, odd);
    const KernelCoefs kPlain =
        coefsFor(kFmtUyvy, kFmtRgb32Studio, defaultMatrix(kFmtUyvy, kFmtRgb32Studio));
    std::vector<uint8_t> a(4 * w), b(4 * w);
    kernUyvyToRgb32Sse2(in.data(), a.data(), w, 1, 2 * w, 4 * w, kOdd, 0);
    kernUyvyToRgb32Sse2(in.data(), b.data(), w, 1, 2 * w, 4 * w, kPlain, 0);
    EXPECT_EQ(a, b);
    kernUyvyToRgb32Mmx(in.data(), a.data(), w, 1, 2 * w, 4 * w, kOdd, 0, 1);
    kernUyvyToRgb32Mmx(in.data(), b.data(), w, 1, 2 * w, 4 * w, kPlain, 0, 1);
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace tlx::test
