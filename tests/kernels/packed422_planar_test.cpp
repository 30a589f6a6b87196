#include <gtest/gtest.h>

#include "kernels/oracle.h"
#include "kernels/scalar/packed422_planar.h"

namespace tlx::test {
namespace {

using Images = std::array<Image, 4>;

// Packed 4:2:2 into planar 4:2:2 and 4:2:0 and planar 4:2:0 into packed 4:2:2,
// with their single-buffer forms, are registered with their SIMD versions
// (packed422_planar_registry.cpp).

void checkPackedToPlanar420Interlaced(bool yuy2) {
    forEachKernelCase(
        [&](const KernelCase& c, Rng& rng) {
            const int32_t w = c.width, l = c.lines;
            checkKernel(
                c, rng, {packed422Plane(w, l)},
                {bytePlane(w, l), chroma420Plane(w, l), chroma420Plane(w, l)},
                [&](const Images& in, Images& out) {
                    refPackedToPlanar420Interlaced(in, out, yuy2, w, l);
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

}  // namespace
}  // namespace tlx::test
