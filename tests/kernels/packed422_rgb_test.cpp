#include <gtest/gtest.h>

#include <cstring>

#include "kernels/oracle.h"
#include "kernels/scalar/packed422_rgb.h"

namespace tlx::test {
namespace {

using Images = std::array<Image, 4>;

// Packed 4:2:2 to RGB24 and RGB32, and RGB32 to UYVY, are registered with
// their SIMD versions.

// A pair cut by the end of the line is completed with an all-zero pixel;
// kernRgb24ToYuy2 alone writes that pair's odd luma (of black).
void checkRgbToPacked(bool rgb24, bool yuy2) {
    forEachMatrixCase([&](const KernelCase& c, Rng& rng, const Matrix& mx) {
        const int32_t w = c.width, l = c.lines;
        checkKernel(
            c, rng, {rgb24 ? rgb24Plane(w, l) : rgb32Plane(w, l)}, {packed422Plane(w, l)},
            [&](const Images& in, Images& out) {
                refRgbToPacked(in[0], out[0], w, l, rgb24, yuy2, rgb24 && yuy2, mx);
            },
            [&](TestPicture& s, TestPicture& d) {
                KernPackedMatrixFn* fn =
                    rgb24 ? (yuy2 ? kernRgb24ToYuy2 : kernRgb24ToUyvy) : kernRgb32ToYuy2;
                fn(s.plane(0), d.plane(0), w, l, s.pitch(0), d.pitch(0), mx.m, mx.o);
            });
    });
}

TEST(RgbToPacked, Rgb32ToYuy2AveragesPairs) { checkRgbToPacked(false, true); }
TEST(RgbToPacked, Rgb24ToUyvyAveragesPairs) { checkRgbToPacked(true, false); }
TEST(RgbToPacked, Rgb24ToYuy2WritesWholeUnits) { checkRgbToPacked(true, true); }

TEST(RgbRepack, Rgb24ToRgb32AddsTheFillAlpha) {
    forEachKernelCase([&](const KernelCase& c, Rng& rng) {
        const uint8_t fill = rng.byte();
        const int32_t w = c.width, l = c.lines;
        checkKernel(
            c, rng, {rgb24Plane(w, l)}, {rgb32Plane(w, l)},
            [&](const Images& in, Images& out) {
                for (int32_t y = 0; y < l; ++y)
                    for (int32_t x = 0; x < w; ++x)
                        out[0].setUnit(x, y,
                                       word({in[0].at(3 * x, y), in[0].at(3 * x + 1, y),
                                             in[0].at(3 * x + 2, y), fill}));
            },
            [&](TestPicture& s, TestPicture& d) {
                kernRgb24ToRgb32(s.plane(0), d.plane(0), w, l, s.pitch(0), d.pitch(0), fill);
            });
    });
}

TEST(RgbRepack, Rgb32ToRgb24DropsAlpha) {
    forEachKernelCase([&](const KernelCase& c, Rng& rng) {
        const int32_t w = c.width, l = c.lines;
        checkKernel(
            c, rng, {rgb32Plane(w, l)}, {rgb24Plane(w, l)},
            [&](const Images& in, Images& out) {
                for (int32_t y = 0; y < l; ++y)
                    for (int32_t x = 0; x < w; ++x)
                        for (int i = 0; i < 3; ++i)
                            out[0].at(3 * x + i, y) = in[0].at(4 * x + i, y);
            },
            [&](TestPicture& s, TestPicture& d) {
                kernRgb32ToRgb24(s.plane(0), d.plane(0), w, l, s.pitch(0), d.pitch(0));
            });
    });
}

TEST(PackedToRgb, IdentitySplitsAUnitIntoTwoWords) {
    const Matrix id = identityMatrix();
    const uint8_t unit[4] = {10, 100, 20, 110};
    uint8_t out[8] = {};
    kernUyvyToRgb32(unit, out, 2, 1, 4, 8, 77, id.m, id.o);
    const uint8_t expected[8] = {10, 100, 20, 77, 10, 110, 20, 77};
    EXPECT_EQ(0, std::memcmp(out, expected, 8));
}

}  // namespace
}  // namespace tlx::test
