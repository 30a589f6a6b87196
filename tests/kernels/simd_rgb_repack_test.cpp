#include <gtest/gtest.h>

#include "kernels/repack_oracle.h"
#include "kernels/simd/rgb_repack.h"

namespace tlx::test {
namespace {

// Every pixel of every line, groups of 8 and the rest alike, with both loop
// copies; the 24-bit side at any pitch, the 32-bit side too.
TEST(SimdRgbRepack, Rgb32ToRgb24KeepsTheColourBytes) {
    for (uint8_t flag : flagValues()) {
        SCOPED_TRACE("useMmxExt " + std::to_string(flag));
        forEachKernelCase([&](const KernelCase& c, Rng& rng) {
            const int32_t w = c.width, l = c.lines;
            checkKernel(
                c, rng, {pixels32Bytes(w, l)}, {rgb24Plane(w, l)},
                [&](const Images& in, Images& out) { refRgb32ToRgb24(in, out, w, l); },
                [&](TestPicture& s, TestPicture& d) {
                    kernRgb32ToRgb24Mmx(s.plane(0), d.plane(0), w, l, s.pitch(0), d.pitch(0), flag);
                });
        });
    }
}

TEST(SimdRgbRepack, Rgb24ToRgb32AppendsTheFill) {
    for (uint8_t flag : flagValues()) {
        SCOPED_TRACE("useMmxExt " + std::to_string(flag));
        forEachKernelCase([&](const KernelCase& c, Rng& rng) {
            const int32_t w = c.width, l = c.lines;
            const uint8_t fill = rng.below(3) == 0 ? 255 : rng.byte();
            checkKernel(
                c, rng, {rgb24Plane(w, l)}, {pixels32Bytes(w, l)},
                [&](const Images& in, Images& out) { refRgb24ToRgb32(in, out, w, l, fill); },
                [&](TestPicture& s, TestPicture& d) {
                    kernRgb24ToRgb32Mmx(s.plane(0), d.plane(0), w, l, s.pitch(0), d.pitch(0), fill,
                                        flag);
                });
        });
    }
}

// A worked line of 13 pixels (one group of 8, then 5 alone): the group's
// three output words hold B0 G0 R0 B1 ... R7 in order, and the way back
// gives the pixels with the fill as alpha.
TEST(SimdRgbRepack, WorkedLineBothWays) {
    std::vector<uint8_t> rgb32(4 * 13), rgb24(3 * 13 + 2, 0xEE), back(4 * 13);
    for (int32_t x = 0; x < 13; ++x)
        for (int32_t b = 0; b < 4; ++b) rgb32[4 * x + b] = uint8_t(16 * x + b);
    for (uint8_t flag : {0, 1}) {
        kernRgb32ToRgb24Mmx(rgb32.data(), rgb24.data(), 13, 1, 0, 0, flag);
        for (int32_t x = 0; x < 13; ++x)
            for (int32_t b = 0; b < 3; ++b) ASSERT_EQ(rgb24[3 * x + b], 16 * x + b);
        EXPECT_EQ(rgb24[39], 0xEE);
        kernRgb24ToRgb32Mmx(rgb24.data(), back.data(), 13, 1, 0, 0, 0x5A, flag);
        for (int32_t x = 0; x < 13; ++x)
            for (int32_t b = 0; b < 4; ++b) EXPECT_EQ(back[4 * x + b], b < 3 ? 16 * x + b : 0x5A);
    }
}

}  // namespace
}  // namespace tlx::test
