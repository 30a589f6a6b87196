#include <gtest/gtest.h>
#include <mmintrin.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "classic/converters.h"
#include "classic/rgb_to_yuv.h"
#include "colour/coef_set.h"
#include "colour_oracle.h"
#include "colour_test_frames.h"
#include "cpu/cpu_info.h"
#include "engine_switch.h"
#include "platform/library_slots.h"
#include "support/processor_state.h"

namespace tlx {
namespace {

using testing::PlanarDestination;
using testing::RgbSource;

constexpr int32_t kQualities[] = {0, 5000, 10000};

// Colours through the edge values, alpha included, plus the primaries,
// white and black in the first pixels.
void fillColours(RgbSource& s) {
    static const uint8_t kFixed[][3] = {{255, 255, 255}, {0, 0, 0},      {0, 0, 255},
                                        {0, 255, 0},     {255, 0, 0},    {0, 255, 255},
                                        {255, 255, 0},   {128, 128, 128}};
    for (int32_t y = 0; y < s.desc.height; ++y)
        for (int32_t x = 0; x < s.desc.width; ++x) {
            uint8_t* p = s.pixel(x, y);
            const size_t i = size_t(y) * s.desc.width + x;
            for (int c = 0; c < s.bytesPerPixel; ++c) p[c] = testing::edgePattern(x, y, 4 * c + 1);
            if (i < 8)
                for (int c = 0; c < 3; ++c) p[c] = kFixed[i][c];
        }
}

class RgbToYuv : public ::testing::TestWithParam<int32_t> {
protected:
    void SetUp() override {
        ASSERT_EQ(TlxSwitchCSCoef(GetParam()), 0);
        buildCoefSet(GetParam(), &set);
    }
    void TearDown() override { ASSERT_EQ(TlxSwitchCSCoef(0), 0); }

    // The double-precision road: whole blocks only, Y per pixel, chroma the
    // block's mean before the limits; 32-bit sources then lift 0 to 1.
    void expectPlanarYuv(RgbSource& s, PlanarDestination& d, bool lifted) {
        const bool is420 = d.colourSpace == TLX_CS_YUV420;
        const int32_t bw = is420 ? 2 : 4, bh = is420 ? 2 : 1;
        const int32_t w = d.desc.width, h = d.desc.height;
        const auto lift = [lifted](uint8_t v) { return uint8_t(lifted && v == 0 ? 1 : v); };
        // Blocks cut by the edge give their pixels luma; their chroma has no
        // sample in planes of width / 2 (/ 4) and height / 2 (4:2:0).
        const int32_t chromaColumns = w / bw, chromaRows = is420 ? h / 2 : h;
        for (int32_t by = 0; by < h; by += bh)
            for (int32_t bx = 0; bx < w; bx += bw) {
                double cb = 0, cr = 0;
                for (int i = 0; i < 4; ++i) {
                    const int32_t x = bx + (is420 ? i % 2 : i), y = by + (is420 ? i / 2 : 0);
                    if (x >= w || y >= h) continue;
                    const uint8_t* p = s.pixel(x, y);
                    ASSERT_EQ(d.y.at(x, y),
                              lift(testing::clampByte(testing::lumaValue(set, p[2], p[1], p[0]))))
                        << "Y " << x << "," << y;
                    cb += testing::cbValue(set, p[2], p[1], p[0]);
                    cr += testing::crValue(set, p[2], p[1], p[0]);
                }
                const int32_t cx = bx / bw, cy = is420 ? by / 2 : by;
                if (cx >= chromaColumns || cy >= chromaRows) continue;
                ASSERT_EQ(d.cb.at(cx, cy), lift(testing::clampByte(cb / 4)))
                    << "Cb " << cx << "," << cy;
                ASSERT_EQ(d.cr.at(cx, cy), lift(testing::clampByte(cr / 4)))
                    << "Cr " << cx << "," << cy;
            }
        EXPECT_TRUE(d.untouchedBeyond(w, h, chromaColumns, chromaRows));
    }

