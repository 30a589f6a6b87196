#include <gtest/gtest.h>

#include <vector>

#include "engine/engine_format.h"
#include "kernels/simd/rgb_planar422.h"
#include "kernels/simd_yuv422_oracle.h"

namespace tlx::test {
namespace {

void run(bool rgb24, const uint8_t* src, uint8_t* const planes[4], int32_t w, int32_t l,
         int32_t srcPitch, const int32_t pitches[4], const KernelCoefs& k, uint8_t flag) {
    (rgb24 ? kernRgb24ToPlanar422Mmx : kernRgb32ToPlanar422Mmx)(src, planes, w, l, srcPitch,
                                                                pitches, k, flag);
}

// One line of `width` copies of a pixel pair, rows (B, G, R, A) and zero
// offsets: the steps (width 16) round the pair's mean and limit their bytes,
// the twin (width 2, or any width without the extensions) truncates the
// mean of the transformed bytes and reads no alpha column.
TEST(SimdRgbToPlanar422, StepsAndTwinOnNamedCases) {
    struct Case {
        const char* what;
        bool rgb24;
        double cb[4], y[4];
        Px a, b;
        uint8_t steps[3], twin[3];  // Y0, Y1, Cb
    };
    const Case cases[] = {
        {"the pair's mean rounded once",
         false,
         {1, 0, 0, 0},
         {1, 0, 0, 0},
         {100, 0, 0, 0},
         {101, 0, 0, 0},
         {100, 101, 101},
         {100, 101, 100}},
        {"limits 1 and 254 in the steps only",
         false,
         {0, 0, 1, 0},
         {0, 1, 0, 0},
         {0, 255, 0, 0},
         {0, 0, 0, 0},
         {254, 1, 1},
         {255, 0, 0}},
        {"the alpha column in the steps only",
         false,
         {0, 0, 0, 0.5},
         {0, 0, 0, 1},
         {0, 0, 0, 100},
         {0, 0, 0, 60},
         {100, 60, 40},
         {0, 0, 0}},
        {"no alpha lane in 24-bit pixels",
         true,
         {0, 0, 0, 1},
         {0, 0, 0, 1},
         {9, 9, 9, 0},
         {9, 9, 9, 0},
         {1, 1, 1},
         {0, 0, 0}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        const double noCr[4] = {};  // no offsets either
        const Matrix mx = rowsMatrix(t.cb, t.y, noCr);
        const KernelCoefs k = coefsFor(t.rgb24 ? kFmtRgb24 : kFmtRgb32, kFmtPlanar422, mx);
        const int32_t bpp = t.rgb24 ? 3 : 4;
        for (int32_t w : {2, 16})
            for (uint8_t flag : {0, 1}) {
                std::vector<uint8_t> in(size_t(bpp * w));
                for (int32_t x = 0; x < w; ++x)
                    for (int c = 0; c < bpp; ++c) in[size_t(bpp * x + c)] = (x % 2 ? t.b : t.a)[c];
                std::vector<uint8_t> luma(static_cast<size_t>(w)), cb(size_t(w / 2)),
                    cr(size_t(w / 2));
                uint8_t* const planes[4] = {luma.data(), cb.data(), cr.data(), nullptr};
                const int32_t pitches[4] = {w, w / 2, w / 2, 0};
                run(t.rgb24, in.data(), planes, w, 1, bpp * w, pitches, k, flag);
                const uint8_t* want = w == 16 && flag ? t.steps : t.twin;
                EXPECT_EQ(std::vector<uint8_t>(want, want + 3),
                          (std::vector<uint8_t>{luma[0], luma[1], cb[0]}))
                    << "width " << w << ", useMmxExt " << int(flag);
            }
    }
}

}  // namespace
}  // namespace tlx::test
