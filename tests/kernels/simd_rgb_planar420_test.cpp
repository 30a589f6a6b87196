#include <gtest/gtest.h>

#include <functional>

#include "engine/engine_format.h"
#include "kernels/scalar/planar_rgb.h"
#include "kernels/simd/rgb_planar420.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

std::array<int32_t, 4> lanesAt(const Image& img, bool rgb24, int32_t x, int32_t y, int32_t w,
                               int32_t l) {
    const Px p = rgb24 ? rgb24At(img, x, y, w, l) : rgb32At(img, x, y, w, l);
    return {p[0], p[1], p[2], p[3]};
}

// Y = min(254, 16 + sat(floor(S / 8192))), S over all four lanes.
uint8_t refLuma(const std::array<int32_t, 4>& lanes, const KernelCoefs& k) {
    const int32_t v = dot4(lanes.data(), k.coef[1]) >> 13;
    return limit1To254(uint8_t(std::min(255, satU8(v) + 16)));
}

// floor(S / 32768) + 128 on the block's lane sums, then 1..254.
uint8_t refChroma(const std::array<int32_t, 4>& sums, const int16_t row[4]) {
    const int32_t v = dot4(sums.data(), row) >> 15;
    return limit1To254(satU8(wrap16(v + 128)));
}

// Whole line pairs, pixels of whole 16-pixel steps: the fixed-point
// arithmetic; everything else (the ends of the pairs and the last line of an
// odd count) as the scalar twin converts it.
void expectRgbToPlanar420(const Images& in, Images& out, int32_t w, int32_t l, bool rgb24,
                          const KernelCoefs& k) {
    ImagePlanes dst = planesOf(out);
    (rgb24 ? kernRgb24ToPlanar420 : kernRgb32ToPlanar420)(
        in[0].bytes.data(), dst.planes, w, l, in[0].rowBytes, dst.pitches, k.matrix, k.offsets);
    const int32_t x0 = w - w % 16;
    for (int32_t y = 0; y + 1 < l; y += 2) {
        for (int32_t x = 0; x < x0; x += 2) {
            std::array<int32_t, 4> sums{};
            for (int32_t i = 0; i < 4; ++i) {
                const auto lanes = lanesAt(in[0], rgb24, x + i % 2, y + i / 2, w, l);
                out[0].at(x + i % 2, y + i / 2) = refLuma(lanes, k);
                for (int c = 0; c < 4; ++c) sums[c] += lanes[c];
            }
            out[1].at(x / 2, y / 2) = refChroma(sums, k.coef[0]);
            out[2].at(x / 2, y / 2) = refChroma(sums, k.coef[2]);
        }
    }
}

// Each field on its own: in whole groups of four lines, lines 4k + f and
// 4k + 2 + f make chroma line 2k + f by the steps' arithmetic over whole
// 16-pixel steps; everything else (the ends of those line pairs, and the
// lines after the last whole group) as the interlaced scalar twin converts it.
void expectRgb32ToPlanar420Interlaced(const Images& in, Images& out, int32_t w, int32_t l,
                                      const KernelCoefs& k) {
    ImagePlanes dst = planesOf(out);
    kernRgb32ToPlanar420Interlaced(in[0].bytes.data(), dst.planes, w, l, in[0].rowBytes,
                                   dst.pitches, k.matrix, k.offsets);
    const int32_t x0 = w - w % 16;
    for (int32_t f = 0; f < 2; ++f)
        for (int32_t g = 0; g + 4 <= l; g += 4)
            for (int32_t x = 0; x < x0; x += 2) {
                std::array<int32_t, 4> sums{};
                for (int32_t i = 0; i < 4; ++i) {
                    const int32_t y = g + f + 2 * (i / 2);
                    const auto lanes = lanesAt(in[0], false, x + i % 2, y, w, l);
                    out[0].at(x + i % 2, y) = refLuma(lanes, k);
                    for (int c = 0; c < 4; ++c) sums[c] += lanes[c];
                }
                out[1].at(x / 2, g / 2 + f) = refChroma(sums, k.coef[0]);
                out[2].at(x / 2, g / 2 + f) = refChroma(sums, k.coef[2]);
            }
}

void checkRgb32ToPlanar420Interlaced(const std::vector<KernelCase>& cases, Rng& rng,
                                     const std::function<PlaneSpec(int32_t, int32_t)>& source) {
    for (const uint8_t flag : flagValues()) {
        SCOPED_TRACE("useMmxExt " + std::to_string(flag));
        forCases(cases, [&](const KernelCase& c) {
            const KernelCoefs k = pickCoefs(rng, kFmtRgb32, kFmtPlanar420Interlaced);
            const int32_t w = c.width, l = c.lines;
            checkKernel(
                c, rng, {source(w, l)},
                {bytePlane(w, l), chroma420Plane(w, l), chroma420Plane(w, l)},
                [&](const Images& in, Images& out) {
                    expectRgb32ToPlanar420Interlaced(in, out, w, l, k);
                },
                [&](TestPicture& s, TestPicture& d) {
                    kernRgb32ToPlanar420InterlacedMmx(s.plane(0), d.planes(), w, l, s.pitch(0),
                                                      d.pitches(), k, flag);
                });
        });
    }
}

