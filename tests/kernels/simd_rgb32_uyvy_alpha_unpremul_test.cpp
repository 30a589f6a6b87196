#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/engine_format.h"
#include "kernels/premultiply_oracle.h"
#include "kernels/simd/rgb32_uyvy.h"
#include "kernels/simd/rgb32_uyvy_alpha_unpremul.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

struct Out {
    std::vector<uint8_t> uyvy, alpha;
};

Out run(const std::vector<uint32_t>& pixels, const KernelCoefs& k, uint8_t useSse = 1) {
    const int32_t w = int32_t(pixels.size());
    Out o{std::vector<uint8_t>(size_t(4 * ((w + 1) / 2)), 0xA5), std::vector<uint8_t>(size_t(w))};
    kernRgb32ToUyvyAlphaUnpremulSse(reinterpret_cast<const uint8_t*>(pixels.data()), o.uyvy.data(),
                                    o.alpha.data(), w, 1, 4 * w, int32_t(o.uyvy.size()), w, k,
                                    useSse);
    return o;
}

KernelCoefs engineCoefs(int32_t dst) {
    return coefsFor(kFmtRgb32Premul, dst, defaultMatrix(kFmtRgb32Premul, dst));
}

// Alpha 0 un-premultiplies to colour 0 in the steps (the reciprocal of 0 is
// infinite, its conversion saturates to 0), in the pairs and in the last
// pixel: every such pixel converts as (0, 0, 0, 0).
TEST(SimdRgb32ToUyvyAlphaUnpremultiply, AlphaZeroConvertsAsBlack) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    for (int32_t dst : {kFmtUyvyAlpha, kFmtUyvyAlpha709}) {
        const KernelCoefs k = engineCoefs(dst);
        std::vector<uint32_t> coloured(11), black(11, 0);
        for (uint32_t& p : coloured) p = rng.next() & 0x00FFFFFFu;
        const Out a = run(coloured, k), b = run(black, k);
        EXPECT_EQ(a.uyvy, b.uyvy);
        EXPECT_EQ(a.alpha, std::vector<uint8_t>(11, 0));
    }
}

// With alpha 255 the steps' colour is the source's, so they give what the
// straight RGB32-to-UYVY kernel gives with the same words (luma with the
// offset words, chroma from the pair's sums, 1..254).
TEST(SimdRgb32ToUyvyAlphaUnpremultiply, OpaqueStepsAreTheStraightKernels) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    for (int32_t dst : {kFmtUyvyAlpha, kFmtUyvyAlpha709})
        for (int i = 0; i < 8; ++i) {
            const KernelCoefs k = pickCoefs(rng, kFmtRgb32Premul, dst);
            std::vector<uint32_t> pixels(64);
            for (uint32_t& p : pixels) p = rng.next() | 0xFF000000u;
            const Out o = run(pixels, k);
            std::vector<uint8_t> straight(o.uyvy.size());
            kernRgb32ToUyvyMmx(reinterpret_cast<const uint8_t*>(pixels.data()), straight.data(), 64,
                               1, 256, 128, k, 1);
            EXPECT_EQ(o.uyvy, straight);
        }
}

// The steps limit every byte to 1..254, the pairs and the last pixel to
// 0..255 only: a luma weight of 1 on green takes (0, 255, 0) to 254 in a
// step and to 255 after it, (0, 0, 0) to 1 and to 0.
TEST(SimdRgb32ToUyvyAlphaUnpremultiply, StepsLimitTo1Through254) {
    Matrix mx = identityMatrix();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) mx.m[r][c] = 0;
    mx.m[1][1] = 1;
    mx.o[1][0] = mx.o[1][2] = 128.5;
    mx.o[1][1] = mx.o[1][3] = 0.5;
    const KernelCoefs k = coefsFor(kFmtRgb32Premul, kFmtUyvyAlpha, mx);
    const Out white = run(std::vector<uint32_t>(11, 0xFF00FF00u), k);
    EXPECT_EQ(white.uyvy[1], 254);
    EXPECT_EQ(white.uyvy[17], 255);  // pair 8, 9
    EXPECT_EQ(white.uyvy[21], 255);  // the last pixel
    EXPECT_EQ(white.uyvy[23], 0xA5) << "the last word's Y1 is kept";
    const Out black = run(std::vector<uint32_t>(11, 0xFF000000u), k);
    EXPECT_EQ(black.uyvy[1], 1);
    EXPECT_EQ(black.uyvy[17], 0);
    EXPECT_EQ(black.uyvy[21], 0);
}

