#include <gtest/gtest.h>

#include "engine/engine_format.h"
#include "kernels/scalar/packed422_rgb.h"
#include "kernels/simd/uyvy_rgb32.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

// SSE2 steps: five coefficients, whole-sample pre-offsets; the post words
// when the first is above 8, otherwise a rounding half in their place.
Px refSse2Pixel(const Px& uyv, uint8_t alphaFill, const KernelCoefs& k) {
    const int32_t u = uyv[0] + (k.preOffset[0] >> 7);
    const int32_t y = uyv[1] + (k.preOffset[1] >> 7);
    const int32_t v = uyv[2] + (k.preOffset[2] >> 7);
    const int64_t luma = int64_t(k.coef[0][1]) * y;
    const int32_t s[3] = {wrap32(luma + int64_t(k.coef[0][0]) * u),
                          wrap32(luma + int64_t(k.coef[1][0]) * u + int64_t(k.coef[1][2]) * v),
                          wrap32(luma + int64_t(k.coef[2][2]) * v)};
    const bool post = k.offsetPaired[1][0] > 8;
    Px out;
    for (int r = 0; r < 3; ++r)
        out[r] = post ? satU8(wrap16(sat16(s[r] >> 9) + k.offsetPaired[1][r]) >> 4)
                      : satU8(sat16(wrap32(int64_t(s[r]) + 4096) >> 13));
    out[3] = alphaFill;
    return out;
}

enum class Kernel { Mmx, Sse2 };

int32_t stepOf(Kernel kernel, uint8_t useMmxExt) {
    return kernel == Kernel::Sse2 ? 16 : useMmxExt ? 8 : 4;
}

void expectUyvyToRgb32(const Image& in, Image& out, int32_t w, int32_t l, Kernel kernel,
                       uint8_t useMmxExt, uint8_t alphaFill, const KernelCoefs& k) {
    const int32_t x0 = w - w % stepOf(kernel, useMmxExt);
    for (int32_t y = 0; y < l; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const Px uyv = packedAt(in, false, x, y, w, l);  // (Cb, Y, Cr)
            Px rgb;
            if (x >= x0)
                rgb = refTailColumnOrder({uyv[0], uyv[1], uyv[2], alphaFill}, k);
            else if (kernel == Kernel::Sse2)
                rgb = refSse2Pixel(uyv, alphaFill, k);
            else
                rgb = refUyvyColourMmx(uyv, alphaFill, k);
            out.setUnit(x, y, word(rgb));
        }
    }
}

constexpr int32_t kSources[] = {kFmtUyvy, kFmtUyvy709};
constexpr int32_t kDestinations[] = {kFmtRgb32, kFmtRgb32Studio, kFmtRgb32Premul};

KernelCoefs pickUyvyCoefs(Rng& rng) {
    return pickCoefs(rng, kSources[rng.below(2)], kDestinations[rng.below(3)]);
}

void run(Kernel kernel, const TestPicture& s, TestPicture& d, int32_t w, int32_t l,
         const KernelCoefs& k, uint8_t alphaFill, uint8_t useMmxExt) {
    if (kernel == Kernel::Sse2)
        kernUyvyToRgb32Sse2(s.plane(0), d.plane(0), w, l, s.pitch(0), d.pitch(0), k, alphaFill);
    else
        kernUyvyToRgb32Mmx(s.plane(0), d.plane(0), w, l, s.pitch(0), d.pitch(0), k, alphaFill,
                           useMmxExt);
}

void checkUyvyToRgb32(Kernel kernel, uint8_t useMmxExt, const std::vector<KernelCase>& cases,
                      Rng& rng) {
    SCOPED_TRACE("useMmxExt " + std::to_string(useMmxExt));
    forCases(cases, [&](const KernelCase& c) {
        const KernelCoefs k = pickUyvyCoefs(rng);
        const uint8_t alphaFill = rng.coin() ? 255 : rng.byte();
        const int32_t w = c.width, l = c.lines;
        checkKernel(
            c, rng, {packed422Plane(w, l)}, {rgb32Plane(w, l)},
            [&](const Images& in, Images& out) {
                expectUyvyToRgb32(in[0], out[0], w, l, kernel, useMmxExt, alphaFill, k);
            },
            [&](TestPicture& s, TestPicture& d) {
                run(kernel, s, d, w, l, k, alphaFill, useMmxExt);
            });
    });
}

TEST(SimdUyvyToRgb32, MmxStepsThenTheTail) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    for (uint8_t flag : flagValues()) checkUyvyToRgb32(Kernel::Mmx, flag, kernelCases(rng), rng);
}

TEST(SimdUyvyToRgb32, Sse2StepsThenTheTail) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    checkUyvyToRgb32(Kernel::Sse2, 0, kernelCases(rng), rng);
}

// Both planes and both pitches multiples of 16 take the aligned loads and
// 16-byte stores (and, with alphaFill 255 and no post words, the copy that
// only sets byte 3): the same bytes. Any other placement must not fault.
TEST(SimdUyvyToRgb32, Sse2AlignedAndUnalignedPlacementsGiveTheSameBytes) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    std::vector<KernelCase> cases;
    for (int32_t w = 8; w <= 72; w += 8)
        for (int32_t l = 1; l <= 3; ++l)
            for (bool bottomUp : {false, true})
                cases.push_back({w, l, Placement{bottomUp, Anchor::Start, 0, 16}});
    checkUyvyToRgb32(Kernel::Sse2, 0, cases, rng);
}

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
