#include <gtest/gtest.h>

#include <cstring>

#include "kernels/oracle.h"
#include "kernels/scalar/packed422_rgb.h"

namespace tlx::test {
namespace {

// Every kernel against its arithmetic is in the registry
// (packed422_rgb_registry.cpp, uyvy_rgb32_registry.cpp,
// rgb32_uyvy_registry.cpp, rgb_repack_registry.cpp); here a worked value.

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