    CoefSet set{};
};

INSTANTIATE_TEST_SUITE_P(EverySelector, RgbToYuv, ::testing::Values(0, 1, 2));

// The converters' own road, which they take when the engine declines.
TEST_P(RgbToYuv, PlanarInDoublePrecisionBlockByBlock) {
    const test::WithoutEngine ownRoad;
    struct Case {
        int32_t bytesPerPixel, colourSpace, width, height;
    };
    // Odd sizes: every pixel gets its luma, nothing past the frame is written.
    for (const Case c : {Case{4, TLX_CS_YUV420, 10, 6}, Case{4, TLX_CS_YUV420, 11, 7},
                         Case{4, TLX_CS_YUV420, 37, 6}, Case{4, TLX_CS_YUV411, 37, 2},
                         Case{4, TLX_CS_YUV411, 16, 3}, Case{4, TLX_CS_YUV411, 14, 2},
                         Case{3, TLX_CS_YUV420, 10, 6}, Case{3, TLX_CS_YUV420, 9, 5},
                         Case{3, TLX_CS_YUV411, 18, 3}}) {
        SCOPED_TRACE(::testing::Message() << c.bytesPerPixel << " bytes, colour space "
                                          << c.colourSpace << ", " << c.width << "x" << c.height);
        RgbSource s(c.bytesPerPixel, c.width, c.height, c.width * c.bytesPerPixel + 1);
        fillColours(s);
        for (int32_t q : kQualities) {
            PlanarDestination d(c.colourSpace, c.width, c.height, std::max(24, c.width + 3));
            FrameDesc src = s.desc, dst = d.desc;
            ASSERT_EQ(TlxConvert(&src, &dst, q), 0);
            expectPlanarYuv(s, d, c.bytesPerPixel == 4);
        }
    }
}

TEST_P(RgbToYuv, LargerSourceIsReadAtTheDestinationsCoordinatesSmallerIsRefused) {
    RgbSource s(4, 12, 8, 48);
    fillColours(s);
    PlanarDestination d(TLX_CS_YUV420, 8, 4, 16);
    FrameDesc src = s.desc, dst = d.desc;
    ASSERT_EQ(TlxConvert(&src, &dst, 0), 0);
    expectPlanarYuv(s, d, true);

    for (const auto& [w, h] : {std::pair{12, 10}, std::pair{14, 8}}) {
        PlanarDestination larger(TLX_CS_YUV411, w, h, 16);
        src = s.desc;
        dst = larger.desc;
        EXPECT_EQ(TlxConvert(&src, &dst, 0), E_NOTIMPL) << w << "x" << h;
        EXPECT_TRUE(larger.untouched());
    }
}

TEST_P(RgbToYuv, Bgra32ToPlanar422InFixedPointByPixelPairs) {
    const test::WithoutEngine ownRoad;
    for (const auto& [width, pitch] : {std::pair{24, 24}, std::pair{16, 40}}) {
        SCOPED_TRACE(::testing::Message() << "width " << width << ", pitch " << pitch);
        RgbSource s(4, width, 3, 4 * width + 8);
        fillColours(s);
        for (int32_t q : kQualities) {
            PlanarDestination d(TLX_CS_YUV422, width, 3, pitch);
            FrameDesc src = s.desc, dst = d.desc;
            ASSERT_EQ(TlxConvert(&src, &dst, q), 0);
            const uint64_t* W = set.rgbToYuvFixed;
            for (int32_t y = 0; y < 3; ++y)
                for (int32_t x = 0; x < width; x += 2) {
                    const uint8_t* a = s.pixel(x, y);
                    const uint8_t* b = s.pixel(x + 1, y);
                    for (int k = 0; k < 2; ++k) {
                        const uint8_t* p = k == 0 ? a : b;
                        // The offset saturates instead of wrapping.
                        const int64_t luma = std::min<int64_t>(
                            testing::fixedRow(W[0], p[0], p[1], p[2], p[3]) + 16, 255);
                        ASSERT_EQ(d.y.at(x + k, y), luma) << x + k << "," << y;
                    }
                    const int64_t cb =
                        testing::fixedRow(W[1], a[0] + b[0], a[1] + b[1], a[2] + b[2], a[3] + b[3]);
                    const int64_t cr =
                        testing::fixedRow(W[2], a[0] + b[0], a[1] + b[1], a[2] + b[2], a[3] + b[3]);
                    ASSERT_EQ(d.cb.at(x / 2, y), (cb + 128) & 0xFF) << x << "," << y;
                    ASSERT_EQ(d.cr.at(x / 2, y), (cr + 128) & 0xFF) << x << "," << y;
                }
            EXPECT_TRUE(d.untouchedBeyond(width, 3, width / 2, 3));
        }
    }
}

TEST_P(RgbToYuv, Planar422RefusesOtherSizesAndWidthsOffTheStep) {
    const test::WithoutEngine ownRoad;
    for (const auto& [sw, dw] : {std::pair{20, 20}, std::pair{16, 24}, std::pair{24, 16}}) {
        RgbSource s(4, sw, 2, 4 * sw);
        PlanarDestination d(TLX_CS_YUV422, dw, 2, 24);
        FrameDesc src = s.desc, dst = d.desc;
        EXPECT_EQ(TlxConvert(&src, &dst, 0), E_FAIL) << sw << " into " << dw;
        EXPECT_TRUE(d.untouched());
    }
}

TEST_P(RgbToYuv, Planar422AlphaCarriesTheAlphaBytes) {
    const test::WithoutEngine ownRoad;
    const int32_t width = 16, height = 3, pitch = 20;
    RgbSource s(4, width, height, 4 * width);
    fillColours(s);
    testing::GuardedBuffer frame(size_t(3) * height * pitch);
    const FrameDesc destination = testing::makeFrameDesc(TLX_CS_YUV422, TLX_LAYOUT_PLANAR_ALPHA,
                                                         width, height, pitch, frame.data());
    FrameDesc src = s.desc, dst = destination;
    ASSERT_EQ(TlxConvert(&src, &dst, 0), 0);
    EXPECT_TRUE(frame.guardsIntact());

    // The colour planes as planar 4:2:2 would have them.
    PlanarDestination colour(TLX_CS_YUV422, width, height, pitch);
    src = s.desc;
    dst = colour.desc;
    ASSERT_EQ(TlxConvert(&src, &dst, 0), 0);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* line = frame.data() + size_t(y) * pitch;
        for (int32_t x = 0; x < width; ++x) {
            ASSERT_EQ(line[x], colour.y.at(x, y));
            ASSERT_EQ(line[2 * height * pitch + x], s.pixel(x, y)[3]) << "alpha " << x << "," << y;
        }
        for (int32_t x = 0; x < width / 2; ++x) {
            ASSERT_EQ(frame.data()[height * pitch + y * pitch / 2 + x], colour.cb.at(x, y));
            ASSERT_EQ(frame.data()[3 * height * pitch / 2 + y * pitch / 2 + x], colour.cr.at(x, y));
        }
    }

