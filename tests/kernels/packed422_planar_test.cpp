#include <gtest/gtest.h>

#include "kernels/oracle.h"
#include "kernels/scalar/packed422_planar.h"

namespace tlx::test {
namespace {

using Images = std::array<Image, 4>;

void checkPackedToPlanar422(bool yuy2) {
    forEachKernelCase([&](const KernelCase& c, Rng& rng) {
        const int32_t w = c.width, l = c.lines;
        checkKernel(
            c, rng, {packed422Plane(w, l)},
            {bytePlane(w, l), chroma422Plane(w, l), chroma422Plane(w, l)},
            [&](const Images& in, Images& out) {
                // Whole pairs only.
                for (int32_t y = 0; y < l; ++y) {
                    for (int32_t x = 0; x + 2 <= w; x += 2) {
                        const Px p = packedAt(in[0], yuy2, x, y, w, l);
                        out[0].at(x, y) = p[1];
                        out[0].at(x + 1, y) = packedAt(in[0], yuy2, x + 1, y, w, l)[1];
                        out[1].at(x / 2, y) = p[0];
                        out[2].at(x / 2, y) = p[2];
                    }
                }
            },
            [&](TestPicture& s, TestPicture& d) {
                (yuy2 ? kernYuy2ToPlanar422 : kernUyvyToPlanar422)(s.plane(0), d.planes(), w, l,
                                                                   s.pitch(0), d.pitches());
            });
    });
}

TEST(PackedToPlanar, UyvyToPlanar422ConvertsWholePairs) { checkPackedToPlanar422(false); }
TEST(PackedToPlanar, Yuy2ToPlanar422ConvertsWholePairs) { checkPackedToPlanar422(true); }

void checkPackedToPlanar420(bool yuy2) {
    forEachKernelCase([&](const KernelCase& c, Rng& rng) {
        const int32_t w = c.width, l = c.lines;
        checkKernel(
            c, rng, {packed422Plane(w, l)},
            {bytePlane(w, l), chroma420Plane(w, l), chroma420Plane(w, l)},
            [&](const Images& in, Images& out) {
                for (int32_t y = 0; y < l; y += 2) {
                    for (int32_t x = 0; x + 2 <= w; x += 2) {
                        for (int32_t i = 0; i < 4; ++i)
                            if (y + i / 2 < l)
                                out[0].at(x + i % 2, y + i / 2) =
                                    packedAt(in[0], yuy2, x + i % 2, y + i / 2, w, l)[1];
                        // The chroma of each line comes with its odd pixel; a
                        // missing line counts 128.
                        const Px a = packedAt(in[0], yuy2, x + 1, y, w, l);
                        const Px b = packedAt(in[0], yuy2, x + 1, y + 1, w, l);
                        out[1].at(x / 2, y / 2) = uint8_t((a[0] + b[0]) / 2);
                        out[2].at(x / 2, y / 2) = uint8_t((a[2] + b[2]) / 2);
                    }
                }
            },
            [&](TestPicture& s, TestPicture& d) {
                (yuy2 ? kernYuy2ToPlanar420 : kernUyvyToPlanar420)(s.plane(0), d.planes(), w, l,
                                                                   s.pitch(0), d.pitches());
            });
    });
}

TEST(PackedToPlanar, UyvyToPlanar420AveragesLinePairs) { checkPackedToPlanar420(false); }
TEST(PackedToPlanar, Yuy2ToPlanar420AveragesLinePairs) { checkPackedToPlanar420(true); }

void checkPackedToPlanar420Interlaced(bool yuy2) {
    forEachKernelCase(
        [&](const KernelCase& c, Rng& rng) {
            const int32_t w = c.width, l = c.lines;
            checkKernel(
                c, rng, {packed422Plane(w, l)},
                {bytePlane(w, l), chroma420Plane(w, l), chroma420Plane(w, l)},
                [&](const Images& in, Images& out) {
                    // Every luma sample inside the picture is written.
                    for (int32_t y = 0; y < l; ++y)
                        for (int32_t x = 0; x < w; ++x)
                            out[0].at(x, y) = packedAt(in[0], yuy2, x, y, w, l)[1];
                    // Chroma line cl: field cl % 2, mean of luma lines o, o + 2.
                    for (int32_t cl = 0; 2 * cl < l; ++cl) {
                        const int32_t o = (cl / 2) * 4 + cl % 2;
                        for (int32_t x = 0; x < w; x += 2) {
                            const Px a = packedAt(in[0], yuy2, x + 1, o, w, l);
                            const Px b = packedAt(in[0], yuy2, x + 1, o + 2, w, l);
                            out[1].at(x / 2, cl) = uint8_t((a[0] + b[0]) / 2);
                            out[2].at(x / 2, cl) = uint8_t((a[2] + b[2]) / 2);
                        }
                    }
                },
                [&](TestPicture& s, TestPicture& d) {
                    (yuy2 ? kernYuy2ToPlanar420Interlaced : kernUyvyToPlanar420Interlaced)(
                        s.plane(0), d.planes(), w, l, s.pitch(0), d.pitches());
                });
        },
        70, 9);
}

TEST(PackedToPlanar, UyvyToPlanar420InterlacedAveragesWithinFields) {
    checkPackedToPlanar420Interlaced(false);
}
TEST(PackedToPlanar, Yuy2ToPlanar420InterlacedAveragesWithinFields) {
    checkPackedToPlanar420Interlaced(true);
}

void checkPlanar420ToPacked(bool yuy2) {
    forEachKernelCase([&](const KernelCase& c, Rng& rng) {
        const int32_t w = c.width, l = c.lines;
        checkKernel(
            c, rng, {bytePlane(w, l), chroma420Plane(w, l), chroma420Plane(w, l)},
            {packed422Plane(w, l)},
            [&](const Images& in, Images& out) {
                for (int32_t y = 0; y < l; ++y) {
                    for (int32_t x = 0; x < w; x += 2) {
                        const bool pair = x + 1 < w;
                        setPackedChroma(out[0], yuy2, x, y,
                                        pair ? in[1].at(x / 2, y / 2) : uint8_t(kChroma),
                                        pair ? in[2].at(x / 2, y / 2) : uint8_t(kChroma));
                        setPackedLuma(out[0], yuy2, x, y, in[0].at(x, y));
                        if (pair) setPackedLuma(out[0], yuy2, x + 1, y, in[0].at(x + 1, y));
                    }
                }
            },
            [&](TestPicture& s, TestPicture& d) {
                (yuy2 ? kernPlanar420ToYuy2 : kernPlanar420ToUyvy)(s.srcPlanes(), d.plane(0), w, l,
                                                                   s.pitches(), d.pitch(0));
            });
    });
}

TEST(PlanarToPacked, Planar420ToUyvyRepeatsChromaOverLinePairs) { checkPlanar420ToPacked(false); }
TEST(PlanarToPacked, Planar420ToYuy2RepeatsChromaOverLinePairs) { checkPlanar420ToPacked(true); }

TEST(PlanarToPacked, Yuv24ToUyvyAveragesPairsWithZeroPastTheLine) {
    forEachKernelCase([&](const KernelCase& c, Rng& rng) {
        const int32_t w = c.width, l = c.lines;
        checkKernel(
            c, rng, {rgb24Plane(w, l)}, {packed422Plane(w, l)},
            [&](const Images& in, Images& out) {
                for (int32_t y = 0; y < l; ++y) {
                    for (int32_t x = 0; x < w; x += 2) {
                        const Px p = rgb24At(in[0], x, y, w, l);  // Cb, Y, Cr
                        const Px q = rgb24At(in[0], x + 1, y, w, l);
                        setPackedChroma(out[0], false, x, y, uint8_t((p[0] + q[0]) / 2),
                                        uint8_t((p[2] + q[2]) / 2));
                        setPackedLuma(out[0], false, x, y, p[1]);
                        if (x + 1 < w) setPackedLuma(out[0], false, x + 1, y, q[1]);
                    }
                }
            },
            [&](TestPicture& s, TestPicture& d) {
                kernYuv24ToUyvy(s.plane(0), d.plane(0), w, l, s.pitch(0), d.pitch(0));
            });
    });
}

TEST(Block422, RoundTripRestoresWholeGroups) {
    Rng rng = Rng::forTest();
    const int32_t w = 32, l = 3;
    TestPicture block("block", {bytePlane(w, l), bytePlane(w, l), PlaneSpec::alias(1)}, Placement{},
                      rng);
    TestPicture uyvy("uyvy", {packed422Plane(w, l)}, Placement{true}, rng);
    TestPicture back("back", {bytePlane(w, l), bytePlane(w, l), PlaneSpec::alias(1)}, Placement{},
                     rng);
    block.randomize(rng);
    kernBlock422ToUyvy(block.srcPlanes(), uyvy.plane(0), w, l, block.pitches(), uyvy.pitch(0));
    kernUyvyToBlock422(uyvy.plane(0), back.planes(), w, l, uyvy.pitch(0), back.pitches());
    EXPECT_TRUE(back.matches(block.images()));
}

TEST(FlatForms, PackedToPlanarSingleBufferMatchesPlanarForms) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    for (int32_t w = 0; w <= 40; w += 2) {
        for (int32_t l = 0; l <= 6; l += 2) {
            TestPicture uyvy("uyvy", {packed422Plane(w, l)}, Placement{}, rng);
            uyvy.randomize(rng);
            const uint8_t* src = uyvy.plane(0);
            const int32_t sp = uyvy.pitch(0);
            expectFlatEqualsPlanar(
                rng, w, l, flat422(w, l),
                [&](uint8_t* const p[4], const int32_t q[4]) {
                    kernUyvyToPlanar422(src, p, w, l, sp, q);
                },
                [&](uint8_t* b, int32_t p) { kernUyvyToPlanar422Flat(src, b, w, l, sp, p); });
            expectFlatEqualsPlanar(
                rng, w, l, flat420(w, l),
                [&](uint8_t* const p[4], const int32_t q[4]) {
                    kernUyvyToPlanar420(src, p, w, l, sp, q);
                },
                [&](uint8_t* b, int32_t p) { kernUyvyToPlanar420Flat(src, b, w, l, sp, p); });
        }
    }
}

}  // namespace
}  // namespace tlx::test
