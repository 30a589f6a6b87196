#include <gtest/gtest.h>

#include <vector>

#include "kernels/simd/rgb_repack.h"

namespace tlx::test {
namespace {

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