    // Off the step of eight the colour road fails, and its failure stands.
    testing::GuardedBuffer narrow(size_t(3) * height * 12);
    RgbSource t(4, 12, height, 48);
    src = t.desc;
    dst = testing::makeFrameDesc(TLX_CS_YUV422, TLX_LAYOUT_PLANAR_ALPHA, 12, height, 12,
                                 narrow.data());
    EXPECT_EQ(TlxConvert(&src, &dst, 0), E_FAIL);
    EXPECT_EQ(narrow.writtenBytes(), 0u);
}

// Tlx_RGB_YUV and the double road multiply the same doubles: a uniform
// block gives the single colour's Y, Cb and Cr wherever those are inside
// the export's limits.
TEST_P(RgbToYuv, DoubleRoadAgreesWithTheSingleColourExport) {
    const test::WithoutEngine ownRoad;
    const int values[] = {0, 1, 16, 50, 100, 128, 200, 235, 254, 255};
    RgbSource s(3, 2, 2, 6);
    int compared = 0;
    for (int R : values)
        for (int G : values)
            for (int B : values) {
                for (int32_t i = 0; i < 4; ++i) {
                    uint8_t* p = s.pixel(i % 2, i / 2);
                    p[0] = uint8_t(B), p[1] = uint8_t(G), p[2] = uint8_t(R);
                }
                PlanarDestination d(TLX_CS_YUV420, 2, 2, 4);
                FrameDesc src = s.desc, dst = d.desc;
                ASSERT_EQ(TlxConvert(&src, &dst, 0), 0);
                uint8_t a = uint8_t(R), b = uint8_t(G), c = uint8_t(B);
                ASSERT_EQ(Tlx_RGB_YUV(&a, &b, &c), 0);
                // The export limits Y to 16..235 and chroma to 16..240.
                const bool inside = b > 16 && b < 235 && a > 16 && a < 240 && c > 16 && c < 240;
                if (!inside) continue;
                ++compared;
                ASSERT_EQ(d.y.at(1, 1), b) << R << " " << G << " " << B;
                ASSERT_EQ(d.cb.at(0, 0), c) << R << " " << G << " " << B;
                ASSERT_EQ(d.cr.at(0, 0), a) << R << " " << G << " " << B;
            }
    EXPECT_GT(compared, 300);
}

// The converters' own roads.
TEST(RgbToYuvValues, KnownColours) {
    const test::WithoutEngine ownRoad;
    const auto convert = [&](uint8_t r, uint8_t g, uint8_t b, int32_t bytes) {
        RgbSource src(bytes, 2, 2, 2 * bytes);
        for (int32_t i = 0; i < 4; ++i) {
            uint8_t* p = src.pixel(i % 2, i / 2);
            p[0] = b, p[1] = g, p[2] = r;
        }
        auto d = std::make_unique<PlanarDestination>(TLX_CS_YUV420, 2, 2, 4);
        FrameDesc sd = src.desc, dd = d->desc;
        EXPECT_EQ(TlxConvert(&sd, &dd, 0), 0);
        return std::vector<int>{d->y.at(0, 0), d->cb.at(0, 0), d->cr.at(0, 0)};
    };
    EXPECT_EQ(convert(255, 255, 255, 4), (std::vector<int>{235, 128, 128}));
    EXPECT_EQ(convert(0, 0, 0, 4), (std::vector<int>{16, 128, 128}));
    // Selector 1: yellow's Cb is trunc(-0.439 x 8/7 x 255 + 128.5) = 0, which
    // only the 32-bit converters lift to 1.
    ASSERT_EQ(TlxSwitchCSCoef(1), 0);
    EXPECT_EQ(convert(255, 255, 0, 4)[1], 1);
    EXPECT_EQ(convert(255, 255, 0, 3)[1], 0);

    // Selectors 1 and 2 carry white's luma past 239 before the offset; the
    // fixed-point road keeps it at 255.
    for (int32_t selector : {1, 2}) {
        ASSERT_EQ(TlxSwitchCSCoef(selector), 0);
        RgbSource white(4, 8, 1, 32);
        for (uint8_t& b : white.bytes) b = 255;
        PlanarDestination d(TLX_CS_YUV422, 8, 1, 8);
        FrameDesc src = white.desc, dst = d.desc;
        ASSERT_EQ(TlxConvert(&src, &dst, 0), 0);
        EXPECT_EQ(d.y.at(0, 0), 255) << "selector " << selector;
    }
    ASSERT_EQ(TlxSwitchCSCoef(0), 0);
}

// Equal sizes into planar 4:2:0 go through the engine, the same kernel on
// every processor class: a 2x2 picture is converted as the scalar twin
// converts it (each sample truncated from the double transform, chroma the
// truncating mean of the block's four, nothing lifted off 0), a 16x2 picture
// by one fixed-point step (luma 16 + floor(S / 8192) up to 254, chroma
// 128 + floor(S / 32768) of the block's sums, limited to 1..254), with the
// thread's matrix in 13-bit words.
TEST(RgbToYuvThroughTheEngine, KnownColours) {
    const auto convert = [&](uint8_t r, uint8_t g, uint8_t b, int32_t bytes, int32_t width) {
        RgbSource src(bytes, width, 2, width * bytes);
        for (int32_t i = 0; i < 2 * width; ++i) {
            uint8_t* p = src.pixel(i % width, i / width);
            p[0] = b, p[1] = g, p[2] = r;
        }
        auto d = std::make_unique<PlanarDestination>(TLX_CS_YUV420, width, 2, width);
        FrameDesc sd = src.desc, dd = d->desc;
        EXPECT_EQ(TlxConvert(&sd, &dd, 0), 0);
        return std::vector<int>{d->y.at(0, 0), d->cb.at(0, 0), d->cr.at(0, 0)};
    };
    for (int32_t cpuClass = kCpuMmx; cpuClass <= kCpuSse2; ++cpuClass) {
        setCpuClassCapForTests(cpuClass);
        if (engineCpuInfo().getCpuClass() != cpuClass) continue;
        SCOPED_TRACE("class " + std::to_string(cpuClass));
        for (int32_t bytes : {4, 3}) {
            ASSERT_EQ(TlxSwitchCSCoef(0), 0);
            EXPECT_EQ(convert(255, 255, 255, bytes, 2), (std::vector<int>{235, 128, 128}));
            EXPECT_EQ(convert(0, 0, 0, bytes, 2), (std::vector<int>{16, 128, 128}));
            // Luma words (803, 4129, 2105): 255 x 7037 / 8192 = 219.05; the Cr
            // words (-582, -3015, 3596) sum to -1, so white's block sum is -1020.
            EXPECT_EQ(convert(255, 255, 255, bytes, 16), (std::vector<int>{235, 128, 127}));
            EXPECT_EQ(convert(0, 0, 0, bytes, 16), (std::vector<int>{16, 128, 128}));
            // Selector 1: yellow's Cb is trunc(128.5 - 0.5017 x 255) = 0 in the
            // double transform; in the step 128 + floor(-4110 x 1020 / 32768) = 0,
            // limited to 1. White's luma: trunc(255 x 0.9817 + 16.5) = 266 goes
            // to 255, the step's 16 + 250 to 254.
            ASSERT_EQ(TlxSwitchCSCoef(1), 0);
            EXPECT_EQ(convert(255, 255, 0, bytes, 2)[1], 0);
            EXPECT_EQ(convert(255, 255, 0, bytes, 16)[1], 1);
            EXPECT_EQ(convert(255, 255, 255, bytes, 2)[0], 255);
            EXPECT_EQ(convert(255, 255, 255, bytes, 16)[0], 254);
        }
    }
    setCpuClassCapForTests(kCpuSse2);
    ASSERT_EQ(TlxSwitchCSCoef(0), 0);
}

TEST(RgbToYuvRoutines, ExtractAlphaPlaneInStepsOfFourWithinTheSource) {
    RgbSource s(4, 10, 3, 40);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 10; ++x) s.pixel(x, y)[3] = uint8_t(10 * y + x);
    for (const auto& [w, h] : {std::pair{10, 3}, std::pair{16, 5}}) {
        testing::GuardedPlane a(16, 5);
        FrameDesc alpha =
            testing::makeFrameDesc(TLX_CS_YUV422, TLX_LAYOUT_PACKED, w, h, 16, a.buffer.data());
        EXPECT_EQ(extractAlphaPlane(&alpha, &s.desc), 0);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(a.at(x, y), 10 * y + x);
        EXPECT_TRUE(a.untouchedBeyond(8, 3)) << w << "x" << h;
    }
}

