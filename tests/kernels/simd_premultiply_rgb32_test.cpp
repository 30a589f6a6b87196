#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kernels/premultiply_oracle.h"
#include "kernels/scalar/premultiply_rgb32.h"
#include "kernels/simd/premultiply_rgb32.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

// Every SIMD version of the two directions, with the width of its steps.
struct Version {
    const char* name;
    int32_t group;
    std::function<void(const uint8_t*, uint8_t*, int32_t, int32_t, int32_t, int32_t)> run;
};

const std::vector<Version>& premultiplyVersions() {
    static const std::vector<Version> v = {
        {"MMX plain", 2,
         [](const uint8_t* s, uint8_t* d, int32_t w, int32_t l, int32_t sp, int32_t dp) {
             kernRgb32ToRgb32PremulMmx(s, d, w, l, sp, dp, 0);
         }},
        {"MMX integer SSE", 8,
         [](const uint8_t* s, uint8_t* d, int32_t w, int32_t l, int32_t sp, int32_t dp) {
             kernRgb32ToRgb32PremulMmx(s, d, w, l, sp, dp, 1);
         }},
        {"SSE2", 16, kernRgb32ToRgb32PremulSse2},
    };
    return v;
}

// One line of `width` pixels (c, c, c, a) through a kernel; B of the first
// pixel (taken by the steps where the width allows one) and of the last
// (taken by the line's end where the width is not a whole number of steps).
struct Ends {
    int first, last;
};

template <class Run>
Ends runLine(Run&& run, int32_t width, uint8_t c, uint8_t a) {
    std::vector<uint32_t> line(size_t(width), word({c, c, c, a}));
    std::vector<uint32_t> out(line.size());
    run(reinterpret_cast<const uint8_t*>(line.data()), reinterpret_cast<uint8_t*>(out.data()),
        width, 1, 4 * width, 4 * width);
    for (uint32_t p : out) EXPECT_EQ(p >> 24, a) << "alpha passes unchanged";
    return {int(out.front() & 0xFF), int(out.back() & 0xFF)};
}

// The values named with the kernels: c = 1, A = 127 is where the truncated
// (c x A + 128) / 255 of the SSE2 line end rounds up; alpha 0 and 255.
TEST(SimdRgb32Premultiply, WorkedValues) {
    for (const Version& v : premultiplyVersions()) {
        SCOPED_TRACE(v.name);
        const int32_t width = v.group + 1;
        const Ends e = runLine(v.run, width, 1, 127);
        EXPECT_EQ(e.first, 0);
        EXPECT_EQ(e.last, v.group == 16 ? 1 : 0);
        const Ends black = runLine(v.run, width, 200, 0);
        EXPECT_EQ(black.first, 0);
        EXPECT_EQ(black.last, 0);
        const Ends opaque = runLine(v.run, width, 200, 255);
        EXPECT_EQ(opaque.first, 200);
        EXPECT_EQ(opaque.last, 200);
    }
}

// c = 11, A = 22 lies on a half: the steps' 16-bit table rule gives 127, the
// line end's exact form 128. A colour equal to its alpha gives 255, or 254
// where A x W[A] is below 65280 (A = 9, 254). A colour above its alpha is
// limited to 255 in the steps too, as in the line end.
TEST(SimdRgb32Unpremultiply, WorkedValues) {
    struct Case {
        uint8_t c, a;
        int steps, end;
    };
    const Case cases[] = {{11, 22, 127, 128},   {9, 9, 254, 255}, {254, 254, 254, 255},
                          {128, 128, 255, 255}, {200, 0, 0, 0},   {200, 255, 200, 200},
                          {255, 1, 255, 255},   {2, 1, 255, 255}, {0, 0, 0, 0}};
    for (const Case& t : cases) {
        SCOPED_TRACE(std::to_string(t.c) + " " + std::to_string(t.a));
        const Ends e = runLine(kernRgb32ToRgb32UnpremulSse2, 17, t.c, t.a);
        EXPECT_EQ(e.first, t.steps);
        EXPECT_EQ(e.last, t.end);
    }
}

