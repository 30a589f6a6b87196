#include <gtest/gtest.h>

#include "engine/engine_format.h"
#include "kernels/scalar/planar_rgb.h"
#include "kernels/simd/rgb_planar420.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

// The steps against their arithmetic, on every width, tail and placement,
// and the single-buffer forms are in the registry
// (rgb_planar420_registry.cpp, with the interlaced line counts after two
// whole groups of four lines); here worked cases.

// A 16 x 2 picture of one colour: the steps' limits and offsets, whatever the
// caller's offsets.
TEST(SimdRgbToPlanar420, StepsAddFixedOffsetsAndLimitTheirBytes) {
    struct Case {
        const char* what;
        int16_t luma[4], cb[4];
        uint8_t b, g, r, a;
        uint8_t y, u;
    };
    const Case cases[] = {
        {"black", {802, 4130, 2104, 0}, {3598, -2384, -1214, 0}, 0, 0, 0, 0, 16, 128},
        {"negative luma gives 16", {0, -8192, 0, 0}, {0, 0, 0, 0}, 0, 9, 0, 0, 16, 128},
        {"luma 238 gives 254", {0, 8192, 0, 0}, {0, 0, 0, 0}, 0, 238, 0, 0, 254, 128},
        {"luma 237 gives 253", {0, 8192, 0, 0}, {0, 0, 0, 0}, 0, 237, 0, 0, 253, 128},
        {"chroma floor, low limit", {0, 0, 0, 0}, {-8192, 0, 0, 0}, 200, 0, 0, 0, 16, 1},
        {"chroma high limit", {0, 0, 0, 0}, {8192, 0, 0, 0}, 200, 0, 0, 0, 16, 254},
        {"the alpha column counts", {0, 0, 0, 8192}, {0, 0, 0, -4096}, 0, 0, 0, 100, 116, 78},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        Matrix mx = identityMatrix();
        mx.o[1][0] = 99.5;  // never reaches a step
        mx.o[1][1] = -40.0;
        KernelCoefs k = coefsFor(kFmtRgb32, kFmtPlanar420, mx);
        std::copy(t.luma, t.luma + 4, k.coef[1]);
        std::copy(t.cb, t.cb + 4, k.coef[0]);
        for (uint8_t flag : flagValues()) {
            std::vector<uint8_t> src(16 * 4 * 2);
            for (size_t i = 0; i < src.size(); i += 4) {
                src[i] = t.b;
                src[i + 1] = t.g;
                src[i + 2] = t.r;
                src[i + 3] = t.a;
            }
            std::vector<uint8_t> luma(32, 0xAA), cb(8, 0xAA), cr(8, 0xAA);
            uint8_t* const planes[4] = {luma.data(), cb.data(), cr.data(), nullptr};
            const int32_t pitches[4] = {16, 8, 8, 0};
            kernRgb32ToPlanar420Mmx(src.data(), planes, 16, 2, 64, pitches, k, flag);
            EXPECT_EQ(std::vector<uint8_t>(32, t.y), luma);
            EXPECT_EQ(std::vector<uint8_t>(8, t.u), cb);
        }
    }
}

}  // namespace
}  // namespace tlx::test
