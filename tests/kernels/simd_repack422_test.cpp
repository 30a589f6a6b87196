#include <gtest/gtest.h>

#include <cstring>

#include "kernels/simd/repack422.h"

namespace tlx::test {
namespace {

// YUY2 to UYVY with an odd width: the last pair word, whose Cr belongs to the
// line's last pixel, is swapped whole; swapping back gives the line again.
TEST(SimdRepack422, OddWidthYuy2GetsItsLastChroma) {
    const uint8_t yuy2[] = {10, 20, 11, 21, 12, 22, 13, 23};  // Y0 Cb Y1 Cr, Y2 Cb Y3 Cr
    for (uint8_t flag : {0, 1}) {
        uint8_t uyvy[8], again[8];
        std::memset(uyvy, 0xEE, sizeof uyvy);
        kernUyvyToYuy2Mmx(yuy2, uyvy, 3, 1, 8, 8, 255, flag);
        const uint8_t want[] = {20, 10, 21, 11, 22, 12, 23, 13};
        EXPECT_EQ(0, std::memcmp(uyvy, want, 8)) << "useMmxExt " << int(flag);
        kernUyvyToYuy2Mmx(uyvy, again, 3, 1, 8, 8, 255, flag);
        EXPECT_EQ(0, std::memcmp(again, yuy2, 8));
    }
}

}  // namespace
}  // namespace tlx::test