TEST(RgbToYuvRoutines, LiftZeroSamples) {
    const int32_t width = 32, height = 4;
    std::vector<uint8_t> frame(size_t(width) * height * 3 / 2);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i % 3 == 0 ? 0 : i);
    const std::vector<uint8_t> original = frame;
    const auto expectLifted = [&](size_t upTo) {
        for (size_t i = 0; i < frame.size(); ++i) {
            const uint8_t want = i < upTo && original[i] == 0 ? 1 : original[i];
            ASSERT_EQ(frame[i], want) << i;
        }
    };
    FrameDesc f = testing::makeFrameDesc(TLX_CS_YUV420, TLX_LAYOUT_PLANAR3, width, height, width,
                                         frame.data());
    EXPECT_EQ(liftZeroSamples(&f), 0);
    expectLifted(frame.size());

    frame = original;
    f = testing::makeFrameDesc(TLX_CS_YUV420, TLX_LAYOUT_PLANAR3, width, height, width,
                               frame.data());
    EXPECT_EQ(liftZeroSamplesMmx(&f), 0);
    expectLifted(frame.size());

    // Packed 4:2:2 has two bytes per pixel.
    frame = original;
    f = testing::makeFrameDesc(TLX_CS_YUV422, TLX_LAYOUT_PACKED, 16, 2, 32, frame.data());
    EXPECT_EQ(liftZeroSamplesMmx(&f), 0);
    expectLifted(64);
    frame = original;
    EXPECT_EQ(liftZeroSamples(&f), 0);  // not a planar 4:2:0 or 4:1:1 frame
    expectLifted(0);

    for (FrameDesc refused :
         {testing::makeFrameDesc(TLX_CS_YUV420, TLX_LAYOUT_PLANAR3, 24, 4, 24, frame.data()),
          testing::makeFrameDesc(TLX_CS_YUV420, TLX_LAYOUT_PLANAR3, 16, 3, 16, frame.data()),
          testing::makeFrameDesc(TLX_CS_YUV422, TLX_LAYOUT_PLANAR3, 16, 2, 16, frame.data())})
        EXPECT_EQ(liftZeroSamplesMmx(&refused), E_FAIL);
    expectLifted(0);

    // Eight bytes at a time: bytes past the last whole group stay 0.
    std::vector<uint8_t> line(12, 0);
    liftZeroBytesMmx(line.data(), 12, 12, 1);
    EXPECT_EQ(line, (std::vector<uint8_t>{1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0}));
}

