/*
 * Checks packed 4:2:2 kernels and the BT.601 pixel functions on small buffers with known answers.
 * Pictures go out and back through the byte swaps, hand-packed bytes pin the 10-bit field layout,
 * and guard bytes show that a refused width or format leaves the destination alone. The pixel
 * functions are held to floating-point formulas written out again here, over random words.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kernels/oracle.h"
#include "kernels/scalar/bt601.h"
#include "kernels/scalar/packed422_repack.h"

namespace tlx::test {
namespace {

// Every kernel against its arithmetic is in the registry
// (packed422_repack_registry.cpp); here round trips, worked values and the
// 10-bit kernel's status word.

TEST(PackedRepack, SwapsRoundTrip) {
    Rng rng = Rng::forTest();
    const int32_t w = 14, l = 3;
    TestPicture a("uyvy", {packed422Plane(w, l)}, Placement{}, rng);
    TestPicture b("yuy2", {packed422Plane(w, l)}, Placement{true}, rng);
    TestPicture back("back", {packed422Plane(w, l)}, Placement{}, rng);
    a.randomize(rng);
    kernUyvyToYuy2(a.plane(0), b.plane(0), w, l, a.pitch(0), b.pitch(0));
    kernYuy2ToUyvy(b.plane(0), back.plane(0), w, l, b.pitch(0), back.pitch(0));
    EXPECT_TRUE(back.matches(a.images()));
    const Matrix id = identityMatrix();
    kernUyvyToUyvyMatrix(a.plane(0), back.plane(0), w, l, a.pitch(0), back.pitch(0), id.m, id.o);
    EXPECT_TRUE(back.matches(a.images()));
}

// The status word says whether the width suited the kernel: whole groups of
// 8 pixels convert (0), any other width converts nothing (-1).
TEST(Uyvy10, StatusSaysWhetherTheWidthIsWholeGroups) {
    // One line of 72 pixels, 2 bytes each, and nine 20-byte output groups: room for every width
    // tried, the largest converted being 64. Width 0 counts as whole groups and returns 0.
    std::vector<uint8_t> src(2 * 72), dst(20 * 9);
    for (int32_t w = 0; w <= 70; ++w)
        EXPECT_EQ(kernUyvyToUyvy10(src.data(), dst.data(), w, 1, 2 * 72, 20 * 9),
                  w % 8 == 0 ? 0 : -1)
            << "width " << w;
}

TEST(Uyvy10, WorkedExample) {
    uint8_t src[16];
    for (int i = 0; i < 16; i += 4) {
        src[i] = 128;
        src[i + 1] = 16;
        src[i + 2] = 128;
        src[i + 3] = 235;
    }
    uint8_t dst[20] = {};
    EXPECT_EQ(kernUyvyToUyvy10(src, dst, 8, 1, 16, 20), 0);
    // Each field is 4 x the sample, lowest bits first. 940 (0x3AC) starts at bit 30, so its low
    // two bits, both 0, end byte 3 and the rest, 235, is byte 4, 0xEB.
    const uint8_t head[5] = {0x00, 0x02, 0x01, 0x20, 0xEB};
    EXPECT_EQ(0, std::memcmp(dst, head, 5));
    // Fields 512, 64, 512, 940 in the first 40 bits.
    uint64_t bits = 0;
    std::memcpy(&bits, dst, 8);
    EXPECT_EQ(bits & 0x3FF, 512u);
    EXPECT_EQ((bits >> 10) & 0x3FF, 64u);
    EXPECT_EQ((bits >> 20) & 0x3FF, 512u);
    EXPECT_EQ((bits >> 30) & 0x3FF, 940u);
    uint8_t untouched[20];
    std::memset(untouched, 0x5A, sizeof untouched);
    uint8_t wide[32] = {};
    // Width 12 holds one whole group, yet not even that group may be written.
    EXPECT_EQ(kernUyvyToUyvy10(wide, untouched, 12, 1, 32, 20), -1);
    for (uint8_t b : untouched) EXPECT_EQ(b, 0x5A);
}

// ---------------------------------------------------------------------------
constexpr int32_t kFormatRgb32 = 0;
constexpr int32_t kFormatYuva32 = 1;

TEST(Fixed601, WhiteBlackAndOtherFormats) {
    const uint8_t src[8] = {255, 255, 255, 7, 0, 0, 0, 9};
    uint8_t dst[8] = {};
    kernRgb32ToYuva32Fixed601(src, dst, 2, 1, 8, 8, kFormatRgb32, kFormatYuva32, 0);
    // In order Cb, Y, Cr, alpha. The chroma weights sum to zero, so white and black both give 128;
    // alpha 7 and 9 pass through.
    const uint8_t expected[8] = {128, 235, 128, 7, 128, 16, 128, 9};
    EXPECT_EQ(0, std::memcmp(dst, expected, 8));
    uint8_t untouched[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const uint8_t copy[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // One wrong code at a time, first the source, then the destination: either alone must stop the
    // conversion.
    kernRgb32ToYuva32Fixed601(src, untouched, 2, 1, 8, 8, 5, kFormatYuva32, 0);
    kernRgb32ToYuva32Fixed601(src, untouched, 2, 1, 8, 8, kFormatRgb32, 2, 0);
    EXPECT_EQ(0, std::memcmp(untouched, copy, 8));
    // The last word is not read.
    uint8_t again[8] = {};
    kernRgb32ToYuva32Fixed601(src, again, 2, 1, 8, 8, kFormatRgb32, kFormatYuva32, -12345);
    EXPECT_EQ(0, std::memcmp(again, expected, 8));
}

uint8_t truncLimit(double v) {
    const int32_t i = int32_t(v);
    return uint8_t(i < 0 ? 0 : i > 255 ? 255 : i);
}

TEST(Bt601Pixels, MatchTheirFormulas) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    EXPECT_EQ(rgbToYuv601Pixel(0x11000000u), 0x11801080u);
    EXPECT_EQ(yuvToRgb601Pixel(0x22801080u), 0x22000000u);
    for (int i = 0; i < 20000; ++i) {
        const Px p = bytesOf(rng.next());
        const double b = p[0], g = p[1], r = p[2];
        // The brackets fix the order of the double additions; another order can change a sum's
        // last bit, and with it the truncated byte.
        const Px yuv = {truncLimit(0.439 * b - (0.148 * r + 0.291 * g) + 128.5),
                        truncLimit((0.098 * b + 0.257 * r) + 0.504 * g + 16.5),
                        truncLimit((0.439 * r - 0.368 * g) - 0.071 * b + 128.5), p[3]};
        ASSERT_EQ(rgbToYuv601Pixel(word(p)), word(yuv));
        // The same random word is now read as Cb, Y, Cr. No half is added on this way back: Y 235
        // with neutral chroma gives 1.164 x 219 = 254.916, so 254.
        const int32_t u = p[0] - 128, yy = p[1] - 16, v = p[2] - 128;
        const Px rgb = {truncLimit(2.018 * u + 1.164 * yy),
                        truncLimit((1.164 * yy - 0.391 * u) - 0.813 * v),
                        truncLimit(1.596 * v + 1.164 * yy), p[3]};
        ASSERT_EQ(yuvToRgb601Pixel(word(p)), word(rgb));
    }
}

}  // namespace
}  // namespace tlx::test
