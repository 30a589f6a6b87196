// The vertical pass in SSE2 steps against the scalar loop it stands in for,
// byte for byte: every kind of table (reductions, and enlargements of each
// interpolation, held between neighbours or not), widths through every
// remainder of 16, planes of random, extreme and ramp samples, both line
// directions. Each output line is written into a guarded buffer, so a step
// that writes past the width shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "filter_table.h"
#include "resampler.h"
#include "support/kernel_harness.h"

namespace tlx::morfa {
namespace {

using tlx::test::Rng;

constexpr uint8_t kGuard = 0x5A;
constexpr int32_t kGuardBytes = 32;

struct Heights {
    int32_t in, out;
};

// Doubling (the chroma of 4:2:0 to 4:2:2), halving (the way back), and uneven ratios both
// ways, down to a single line.
const Heights kHeights[] = {{540, 1080}, {1080, 540}, {18, 36}, {36, 18}, {7, 3}, {3, 7},
                            {1, 2},      {2, 1},      {5, 16},  {64, 9},  {1, 5}};
const Interpolation kKinds[] = {Interpolation::Linear, Interpolation::CatmullRom,
                                Interpolation::Lanczos3};

// Samples that reach the ends of the rounding: random, all 0 or 255 per
// line, and lines alternating between the two.
void fillPlane(std::vector<uint8_t>& plane, int32_t width, int32_t lines, ptrdiff_t stride,
               int pattern, Rng& rng) {
    rng.fill(plane.data(), plane.size());
    for (int32_t y = 0; y < lines; ++y) {
        uint8_t* line = plane.data() + y * stride;
        for (int32_t x = 0; x < width; ++x) {
            if (pattern == 1) line[x] = (y % 2 == 0) ? 0 : 255;
            if (pattern == 2) line[x] = ((x + y) % 3 == 0) ? 255 : 0;
        }
    }
}

TEST(MorfaVerticalSteps, GiveTheScalarLoopsBytes) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    std::vector<int32_t> widths;
    for (int32_t w = 1; w <= 48; ++w) widths.push_back(w);
    for (int32_t w : {960, 961, 975, 1920}) widths.push_back(w);
    for (const Heights& h : kHeights) {
        for (Interpolation kind : kKinds) {
            const FilterTable table = buildFilterTable(h.in, h.out, kind);
            if (table.identity) continue;
            for (int32_t width : widths) {
                SCOPED_TRACE("heights " + std::to_string(h.in) + " to " + std::to_string(h.out) +
                             ", kind " + std::to_string(int(kind)) + ", width " +
                             std::to_string(width));
                const ptrdiff_t stride = width + int32_t(rng.below(20));
                std::vector<uint8_t> plane(size_t(stride) * size_t(h.in));
                fillPlane(plane, width, h.in, stride, int(rng.below(3)), rng);
                const bool bottomUp = rng.coin();
                const Plane src{bottomUp ? plane.data() + (h.in - 1) * stride : plane.data(),
                                bottomUp ? -stride : stride};
                std::vector<int32_t> sums(static_cast<size_t>(width));
                std::vector<uint8_t> expected(size_t(width) + 2 * kGuardBytes, kGuard);
                std::vector<uint8_t> actual(expected.size(), kGuard);
                // Lines spread over the output, the first and last included.
                for (int32_t y = 0; y < h.out; y += 1 + h.out / 40) {
                    verticalLineScalar(table, src, y, width, sums.data(),
                                       expected.data() + kGuardBytes);
                    verticalLineInSteps(table, src, y, width, sums.data(),
                                        actual.data() + kGuardBytes);
                    ASSERT_EQ(expected, actual) << "output line " << y;
                }
                const int32_t last = h.out - 1;
                verticalLineScalar(table, src, last, width, sums.data(),
                                   expected.data() + kGuardBytes);
                verticalLineInSteps(table, src, last, width, sums.data(),
                                    actual.data() + kGuardBytes);
                ASSERT_EQ(expected, actual) << "output line " << last;
            }
        }
    }
}

}  // namespace
}  // namespace tlx::morfa