TEST(RgbToYuvRoutines, EntriesByCodeChoose411ForCode9) {
    RgbSource s(4, 8, 2, 32);
    fillColours(s);
    for (const auto& [code, cs] : {std::pair{9, TLX_CS_YUV411}, std::pair{5, TLX_CS_YUV420}}) {
        PlanarDestination byCode(cs, 8, 2, 8), direct(cs, 8, 2, 8);
        FrameDesc src = s.desc, dst = byCode.desc;
        ASSERT_EQ(convBgraToPlanarByCode(&src, &dst, code), 0);
        src = s.desc;
        dst = direct.desc;
        ASSERT_EQ(TlxConvert(&src, &dst, 0), 0);
        EXPECT_EQ(byCode.y.buffer.writtenBytes(), direct.y.buffer.writtenBytes());
        for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(byCode.y.at(x, 1), direct.y.at(x, 1));
        EXPECT_EQ(byCode.cb.at(0, 0), direct.cb.at(0, 0));
    }
}

struct Family {
    const char* name;
    ConverterFn fn;
    int32_t bytesPerPixel;
    int32_t colourSpace;
    int32_t layout;
};
const Family kFamily[] = {
    {"Bgra32 to 4:2:0", convBgraToPlanar420, 4, TLX_CS_YUV420, TLX_LAYOUT_PLANAR3},
    {"Bgra32 to 4:1:1", convBgraToPlanar411, 4, TLX_CS_YUV411, TLX_LAYOUT_PLANAR3},
    {"Bgr24 to 4:2:0", convBgr24ToPlanar420, 3, TLX_CS_YUV420, TLX_LAYOUT_PLANAR3},
    {"Bgr24 to 4:1:1", convBgr24ToPlanar411, 3, TLX_CS_YUV411, TLX_LAYOUT_PLANAR3},
    {"Bgra32 to 4:2:2", convBgraToPlanar422, 4, TLX_CS_YUV422, TLX_LAYOUT_PLANAR3},
    {"Bgra32 to 4:2:2 alpha", convBgraToPlanar422Alpha, 4, TLX_CS_YUV422, TLX_LAYOUT_PLANAR_ALPHA},
    {"Bgra32 to Yuy2", convBgraToYuy2, 4, TLX_CS_YUV422, TLX_LAYOUT_PACKED},
    {"Bgra32 to Uyvy alpha", convBgraToUyvyAlpha, 4, TLX_CS_YUV422, TLX_LAYOUT_UYVY_ALPHA},
};

