#include <gtest/gtest.h>

#include <cstring>

#include "kernels/oracle.h"
#include "kernels/scalar/alpha_plane.h"

namespace tlx::test {
namespace {

using Images = std::array<Image, 4>;

// Every kernel against its arithmetic is in the registry
// (alpha_plane_registry.cpp, yuva32_uyvy_registry.cpp,
// yuva32_luma_uyvy_alpha_registry.cpp); here worked values.

TEST(AlphaPlane, WorkedExamples) {
    const uint8_t pixels[8] = {10, 100, 20, 7, 30, 110, 40, 9};
    uint8_t unit[4] = {};
    kernYuva32ToUyvy(pixels, unit, 2, 1, 8, 4);
    const uint8_t expectedUnit[4] = {10, 100, 20, 110};
    EXPECT_EQ(0, std::memcmp(unit, expectedUnit, 4));

    uint8_t split[8] = {};
    kernUyvyToYuva32(expectedUnit, split, 2, 1, 4, 8, 128);
    const uint8_t expectedSplit[8] = {10, 100, 20, 128, 10, 110, 20, 128};
    EXPECT_EQ(0, std::memcmp(split, expectedSplit, 8));

    // Alpha 128 about the chroma base: 129 and 127 stay, 255 gives 192, 0 gives 64.
    const uint8_t chroma[4] = {129, 16, 255, 16};
    uint8_t luma[8] = {};
    kernUyvyToYuva32LumaPremul(chroma, luma, 2, 1, 4, 8, 128);
    EXPECT_EQ(luma[1], 129);
    EXPECT_EQ(luma[2], 192);
    const uint8_t chroma2[4] = {127, 16, 0, 16};
    kernUyvyToYuva32LumaPremul(chroma2, luma, 2, 1, 4, 8, 128);
    EXPECT_EQ(luma[1], 127);
    EXPECT_EQ(luma[2], 64);

    // Alpha 0 premultiplies to black; alpha 255 copies.
    const uint8_t src[4] = {200, 90, 30, 250};
    const uint8_t alpha[2] = {0, 255};
    kernUyvyAlphaToYuva32LumaPremul(src, alpha, luma, 2, 1, 4, 2, 8);
    const uint8_t expectedLuma[8] = {16, 128, 128, 0, 250, 200, 30, 255};
    EXPECT_EQ(0, std::memcmp(luma, expectedLuma, 8));
}

}  // namespace
}  // namespace tlx::test
