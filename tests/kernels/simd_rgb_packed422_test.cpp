#include <gtest/gtest.h>

#include <vector>

#include "engine/engine_format.h"
#include "kernels/simd/rgb_packed422.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

struct Kernel {
    const char* name;
    KernPackedCoefsFlagFn* fn;
    int32_t bytesPerPixel;
    bool yuy2;
};

const Kernel kKernels[] = {
    {"kernRgb32ToYuy2Mmx", kernRgb32ToYuy2Mmx, 4, true},
    {"kernRgb24ToUyvyMmx", kernRgb24ToUyvyMmx, 3, false},
    {"kernRgb24ToYuy2Mmx", kernRgb24ToYuy2Mmx, 3, true},
};

// One line of `width` pixels alternating a and b (three or four bytes each),
// converted with every flag value; the pair words as bytes, a fill of 0xA5
// where nothing was written. Every flag must give the same bytes.
std::vector<uint8_t> convertLine(const Kernel& kernel, const Px& a, const Px& b, int32_t width,
                                 const KernelCoefs& k) {
    std::vector<uint8_t> in;
    for (int32_t x = 0; x < width; ++x)
        for (int32_t c = 0; c < kernel.bytesPerPixel; ++c) in.push_back((x % 2 ? b : a)[c]);
    std::vector<uint8_t> first;
    for (uint8_t flag : flagValues()) {
        std::vector<uint8_t> out(size_t(4 * ((width + 1) / 2)), 0xA5);
        kernel.fn(in.data(), out.data(), width, 1, int32_t(in.size()), int32_t(out.size()), k,
                  flag);
        if (first.empty()) first = out;
        EXPECT_EQ(out, first) << kernel.name << " with useMmxExt " << int(flag);
    }
    return first;
}

// Bytes (Cb, Y0, Cr, Y1) of pair `pair` in the kernel's order.
std::vector<int> pairOf(const std::vector<uint8_t>& out, int32_t pair, bool yuy2) {
    const uint8_t* p = out.data() + 4 * pair;
    return yuy2 ? std::vector<int>{p[1], p[0], p[3], p[2]}
                : std::vector<int>{p[0], p[1], p[2], p[3]};
}