class RgbToYuvFailures : public ::testing::TestWithParam<Family> {};
INSTANTIATE_TEST_SUITE_P(EveryConverter, RgbToYuvFailures, ::testing::ValuesIn(kFamily),
                         testing::ParamName{});

TEST_P(RgbToYuvFailures, NothingIsWrittenWithoutCoefficientsPixelsOrPlanes) {
    const Family& f = GetParam();
    RgbSource s(f.bytesPerPixel, 16, 4, 64);
    testing::GuardedBuffer frame(16 * 4 * 3);
    const FrameDesc destination =
        testing::makeFrameDesc(f.colourSpace, f.layout, 16, 4, 16, frame.data());

    const platform::SlotIndex saved = platform::coefSelectorSlot;
    platform::coefSelectorSlot = platform::kNoSlot;
    FrameDesc src = s.desc, dst = destination;
    const int32_t r = f.fn(&src, &dst);
    platform::coefSelectorSlot = saved;
    EXPECT_EQ(r, E_FAIL);

    for (const auto& [w, h] : {std::pair{0, 4}, std::pair{16, 0}, std::pair{16, -4}}) {
        src = s.desc;
        dst = destination;
        dst.width = w;
        dst.height = h;
        EXPECT_EQ(f.fn(&src, &dst), E_NOTIMPL) << w << "x" << h;
    }
    src = s.desc;
    dst = destination;
    dst.plane0 = nullptr;
    EXPECT_EQ(f.fn(&src, &dst), E_POINTER);
    src.plane0 = nullptr;
    dst = destination;
    EXPECT_EQ(f.fn(&src, &dst), E_POINTER);
    EXPECT_EQ(frame.writtenBytes(), 0u);
    EXPECT_TRUE(frame.guardsIntact());
}

