#include <gtest/gtest.h>

#include <vector>

#include "kernels/simd/yuva32_luma_uyvy_alpha.h"
#include "kernels/simd_yuv422_oracle.h"

namespace tlx::test {
namespace {

// Width 9: one step, then pixel 8 alone. Pixel x is (Y, Cb, Cr, A) =
// (x, 100 + x, 200 + x, 50 + x): the odd pixels' chroma never shows.
TEST(SimdYuva32LumaToUyvyAlpha, EvenPixelsGiveTheChroma) {
    std::vector<uint32_t> in(9);
    for (uint32_t x = 0; x < 9; ++x) in[x] = x | (100 + x) << 8 | (200 + x) << 16 | (50 + x) << 24;
    for (uint8_t flag : flagValues()) {
        std::vector<uint32_t> out(6, 0xEEEEEEEEu);
        std::vector<uint8_t> alpha(12, 0xEE);
        kernYuva32LumaToUyvyAlphaMmx(reinterpret_cast<const uint8_t*>(in.data()),
                                     reinterpret_cast<uint8_t*>(out.data()), alpha.data(), 9, 1, 36,
                                     24, 12, flag);
        const std::vector<uint32_t> units = {0x01C80064u, 0x03CA0266u, 0x05CC0468u,
                                             0x07CE066Au, 0xEED0086Cu, 0xEEEEEEEEu};
        EXPECT_EQ(units, out) << "useMmxExt " << int(flag);
        const std::vector<uint8_t> alphas = {50, 51, 52, 53, 54, 55, 56, 57, 58, 0xEE, 0xEE, 0xEE};
        EXPECT_EQ(alphas, alpha) << "useMmxExt " << int(flag);
    }
}

}  // namespace
}  // namespace tlx::test
