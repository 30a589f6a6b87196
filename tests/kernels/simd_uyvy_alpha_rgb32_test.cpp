#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/engine_format.h"
#include "kernels/scalar/premultiplied.h"
#include "kernels/simd/uyvy_alpha_rgb32.h"
#include "kernels/simd/uyvy_rgb32.h"
#include "kernels/simd_yuv422_oracle.h"

namespace tlx::test {
namespace {

struct Pair {
    int32_t src, dst;
};

// The pairs each kernel serves.
constexpr Pair kStraightPairs[] = {{kFmtUyvyAlphaPremul, kFmtRgb32Premul},
                                   {kFmtUyvyAlpha, kFmtRgb32},
                                   {kFmtUyvyAlpha, kFmtRgb32Studio},
                                   {kFmtUyvyAlpha709, kFmtRgb32},
                                   {kFmtUyvyAlpha709, kFmtRgb32Studio}};
constexpr Pair kUnpremulPairs[] = {{kFmtUyvyAlphaPremul, kFmtRgb32},
                                   {kFmtUyvyAlphaPremul, kFmtRgb32Studio},
                                   {kFmtUyvyAlphaPremul709, kFmtRgb32},
                                   {kFmtUyvyAlphaPremul709, kFmtRgb32Studio}};

enum class Kernel { Straight, Premul, Unpremul };

void run(Kernel kernel, const uint8_t* src, const uint8_t* alpha, uint8_t* dst, int32_t w,
         int32_t l, int32_t srcPitch, int32_t alphaPitch, int32_t dstPitch, const KernelCoefs& k,
         uint8_t flag) {
    KernFromAlphaPlaneCoefsFlagFn* fn = kernel == Kernel::Straight ? kernUyvyAlphaToRgb32Mmx
                                        : kernel == Kernel::Premul
                                            ? kernUyvyAlphaToRgb32PremulMmx
                                            : kernUyvyAlphaToRgb32UnpremulSse;
    fn(src, alpha, dst, w, l, srcPitch, alphaPitch, dstPitch, k, flag);
}

// With the transforms the engine builds for these pairs (multiples of 1/4096,
// offsets in 1/16) the steps give the twin's bytes exactly: a line of 8n + 7
// pixels ends as it runs.
TEST(SimdUyvyAlphaToRgb32, EngineTransformsGiveTheTwinsBytes) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    const int32_t w = 71, l = 2, pitch = 4 * 36;
    std::vector<uint8_t> in(size_t(pitch) * l), alpha(size_t(w) * l);
    rng.fill(in.data(), in.size());
    rng.fill(alpha.data(), alpha.size());
    const auto check = [&](Kernel kernel, Pair p, KernFromAlphaPlaneMatrixFn* twin) {
        const Matrix mx = defaultMatrix(p.src, p.dst);
        std::vector<uint8_t> want(size_t(4 * w) * l), got(want.size());
        twin(in.data(), alpha.data(), want.data(), w, l, pitch, w, 4 * w, mx.m, mx.o);
        for (uint8_t flag : flagValues()) {
            run(kernel, in.data(), alpha.data(), got.data(), w, l, pitch, w, 4 * w,
                coefsFor(p.src, p.dst, mx), flag);
            EXPECT_EQ(want, got) << "pair " << p.src << ">" << p.dst << ", flag " << int(flag);
        }
    };
    for (const Pair& p : kStraightPairs) check(Kernel::Straight, p, kernUyvyAlphaToRgb32);
}

// Colour 1 with alpha 127: the steps round 127 / 255 to 0, the twin's
// (c x a + 128) / 255 gives 1. Alpha 0 gives black and alpha 0.
TEST(SimdUyvyAlphaToRgb32, PremultipliedStepsRoundToNearest) {
    const KernelCoefs k = coefsFor(kFmtUyvyAlpha, kFmtRgb32Premul, identityMatrix());
    const uint32_t ones = 0x01010101u;  // Cb, Y, Cr 1
    for (uint8_t a : {127, 0})
        for (int32_t w : {8, 7})
            for (uint8_t flag : {0, 1}) {
                std::vector<uint32_t> in(4, ones), out(static_cast<size_t>(w));
                std::vector<uint8_t> alpha(size_t(w), a);
                run(Kernel::Premul, reinterpret_cast<const uint8_t*>(in.data()), alpha.data(),
                    reinterpret_cast<uint8_t*>(out.data()), w, 1, 16, w, 4 * w, k, flag);
                const uint32_t colour = a == 0 || w == 8 ? 0 : 0x010101u;
                EXPECT_EQ(colour | uint32_t(a) << 24, out[0])
                    << "alpha " << int(a) << ", width " << w << ", useMmxExt " << int(flag);
            }
}

// With alpha 255 everywhere the estimate's error stays below a half: the
// un-premultiplying steps give the bytes of the UYVY-to-RGB32 kernel with
// byte 3 = 255.
TEST(SimdUyvyAlphaToRgb32, UnpremultiplyingAtAlpha255IsTheStraightConversion) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    const int32_t w = 64;
    for (const Pair& p : kUnpremulPairs) {
        const KernelCoefs k = coefsFor(p.src, p.dst, defaultMatrix(p.src, p.dst));
        std::vector<uint8_t> in(size_t(2 * w)), alpha(size_t(w), 255);
        rng.fill(in.data(), in.size());
        std::vector<uint8_t> got(size_t(4 * w)), want(got.size());
        run(Kernel::Unpremul, in.data(), alpha.data(), got.data(), w, 1, 2 * w, w, 4 * w, k, 1);
        kernUyvyToRgb32Mmx(in.data(), want.data(), w, 1, 2 * w, 4 * w, k, 255, 1);
        EXPECT_EQ(want, got) << "pair " << p.src << ">" << p.dst;
    }
}

