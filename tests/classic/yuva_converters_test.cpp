// Converters to packed Y, Cb, Cr, A.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "classic/converters.h"
#include "classic_frame.h"
#include "scaler_on_offer.h"
#include "yuv_oracles.h"

namespace tlx::test {
namespace {

// Compares converters to packed four-byte Y, Cb, Cr, alpha pixels with expected pixels worked out
// sample by sample. Each oracle function here returns a callback that reads the source planes,
// writes the expected pixels through putYuva and returns the expected status, 0; the check helpers
// take it together with the converter under test. Other tests build small frames by hand and look
// at the bytes themselves. A ScalerOnOffer must exist and be ready before the conversions that
// depend on it. The alpha is handed over as a number in the destination's third plane pointer, and
// only its low byte reaches the pixels.
constexpr uintptr_t kAlphaWord = 0x1234;  // alpha 0x34

// Here x counts pixels while at() takes a byte column, hence the factor 4: pixel 3 starts at byte
// 12.
void putYuva(Image& out, int32_t x, int32_t y, uint8_t luma, uint8_t cb, uint8_t cr, uint8_t a) {
    uint8_t* p = &out.at(4 * x, y);
    p[0] = luma, p[1] = cb, p[2] = cr, p[3] = a;
}

// Expects both pixels of a four-byte group to take the group's single Cb and Cr unfiltered, so the
// two differ in luma alone.
Oracle unpackOracle(Order order, uint8_t a) {
    return [=](const Planes& in, Planes& out, const RunInfo& run) {
        // Byte offsets inside one group: YUY2 stores Y0 Cb Y1 Cr, the other order Cb Y0 Cr Y1.
        const int y0 = order == Order::kYuy2 ? 0 : 1, cb = order == Order::kYuy2 ? 1 : 0;
        const int y1 = order == Order::kYuy2 ? 2 : 3, cr = order == Order::kYuy2 ? 3 : 2;
        for (int32_t y = 0; y < run.height; ++y) {
            // Whole pixel pairs only: a width of 5 gives two groups, pixels 0 to 3, and leaves the
            // fifth expected pixel as it was.
            for (int32_t k = 0; k < run.width / 2; ++k) {
                const uint8_t* p = bytesAt(in[0], 4 * k, y);
                putYuva(out[0], 2 * k, y, p[y0], p[cb], p[cr], a);
                putYuva(out[0], 2 * k + 1, y, p[y1], p[cb], p[cr], a);
            }
        }
        return 0;
    };
}

// Repeats each chroma sample over a block of 2 x 2 pixels, without interpolation.
Oracle planar420Oracle(uint8_t a) {
    return [=](const Planes& in, Planes& out, const RunInfo& run) {
        // Here k is both the chroma line and the number of the luma line pair. An odd last line
        // and the pixels past the last whole group of 8 stay untouched, so a 13 x 5 frame expects
        // 8 x 4 pixels.
        for (int32_t k = 0; k < run.height / 2; ++k)
            for (int32_t y = 2 * k; y <= 2 * k + 1; ++y)
                for (int32_t x = 0; x < 8 * (run.width / 8); ++x)
                    putYuva(out[0], x, y, in[0].at(x, y), in[1].at(x / 2, k), in[2].at(x / 2, k),
                            a);
        return 0;
    };
}

// Four-tap filter around the gap between samples m and m + 1. Every set of taps used here adds up
// to 32, so flat chroma keeps its value. It reads samples m - 1 to m + 2, so the caller must keep
// m away from both ends of the line.
int interpolated(const Image& c, int32_t m, int32_t line, int t0, int t1, int t2, int t3) {
    const int sum = t0 * c.at(m - 1, line) + t1 * c.at(m, line) + t2 * c.at(m + 1, line) +
                    t3 * c.at(m + 2, line);
    // Integer division rounds towards zero, so negative sums are floored by hand: -33 gives -(64 /
    // 32) = -2. The negative outer taps can push results out of a byte at either end, hence the
    // clamp.
    const int floored = sum >= 0 ? sum / 32 : -((-sum + 31) / 32);
    return std::clamp(floored, 0, 255);
}

// One chroma line expanded to one sample per pixel of the whole groups.
std::vector<uint8_t> expanded(const Image& c, int32_t line, int32_t divisor, int32_t pixels) {
    // Counts the chroma samples of the whole groups, not of the full plane. The right edge rule
    // below is measured from here: a 44-pixel 4:2:2 line passes 40 pixels, so w is 20 and samples
    // 16 to 19 are repeated.
    const int32_t w = pixels / divisor;
    std::vector<uint8_t> out(static_cast<size_t>(pixels));
    for (int32_t m = 0; m < w; ++m) {
        uint8_t* o = &out[size_t(divisor) * m];
        const uint8_t own = c.at(m, line);
        if (divisor == 2) {
            o[0] = own;
            // Even pixels sit on a sample and odd ones halfway to the next. With four samples
            // repeated at each end, a line of 16 pixels (w = 8) is not filtered at all; at 24
            // pixels samples 4 to 7 are.
            o[1] = (m < 4 || m >= w - 4) ? own : uint8_t(interpolated(c, m, line, -2, 18, 18, -2));
        } else if (m < 2 || m >= w - 2) {
            o[0] = o[1] = o[2] = o[3] = own;
        } else {
            // Pixels 1, 2 and 3 lie a quarter, a half and three quarters of the way to the next
            // sample, so the taps for 1 and 3 mirror each other. Two samples repeated at each end
            // also keep the filter's reads inside the line.
            o[0] = own;
            o[1] = uint8_t(interpolated(c, m, line, -2, 27, 8, -1));
            o[2] = uint8_t(interpolated(c, m, line, -2, 18, 18, -2));
            o[3] = uint8_t(interpolated(c, m, line, -1, 8, 27, -2));
        }
    }
    return out;
}

// Serves sources with one chroma line per luma line. The divisor is the number of pixels per
// chroma sample, 2 for 4:2:2 and 4 for 4:1:1.
Oracle interpolatingOracle(int32_t divisor, uint8_t a) {
    return [=](const Planes& in, Planes& out, const RunInfo& run) {
        // Either group holds four chroma samples: 8 / 2 or 16 / 4. Pixels past the last whole
        // group are not expected to be written, and a line shorter than one group expects nothing
        // but the status 0.
        const int32_t group = divisor == 2 ? 8 : 16;
        const int32_t pixels = group * (run.width / group);
        for (int32_t y = 0; y < run.height && pixels > 0; ++y) {
            const std::vector<uint8_t> cb = expanded(in[1], y, divisor, pixels);
            const std::vector<uint8_t> cr = expanded(in[2], y, divisor, pixels);
            for (int32_t x = 0; x < pixels; ++x)
                putYuva(out[0], x, y, in[0].at(x, y), cb[x], cr[x], a);
        }
        return 0;
    };
}

// Quality class 2 with the scaler: the chroma doubled in height by the
// companion library, then interpolated along the line as 4:2:2 is, on every
// line (an odd last one too). A frame without a chroma sample takes the
// repeating conversion.
Oracle planar420ThroughScalerOracle(uint8_t a) {
    return [=](const Planes& in, Planes& out, const RunInfo& run) {
        // With no chroma sample there is nothing to resample. The repeating oracle then writes
        // nothing, because a width of 1 has no group of 8 and a height of 1 no line pair.
        if (run.width / 2 < 1 || run.height / 2 < 1) return planar420Oracle(a)(in, out, run);
        // Works on a copy, since the input planes are const and only the two chroma entries are to
        // be replaced.
        Planes as422 = in;
        as422[1] = resampledByCompanion(in[1], run.height);
        as422[2] = resampledByCompanion(in[2], run.height);
        // The 4:2:2 oracle reads a chroma line for every luma line, so both planes must have
        // reached full height. EXPECT is used because ASSERT cannot stand in a function that
        // returns a value.
        EXPECT_EQ(as422[1].lines, run.height);
        EXPECT_EQ(as422[2].lines, run.height);
        return interpolatingOracle(2, a)(as422, out, run);
    };
}

TEST(YuvaConverters, EqualSizes) {
    // Stays alive for the whole test, because with a scaler within reach class 2 of the 4:2:0
    // conversion would interpolate and no longer match the repeating oracle.
    ScalerOnOffer noScaler(Scaler::kNone);
    ASSERT_TRUE(noScaler.ready());
    Rng rng = Rng::forTest();
    const auto cases = frameCases(rng, defaultWidths());
    checkConversionCases({kUyvy, kYuva, convUyvyToYuva, kAllClasses, kAlphaWord}, cases, rng,
                         unpackOracle(Order::kUyvy, 0x34));
    checkConversionCases({kYuy2, kYuva, convYuy2ToYuva, kAllClasses, kAlphaWord}, cases, rng,
                         unpackOracle(Order::kYuy2, 0x34));
    // Without a scaler to find, class 2 falls back on the same conversion.
    checkConversionCases({kPlanar420, kYuva, convPlanar420ToYuva, kAllClasses, kAlphaWord}, cases,
                         rng, planar420Oracle(0x34));
    checkConversionCases({kPlanar420, kYuva, convPlanar420ToYuvaHq, {}, 0x80}, cases, rng,
                         planar420Oracle(0x80));
    checkConversionCases({kPlanar422, kYuva, convPlanar422ToYuva, kAllClasses, kAlphaWord}, cases,
                         rng, interpolatingOracle(2, 0x34));
    checkConversionCases({kPlanar411, kYuva, convPlanar411ToYuva, kAllClasses, kAlphaWord}, cases,
                         rng, interpolatingOracle(4, 0x34));
}

TEST(YuvaConverters, Planar420QualityTwoDoublesChromaThroughTheScaler) {
    ScalerOnOffer scaler(Scaler::kCompanion);
    ASSERT_TRUE(scaler.ready());
    Rng rng = Rng::forTest();
    const auto cases = frameCases(rng, defaultWidths());
    checkConversionCases({kPlanar420, kYuva, convPlanar420ToYuvaHq, {10000}, kAlphaWord}, cases,
                         rng, planar420ThroughScalerOracle(0x34));
    // The lower classes never take the scaler.
    checkConversionCases({kPlanar420, kYuva, nullptr, {0, 5000}, kAlphaWord}, cases, rng,
                         planar420Oracle(0x34));
}

// Flat chroma comes through the scaler exactly, on every line of the whole
// groups of 8, bottom-up frames too; the pixels past them are not written.
TEST(YuvaConverters, Planar420QualityTwoKeepsFlatChromaExact) {
    ScalerOnOffer scaler(Scaler::kCompanion);
    ASSERT_TRUE(scaler.ready());
    // The width is five groups of 8 plus 4 pixels, the odd height leaves a last line without
    // chroma of its own, and the pitch exceeds the width so that lines and pitch cannot be mixed
    // up unnoticed.
    constexpr int32_t kWidth = 44, kHeight = 7, kPitch = 48;
    // Three planes back to back: 48 x 7 = 336 luma bytes, then 24 x 3 = 72 for each chroma plane,
    // 480 in all.
    std::vector<uint8_t> source(size_t(kPitch) * kHeight + 2 * size_t(kPitch / 2) * (kHeight / 2));
    for (size_t i = 0; i < size_t(kPitch) * kHeight; ++i) source[i] = uint8_t(16 + i % 200);
    std::fill(source.begin() + kPitch * kHeight,
              source.begin() + kPitch * kHeight + kPitch / 2 * (kHeight / 2), 90);
    std::fill(source.begin() + kPitch * kHeight + kPitch / 2 * (kHeight / 2), source.end(), 200);
    for (const bool bottomUp : {false, true}) {
        SCOPED_TRACE(bottomUp ? "bottom-up" : "top-down");
        // The fill 0xEE (238) equals no expected byte: luma ends at 215, chroma is 90 and 200,
        // alpha 0x34. An unwritten pixel therefore cannot pass for a converted one.
        std::vector<uint8_t> out(size_t(4) * kWidth * kHeight, 0xEE);
        FrameDesc s{kWidth,  kHeight, kPitch,        source.data(),
                    nullptr, nullptr, TLX_CS_YUV420, TLX_LAYOUT_PLANAR3,
                    0};
        FrameDesc d{kWidth,         kHeight,           4 * kWidth,
                    out.data(),     nullptr,           reinterpret_cast<uint8_t*>(kAlphaWord),
                    TLX_CS_YUVA444, TLX_LAYOUT_PACKED, 0};
        if (bottomUp) {
            // A bottom-up frame points at its last line in memory and steps back with a negative
            // pitch. The chroma is flat, so this test does not depend on the order of the chroma
            // lines.
            s.pitch = -kPitch;
            s.plane0 = source.data() + (kHeight - 1) * kPitch;
            d.pitch = -4 * kWidth;
            d.plane0 = out.data() + (kHeight - 1) * 4 * kWidth;
        }
        ASSERT_EQ(TlxConvert(&s, &d, 10000), 0);
        for (int32_t y = 0; y < kHeight; ++y) {
            const uint8_t* luma = s.plane0 + ptrdiff_t(y) * s.pitch;
            const uint8_t* line = d.plane0 + ptrdiff_t(y) * d.pitch;
            for (int32_t x = 0; x < kWidth; ++x) {
                const uint8_t* p = line + 4 * x;
                if (x < 40) {
                    ASSERT_EQ(p[0], luma[x]) << x << "," << y;
                    ASSERT_EQ(p[1], 90) << x << "," << y;
                    ASSERT_EQ(p[2], 200) << x << "," << y;
                    ASSERT_EQ(p[3], 0x34) << x << "," << y;
                } else {
                    ASSERT_TRUE(std::all_of(p, p + 4, [](uint8_t b) { return b == 0xEE; }))
                        << x << "," << y;
                }
            }
        }
    }
}

// The packed sources write the destination's alpha as the planar ones do; a
// host that leaves the word 0 still gets 0.
TEST(YuvaConverters, PackedSourcesWriteTheDestinationAlpha) {
    // The same two pixels in both byte orders, luma 20 and 40 with Cb 10 and Cr 30, so one
    // expected array serves both converters.
    uint8_t uyvy[4] = {10, 20, 30, 40};
    uint8_t yuy2[4] = {20, 10, 40, 30};
    for (uintptr_t word : {uintptr_t{0x1234}, uintptr_t{0}}) {
        uint8_t out[8] = {};
        FrameDesc s{2, 1, 4, uyvy, nullptr, nullptr, TLX_CS_YUV422, TLX_LAYOUT_UYVY, 0};
        FrameDesc d{2, 1, 8, out, nullptr, reinterpret_cast<uint8_t*>(word), TLX_CS_YUVA444, 1, 0};
        ASSERT_EQ(convUyvyToYuva(&s, &d), 0);
        const uint8_t a = uint8_t(word);
        const uint8_t expected[8] = {20, 10, 30, a, 40, 10, 30, a};
        EXPECT_TRUE(std::equal(out, out + 8, expected));
        s = FrameDesc{2, 1, 4, yuy2, nullptr, nullptr, TLX_CS_YUV422, TLX_LAYOUT_PACKED, 0};
        // Refilled so that the second check cannot pass on bytes left by the first conversion.
        std::fill(out, out + 8, 0xEE);
        ASSERT_EQ(convYuy2ToYuva(&s, &d), 0);
        EXPECT_TRUE(std::equal(out, out + 8, expected));
    }
}

TEST(YuvaConverters, InterpolationTaps) {
    // A 48-pixel 4:2:2 line (24 chroma samples), all 0 but sample 5 = 255.
    std::vector<uint8_t> frame(48 + 2 * 24, 0);
    // A single non-zero sample shows the taps one at a time: pixel 9 sees it through the third tap
    // and pixel 11 through the second. It lies in Cb, which follows the 48 luma bytes.
    frame[48 + 5] = 255;
    std::vector<uint8_t> out(4 * 48, 0xEE);
    FrameDesc s{48, 1, 48, frame.data(), nullptr, nullptr, TLX_CS_YUV422, TLX_LAYOUT_PLANAR3, 0};
    FrameDesc d{48, 1, 4 * 48, out.data(), nullptr, nullptr, TLX_CS_YUVA444, 1, 0};
    ASSERT_EQ(convPlanar422ToYuva(&s, &d), 0);
    auto cb = [&](int x) { return out[4 * x + 1]; };
    EXPECT_EQ(cb(7), 0);     // sample 3 repeated: the first four samples are not filtered
    EXPECT_EQ(cb(9), 143);   // between 4 and 5: 18 x 255 / 32, floored
    EXPECT_EQ(cb(10), 255);  // sample 5 itself
    EXPECT_EQ(cb(11), 143);
    EXPECT_EQ(cb(13), 0);  // between 6 and 7: -2 x 255 clamps to 0
}

// Each pair of closing numbers departs from the 16 x 4 case in one direction only. The packed and
// 4:2:0 converters answer such a pair with notImplemented, the interpolating ones with failure.
TEST(YuvaConverters, SizesTheyRefuse) {
    Rng rng = Rng::forTest();
    FrameCase fc;
    fc.width = 16;
    fc.height = 4;
    checkConversion({kUyvy, kYuva, convUyvyToYuva, kAllClasses}, fc, rng, notImplemented, 16, 2);
    checkConversion({kYuy2, kYuva, convYuy2ToYuva, kAllClasses}, fc, rng, notImplemented, 8, 4);
    checkConversion({kPlanar420, kYuva, convPlanar420ToYuva, kAllClasses}, fc, rng, notImplemented,
                    16, 2);
    // The refusal must be the same with a scaler at hand: it serves to double the chroma, not to
    // resize the picture.
    for (const Scaler offered : {Scaler::kNone, Scaler::kCompanion}) {
        ScalerOnOffer scaler(offered);
        ASSERT_TRUE(scaler.ready());
        checkConversion({kPlanar420, kYuva, convPlanar420ToYuvaHq, {10000}}, fc, rng,
                        notImplemented, 16, 2);
    }
    checkConversion({kPlanar422, kYuva, convPlanar422ToYuva, kAllClasses}, fc, rng, failure, 16, 2);
    checkConversion({kPlanar411, kYuva, convPlanar411ToYuva, kAllClasses}, fc, rng, failure, 32, 4);
}

TEST(YuvaConverters, InterpolatingWidthLimit) {
    Rng rng = Rng::forTest();
    FrameCase fc;
    fc.height = 1;
    fc.width = 1920;
    checkConversion({kPlanar422, kYuva, convPlanar422ToYuva, {0}}, fc, rng,
                    interpolatingOracle(2, 0));
    checkConversion({kPlanar411, kYuva, convPlanar411ToYuva, {10000}}, fc, rng,
                    interpolatingOracle(4, 0));
    // One pixel over the limit fails the whole conversion, even though the whole groups of a
    // 1921-pixel line would still cover just 1920 pixels.
    fc.width = 1921;
    checkConversion({kPlanar422, kYuva, convPlanar422ToYuva, {0}}, fc, rng, failure);
    checkConversion({kPlanar411, kYuva, convPlanar411ToYuva, {10000}}, fc, rng, failure);
}

}  // namespace
}  // namespace tlx::test
