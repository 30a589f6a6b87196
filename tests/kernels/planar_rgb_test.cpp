#include <gtest/gtest.h>

#include <cstring>

#include "kernels/oracle.h"
#include "kernels/scalar/planar_rgb.h"

namespace tlx::test {
namespace {

using Images = std::array<Image, 4>;

// ---------------------------------------------------------------------------
// Planar YUV to Rgb32.

// Planar 4:2:0 progressive into RGB32 is registered with its SIMD versions.
TEST(PlanarToRgb, Planar420InterlacedTakesEachFieldsChromaLines) {
    forEachMatrixCase([&](const KernelCase& c, Rng& rng, const Matrix& mx) {
        const int32_t w = c.width, l = c.lines;
        checkKernel(
            c, rng, {bytePlane(w, l), chroma420Plane(w, l), chroma420Plane(w, l)},
            {rgb32Plane(w, l)},
            [&](const Images& in, Images& out) { refPlanar420ToRgb32(in, out[0], w, l, true, mx); },
            [&](TestPicture& s, TestPicture& d) {
                kernPlanar420InterlacedToRgb32(s.srcPlanes(), d.plane(0), w, l, s.pitches(),
                                               d.pitch(0), mx.m, mx.o);
            });
    });
}

TEST(PlanarToRgb, Planar411CutGroupTakesNeutralChromaAndNothingPastTheLine) {
    forEachMatrixCase([&](const KernelCase& c, Rng& rng, const Matrix& mx) {
        const int32_t w = c.width, l = c.lines;
        checkKernel(
            c, rng, {bytePlane(w, l), chroma411Plane(w, l), chroma411Plane(w, l)},
            {rgb32Plane(w, l)},
            [&](const Images& in, Images& out) {
                for (int32_t y = 0; y < l; ++y) {
                    for (int32_t x = 0; x < w; ++x) {
                        const int32_t g = x / 4;
                        const bool whole = 4 * g + 3 < w;
                        const Px px = {whole ? in[1].at(g, y) : uint8_t(kChroma), in[0].at(x, y),
                                       whole ? in[2].at(g, y) : uint8_t(kChroma), 0};
                        out[0].setUnit(x, y, word(refTransform(px, mx)));
                    }
                }
            },
            [&](TestPicture& s, TestPicture& d) {
                kernPlanar411ToRgb32(s.srcPlanes(), d.plane(0), w, l, s.pitches(), d.pitch(0), mx.m,
                                     mx.o);
            });
    });
}

// ---------------------------------------------------------------------------
// RGB to planar YUV. Pixels past the picture are all-zero RGB through the
// matrix.

// Pixels past the picture are all-zero RGB through the matrix. Into planar
// 4:2:0, progressive and interlaced, the kernels are registered with their
// SIMD versions.

using RgbAt = Px (*)(const Image&, int32_t, int32_t, int32_t, int32_t);

TEST(RgbToPlanar, Rgb32ToPlanar411AveragesGroupsOfFour) {
    forEachMatrixCase([&](const KernelCase& c, Rng& rng, const Matrix& mx) {
        const int32_t w = c.width, l = c.lines;
        checkKernel(
            c, rng, {rgb32Plane(w, l)},
            {bytePlane(w, l), chroma411Plane(w, l), chroma411Plane(w, l)},
            [&](const Images& in, Images& out) {
                for (int32_t y = 0; y < l; ++y) {
                    for (int32_t x = 0; x < w; ++x)
                        out[0].at(x, y) = refTransform(rgb32At(in[0], x, y, w, l), mx)[1];
                    for (int32_t g = 0; 4 * g < w; ++g) {
                        int32_t cb = 0, cr = 0;
                        for (int32_t i = 0; i < 4; ++i) {
                            const Px t = refTransform(rgb32At(in[0], 4 * g + i, y, w, l), mx);
                            cb += t[0];
                            cr += t[2];
                        }
                        out[1].at(g, y) = uint8_t(cb / 4);
                        out[2].at(g, y) = uint8_t(cr / 4);
                    }
                }
            },
            [&](TestPicture& s, TestPicture& d) {
                kernRgb32ToPlanar411(s.plane(0), d.planes(), w, l, s.pitch(0), d.pitches(), mx.m,
                                     mx.o);
            });
    });
}

// Block422 (one chroma plane behind slots 1 and 2, Cb then Cr per group of
// 16 pixels); planar 4:2:2, the twin of the SIMD kernels, is in the registry.
TEST(RgbToPlanar, Rgb32ToBlock422WritesChromaInBlockOrder) {
    forEachMatrixCase([&](const KernelCase& c, Rng& rng, const Matrix& mx) {
        const int32_t w = c.width, l = c.lines;
        checkKernel(
            c, rng, {rgb32Plane(w, l)}, {bytePlane(w, l), bytePlane(w, l), PlaneSpec::alias(1)},
            [&](const Images& in, Images& out) {
                refRgbToPlanar422(in[0], out, w, l, false, true, mx);
            },
            [&](TestPicture& s, TestPicture& d) {
                kernRgb32ToBlock422(s.plane(0), d.planes(), w, l, s.pitch(0), d.pitches(), mx.m,
                                    mx.o);
            });
    });
}

TEST(RgbToPlanar, ByValueFormsReadOnlyTheBlocksDoubles) {
    struct Block {
        int16_t words[64];  // stands for the fixed-point words, never read
        double matrix[4][4];
        double offsets[2][4];
    };
    Rng rng = Rng::forTest();
    const Matrix mx = rgbToYuvMatrix();
    Block block;
    for (int16_t& v : block.words) v = int16_t(rng.next());
    std::memcpy(block.matrix, mx.m, sizeof mx.m);
    std::memcpy(block.offsets, mx.o, sizeof mx.o);
    for (bool rgb24 : {false, true}) {
        const int32_t w = 9, l = 5;
        TestPicture src("source", {rgb24 ? rgb24Plane(w, l) : rgb32Plane(w, l)}, Placement{}, rng);
        TestPicture a("by pointer", {bytePlane(w, l), chroma420Plane(w, l), chroma420Plane(w, l)},
                      Placement{}, rng);
        TestPicture b("by value", {bytePlane(w, l), chroma420Plane(w, l), chroma420Plane(w, l)},
                      Placement{true}, rng);
        src.randomize(rng);
        if (rgb24) {
            kernRgb24ToPlanar420(src.plane(0), a.planes(), w, l, src.pitch(0), a.pitches(), mx.m,
                                 mx.o);
            kernRgb24ToPlanar420ByValue(src.plane(0), b.planes(), w, l, src.pitch(0), b.pitches(),
                                        block);
        } else {
            kernRgb32ToPlanar420(src.plane(0), a.planes(), w, l, src.pitch(0), a.pitches(), mx.m,
                                 mx.o);
            kernRgb32ToPlanar420ByValue(src.plane(0), b.planes(), w, l, src.pitch(0), b.pitches(),
                                        block);
        }
        EXPECT_TRUE(b.matches(a.images()));
    }
}

// ---------------------------------------------------------------------------
// Single-buffer forms, with the pitch equal to the width (where the layouts
// are defined): the same bytes as the planar form on planes laid end to end.
// Those into planar 4:2:0, progressive and interlaced, are registered with
// their SIMD versions.

TEST(FlatForms, SingleBufferKernelsMatchTheirPlanarForms) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    for (int32_t w = 0; w <= 40; w += 4) {
        for (int32_t l = 0; l <= 8; l += 2) {
            const Matrix mx = pickMatrix(rng);
            TestPicture rgb("rgb", {rgb32Plane(w, l)}, Placement{}, rng);
            TestPicture outA("planar out", {rgb32Plane(w, l)}, Placement{}, rng);
            TestPicture outB("flat out", {rgb32Plane(w, l)}, Placement{}, rng);
            rgb.randomize(rng);
            const uint8_t* src = rgb.plane(0);
            const int32_t sp = rgb.pitch(0);
            expectFlatEqualsPlanar(
                rng, w, l, flat411(w, l),
                [&](uint8_t* const p[4], const int32_t q[4]) {
                    kernRgb32ToPlanar411(src, p, w, l, sp, q, mx.m, mx.o);
                },
                [&](uint8_t* b, int32_t p) {
                    kernRgb32ToPlanar411Flat(src, b, w, l, sp, p, mx.m, mx.o);
                });
            // The reading form: the same guarded buffer read both ways.
            {
                const FlatShape shape = flat420(w, l);
                TestPicture buffer("flat source", {PlaneSpec::bytes(shape.bytes, 1)}, Placement{},
                                   rng);
                buffer.randomize(rng);
                const uint8_t* base = buffer.plane(0);
                const uint8_t* planes[4] = {base, base + shape.cb, base + shape.cr, nullptr};
                const int32_t pitches[4] = {w, shape.chromaPitch, shape.chromaPitch, 0};
                kernPlanar420InterlacedToRgb32(planes, outA.plane(0), w, l, pitches, outA.pitch(0),
                                               mx.m, mx.o);
                ASSERT_TRUE(checkedCall(
                    [&] {
                        kernPlanar420InterlacedToRgb32Flat(base, outB.plane(0), w, l, w,
                                                           outB.pitch(0), mx.m, mx.o);
                    },
                    {&buffer, &outB}));
                EXPECT_TRUE(outB.matches(outA.images()));
            }
        }
    }
}

}  // namespace
}  // namespace tlx::test
