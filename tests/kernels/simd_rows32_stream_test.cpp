#include <gtest/gtest.h>

#include "kernels/oracle.h"
#include "kernels/simd/rows32_stream.h"

namespace tlx::test {
namespace {

using Images = std::array<Image, 4>;

// Every unit of every row, through the blocks of eight, the overlapping
// blocks of five and the single units; the answer is always 0.
TEST(SimdCopyRows32, StreamEightsCopiesEveryUnit) {
    forEachKernelCase([](const KernelCase& c, Rng& rng) {
        const int32_t w = c.width, l = c.lines;
        int32_t result = -1;
        checkKernel(
            c, rng, {rgb32Plane(w, l)}, {rgb32Plane(w, l)},
            [&](const Images& in, Images& out) { out[0] = in[0]; },
            [&](TestPicture& s, TestPicture& d) {
                result = kernCopyRows32StreamEightsMmx(s.plane(0), d.plane(0), w, l, s.pitch(0),
                                                       d.pitch(0));
            });
        EXPECT_EQ(result, 0);
    });
}

}  // namespace
}  // namespace tlx::test
