// The floating-point SSE kernel's steps against the end of its lines: both
// limit and truncate, so one colour gives one result across a line, halves
// included, and the engine's own transform gives the same bytes in both.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "cpu/cpu_info.h"
#include "engine/colour_matrix.h"
#include "engine/engine_format.h"
#include "kernels/simd/rgb32_yuva32_sse.h"
#include "support/kernel_harness.h"

namespace tlx {
namespace {

using Words = std::vector<uint32_t>;

bool sseHere() { return CpuInfo().hasSse(); }

// Converts a line of `width` copies of one pixel: 8 per step, the rest of
// the line after the last whole step.
Words lineOf(uint32_t pixel, int32_t width, const double m[4][4], const double o[2][4]) {
    const Words src(size_t(width), pixel);
    Words dst(size_t(width), 0xDEADBEEFu);
    kernRgb32ToYuva32Sse(reinterpret_cast<const uint8_t*>(src.data()),
                         reinterpret_cast<uint8_t*>(dst.data()), width, 1, 4 * width, 4 * width, m,
                         o);
    return dst;
}

// Component r of a result word.
uint32_t byteOf(uint32_t w, int r) { return (w >> (8 * r)) & 0xFF; }

TEST(SimdRgb32ToYuva32Sse, StepsAndLineEndsTruncateAlike) {
    if (!sseHere()) GTEST_SKIP() << "no SSE on this processor";
    // Cb := B + post, Y := G + post, Cr := R + post: each case's exact result
    // is its colour plus the post-offset.
    const double identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    struct Case {
        const char* what;
        uint8_t value;
        double post;
        uint32_t expected;
    };
    const Case cases[] = {
        {"100.4 + 0.5", 100, 0.9, 100},
        {"100.6 + 0.5", 100, 1.1, 101},
        // Rounding to nearest even would give 100 and 102.
        {"a half above an even value", 100, 0.5, 100},
        {"a half above an odd value", 101, 0.5, 101},
        {"below 0", 3, -3.5, 0},
        {"above 255", 250, 6.0, 255},
        {"just below 255", 254, 0.999, 254},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const double o[2][4] = {{0, 0, 0, 0}, {k.post, k.post, k.post, k.post}};
        const uint32_t v = k.value;
        const Words out = lineOf(v | v << 8 | v << 16 | v << 24, 15, identity, o);
        for (size_t x = 0; x < out.size(); ++x)
            for (int r = 0; r < 4; ++r) EXPECT_EQ(byteOf(out[x], r), k.expected) << x << " " << r;
    }
    // A NaN coefficient: 0 in the steps and at the line's end.
    double nan[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    nan[1][1] = std::numeric_limits<double>::quiet_NaN();
    const double half[2][4] = {{0, 0, 0, 0}, {0.5, 0.5, 0.5, 0.5}};
    for (const uint32_t w : lineOf(0x80402010u, 13, nan, half)) EXPECT_EQ(w, 0x80400010u);
    // Coefficients beyond the float range are infinities, not undefined casts.
    double huge[4][4] = {{1e300, 0, 0, 0}, {0, -1e300, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    for (const uint32_t w : lineOf(0x80402010u, 13, huge, half)) EXPECT_EQ(w, 0x804000FFu);
}

// The engine's Rgb32 to Yuva32 transform, colour by colour, in the steps and
// at the ends of lines: the same bytes for every colour.
TEST(SimdRgb32ToYuva32Sse, EngineTransformInStepsAndLineEnds) {
    if (!sseHere()) GTEST_SKIP() << "no SSE on this processor";
    ColourMatrix m = {};
    ColourOffsets o = {};
    buildMatrixForFormats(m, o, kFmtRgb32, kFmtYuva32);
#ifdef TLX_EXHAUSTIVE_TESTS
    const uint32_t colours = 1u << 24;
    const auto colour = [](uint32_t i) { return i; };
#else
    const uint32_t colours = 1u << 16;
    test::Rng rng = test::Rng::forTest();
    SCOPED_TRACE(rng.describe());
    Words drawn(colours);
    for (uint32_t& c : drawn) c = rng.next() & 0xFFFFFFu;
    const auto colour = [&](uint32_t i) { return drawn[i]; };
#endif
    // Every colour once in the steps (one line of whole steps) and once at a
    // line's end (lines of 7 pixels, below one step).
    const int32_t endWidth = 7;
    const uint32_t endLines = (colours + endWidth - 1) / endWidth;
    Words src(size_t(endLines) * endWidth, 0), steps(src.size()), ends(src.size());
    for (uint32_t i = 0; i < colours; ++i) src[i] = colour(i) | (i & 0xFFu) << 24;
    const int32_t stepped = int32_t(src.size() / 8 * 8);
    kernRgb32ToYuva32Sse(reinterpret_cast<const uint8_t*>(src.data()),
                         reinterpret_cast<uint8_t*>(steps.data()), stepped, 1, 4 * stepped,
                         4 * stepped, m, o);
    kernRgb32ToYuva32Sse(reinterpret_cast<const uint8_t*>(src.data()),
                         reinterpret_cast<uint8_t*>(ends.data()), endWidth, int32_t(endLines),
                         4 * endWidth, 4 * endWidth, m, o);
    for (uint32_t i = 0; i < uint32_t(stepped) && i < colours; ++i)
        ASSERT_EQ(steps[i], ends[i]) << "colour and alpha " << std::hex << src[i];
}

}  // namespace
}  // namespace tlx
