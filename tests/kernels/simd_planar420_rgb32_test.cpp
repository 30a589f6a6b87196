#include <gtest/gtest.h>

#include "engine/engine_format.h"
#include "kernels/scalar/planar_rgb.h"
#include "kernels/simd/planar420_rgb32.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

// The steps: H(a, k) = (a k) >> 16 of the samples widened to (s - bias) x 128,
// summed with the post word in 16 bits, shifted by 4, saturated.
Px refStepPixel(uint8_t cb, uint8_t y, uint8_t cr, const KernelCoefs& k) {
    const int32_t yw = (y - 16) * 128, cbw = (cb - 128) * 128, crw = (cr - 128) * 128;
    Px out;
    for (int j = 0; j < 4; ++j) {
        const int16_t s = wrap16(mulHigh(yw, k.coef[1][j]) + mulHigh(cbw, k.coef[0][j]) +
                                 mulHigh(crw, k.coef[2][j]) + k.postOffset[j]);
        out[j] = satU8(s >> 4);
    }
    return out;
}

enum class Version { First, Alt };

// Every line, also the last of an odd count, takes the steps for the pixels
// of its whole 16-pixel groups; the first version finishes a line with its
// own tail, the second as the scalar twin transforms a pixel.
void expectPlanar420ToRgb32(const Images& in, Image& out, int32_t w, int32_t l, Version v,
                            const KernelCoefs& k) {
    const int32_t x0 = w - w % 16;
    for (int32_t y = 0; y < l; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const Px px = {in[1].at(x / 2, y / 2), in[0].at(x, y), in[2].at(x / 2, y / 2), 0};
            const Px rgb = x < x0              ? refStepPixel(px[0], px[1], px[2], k)
                           : v == Version::Alt ? refTransform(px, matrixOf(k))
                                               : refTailColumnOrder(px, k);
            out.setUnit(x, y, word(rgb));
        }
    }
}

KernFromPlanarCoefsFlagFn* planarKernel(Version v) {
    return v == Version::Alt ? kernPlanar420ToRgb32AltMmx : kernPlanar420ToRgb32Mmx;
}

KernPackedCoefsFlagFn* flatKernel(Version v) {
    return v == Version::Alt ? kernPlanar420ToRgb32AltFlatMmx : kernPlanar420ToRgb32FlatMmx;
}

void checkPlanar420ToRgb32(Version v, uint8_t useMmxExt) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    SCOPED_TRACE("useMmxExt " + std::to_string(useMmxExt));
    forEachCase(rng, [&](const KernelCase& c) {
        const KernelCoefs k =
            pickCoefs(rng, kFmtPlanar420, rng.coin() ? kFmtRgb32 : kFmtRgb32Studio);
        const int32_t w = c.width, l = c.lines;
        checkKernel(
            c, rng, {bytePlane(w, l), chroma420Plane(w, l), chroma420Plane(w, l)},
            {rgb32Plane(w, l)},
            [&](const Images& in, Images& out) { expectPlanar420ToRgb32(in, out[0], w, l, v, k); },
            [&](TestPicture& s, TestPicture& d) {
                planarKernel(v)(s.srcPlanes(), d.plane(0), w, l, s.pitches(), d.pitch(0), k,
                                useMmxExt);
            });
    });
}

TEST(SimdPlanar420ToRgb32, FirstVersionStepsThenItsOwnTail) {
    for (uint8_t flag : flagValues()) checkPlanar420ToRgb32(Version::First, flag);
}

TEST(SimdPlanar420ToRgb32, SecondVersionStepsThenTheTwinsArithmetic) {
    for (uint8_t flag : flagValues()) checkPlanar420ToRgb32(Version::Alt, flag);
}

// A 32-bit destination whose pitch is not a multiple of 4 (frames may carry
// one): the steps and the ends of the lines are found at the same exact
// pitch, in both versions.
TEST(SimdPlanar420ToRgb32, DestinationPitchesOffTheWordGrid) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    for (Version v : {Version::First, Version::Alt}) {
        forCases(offGridPitchCases(), [&](const KernelCase& c) {
            const KernelCoefs k = pickCoefs(rng, kFmtPlanar420, kFmtRgb32);
            const int32_t w = c.width, l = c.lines;
            checkKernel(
                c, rng, {bytePlane(w, l), chroma420Plane(w, l), chroma420Plane(w, l)},
                {PlaneSpec::bytes(4 * w, l)},
                [&](const Images& in, Images& out) {
                    expectPlanar420ToRgb32(in, out[0], w, l, v, k);
                },
                [&](TestPicture& s, TestPicture& d) {
                    planarKernel(v)(s.srcPlanes(), d.plane(0), w, l, s.pitches(), d.pitch(0), k, 1);
                });
        });
    }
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

TEST(SimdPlanar420ToRgb32, SingleBufferMatchesThePlaneArrays) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    const int32_t sizes[][2] = {{64, 32}, {32, 16}, {40, 6}, {18, 2}};
    for (const auto& size : sizes) {
        const int32_t w = size[0], l = size[1];
        const FlatShape shape = flat420(w, l);
        const KernelCoefs k = pickCoefs(rng, kFmtPlanar420, kFmtRgb32);
        std::vector<uint8_t> buffer(size_t(shape.bytes));
        rng.fill(buffer.data(), buffer.size());
        const uint8_t* base = buffer.data();
        const uint8_t* const planes[4] = {base, base + shape.cb, base + shape.cr, nullptr};
        const int32_t pitches[4] = {w, shape.chromaPitch, shape.chromaPitch, 0};
        for (Version v : {Version::First, Version::Alt}) {
            for (uint8_t flag : flagValues()) {
                TestPicture a("plane arrays", {rgb32Plane(w, l)}, Placement{}, rng);
                TestPicture b("single buffer", {rgb32Plane(w, l)}, Placement{}, rng);
                ASSERT_TRUE(checkedCall(
                    [&] {
                        planarKernel(v)(planes, a.plane(0), w, l, pitches, a.pitch(0), k, flag);
                    },
                    {&a}));
                ASSERT_TRUE(checkedCall(
                    [&] { flatKernel(v)(base, b.plane(0), w, l, w, b.pitch(0), k, flag); }, {&b}));
                EXPECT_TRUE(b.matches(a.images()));
            }
        }
    }
}

}  // namespace
}  // namespace tlx::test
