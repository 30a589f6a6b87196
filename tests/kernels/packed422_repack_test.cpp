#include <gtest/gtest.h>

#include <cstring>

#include "kernels/oracle.h"
#include "kernels/scalar/bt601.h"
#include "kernels/scalar/packed422_repack.h"

namespace tlx::test {
namespace {

using Images = std::array<Image, 4>;

// The grey form and the UYVY matrix change are registered with their SIMD
// versions.
enum class Repack { UyvyToYuy2, Yuy2ToUyvy };

void checkRepack(Repack kind) {
    const bool srcYuy2 = kind == Repack::Yuy2ToUyvy;
    const bool dstYuy2 = kind == Repack::UyvyToYuy2;
    forEachKernelCase([&](const KernelCase& c, Rng& rng) {
        const int32_t w = c.width, l = c.lines;
        checkKernel(
            c, rng, {packed422Plane(w, l)}, {packed422Plane(w, l)},
            [&](const Images& in, Images& out) {
                for (int32_t y = 0; y < l; ++y) {
                    for (int32_t x = 0; x + 2 <= w; x += 2) {
                        const Px p = packedAt(in[0], srcYuy2, x, y, w, l);
                        const Px q = packedAt(in[0], srcYuy2, x + 1, y, w, l);
                        setPackedChroma(out[0], dstYuy2, x, y, p[0], p[2]);
                        setPackedLuma(out[0], dstYuy2, x, y, p[1]);
                        setPackedLuma(out[0], dstYuy2, x + 1, y, q[1]);
                    }
                }
            },
            [&](TestPicture& s, TestPicture& d) {
                KernPackedFn* fn = kind == Repack::UyvyToYuy2 ? kernUyvyToYuy2 : kernYuy2ToUyvy;
                fn(s.plane(0), d.plane(0), w, l, s.pitch(0), d.pitch(0));
            });
    });
}

TEST(PackedRepack, UyvyToYuy2SwapsWholePairs) { checkRepack(Repack::UyvyToYuy2); }
TEST(PackedRepack, Yuy2ToUyvySwapsWholePairs) { checkRepack(Repack::Yuy2ToUyvy); }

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

// 10-bit packing: a little-endian stream of 10-bit fields, each 4 x sample.
TEST(Uyvy10, PacksSixteenSamplesIntoTwentyBytes) {
    forEachKernelCase([&](const KernelCase& c, Rng& rng) {
        const int32_t w = c.width, l = c.lines;
        const bool converts = w % 8 == 0;
        int32_t status = 0;
        checkKernel(
            c, rng, {packed422Plane(w, l)}, {PlaneSpec::bytes((w + 7) / 8 * 20, l)},
            [&](const Images& in, Images& out) {
                if (!converts) return;
                for (int32_t y = 0; y < l; ++y) {
                    for (int32_t field = 0; field < 2 * w; ++field) {
                        const uint32_t v = 4u * in[0].at(field, y);
                        for (int32_t bit = 0; bit < 10; ++bit) {
                            const int32_t pos = 10 * field + bit;
                            uint8_t& b = out[0].at(pos / 8, y);
                            b = uint8_t((b & ~(1u << (pos % 8))) | ((v >> bit) & 1u) << (pos % 8));
                        }
                    }
                }
            },
            [&](TestPicture& s, TestPicture& d) {
                status = kernUyvyToUyvy10(s.plane(0), d.plane(0), w, l, s.pitch(0), d.pitch(0));
            });
        EXPECT_EQ(status, converts ? 0 : -1);
    });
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
    EXPECT_EQ(kernUyvyToUyvy10(wide, untouched, 12, 1, 32, 20), -1);
    for (uint8_t b : untouched) EXPECT_EQ(b, 0x5A);
}

// ---------------------------------------------------------------------------
constexpr int32_t kFormatRgb32 = 0;
constexpr int32_t kFormatYuva32 = 1;

int32_t floorShift16(int32_t v) { return v >= 0 ? v / 65536 : -((-v + 65535) / 65536); }

TEST(Fixed601, ConvertsWithTheFixedCoefficientsAndKeepsAlpha) {
    forEachKernelCase([&](const KernelCase& c, Rng& rng) {
        const int32_t w = c.width, l = c.lines;
        checkKernel(
            c, rng, {rgb32Plane(w, l)}, {rgb32Plane(w, l)},
            [&](const Images& in, Images& out) {
                for (int32_t y = 0; y < l; ++y) {
                    for (int32_t x = 0; x < w; ++x) {
                        const Px p = bytesOf(in[0].unit(x, y));
                        const int32_t b = p[0], g = p[1], r = p[2];
                        const int32_t luma =
                            floorShift16(16832 * r + 33040 * g + 6416 * b + 16 * 65536);
                        const int32_t cb =
                            floorShift16(28784 * b - 19072 * g - 9712 * r + 128 * 65536);
                        const int32_t cr =
                            floorShift16(28784 * r - 24104 * g - 4680 * b + 128 * 65536);
                        out[0].setUnit(x, y,
                                       word({uint8_t(cb & 255), uint8_t(luma & 255),
                                             uint8_t(cr & 255), p[3]}));
                    }
                }
            },
            [&](TestPicture& s, TestPicture& d) {
                kernRgb32ToYuva32Fixed601(s.plane(0), d.plane(0), w, l, s.pitch(0), d.pitch(0),
                                          kFormatRgb32, kFormatYuva32, int32_t(rng.next()));
            });
    });
}

TEST(Fixed601, WhiteBlackAndOtherFormats) {
    const uint8_t src[8] = {255, 255, 255, 7, 0, 0, 0, 9};
    uint8_t dst[8] = {};
    kernRgb32ToYuva32Fixed601(src, dst, 2, 1, 8, 8, kFormatRgb32, kFormatYuva32, 0);
    const uint8_t expected[8] = {128, 235, 128, 7, 128, 16, 128, 9};
    EXPECT_EQ(0, std::memcmp(dst, expected, 8));
    uint8_t untouched[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const uint8_t copy[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    kernRgb32ToYuva32Fixed601(src, untouched, 2, 1, 8, 8, 5, kFormatYuva32, 0);
    kernRgb32ToYuva32Fixed601(src, untouched, 2, 1, 8, 8, kFormatRgb32, 2, 0);
    EXPECT_EQ(0, std::memcmp(untouched, copy, 8));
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
        const Px yuv = {truncLimit(0.439 * b - (0.148 * r + 0.291 * g) + 128.5),
                        truncLimit((0.098 * b + 0.257 * r) + 0.504 * g + 16.5),
                        truncLimit((0.439 * r - 0.368 * g) - 0.071 * b + 128.5), p[3]};
        ASSERT_EQ(rgbToYuv601Pixel(word(p)), word(yuv));
        const int32_t u = p[0] - 128, yy = p[1] - 16, v = p[2] - 128;
        const Px rgb = {truncLimit(2.018 * u + 1.164 * yy),
                        truncLimit((1.164 * yy - 0.391 * u) - 0.813 * v),
                        truncLimit(1.596 * v + 1.164 * yy), p[3]};
        ASSERT_EQ(yuvToRgb601Pixel(word(p)), word(rgb));
    }
}

}  // namespace
}  // namespace tlx::test