// Luma 17 (one step above its base), chroma at its base, under Y = G:
// alpha 0 divides by 1 in the steps (255) and gives the base in the tail
// (16); alpha 2 gives 16 + 127.5, 144 in the tail and 143 or 144 in the
// steps, by the processor's estimate.
TEST(SimdUyvyAlphaToRgb32, UnpremultiplyingStepsAndTailOnNamedCases) {
    const KernelCoefs k = coefsFor(kFmtUyvyAlphaPremul, kFmtRgb32, identityMatrix());
    const uint32_t pair = 0x11801180u;  // Cb 128, Y 17, Cr 128, Y 17
    struct Case {
        uint8_t alpha;
        int32_t width;
        uint8_t low, high;  // the luma byte, within [low, high]
    } cases[] = {{0, 8, 255, 255}, {0, 7, 16, 16}, {2, 8, 143, 144}, {2, 7, 144, 144}};
    for (const Case& t : cases) {
        std::vector<uint32_t> in(4, pair), out(size_t(t.width));
        std::vector<uint8_t> alpha(size_t(t.width), t.alpha);
        run(Kernel::Unpremul, reinterpret_cast<const uint8_t*>(in.data()), alpha.data(),
            reinterpret_cast<uint8_t*>(out.data()), t.width, 1, 16, t.width, 4 * t.width, k, 1);
        const Px px = bytesOf(out[0]);
        EXPECT_GE(px[1], t.low) << "alpha " << int(t.alpha) << ", width " << t.width;
        EXPECT_LE(px[1], t.high) << "alpha " << int(t.alpha) << ", width " << t.width;
        EXPECT_EQ(128, px[0]);
        EXPECT_EQ(t.alpha, px[3]);
    }
}

