#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/engine_format.h"
#include "kernels/simd/rgb32_uyvy.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

// The steps of each kernel against their arithmetic, on every width, tail
// and placement, are in the registry (rgb32_uyvy_registry.cpp); here worked
// cases and what differs between the kernels on purpose.

enum class Kernel { Mmx, Sse2 };

void run(Kernel kernel, const uint8_t* src, uint8_t* dst, int32_t w, int32_t l, int32_t srcPitch,
         int32_t dstPitch, const KernelCoefs& k, uint8_t useMmxExt) {
    if (kernel == Kernel::Sse2)
        kernRgb32ToUyvySse2(src, dst, w, l, srcPitch, dstPitch, k);
    else
        kernRgb32ToUyvyMmx(src, dst, w, l, srcPitch, dstPitch, k, useMmxExt);
}

constexpr int32_t kSources[] = {kFmtRgb32, kFmtRgb32Studio, kFmtRgb32Premul};
constexpr int32_t kDestinations[] = {kFmtUyvy, kFmtUyvy709};

// The cases named with the kernels: rows (B, G, R, A), offsets row 0 zero
// and row 1 (128.5, 16.5, 128.5, 0.5) unless a case says otherwise.
TEST(SimdRgb32ToUyvy, RoundingLimitsAndChromaOfThePair) {
    struct Case {
        const char* what;
        double cb[3], y[3], cr[3];
        double pre, lumaPost;
        Px a, b;
        int32_t width;
        uint8_t mmx[4], sse2[4];
    };
    const double k = 1.0 / 8192.0;
    const Case cases[] = {
        {"luma rounds halves up",
         {0, 0, 0},
         {0, 4096 * k, 0},
         {0, 0, 0},
         0,
         16.5,
         {0, 1, 0, 0},
         {0, 3, 0, 0},
         16,
         {128, 17, 128, 18},
         {128, 17, 128, 18}},
        {"luma limits",
         {0, 0, 0},
         {0, 1, 0},
         {0, 0, 0},
         0,
         16.5,
         {0, 255, 0, 0},
         {0, 255, 0, 0},
         16,
         {128, 254, 128, 254},
         {128, 255, 128, 255}},
        {"luma low limit",
         {0, 0, 0},
         {0, 1, 0},
         {0, 0, 0},
         0,
         0.5,
         {0, 0, 0, 0},
         {0, 0, 0, 0},
         16,
         {128, 1, 128, 1},
         {128, 0, 128, 0}},
        {"the pair's mean rounded once",
         {-1, 0, 0},
         {0, 0, 0},
         {0, 0, 0},
         0,
         16.5,
         {1, 0, 0, 0},
         {4, 0, 0, 0},
         16,
         {126, 16, 128, 16},
         {126, 16, 128, 16}},
        {"the row tail takes the even pixel",
         {-1, 0, 0},
         {0, 0, 0},
         {0, 0, 0},
         0,
         16.5,
         {1, 0, 0, 0},
         {4, 0, 0, 0},
         2,
         {127, 16, 128, 16},
         {127, 16, 128, 16}},
        {"pre words in the chroma sums",
         {1, 0, 0},
         {0, 1, 0},
         {0, 0, 1},
         -16,
         16.5,
         {50, 60, 70, 0},
         {50, 60, 70, 0},
         16,
         {178, 60, 198, 60},
         {162, 60, 182, 60}},
        {"pre words in the row tail",
         {1, 0, 0},
         {0, 1, 0},
         {0, 0, 1},
         -16,
         16.5,
         {50, 60, 70, 0},
         {50, 60, 70, 0},
         2,
         {162, 60, 182, 60},
         {162, 60, 182, 60}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        Matrix mx = identityMatrix();
        for (int c = 0; c < 3; ++c) {
            mx.m[0][c] = t.cb[c];
            mx.m[1][c] = t.y[c];
            mx.m[2][c] = t.cr[c];
            mx.o[0][c] = t.pre;
        }
        mx.o[1][0] = 128.5;
        mx.o[1][1] = t.lumaPost;
        mx.o[1][2] = 128.5;
        mx.o[1][3] = 0.5;
        const KernelCoefs coefs = coefsFor(kFmtRgb32, kFmtUyvy, mx);
        std::vector<uint32_t> in(size_t(t.width));
        for (int32_t x = 0; x < t.width; ++x) in[size_t(x)] = word(x % 2 ? t.b : t.a);
        const uint8_t* src = reinterpret_cast<const uint8_t*>(in.data());
        for (Kernel kernel : {Kernel::Mmx, Kernel::Sse2}) {
            for (uint8_t flag : flagValues()) {
                std::vector<uint8_t> out(size_t(2 * t.width));
                run(kernel, src, out.data(), t.width, 1, 4 * t.width, 2 * t.width, coefs, flag);
                const uint8_t* want = kernel == Kernel::Mmx ? t.mmx : t.sse2;
                EXPECT_EQ(std::vector<uint8_t>(want, want + 4),
                          std::vector<uint8_t>(out.begin(), out.begin() + 4))
                    << (kernel == Kernel::Mmx ? "MMX" : "SSE2") << ", useMmxExt " << int(flag);
            }
        }
    }
}

// The MMX and SSE2 loops agree on full-range and premultiplied sources (all
// pre words 0) but for the MMX limit to 1..254. On studio sources the SSE2
// chroma also carries the pre words' share, which the chroma rows of the
// engine's own matrices (summing to about 0) keep within one step.
TEST(SimdRgb32ToUyvy, MmxAndSse2AgreeWherePreWordsAreZero) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    const int32_t w = 64;
    std::vector<uint8_t> in(size_t(4 * w));
    rng.fill(in.data(), in.size());
    for (int32_t src : kSources) {
        const KernelCoefs k = coefsFor(src, kFmtUyvy, defaultMatrix(src, kFmtUyvy));
        std::vector<uint8_t> mmx(size_t(2 * w)), sse2(size_t(2 * w));
        run(Kernel::Mmx, in.data(), mmx.data(), w, 1, 4 * w, 2 * w, k, 1);
        run(Kernel::Sse2, in.data(), sse2.data(), w, 1, 4 * w, 2 * w, k, 0);
        for (size_t i = 0; i < mmx.size(); ++i) {
            const int32_t d = int32_t(limit1To254(sse2[i])) - mmx[i];
            if (src != kFmtRgb32Studio || i % 2 == 1)
                EXPECT_EQ(0, d) << "byte " << i << ", source " << src;
            else
                EXPECT_LE(std::abs(d), 1) << "chroma byte " << i;
        }
    }
}

}  // namespace
}  // namespace tlx::test
