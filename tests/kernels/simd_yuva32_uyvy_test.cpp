#include <gtest/gtest.h>

#include <algorithm>

#include "kernels/repack_oracle.h"
#include "kernels/simd/yuva32_uyvy.h"

namespace tlx::test {
namespace {

// The SSE2 steps: aligned planes and pitches, the alpha lines ending at a
// guard page. Whole steps of 8 pixels run in SSE2 and the rest of each line
// pair by pair, so no width reads an alpha byte past its line or writes past
// the destination's; the bytes are those of the integer path.
TEST(SimdYuva32Uyvy, LumaFirstSse2StepsStayInsideTheLine) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    const auto roundUp16 = [](int32_t n) { return (n + 15) / 16 * 16; };
    for (int32_t w = 1; w <= 40; ++w)
        for (int32_t l = 1; l <= 3; ++l) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(l));
            const int32_t uyvyRow = 4 * ((w + 1) / 2), dstRow = 4 * w;
            const int32_t uyvyPitch = roundUp16(std::max(uyvyRow, 2 * ((w + 7) / 8 * 8)));
            const int32_t dstPitch = roundUp16(dstRow);
            const auto gapTo = [](int32_t pitch, int32_t row) {
                return pitch > row ? pitch - row : 16;
            };
            TestPicture uyvy("uyvy", {packed422Plane(w, l)},
                             Placement{false, Anchor::Start, 0, gapTo(uyvyPitch, uyvyRow)}, rng);
            TestPicture alpha("alpha", {bytePlane(w, l)}, Placement{false, Anchor::End, 0, 3}, rng);
            TestPicture dst("destination", {rgb32Plane(w, l)},
                            Placement{false, Anchor::Start, 0, gapTo(dstPitch, dstRow)}, rng);
            ASSERT_EQ(uyvy.pitch(0) % 16, 0);
            ASSERT_EQ(dst.pitch(0) % 16, 0);
            uyvy.randomize(rng);
            alpha.randomize(rng);
            dst.randomize(rng);
            Images in = uyvy.images();
            in[3] = alpha.images()[0];
            Images expected = dst.images();
            refUyvyAlphaToYuva32Luma(in, expected, w, l);
            ASSERT_TRUE(checkedCall(
                [&] {
                    kernUyvyAlphaToYuva32LumaSse2(uyvy.plane(0), alpha.plane(0), dst.plane(0), w, l,
                                                  uyvy.pitch(0), alpha.pitch(0), dst.pitch(0), 1);
                },
                {&uyvy, &alpha, &dst}));
            ASSERT_TRUE(dst.matches(expected));
        }
}

}  // namespace
}  // namespace tlx::test