#ifdef TLX_EXHAUSTIVE_TESTS
// Every colour byte and alpha through both loop copies of the premultiplying
// steps (identity transform, so the colour bytes are the samples): the
// integer nearest to c x A / 255, the alpha byte unchanged.
TEST(SimdUyvyAlphaToRgb32, EveryColourAndAlphaPremultipliedToNearest) {
    const int32_t w = 256;
    std::vector<uint32_t> in(size_t(w / 2) * 256);
    std::vector<uint8_t> alpha(size_t(w) * 256);
    for (int32_t a = 0; a < 256; ++a)
        for (int32_t x = 0; x < w; ++x) {
            alpha[size_t(a * w + x)] = uint8_t(a);
            if (x % 2 == 0) {
                const uint8_t c = uint8_t(x);
                in[size_t(a * w / 2 + x / 2)] = word({c, c, uint8_t(255 - c), uint8_t(c + 1)});
            }
        }
    const KernelCoefs k = coefsFor(kFmtUyvyAlpha, kFmtRgb32Premul, identityMatrix());
    for (uint8_t flag : {0, 1}) {
        std::vector<uint32_t> out(size_t(w) * 256);
        run(Kernel::Premul, reinterpret_cast<const uint8_t*>(in.data()), alpha.data(),
            reinterpret_cast<uint8_t*>(out.data()), w, 256, 2 * w, w, 4 * w, k, flag);
        for (int32_t a = 0; a < 256; ++a)
            for (int32_t x = 0; x < w; ++x) {
                const int32_t cb = x & ~1, luma = x % 2 ? cb + 1 : cb, cr = 255 - cb;
                const auto nearest = [a](int32_t c) { return uint8_t((2 * c * a + 255) / 510); };
                const Px want = {nearest(cb), nearest(luma), nearest(cr), uint8_t(a)};
                ASSERT_EQ(word(want), out[size_t(a * w + x)])
                    << "pixel " << x << ", alpha " << a << ", useMmxExt " << int(flag);
            }
    }
}

// Every sample and alpha through the un-premultiplying steps (identity
// transform, chroma of every pair by its own pixels' alpha): the exact
// quotient base + (c - base) x 255 / A rounded, limited to 0..255, but
// within the estimate's error of a half, where either neighbour may come.
// Alpha 0 divides by 1; alpha 255 is exact.
TEST(SimdUyvyAlphaToRgb32, EverySampleAndAlphaUnpremultipliedWithinTheEstimate) {
    const int32_t w = 512;
    std::vector<uint32_t> in(size_t(w / 2) * 256);
    std::vector<uint8_t> alpha(size_t(w) * 256);
    for (int32_t a = 0; a < 256; ++a)
        for (int32_t k = 0; k < w / 2; ++k) {
            const uint8_t c =
                uint8_t(k / 2 * 2 + k % 2);  // pairs 2j and 2j + 1 take c = 2j, 2j + 1
            in[size_t(a * w / 2 + k)] = word({c, c, c, c});
            alpha[size_t(a * w + 2 * k)] = alpha[size_t(a * w + 2 * k + 1)] = uint8_t(a);
        }
    const KernelCoefs k = coefsFor(kFmtUyvyAlphaPremul, kFmtRgb32, identityMatrix());
    std::vector<uint32_t> out(size_t(w) * 256);
    run(Kernel::Unpremul, reinterpret_cast<const uint8_t*>(in.data()), alpha.data(),
        reinterpret_cast<uint8_t*>(out.data()), w, 256, 2 * w, w, 4 * w, k, 1);
    int32_t nearHalves = 0;
    for (int32_t a = 0; a < 256; ++a)
        for (int32_t c = 0; c < 256; ++c) {
            const Px got = bytesOf(out[size_t(a * w + 2 * c)]);
            for (int32_t base : {kChroma, kLuma}) {
                const double q = double(c - base) * 255.0 / std::max(a, 1);
                const double band = std::fabs(q) * (1.5 / 4096 + 1.0 / (1 << 23));
                const double lowQ = std::floor(q), gap = q - lowQ;
                const bool nearHalf = a != 255 && std::fabs(gap - 0.5) <= band;
                nearHalves += nearHalf;
                const auto limited = [base](double v) {
                    return uint8_t(std::max(0.0, std::min(255.0, v + base)));
                };
                const uint8_t exact = limited(gap < 0.5 ? lowQ : lowQ + 1);
                const uint8_t byte = base == kLuma ? got[1] : got[0];
                if (nearHalf)
                    ASSERT_TRUE(byte == limited(lowQ) || byte == limited(lowQ + 1))
                        << "sample " << c << ", alpha " << a << ": " << int(byte);
                else
                    ASSERT_EQ(exact, byte) << "sample " << c << ", alpha " << a;
            }
        }
    EXPECT_GT(nearHalves, 0);
}
#endif

}  // namespace
}  // namespace tlx::test
