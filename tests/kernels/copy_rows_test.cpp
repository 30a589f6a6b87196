#include <gtest/gtest.h>

#include "kernels/oracle.h"
#include "kernels/scalar/copy_rows.h"

namespace tlx::test {
namespace {

TEST(CopyRows, Copy32MovesCountUnitsPerLine)
{
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    forEachCase(rng, [&](const KernelCase& c) {
        checkKernel(
            c, rng, {rgb32Plane(c.width, c.lines)}, {rgb32Plane(c.width, c.lines)},
            [&](const auto& in, auto& out) { out[0] = in[0]; },
            [&](TestPicture& s, TestPicture& d) {
                kernCopyRows32(s.plane(0), d.plane(0), c.width, c.lines, s.pitch(0), d.pitch(0));
            });
    });
}

TEST(CopyRows, Copy8MovesCountBytesPerLine)
{
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    forEachCase(rng, [&](const KernelCase& c) {
        checkKernel(
            c, rng, {bytePlane(c.width, c.lines)}, {bytePlane(c.width, c.lines)},
            [&](const auto& in, auto& out) { out[0] = in[0]; },
            [&](TestPicture& s, TestPicture& d) {
                kernCopyRows8(s.plane(0), d.plane(0), c.width, c.lines, s.pitch(0), d.pitch(0));
            });
    });
}

TEST(CopyRows, Fill8SetsCountBytesPerLine)
{
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    forEachCase(rng, [&](const KernelCase& c) {
        const uint8_t value = rng.byte();
        checkKernel(
            c, rng, {}, {bytePlane(c.width, c.lines)},
            [&](const auto&, auto& out) { std::fill(out[0].bytes.begin(), out[0].bytes.end(), value); },
            [&](TestPicture&, TestPicture& d) {
                kernFillRows8(d.plane(0), c.width, c.lines, d.pitch(0), value);
            });
    });
}

TEST(CopyRows, NegativeCountsDoNothing)
{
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

} // namespace
} // namespace tlx::test
