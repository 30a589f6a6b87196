#include <gtest/gtest.h>

#include "engine/engine_format.h"
#include "kernels/scalar/planar_rgb.h"
#include "kernels/simd/planar420_rgb32.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

// The steps of both versions against their arithmetic, on every width, tail
// and placement, and the single-buffer forms are in the registry
// (planar420_rgb32_registry.cpp); here worked colours and the distance to
// the scalar twin.

enum class Version { First, Alt };

KernFromPlanarCoefsFlagFn* planarKernel(Version v) {
    return v == Version::Alt ? kernPlanar420ToRgb32AltMmx : kernPlanar420ToRgb32Mmx;
}

// The engine's words for full-range and studio RGB, on a 17-pixel line pair:
// pixels 0..15 from the steps, pixel 16 from the per-pixel arithmetic.
TEST(SimdPlanar420ToRgb32, EngineWordsGiveTheExpectedColours) {
    struct Case {
        int32_t dst;
        uint8_t y, cb, cr;
        Px step, tail;
    };
    const Case cases[] = {
        {kFmtRgb32, 235, 128, 128, {255, 255, 255, 0}, {255, 255, 255, 0}},
        {kFmtRgb32, 30, 142, 124, {44, 14, 10, 0}, {45, 14, 10, 0}},
        {kFmtRgb32, 16, 128, 128, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {kFmtRgb32Studio, 235, 128, 128, {235, 235, 235, 0}, {235, 235, 235, 0}},
        {kFmtRgb32Studio, 16, 128, 128, {16, 16, 16, 0}, {16, 16, 16, 0}},
    };
    for (const Case& t : cases) {
        const KernelCoefs k = coefsFor(kFmtPlanar420, t.dst, defaultMatrix(kFmtPlanar420, t.dst));
        for (Version v : {Version::First, Version::Alt}) {
            for (uint8_t flag : flagValues()) {
                std::vector<uint8_t> luma(2 * 17, t.y), cb(9, t.cb), cr(9, t.cr);
                const uint8_t* const planes[4] = {luma.data(), cb.data(), cr.data(), nullptr};
                const int32_t pitches[4] = {17, 9, 9, 0};
                std::vector<uint8_t> out(2 * 17 * 4);
                planarKernel(v)(planes, out.data(), 17, 2, pitches, 17 * 4, k, flag);
                for (int32_t i = 0; i < 2 * 17; ++i) {
                    const Px& want = i % 17 < 16 ? t.step : t.tail;
                    EXPECT_EQ(word(want),
                              word({out[4 * i], out[4 * i + 1], out[4 * i + 2], out[4 * i + 3]}))
                        << "pixel " << i % 17 << " of line " << i / 17;
                }
            }
        }
    }
}

// With the engine's own transforms every step byte equals the scalar twin's
// or is one less (each product rounded down to 1/16).
TEST(SimdPlanar420ToRgb32, StepsStayWithinOneBelowTheScalarTwin) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    const int32_t w = 64, l = 6;
    for (int32_t dstFormat : {kFmtRgb32, kFmtRgb32Studio}) {
        const Matrix mx = defaultMatrix(kFmtPlanar420, dstFormat);
        const KernelCoefs k = coefsFor(kFmtPlanar420, dstFormat, mx);
        for (int round = 0; round < 20; ++round) {
            std::vector<uint8_t> luma(w * l), cb(w / 2 * l / 2), cr(w / 2 * l / 2);
            rng.fill(luma.data(), luma.size());
            rng.fill(cb.data(), cb.size());
            rng.fill(cr.data(), cr.size());
            const uint8_t* const planes[4] = {luma.data(), cb.data(), cr.data(), nullptr};
            const int32_t pitches[4] = {w, w / 2, w / 2, 0};
            std::vector<uint8_t> simd(4 * w * l), twin(4 * w * l);
            kernPlanar420ToRgb32Mmx(planes, simd.data(), w, l, pitches, 4 * w, k, 1);
            kernPlanar420ToRgb32(planes, twin.data(), w, l, pitches, 4 * w, mx.m, mx.o);
            for (size_t i = 0; i < simd.size(); ++i)
                ASSERT_TRUE(simd[i] == twin[i] || simd[i] + 1 == twin[i])
                    << "byte " << i << ": " << int(simd[i]) << " against " << int(twin[i]);
        }
    }
}

}  // namespace
}  // namespace tlx::test