// Without the general engine, the converters that have no own road answer
// its refusal and write nothing.
TEST(RgbToYuvEngineOnly, ReturnTheBridgesFailure) {
    const test::WithoutEngine noEngine;
    for (const Family& f : {kFamily[6], kFamily[7]}) {
        RgbSource s(4, 16, 4, 64);
        testing::GuardedBuffer frame(16 * 4 * 3);
        FrameDesc src = s.desc,
                  dst = testing::makeFrameDesc(f.colourSpace, f.layout, 16, 4, 32, frame.data());
        EXPECT_EQ(f.fn(&src, &dst), E_FAIL) << f.name;
        EXPECT_EQ(frame.writtenBytes(), 0u) << f.name;
    }
}

// A BGRA frame's pitch need not be a multiple of 4: the engine finds every
// line at the frame's own pitch, in its steps and at the line ends alike.
TEST(RgbToYuvThroughTheEngine, SourcePitchOffTheWordGrid) {
    const int32_t width = 20, height = 4;
    RgbSource tight(4, width, height, 4 * width);
    fillColours(tight);
    PlanarDestination want(TLX_CS_YUV420, width, height, width);
    FrameDesc src = tight.desc, dst = want.desc;
    ASSERT_EQ(TlxConvert(&src, &dst, 0), 0);
    for (int32_t extra : {1, 2, 3, 5}) {
        RgbSource s(4, width, height, 4 * width + extra);
        for (int32_t y = 0; y < height; ++y)
            std::copy_n(tight.pixel(0, y), 4 * width, s.pixel(0, y));
        PlanarDestination d(TLX_CS_YUV420, width, height, width);
        src = s.desc;
        dst = d.desc;
        ASSERT_EQ(TlxConvert(&src, &dst, 0), 0);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                ASSERT_EQ(d.y.at(x, y), want.y.at(x, y)) << "pitch +" << extra;
        for (int32_t y = 0; y < height / 2; ++y)
            for (int32_t x = 0; x < width / 2; ++x) {
                ASSERT_EQ(d.cb.at(x, y), want.cb.at(x, y)) << "pitch +" << extra;
                ASSERT_EQ(d.cr.at(x, y), want.cr.at(x, y)) << "pitch +" << extra;
            }
    }
}

// BGRA and BGR24 into UYVY with an alpha plane: the colour from the engine
// (for BGRA the SSE2 kernel on class 4, the MMX one below; for BGR24 its
// MMX kernel on every class), BGRA's alpha bytes into the alpha plane, 255
// for BGR24. With the thread's words (Y row 803, 4129, 2105; Cb row 3596,
// -2384, -1212; Cr row -582, -3015, 3596) a pair of equal pixels gives
// Y = 16 + (S + 4096) >> 13 and C = 128 + (2S + 8192) >> 14 in the steps and
// the same from the double transform at a line's end: white (128, 235, 128),
// black (128, 16, 128), red (90, 82, 240).
TEST(RgbToYuvEngineOnly, RgbToUyvyAlphaThroughTheEngine) {
    const int32_t width = 20, height = 2;
    const uint8_t colours[3][3] = {{255, 255, 255}, {0, 0, 0}, {0, 0, 255}};  // B, G, R
    const uint8_t expected[3][4] = {{128, 235, 128, 235}, {128, 16, 128, 16}, {90, 82, 240, 82}};
    for (int32_t bytes : {4, 3}) {
        RgbSource s(bytes, width, height, bytes * width);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                uint8_t* p = s.pixel(x, y);
                std::copy(colours[(x / 2) % 3], colours[(x / 2) % 3] + 3, p);
                if (bytes == 4) p[3] = uint8_t(10 * x + y);
            }
        for (int32_t cpuClass = kCpuMmx; cpuClass <= kCpuSse2; ++cpuClass) {
            setCpuClassCapForTests(cpuClass);
            if (engineCpuInfo().getCpuClass() != cpuClass) continue;
            SCOPED_TRACE(std::to_string(bytes) + " bytes per pixel, class " +
                         std::to_string(cpuClass));
            testing::GuardedBuffer frame(size_t(2 * width) * height + size_t(width) * height);
            FrameDesc src = s.desc,
                      dst = testing::makeFrameDesc(TLX_CS_YUV422, TLX_LAYOUT_UYVY_ALPHA, width,
                                                   height, 2 * width, frame.data());
            ASSERT_EQ(TlxConvert(&src, &dst, 0), 0);
            EXPECT_TRUE(frame.guardsIntact());
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t k = 0; k < width / 2; ++k)
                    for (int b = 0; b < 4; ++b)
                        ASSERT_EQ(frame.data()[y * 2 * width + 4 * k + b], expected[k % 3][b])
                            << "pair " << k << " byte " << b << " of line " << y;
                for (int32_t x = 0; x < width; ++x)
                    ASSERT_EQ(frame.data()[2 * width * height + y * width + x],
                              bytes == 4 ? 10 * x + y : 255);
            }
        }
    }
    setCpuClassCapForTests(kCpuSse2);
}