void checkRgbToPlanar420(bool rgb24, uint8_t useMmxExt) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    SCOPED_TRACE("useMmxExt " + std::to_string(useMmxExt));
    forEachCase(rng, [&](const KernelCase& c) {
        const KernelCoefs k = pickCoefs(rng, rgb24 ? kFmtRgb24 : kFmtRgb32, kFmtPlanar420);
        const int32_t w = c.width, l = c.lines;
        checkKernel(
            c, rng, {rgb24 ? rgb24Plane(w, l) : rgb32Plane(w, l)},
            {bytePlane(w, l), chroma420Plane(w, l), chroma420Plane(w, l)},
            [&](const Images& in, Images& out) { expectRgbToPlanar420(in, out, w, l, rgb24, k); },
            [&](TestPicture& s, TestPicture& d) {
                (rgb24 ? kernRgb24ToPlanar420Mmx : kernRgb32ToPlanar420Mmx)(
                    s.plane(0), d.planes(), w, l, s.pitch(0), d.pitches(), k, useMmxExt);
            });
    });
}

TEST(SimdRgbToPlanar420, Rgb32BlocksInFixedPointAndTheRestAsTheTwin) {
    for (uint8_t flag : flagValues()) checkRgbToPlanar420(false, flag);
}

TEST(SimdRgbToPlanar420, Rgb24BlocksInFixedPointAndTheRestAsTheTwin) {
    for (uint8_t flag : flagValues()) checkRgbToPlanar420(true, flag);
}

// A 32-bit source whose pitch is not a multiple of 4 (frames may carry one):
// the ends of the line pairs come from the same lines as the steps.
TEST(SimdRgbToPlanar420, SourcePitchesOffTheWordGrid) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    forCases(offGridPitchCases(), [&](const KernelCase& c) {
        const KernelCoefs k = pickCoefs(rng, kFmtRgb32, kFmtPlanar420);
        const int32_t w = c.width, l = c.lines;
        checkKernel(
            c, rng, {PlaneSpec::bytes(4 * w, l)},
            {bytePlane(w, l), chroma420Plane(w, l), chroma420Plane(w, l)},
            [&](const Images& in, Images& out) { expectRgbToPlanar420(in, out, w, l, false, k); },
            [&](TestPicture& s, TestPicture& d) {
                kernRgb32ToPlanar420Mmx(s.plane(0), d.planes(), w, l, s.pitch(0), d.pitches(), k,
                                        1);
            });
    });
}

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

TEST(SimdRgbToPlanar420, SingleBufferMatchesThePlaneArrays) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    const int32_t sizes[][2] = {{32, 16}, {64, 32}, {48, 6}, {38, 4}, {18, 2}};
    for (const auto& size : sizes) {
        const int32_t w = size[0], l = size[1];
        const KernelCoefs k = pickCoefs(rng, kFmtRgb32, kFmtPlanar420);
        std::vector<uint8_t> src(size_t(4) * w * l);
        rng.fill(src.data(), src.size());
        for (uint8_t flag : flagValues()) {
            expectFlatEqualsPlanar(
                rng, w, l, flat420(w, l),
                [&](uint8_t* const planes[4], const int32_t pitches[4]) {
                    kernRgb32ToPlanar420Mmx(src.data(), planes, w, l, 4 * w, pitches, k, flag);
                },
                [&](uint8_t* base, int32_t pitch) {
                    kernRgb32ToPlanar420FlatMmx(src.data(), base, w, l, 4 * w, pitch, k, flag);
                });
        }
    }
}

}  // namespace
}  // namespace tlx::test

namespace tlx::test {
namespace {

// Line counts through two groups of four and every count of lines after them.
TEST(SimdRgbToPlanar420, InterlacedFieldsInFixedPointAndTheRestAsTheTwin) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    checkRgb32ToPlanar420Interlaced(kernelCases(rng, 70, 11), rng, rgb32Plane);
}

TEST(SimdRgbToPlanar420, InterlacedSourcePitchesOffTheWordGrid) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    std::vector<KernelCase> cases = offGridPitchCases();
    for (KernelCase c : offGridPitchCases()) {
        c.lines += 4;
        cases.push_back(c);
    }
    checkRgb32ToPlanar420Interlaced(
        cases, rng, [](int32_t w, int32_t l) { return PlaneSpec::bytes(4 * w, l); });
}

// A 32 x 16 buffer: luma at the origin, Cb 512 bytes in, Cr 640, pitch 16.
TEST(SimdRgbToPlanar420, InterlacedSingleBufferMatchesThePlaneArrays) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    const int32_t sizes[][2] = {{32, 16}, {48, 8}, {38, 6}, {18, 2}};
    for (const auto& size : sizes) {
        const int32_t w = size[0], l = size[1];
        const KernelCoefs k = pickCoefs(rng, kFmtRgb32, kFmtPlanar420Interlaced);
        std::vector<uint8_t> src(size_t(4) * w * l);
        rng.fill(src.data(), src.size());
        for (uint8_t flag : flagValues()) {
            expectFlatEqualsPlanar(
                rng, w, l, flat420(w, l),
                [&](uint8_t* const planes[4], const int32_t pitches[4]) {
                    kernRgb32ToPlanar420InterlacedMmx(src.data(), planes, w, l, 4 * w, pitches, k,
                                                      flag);
                },
                [&](uint8_t* base, int32_t pitch) {
                    kernRgb32ToPlanar420InterlacedFlatMmx(src.data(), base, w, l, 4 * w, pitch, k,
                                                          flag);
                });
        }
    }
}

}  // namespace
}  // namespace tlx::test
