/*
 * Holds truncToInt32 to the result of the SSE2 conversion instruction over signed zeros,
 * fractions, both ends of the range, infinities and NaN.
 */
#include "platform/numeric.h"

#include <emmintrin.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// What the processor's truncating conversion gives.
int32_t cvttsd2si(double v) { return _mm_cvttsd_si32(_mm_set_sd(v)); }

TEST(TruncToInt32, MatchesTheProcessorConversion) {
    const double inf = std::numeric_limits<double>::infinity();
    // 2147483647.999 still truncates to 2147483647, while 2147483648.0 is the first value too
    // large.
    const double cases[] = {
        0.0,           -0.0,
        0.5,           -0.5,
        1.9,           -1.9,
        4095.5,        -4095.5,
        2147483647.0,  2147483647.999,
        -2147483648.0, -2147483648.999,
        2147483648.0,  -2147483649.0,
        1e10,          -1e10,
        1e300,         -1e300,
        inf,           -inf,
        std::nan(""),  std::numeric_limits<double>::denorm_min(),
    };
    for (double v : cases) EXPECT_EQ(tlx::platform::truncToInt32(v), cvttsd2si(v)) << v;
}

TEST(TruncToInt32, OutOfRangeIsIntegerIndefinite) {
    // The static_asserts also require the function to work in constant expressions, which an
    // intrinsic call would not.
    static_assert(tlx::platform::truncToInt32(-7.99) == -7);
    static_assert(tlx::platform::truncToInt32(2147483648.0) == INT32_MIN);
    EXPECT_EQ(tlx::platform::truncToInt32(std::nan("")), INT32_MIN);
}

}  // namespace
