/*
 * Tests the conversion of planar YUV frames to 16-bit and 24-bit packed RGB, through TlxConvert
 * and by direct calls to converters and a row kernel. The main comparison rebuilds each result in
 * two steps, resampling to packed 4:2:2 with planarToYuy2 and then applying a reference integer
 * formula per pixel, and compares both sides as plain integers. Other tests use fixed colours, a
 * wider frame as reference, or error codes. The coefficient selector is state shared by the whole
 * process, so a test that changes it or its slot puts it back before the next one runs.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "classic/converters.h"
#include "classic/planar_to_packed.h"
#include "classic/yuv_to_rgb16_24.h"
#include "colour/coef_set.h"
#include "colour_oracle.h"
#include "colour_test_frames.h"
#include "platform/library_slots.h"
#include "support/processor_state.h"

namespace tlx {
namespace {

using testing::Bgr;
using testing::PackedFrame;
using testing::PlanarFrame;

constexpr int32_t kQualities[] = {0, 5000, 10000};

// Keeps the top 5, 6 and 5 bits by truncation, without rounding. Grey 130 (0x82) gives 0x8000 |
// 0x0400 | 0x0010 = 0x8410.
uint16_t rgb565Of(const Bgr& p) {
    return uint16_t(((p.r & 0xF8) << 8) | ((p.g & 0xFC) << 3) | (p.b >> 3));
}

struct Target {
    const char* name;
    int32_t colourSpace;
    int32_t bytesPerPixel;
};
const Target kRgb565{"Rgb565", TLX_CS_RGB565, 2};
// The bytes of a pixel lie blue, green, red in memory although the colour space constant says
// RGB24; encoded() relies on that order.
const Target kBgr24{"Bgr24", TLX_CS_RGB24, 3};

// Pixel x of a destination line, read back as the colour it encodes.
uint32_t pixelValue(PackedFrame& d, int32_t x, int32_t y) {
    const uint8_t* p = d.pixel(x, y);
    return d.bytesPerPixel == 2 ? uint32_t(p[0] | p[1] << 8)
                                : uint32_t(p[0] | p[1] << 8 | p[2] << 16);
}
// Must pack a colour just as pixelValue reads it, lowest byte first, so that the two compare as
// integers. For 24 bits, b=1, g=2, r=3 gives 0x030201.
uint32_t encoded(const Bgr& p, int32_t bytesPerPixel) {
    return bytesPerPixel == 2 ? rgb565Of(p) : uint32_t(p.b | p.g << 8 | p.r << 16);
}

// The parameter is the coefficient selector. The library is switched to it and the reference set
// is built from the same number, so both sides of a comparison use the same coefficients.
class YuvToRgb16And24 : public ::testing::TestWithParam<int32_t> {
protected:
    void SetUp() override {
        ASSERT_EQ(TlxSwitchCSCoef(GetParam()), 0);
        buildCoefSet(GetParam(), &set);
    }
    // Selector 0 has to come back because the unparameterised tests below never set it, and one of
    // them compares against buildCoefSet(0).
    void TearDown() override { ASSERT_EQ(TlxSwitchCSCoef(0), 0); }

    // The packed 4:2:2 stage as the resampler gives it for `width` pixels,
    // then the integer form on its rows, luma factor from word 0.
    std::vector<uint32_t> expected(PlanarFrame& s, int32_t width, int32_t height,
                                   int32_t bytesPerPixel) {
        // Two bytes per pixel; callers pass a width already rounded up to a multiple of 8, so
        // pixel pairs are never split.
        std::vector<uint8_t> scratch(size_t(2) * width * height);
        FrameDesc src = s.desc;
        FrameDesc yuy2 = testing::makeFrameDesc(TLX_CS_YUV422, TLX_LAYOUT_PACKED, width, height,
                                                2 * width, scratch.data());
        const int32_t mode = s.colourSpace == TLX_CS_YUV420   ? kChromaMode420
                             : s.colourSpace == TLX_CS_YUV411 ? kChromaMode411
                                                              : kChromaMode422;
        // The resize to width x height happens here, before any colour arithmetic. EXPECT is used
        // because the ASSERT macros cannot return from a function that has a result.
        EXPECT_EQ(planarToYuy2(&src, &yuy2, mode), 0);
        std::vector<uint32_t> out;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                // Four bytes hold two pixels: luma, U, luma, V. For x = 5 the group starts at byte
                // 8 of the row, the luma is q[2], U and V are q[1] and q[3], and the position
                // passed on is 5 % 4 = 1.
                const uint8_t* q = scratch.data() + size_t(y) * 2 * width + 4 * (x / 2);
                out.push_back(
                    encoded(testing::integerForm(set, 0, q[2 * (x % 2)], q[1], q[3], x % 4),
                            bytesPerPixel));
            }
        return out;
    }

    CoefSet set{};
};

INSTANTIATE_TEST_SUITE_P(EverySelector, YuvToRgb16And24, ::testing::Values(0, 1, 2));

TEST_P(YuvToRgb16And24, EveryPairThroughThePackedStage) {
    struct Case {
        int32_t colourSpace;
        Target target;
        int32_t sw, sh, dw, dh;
    };
    // Equal sizes, exact reductions, other ratios, and widths that round up.
    for (const Case c :
         {Case{TLX_CS_YUV420, kRgb565, 16, 4, 16, 4}, Case{TLX_CS_YUV420, kBgr24, 16, 4, 16, 4},
          Case{TLX_CS_YUV420, kRgb565, 32, 8, 16, 4}, Case{TLX_CS_YUV420, kBgr24, 22, 6, 22, 6},
          Case{TLX_CS_YUV411, kRgb565, 16, 3, 16, 3}, Case{TLX_CS_YUV411, kBgr24, 12, 3, 20, 5},
          Case{TLX_CS_YUV422, kBgr24, 24, 3, 24, 3}, Case{TLX_CS_YUV422, kBgr24, 16, 4, 11, 2}}) {
        // The converter is expected to write whole groups of 8 pixels: 22 becomes 24 and 11
        // becomes 16, while 16 stays.
        const int32_t w8 = (c.dw + 7) / 8 * 8;
        SCOPED_TRACE(::testing::Message()
                     << c.colourSpace << " to " << c.target.name << ", " << c.sw << "x" << c.sh
                     << " into " << c.dw << "x" << c.dh);
        // The source pitch is a multiple of 8 at least 4 bytes beyond the width: 12 gives 16, and
        // 16 gives 24.
        PlanarFrame s(c.colourSpace, c.sw, c.sh, (c.sw + 11) / 8 * 8);
        s.fill([](int32_t x, int32_t y) { return testing::edgePattern(x, y, 0); },
               [](int32_t x, int32_t y) { return testing::edgePattern(x, y, 5); },
               [](int32_t x, int32_t y) { return testing::edgePattern(x, y, 11); });
        const std::vector<uint32_t> want = expected(s, w8, c.dh, c.target.bytesPerPixel);
        // Four spare bytes per line let untouchedBeyond notice a write past the rounded width.
        PackedFrame d(c.target.colourSpace, TLX_LAYOUT_PACKED, c.target.bytesPerPixel, c.dw, c.dh,
                      w8 * c.target.bytesPerPixel + 4);
        // One reference serves the three qualities, so quality must not change a single pixel. The
        // reset keeps pixels of an earlier pass from satisfying the comparison.
        for (int32_t q : kQualities) {
            d.reset();
            // The descriptors are copied for each call because the conversion writes the rounded
            // width back into dst.
            FrameDesc src = s.desc, dst = d.desc;
            ASSERT_EQ(TlxConvert(&src, &dst, q), 0) << "quality " << q;
            EXPECT_EQ(dst.width, w8);
            for (int32_t y = 0; y < c.dh; ++y)
                for (int32_t x = 0; x < w8; ++x)
                    ASSERT_EQ(pixelValue(d, x, y), want[size_t(y) * w8 + x])
                        << x << "," << y << " quality " << q;
            EXPECT_TRUE(d.untouchedBeyond(w8, c.dh));
        }
    }
}

TEST_P(YuvToRgb16And24, BottomUpDestinationsAndTheRowKernels) {
    PlanarFrame s(TLX_CS_YUV420, 16, 4, 16);
    s.fill([](int32_t x, int32_t y) { return testing::edgePattern(x, y, 2); },
           [](int32_t x, int32_t y) { return testing::edgePattern(x, y, 7); },
           [](int32_t x, int32_t y) { return testing::edgePattern(x, y, 3); });
    const std::vector<uint32_t> want = expected(s, 16, 4, 2);
    // The negative pitch steps 36 bytes back per line: 32 bytes of pixels and 4 spare ones.
    PackedFrame d(TLX_CS_RGB565, TLX_LAYOUT_PACKED, 2, 16, 4, -36);
    FrameDesc src = s.desc, dst = d.desc;
    ASSERT_EQ(TlxConvert(&src, &dst, 0), 0);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 16; ++x)
            ASSERT_EQ(pixelValue(d, x, y), want[size_t(y) * 16 + x]) << x << "," << y;
    EXPECT_TRUE(d.untouchedBeyond(16, 4));

    // The kernels' own bottom-up order: the first row into the last line.
    std::vector<uint8_t> rows(2 * 8 * 2);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = testing::kEdgeValues[i % testing::kEdgeCount];
    PackedFrame top(TLX_CS_RGB24, TLX_LAYOUT_PACKED, 3, 8, 2, 24),
        flipped(TLX_CS_RGB24, TLX_LAYOUT_PACKED, 3, 8, 2, 24);
    // The kernel reports success with 1, unlike TlxConvert, which returns 0. The two calls differ
    // only in the flag before the coefficient set, which reverses the row order.
    EXPECT_EQ(yuy2ToBgr24(rows.data(), 16, top.desc.plane0, 2, 8, 24, 0, set), 1);
    EXPECT_EQ(yuy2ToBgr24(rows.data(), 16, flipped.desc.plane0, 2, 8, 24, 1, set), 1);
    for (int32_t x = 0; x < 8; ++x) {
        EXPECT_EQ(pixelValue(top, x, 0), pixelValue(flipped, x, 1));
        EXPECT_EQ(pixelValue(top, x, 1), pixelValue(flipped, x, 0));
    }
}

TEST(YuvToRgb16And24Values, GreyAndWhite) {
    PlanarFrame s(TLX_CS_YUV420, 8, 2, 8);
    s.fill([](int32_t x, int32_t) { return uint8_t(x < 4 ? 128 : 235); },
           [](int32_t, int32_t) { return uint8_t(128); },
           [](int32_t, int32_t) { return uint8_t(128); });
    PackedFrame d565(TLX_CS_RGB565, TLX_LAYOUT_PACKED, 2, 8, 2, 16),
        d24(TLX_CS_RGB24, TLX_LAYOUT_PACKED, 3, 8, 2, 24);
    FrameDesc src = s.desc, dst = d565.desc;
    ASSERT_EQ(TlxConvert(&src, &dst, 0), 0);
    // With neutral chroma, luma 128 becomes (128 - 16) * 255 / 219, about 130 or 0x82 per channel.
    // That is 0x8410 in 16 bits and 0x828282 in 24.
    EXPECT_EQ(pixelValue(d565, 0, 0), 0x8410u);
    EXPECT_EQ(pixelValue(d565, 7, 1), 0xFFFFu);
    src = s.desc;
    dst = d24.desc;
    ASSERT_EQ(TlxConvert(&src, &dst, 0), 0);
    EXPECT_EQ(pixelValue(d24, 0, 0), 0x828282u);
}

// 2 x 1920 x 1080 bytes of scratch: more than a fixed block of 768 x 576
// pixels would hold.
TEST(YuvToRgb16And24Values, FullHdFramesGetScratchOfTheirSize) {
    const int32_t w = 1920, h = 1080;
    PlanarFrame s(TLX_CS_YUV420, w, h, w);
    s.fill([](int32_t x, int32_t y) { return uint8_t(16 + (x + y) % 220); },
           [](int32_t x, int32_t) { return uint8_t(x); },
           [](int32_t, int32_t y) { return uint8_t(y); });
    PackedFrame d(TLX_CS_RGB565, TLX_LAYOUT_PACKED, 2, w, h, 2 * w);
    FrameDesc src = s.desc, dst = d.desc;
    ASSERT_EQ(TlxConvert(&src, &dst, 0), 0);
    EXPECT_TRUE(d.untouchedBeyond(w, h));
    CoefSet set{};
    buildCoefSet(0, &set);
    // The chroma planes are filled by their own coordinates, hence the halved x and y and the same
    // wrap to 8 bits. Pixel (1001, 777) has luma 16 + 1778 % 220 = 34, U 500 - 256 = 244 and V 388
    // - 256 = 132.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{1919, 1079}, std::pair{1001, 777}}) {
        const Bgr p =
            testing::integerForm(set, 0, 16 + (x + y) % 220, uint8_t(x / 2), uint8_t(y / 2), x % 4);
        EXPECT_EQ(pixelValue(d, x, y), rgb565Of(p)) << x << "," << y;
    }
}

// A line that cannot hold the rounded-up width gets the width's pixels
// only (the bytes past them may be pixels of a larger frame), and the
// caller's width stays.
TEST(YuvToRgb16And24Values, NarrowPitchesGetTheWidthOnly) {
    PlanarFrame s(TLX_CS_YUV420, 20, 2, 24);
    s.fill([](int32_t x, int32_t) { return uint8_t(40 + 7 * x); },
           [](int32_t x, int32_t) { return uint8_t(60 + x); },
           [](int32_t x, int32_t) { return uint8_t(200 - x); });
    // 48 bytes hold exactly the 24 pixels that 20 rounds up to, so this frame takes the rounded
    // width and serves as the reference below.
    PackedFrame full(TLX_CS_RGB565, TLX_LAYOUT_PACKED, 2, 20, 2, 48);
    FrameDesc src = s.desc, dst = full.desc;
    ASSERT_EQ(TlxConvert(&src, &dst, 0), 0);
    EXPECT_EQ(dst.width, 24);
    // Each pitch holds the 40 bytes of 20 pixels but not the 48 of 24, leaving 2, 4 or 6 bytes
    // that must stay as they were.
    for (int32_t pitch : {42, 44, 46}) {
        PackedFrame d(TLX_CS_RGB565, TLX_LAYOUT_PACKED, 2, 20, 2, pitch);
        src = s.desc;
        dst = d.desc;
        ASSERT_EQ(TlxConvert(&src, &dst, 0), 0);
        EXPECT_EQ(dst.width, 20) << "pitch " << pitch;
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 20; ++x)
                ASSERT_EQ(pixelValue(d, x, y), pixelValue(full, x, y)) << pitch;
        EXPECT_TRUE(d.untouchedBeyond(20, 2)) << "pitch " << pitch;
    }
}

struct Family {
    const char* name;
    ConverterFn fn;
    int32_t colourSpace;
    Target target;
};
// These functions are called directly, without TlxConvert, so the error codes checked below are
// the converters' own.
const Family kFamily[] = {
    {"4:2:0 to Bgr24", convPlanar420ToBgr24, TLX_CS_YUV420, kBgr24},
    {"4:2:0 twin to Bgr24", convPlanar420TwinToBgr24, TLX_CS_YUV420, kBgr24},
    {"4:2:0 to Rgb565", convPlanar420ToRgb565, TLX_CS_YUV420, kRgb565},
    {"4:1:1 to Bgr24", convPlanar411ToBgr24, TLX_CS_YUV411, kBgr24},
    {"4:1:1 to Rgb565", convPlanar411ToRgb565, TLX_CS_YUV411, kRgb565},
    {"4:2:2 to Bgr24", convPlanar422ToBgr24, TLX_CS_YUV422, kBgr24},
};

class YuvToRgb16And24Failures : public ::testing::TestWithParam<Family> {};
INSTANTIATE_TEST_SUITE_P(EveryConverter, YuvToRgb16And24Failures, ::testing::ValuesIn(kFamily),
                         testing::ParamName{});

TEST_P(YuvToRgb16And24Failures, NothingIsWrittenWithoutCoefficientsPixelsOrPlanes) {
    const Family& f = GetParam();
    PlanarFrame s(f.colourSpace, 12, 4, 16);
    PackedFrame d(f.target.colourSpace, TLX_LAYOUT_PACKED, f.target.bytesPerPixel, 12, 4,
                  16 * f.target.bytesPerPixel);

    // The slot is restored before the result is checked, so a failed check cannot leave later
    // tests without coefficients.
    const platform::SlotIndex saved = platform::coefSelectorSlot;
    platform::coefSelectorSlot = platform::kNoSlot;
    FrameDesc src = s.desc, dst = d.desc;
    const int32_t r = f.fn(&src, &dst);
    platform::coefSelectorSlot = saved;
    EXPECT_EQ(r, E_FAIL);
    EXPECT_EQ(dst.width, 12);

    // An empty or negative size is refused, and the width passed in must come back unrounded.
    for (const auto& [w, h] :
         {std::pair{0, 4}, std::pair{12, 0}, std::pair{-12, 4}, std::pair{12, -4}}) {
        src = s.desc;
        dst = d.desc;
        dst.width = w;
        dst.height = h;
        EXPECT_EQ(f.fn(&src, &dst), E_NOTIMPL) << w << "x" << h;
        EXPECT_EQ(dst.width, w);
    }
    src = s.desc;
    dst = d.desc;
    dst.plane0 = nullptr;
    EXPECT_EQ(f.fn(&src, &dst), E_POINTER);
    // Covers the six failing calls above, so it has to come before the successful one below.
    EXPECT_TRUE(d.untouched());

    // MMX registers share storage with the x87 stack, and registers left marked as used would
    // upset later floating-point code. The converter must leave the stack empty even when it
    // starts with a dirty one.
    test::dirtyMmxState();
    src = s.desc;
    dst = d.desc;
    ASSERT_EQ(f.fn(&src, &dst), 0);
    EXPECT_TRUE(test::x87StackEmpty());
    EXPECT_EQ(dst.width, 16);
}

}  // namespace
}  // namespace tlx
