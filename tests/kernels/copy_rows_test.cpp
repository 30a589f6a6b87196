#include <gtest/gtest.h>

#include "kernels/oracle.h"
#include "kernels/scalar/copy_rows.h"

namespace tlx::test {
namespace {

// The copy moves every picture byte of a plane of that shape and nothing else.
void checkCopy(KernCopyRowsFn* kernel, PlaneSpec (*plane)(int32_t w, int32_t l)) {
    forEachKernelCase([&](const KernelCase& c, Rng& rng) {
        checkKernel(
            c, rng, {plane(c.width, c.lines)}, {plane(c.width, c.lines)},
            [&](const auto& in, auto& out) { out[0] = in[0]; },
            [&](TestPicture& s, TestPicture& d) {
                kernel(s.plane(0), d.plane(0), c.width, c.lines, s.pitch(0), d.pitch(0));
            });
    });
}

// The 32-bit copy is registered with its SIMD versions.
TEST(CopyRows, Copy8MovesCountBytesPerLine) { checkCopy(kernCopyRows8, bytePlane); }

TEST(CopyRows, Fill8SetsCountBytesPerLine) {
    forEachKernelCase([&](const KernelCase& c, Rng& rng) {
        const uint8_t value = rng.byte();
        checkKernel(
            c, rng, {}, {bytePlane(c.width, c.lines)},
            [&](const auto&, auto& out) {
                std::fill(out[0].bytes.begin(), out[0].bytes.end(), value);
            },
            [&](TestPicture&, TestPicture& d) {
                kernFillRows8(d.plane(0), c.width, c.lines, d.pitch(0), value);
            });
    });
}

TEST(CopyRows, NegativeCountsDoNothing) {
    Rng rng = Rng::forTest();
    TestPicture src("source", {bytePlane(8, 3)}, Placement{}, rng);
    TestPicture dst("destination", {bytePlane(8, 3)}, Placement{true}, rng);
    src.randomize(rng);
    dst.randomize(rng);
    const auto before = dst.images();
    kernCopyRows8(src.plane(0), dst.plane(0), 8, -1, src.pitch(0), dst.pitch(0));
    kernCopyRows32(src.plane(0), dst.plane(0), -2, 3, src.pitch(0), dst.pitch(0));
    kernFillRows8(dst.plane(0), 8, -3, dst.pitch(0), 9);
    kernFillRows8(dst.plane(0), -8, 3, dst.pitch(0), 9);
    EXPECT_TRUE(dst.matches(before));
    EXPECT_TRUE(dst.intact());
}

}  // namespace
}  // namespace tlx::test