// The cases named with the kernels: rows (B, G, R, A), offsets row 0 zero
// (`pre` where given) and row 1 (128.5, 16.5, 128.5, 0.5). Width 8 is one
// step; width 2 goes to the row tail, where the RGB24-to-YUY2 pair takes the
// truncating mean of its two pixels' chroma and the others the even pixel's.
TEST(SimdRgbToPacked422, RoundingLimitsChromaAndOffsets) {
    struct Case {
        const char* what;
        double cb[4], y[4], cr[4];
        double pre;
        Px a, b;
        int32_t width;
        int expected[3][4];  // (Cb, Y0, Cr, Y1) for the kernels in kKernels' order
    };
    const Case cases[] = {
        {"luma rounds halves up",
         {},
         {0, 0.5, 0, 0},
         {},
         0,
         {0, 1, 0, 0},
         {0, 3, 0, 0},
         8,
         {{128, 17, 128, 18}, {128, 17, 128, 18}, {128, 17, 128, 18}}},
        {"negative halves round up too",
         {},
         {0, -0.5, 0, 0},
         {},
         0,
         {0, 1, 0, 0},
         {0, 3, 0, 0},
         8,
         {{128, 16, 128, 15}, {128, 16, 128, 15}, {128, 16, 128, 15}}},
        {"no limit to 1..254",
         {},
         {0, 1, 0, 0},
         {},
         0,
         {0, 238, 0, 0},
         {0, 255, 0, 0},
         8,
         {{128, 254, 128, 255}, {128, 254, 128, 255}, {128, 254, 128, 255}}},
        {"the pair's mean rounded once",
         {-1, 0, 0, 0},
         {},
         {},
         0,
         {1, 0, 0, 0},
         {2, 0, 0, 0},
         8,
         {{127, 16, 128, 16}, {127, 16, 128, 16}, {127, 16, 128, 16}}},
        {"the row tail's chroma",
         {-1, 0, 0, 0},
         {},
         {},
         0,
         {1, 0, 0, 0},
         {2, 0, 0, 0},
         2,
         {{127, 16, 128, 16}, {127, 16, 128, 16}, {126, 16, 128, 16}}},
        {"input offsets reach the steps' luma only",
         {1, 0, 0, 0},
         {0, 1, 0, 0},
         {0, 0, 1, 0},
         -16,
         {50, 60, 70, 0},
         {50, 60, 70, 0},
         8,
         {{178, 60, 198, 60}, {178, 60, 198, 60}, {178, 60, 198, 60}}},
        {"the row tail applies them to every output",
         {1, 0, 0, 0},
         {0, 1, 0, 0},
         {0, 0, 1, 0},
         -16,
         {50, 60, 70, 0},
         {50, 60, 70, 0},
         2,
         {{162, 60, 182, 60}, {162, 60, 182, 60}, {162, 60, 182, 60}}},
        // Column 3: RGB32 alpha bytes enter the steps' luma (through A + P1)
        // and chroma; a 24-bit pixel's lane 3 is 0, so the luma sees P1 only.
        {"column 3 in the steps",
         {0, 0, 0, 1},
         {0, 0, 0, 1},
         {},
         -16,
         {0, 0, 0, 100},
         {0, 0, 0, 100},
         8,
         {{228, 100, 128, 100}, {128, 0, 128, 0}, {128, 0, 128, 0}}},
        {"the row tail ignores column 3",
         {0, 0, 0, 1},
         {0, 0, 0, 1},
         {},
         -16,
         {0, 0, 0, 100},
         {0, 0, 0, 100},
         2,
         {{128, 16, 128, 16}, {128, 16, 128, 16}, {128, 16, 128, 16}}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        const Matrix mx = withYcbcrOffsets(rowsMatrix(t.cb, t.y, t.cr), t.pre);
        const KernelCoefs k = coefsFor(kFmtRgb32, kFmtYuy2, mx);
        for (int i = 0; i < 3; ++i) {
            const Kernel& kernel = kKernels[i];
            const std::vector<uint8_t> out = convertLine(kernel, t.a, t.b, t.width, k);
            EXPECT_EQ(pairOf(out, 0, kernel.yuy2),
                      std::vector<int>(t.expected[i], t.expected[i] + 4))
                << kernel.name;
        }
    }
}

// The last pixels of a line, all black with the identity-like rows (Y 16,
// Cb and Cr 128 everywhere): width 9 is one step and pixel 8 alone, width 10
// a step and one pair, width 1 the tail only. 0xA5 is what was not written.
TEST(SimdRgbToPacked422, LastPixelsOfALine) {
    const Matrix mx = withYcbcrOffsets(identityMatrix(), 0);
    const KernelCoefs k = coefsFor(kFmtRgb32, kFmtYuy2, mx);
    const Px black = {0, 0, 0, 0};
    struct Case {
        int32_t width;
        std::vector<int> lastWord[3];  // bytes in memory order, kKernels' order
    };
    const Case cases[] = {
        {9, {{16, 128, 0, 128}, {128, 16, 128, 0xA5}, {0xA5, 0xA5, 0xA5, 0xA5}}},
        {10, {{16, 128, 16, 128}, {128, 16, 128, 16}, {16, 128, 16, 128}}},
        {1, {{16, 128, 0, 128}, {128, 16, 128, 0xA5}, {0xA5, 0xA5, 0xA5, 0xA5}}},
    };
    for (const Case& t : cases)
        for (int i = 0; i < 3; ++i) {
            const std::vector<uint8_t> out = convertLine(kKernels[i], black, black, t.width, k);
            EXPECT_EQ(std::vector<int>(out.end() - 4, out.end()), t.lastWord[i])
                << kKernels[i].name << ", width " << t.width;
        }
}

}  // namespace
}  // namespace tlx::test
