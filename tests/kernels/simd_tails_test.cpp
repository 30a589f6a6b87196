// The double tails' two orders, computed two results per register, against
// their scalar statement, on values where the order of the sums or a rounding
// shows: large products that cancel, sums on and beside 0 and 255, -0,
// subnormals, infinities, NaN and values past the int32 range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kernels/simd/simd_tails.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

const double kSpecials[] = {0.0,
                            -0.0,
                            0.5,
                            1.0,
                            -1.0,
                            254.99999999999997,
                            255.0,
                            255.00000000000003,
                            4.9406564584124654e-324,
                            -2.2250738585072014e-308,
                            1e16,
                            -1e16,
                            3e9,
                            -3e9,
                            1e300,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};

double randomDouble(Rng& rng, double typical) {
    switch (rng.below(4)) {
    case 0: return kSpecials[rng.below(uint32_t(std::size(kSpecials)))];
    case 1: {
        // Any magnitude: products that swamp or cancel each other.
        const double mantissa = double(rng.next()) / 4294967296.0 + 0.5;
        const int exponent = int(rng.below(121)) - 60;
        return (rng.coin() ? -1.0 : 1.0) * std::ldexp(mantissa, exponent);
    }
    default: return (double(rng.next()) / 2147483648.0 - 1.0) * typical;
    }
}

Px bytesOf(uint32_t word) {
    return {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
}

TEST(SimdTails, PackedTailsKeepTheScalarOrder) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    for (int trial = 0; trial < 50000; ++trial) {
        KernelCoefs k{};
        for (auto& row : k.matrix)
            for (double& m : row) m = randomDouble(rng, 2.0);
        for (auto& row : k.offsets)
            for (double& o : row) o = randomDouble(rng, 300.0);
        Px in = {rng.byte(), rng.byte(), rng.byte(), rng.byte()};
        if (rng.coin()) {
            // Two products that cancel exactly, each far larger than the
            // third and the offset: every other order of the sums rounds
            // the small terms away.
            const int a = int(rng.below(3)), b = (a + 1 + int(rng.below(2))) % 3;
            in[b] = in[a];
            k.offsets[0][b] = k.offsets[0][a] = double(int(rng.below(64)) - 32);
            for (auto& row : k.matrix) {
                const double big =
                    std::ldexp(double(rng.below(1u << 20) + 1), 30 + int(rng.below(10)));
                row[a] = rng.coin() ? big : -big;
                row[b] = -row[a];
                row[3 - a - b] = randomDouble(rng, 2.0);
            }
            for (double& o : k.offsets[1]) o = (double(rng.next()) / 4294967296.0) * 300.0 - 20.0;
        }
        const uint32_t pixel =
            uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
        ASSERT_EQ(bytesOf(simd::tailPixelColumnOrder(pixel, k.matrix, k.offsets)),
                  refTailColumnOrder(in, k))
            << "trial " << trial;
        ASSERT_EQ(bytesOf(simd::tailPixelOffsetInner(pixel, k.matrix, k.offsets)),
                  refTailOffsetInner(in, k))
            << "trial " << trial;
    }
}

}  // namespace
}  // namespace tlx::test