// BGRA into planar 4:2:2, with and without its alpha plane, through the
// engine on every processor class: its steps on whole groups of 16 pixels,
// the scalar arithmetic elsewhere, so widths off the own road's step of 8
// convert too. With the thread's words a pair of equal pixels gives the same
// bytes both ways: white (235, 128, 128), black (16, 128, 128), red (82, 90,
// 240) as (Y, Cb, Cr); the alpha plane takes each pixel's alpha byte.
TEST(RgbToYuvThroughTheEngine, Bgra32ToPlanar422AndItsAlphaPlane) {
    const uint8_t colours[3][3] = {{255, 255, 255}, {0, 0, 0}, {0, 0, 255}};  // B, G, R
    const uint8_t expected[3][3] = {{235, 128, 128}, {16, 128, 128}, {82, 90, 240}};
    const int32_t height = 2;
    for (int32_t cpuClass = kCpuMmx; cpuClass <= kCpuSse2; ++cpuClass) {
        setCpuClassCapForTests(cpuClass);
        if (engineCpuInfo().getCpuClass() != cpuClass) continue;
        for (int32_t width : {32, 20, 12, 2}) {
            SCOPED_TRACE("class " + std::to_string(cpuClass) + ", width " + std::to_string(width));
            RgbSource s(4, width, height, 4 * width);
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x) {
                    uint8_t* p = s.pixel(x, y);
                    std::copy(colours[(x / 2) % 3], colours[(x / 2) % 3] + 3, p);
                    p[3] = uint8_t(10 * x + y);
                }
            PlanarDestination d(TLX_CS_YUV422, width, height, width);
            FrameDesc src = s.desc, dst = d.desc;
            ASSERT_EQ(TlxConvert(&src, &dst, 0), 0);
            const int32_t pitch = width + 4;
            testing::GuardedBuffer frame(size_t(3) * height * pitch);
            FrameDesc withAlpha = testing::makeFrameDesc(TLX_CS_YUV422, TLX_LAYOUT_PLANAR_ALPHA,
                                                         width, height, pitch, frame.data());
            src = s.desc;
            ASSERT_EQ(TlxConvert(&src, &withAlpha, 0), 0);
            EXPECT_TRUE(frame.guardsIntact());
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x) {
                    const uint8_t* want = expected[(x / 2) % 3];
                    ASSERT_EQ(d.y.at(x, y), want[0]) << x << "," << y;
                    ASSERT_EQ(d.cb.at(x / 2, y), want[1]) << x << "," << y;
                    ASSERT_EQ(d.cr.at(x / 2, y), want[2]) << x << "," << y;
                    const uint8_t* line = frame.data() + size_t(y) * pitch;
                    ASSERT_EQ(line[x], want[0]);
                    ASSERT_EQ(frame.data()[height * pitch + y * (pitch / 2) + x / 2], want[1]);
                    // The alpha plane is taken four pixels at a time.
                    if (x < width / 4 * 4) {
                        ASSERT_EQ(line[2 * height * pitch + x], uint8_t(10 * x + y))
                            << "alpha " << x;
                    }
                }
        }
    }
    setCpuClassCapForTests(kCpuSse2);
}

__attribute__((target("mmx"))) void emptyMmxState() { _mm_empty(); }

// The fixed-point roads empty the MMX state they use; the others leave an
// empty state empty.
TEST_P(RgbToYuvFailures, LeavesTheMmxStateEmpty) {
    const Family& f = GetParam();
    RgbSource s(f.bytesPerPixel, 16, 4, 64);
    testing::GuardedBuffer frame(16 * 4 * 3);
    FrameDesc src = s.desc,
              dst = testing::makeFrameDesc(f.colourSpace, f.layout, 16, 4, 16, frame.data());
    const bool mmxRoad = f.fn == convBgraToPlanar422 || f.fn == convBgraToPlanar422Alpha;
    if (mmxRoad)
        test::dirtyMmxState();
    else
        emptyMmxState();
    f.fn(&src, &dst);
    EXPECT_TRUE(test::x87StackEmpty());
}

}  // namespace
}  // namespace tlx