#ifdef TLX_EXHAUSTIVE_TESTS
// Every (colour, alpha) pair: line A of a 256 x 256 picture holds the
// colours 0 to 255 with alpha A, converted by the steps; the same pairs one
// per line, converted by each line's end.
struct Sweep {
    std::vector<uint8_t> in, steps, ends;

    Sweep() : in(256 * 1024), steps(in.size()), ends(in.size()) {
        for (int32_t a = 0; a < 256; ++a)
            for (int32_t c = 0; c < 256; ++c) {
                uint8_t* p = &in[size_t(a) * 1024 + 4 * c];
                p[0] = uint8_t(c);
                p[1] = uint8_t(255 - c);
                p[2] = uint8_t(c ^ 0x5A);
                p[3] = uint8_t(a);
            }
    }

    template <class Run>
    void run(Run&& kernel) {
        kernel(in.data(), steps.data(), 256, 256, 1024, 1024);
        kernel(in.data(), ends.data(), 1, 65536, 4, 4);
    }

    // Byte k of pixel (c, a) against rule(sample, a).
    static ::testing::AssertionResult matches(const std::vector<uint8_t>& out, RgbRule rule) {
        for (int32_t a = 0; a < 256; ++a)
            for (int32_t c = 0; c < 256; ++c) {
                const size_t i = size_t(a) * 1024 + 4 * c;
                const int32_t samples[3] = {c, 255 - c, c ^ 0x5A};
                for (int k = 0; k < 3; ++k)
                    if (out[i + k] != rule(samples[k], a))
                        return ::testing::AssertionFailure()
                               << "colour " << samples[k] << ", alpha " << a << ": "
                               << int(out[i + k]) << ", expected " << int(rule(samples[k], a));
                if (out[i + 3] != a)
                    return ::testing::AssertionFailure() << "alpha " << a << " changed";
            }
        return ::testing::AssertionSuccess();
    }
};

TEST(SimdRgb32Premultiply, EveryColourAndAlphaPair) {
    Sweep s;
    for (const Version& v : premultiplyVersions()) {
        SCOPED_TRACE(v.name);
        s.run(v.run);
        EXPECT_TRUE(Sweep::matches(s.steps, refPremulRgbNearest));
        EXPECT_TRUE(
            Sweep::matches(s.ends, v.group == 16 ? refPremulRgbBiased : refPremulRgbNearest));
    }
    // The SSE2 line end is one above its steps at the 128 pairs where
    // c x A mod 255 is 127, and nowhere else.
    s.run(kernRgb32ToRgb32PremulSse2);
    int differ = 0;
    for (int32_t a = 0; a < 256; ++a)
        for (int32_t c = 0; c < 256; ++c) {
            const size_t i = size_t(a) * 1024 + 4 * c;
            if (s.steps[i] == s.ends[i]) continue;
            ++differ;
            EXPECT_EQ(s.ends[i], s.steps[i] + 1);
            EXPECT_EQ(c * a % 255, 127);
        }
    EXPECT_EQ(differ, 128);
}

TEST(SimdRgb32Unpremultiply, EveryColourAndAlphaPair) {
    Sweep s;
    s.run(kernRgb32ToRgb32UnpremulSse2);
    EXPECT_TRUE(Sweep::matches(s.steps, refUnpremulRgbWord));
    EXPECT_TRUE(Sweep::matches(s.ends, refUnpremulRgb));
    // On valid data (c <= A) the steps are never above the exact form and one
    // below it at 16,316 of the 32,895 pairs with A >= 1; a colour equal to its alpha
    // gives 255 or, where A x W[A] falls short of 65280, 254.
    int below = 0, valid = 0;
    for (int32_t a = 1; a < 256; ++a)
        for (int32_t c = 0; c <= a; ++c) {
            const size_t i = size_t(a) * 1024 + 4 * c;
            ++valid;
            const int d = int(s.ends[i]) - int(s.steps[i]);
            ASSERT_TRUE(d == 0 || d == 1) << c << " " << a;
            below += d;
            if (c == a) {
                EXPECT_EQ(s.steps[i], a * refReciprocalWord(a) < 65280 ? 254 : 255) << a;
            }
        }
    EXPECT_EQ(valid, 32895);
    EXPECT_EQ(below, 16316);
}
#endif

}  // namespace
}  // namespace tlx::test