// The offset words come from the doubles through the processor's truncating
// conversion: an offset out of the 32-bit range gives the integer
// indefinite, whose low 16 bits are 0, so the steps convert as with no
// offset at all.
TEST(SimdRgb32ToUyvyAlphaUnpremultiply, OffsetsOutOfRangeGiveTheIndefiniteWord) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    KernelCoefs k = engineCoefs(kFmtUyvyAlpha);
    std::vector<uint32_t> pixels(16);
    for (uint32_t& p : pixels) p = rng.next();
    KernelCoefs none = k;
    for (int c = 0; c < 3; ++c) none.offsets[0][c] = none.offsets[1][c] = 0;
    for (double huge : {1e12, -1e12, 3e9}) {
        for (int c = 0; c < 3; ++c) k.offsets[0][c] = k.offsets[1][c] = huge;
        EXPECT_EQ(run(pixels, k).uyvy, run(pixels, none).uyvy) << huge;
    }
}

#ifdef TLX_EXHAUSTIVE_TESTS
// Every (colour, alpha) pair through the steps, read back through a luma
// weight of 1 on green: within one of c x 255 / A rounded half up (and
// limited), equal to it where the quotient lies more than a tenth from a
// half; alpha 255 gives the colour back, alpha 0 gives 0, a colour above its
// alpha the top of the range.
TEST(SimdRgb32ToUyvyAlphaUnpremultiply, EveryColourAndAlphaPair) {
    Matrix mx = identityMatrix();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) mx.m[r][c] = 0;
    mx.m[1][1] = 1;
    for (int c = 0; c < 4; ++c) mx.o[1][c] = 0;
    const KernelCoefs k = coefsFor(kFmtRgb32Premul, kFmtUyvyAlpha, mx);
    std::vector<uint32_t> pixels(256 * 256);
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t c = 0; c < 256; ++c) pixels[a * 256 + c] = a << 24 | c << 8;
    std::vector<uint8_t> uyvy(256 * 512), alpha(256 * 256);
    kernRgb32ToUyvyAlphaUnpremulSse(reinterpret_cast<const uint8_t*>(pixels.data()), uyvy.data(),
                                    alpha.data(), 256, 256, 1024, 512, 256, k, 1);
    for (int32_t a = 0; a < 256; ++a)
        for (int32_t c = 0; c < 256; ++c) {
            const int y = uyvy[size_t(a) * 512 + 2 * (c & ~1) + 1 + 2 * (c & 1)];
            ASSERT_EQ(alpha[size_t(a) * 256 + c], a);
            const int exact = limit1To254(refUnpremulRgb(c, a));
            if (a == 255 || a == 0) {
                ASSERT_EQ(y, limit1To254(a == 0 ? 0 : c)) << c << " " << a;
                continue;
            }
            if (c > a) {
                ASSERT_EQ(y, 254) << "a colour above its alpha is limited, " << c << " " << a;
                continue;
            }
            ASSERT_LE(std::abs(y - exact), 1) << c << " " << a;
            const double q = double(c) * 255.0 / a;
            if (std::abs(q - std::floor(q) - 0.5) > 0.1) {
                ASSERT_EQ(y, exact) << c << " " << a;
            }
        }
}
#endif

}  // namespace
}  // namespace tlx::test
