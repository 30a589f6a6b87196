// RGB to RGB: copies, nearest-neighbour resampling and the 32/24-bit repacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "classic/converters.h"
#include "classic_frame.h"

namespace tlx::test {
namespace {

// B, G, R of each pixel; a 4-byte destination gets alpha 255.
Oracle repackOracle(int32_t inBytes, int32_t outBytes) {
    return [=](const Planes& in, Planes& out, const RunInfo& run) {
        // Takes pixels one at a time by their own byte counts. From 4 to 3 bytes, pixel 2 is read
        // at byte 8 and written at byte 6, and its alpha is dropped.
        for (int32_t y = 0; y < run.height; ++y) {
            for (int32_t x = 0; x < run.width; ++x) {
                for (int32_t b = 0; b < 3; ++b)
                    out[0].at(outBytes * x + b, y) = in[0].at(inBytes * x + b, y);
                if (outBytes == 4) out[0].at(4 * x + 3, y) = 255;
            }
        }
        return 0;
    };
}

// trunc(i x ratio + 0.5) with the ratio kept as Ratio, held at the last
// source index.
template <class Ratio>
Oracle resampleOracle(int32_t bytes) {
    return [=](const Planes& in, Planes& out, const RunInfo& run) {
        // The order of these checks matters: a destination size of zero is refused, a negative one
        // succeeds without writing, and the source is looked at only after both. Zero is also kept
        // away from the divisions below.
        if (run.width == 0 || run.height == 0) return E_NOTIMPL;
        if (run.width < 0 || run.height < 0) return 0;
        if (run.sourceWidth < 1 || run.sourceHeight < 1) return E_NOTIMPL;
        // The quotient is formed in double and then stored as Ratio, so with float it is rounded
        // once here. pick multiplies in double again, which keeps that rounding as the only
        // difference between the two versions.
        const Ratio vr = Ratio(double(run.sourceHeight) / run.height);
        const Ratio hr = Ratio(double(run.sourceWidth) / run.width);
        auto pick = [](int32_t i, Ratio r, int32_t n) {
            // Enlarging 1 pixel to 4 gives the ratio 0.25, and index 2 becomes trunc(0.5 + 0.5) =
            // 1, already past the single source pixel. The minimum brings it back to 0.
            return std::min(int32_t(std::trunc(double(i) * double(r) + 0.5)), n - 1);
        };
        for (int32_t y = 0; y < run.height; ++y) {
            const int32_t sy = pick(y, vr, run.sourceHeight);
            for (int32_t x = 0; x < run.width; ++x) {
                const int32_t sx = pick(x, hr, run.sourceWidth);
                for (int32_t b = 0; b < bytes; ++b)
                    out[0].at(bytes * x + b, y) = in[0].at(bytes * sx + b, sy);
            }
        }
        return 0;
    };
}

TEST(RgbToRgb, EqualSizes) {
    Rng rng = Rng::forTest();
    const auto cases = frameCases(rng, defaultWidths());
    checkConversionCases({kBgra, kBgra, convBgraToBgra, kAllClasses}, cases, rng, copyAll);
    checkConversionCases({kBgr24, kBgr24, convBgr24ToBgr24, kAllClasses}, cases, rng, copyAll);
    // The arguments are source bytes, then destination bytes per pixel, so they must follow the
    // order of the two formats.
    checkConversionCases({kBgra, kBgr24, convBgraToBgr24, kAllClasses}, cases, rng,
                         repackOracle(4, 3));
    checkConversionCases({kBgr24, kBgra, convBgr24ToBgra, kAllClasses}, cases, rng,
                         repackOracle(3, 4));
}

TEST(RgbToRgb, RepacksRefuseOtherSizes) {
    Rng rng = Rng::forTest();
    FrameCase fc;
    fc.width = 8;
    fc.height = 4;
    // Same width and one line less; the next check keeps the height and adds a column. Unlike the
    // copies, which resample, the repacks answer any difference in size with a failure.
    checkConversion({kBgra, kBgr24, convBgraToBgr24, kAllClasses}, fc, rng, failure, 8, 3);
    checkConversion({kBgr24, kBgra, convBgr24ToBgra, kAllClasses}, fc, rng, failure, 9, 4);
}

// Halving, doubling (destination pixels 1 and 2 both take source pixel 1),
// enlargements by more than two whose last index would reach the source's
// size, odd ratios, and destinations the ratio cannot divide by.
const std::vector<SizePair> kResampleSizes = {
    {720, 1, 360, 1}, {360, 1, 720, 1}, {8, 4, 4, 4}, {4, 4, 8, 4},  {3, 2, 7, 5},
    {5, 3, 2, 1},     {1, 1, 4, 3},     {7, 5, 3, 9}, {16, 6, 5, 6}, {2, 6, 2, 3},
    {6, 4, 0, 3},     {6, 4, 3, 0},     {0, 0, 3, 2}, {0, 2, 0, 3},
};

template <class Ratio>
void checkResampling(const Conversion& c, Rng& rng, int32_t bytes) {
    checkResizes(c, kResampleSizes, rng, resampleOracle<Ratio>(bytes), false);
}

TEST(RgbToRgb, ResamplesByNearestNeighbour) {
    Rng rng = Rng::forTest();
    // The 32-bit converter is held to a ratio kept in float and the 24-bit one to a ratio kept in
    // double, so the type must go with the converter.
    checkResampling<float>({kBgra, kBgra, convBgraToBgra, kAllClasses}, rng, 4);
    checkResampling<double>({kBgr24, kBgr24, convBgr24ToBgr24, kAllClasses}, rng, 3);
}

TEST(RgbToRgb, HalvingTakesEveryOtherPixel) {
    std::vector<uint32_t> source(8), out(4, 0);
    // All four bytes of pixel i are i, so a single wrong byte shows and the value names the source
    // pixel it came from.
    for (uint32_t i = 0; i < 8; ++i) source[i] = 0x01010101u * i;
    FrameDesc s{8, 1, 32, reinterpret_cast<uint8_t*>(source.data()), nullptr, nullptr, TLX_CS_RGB32,
                1, 0};
    FrameDesc d{4, 1, 16, reinterpret_cast<uint8_t*>(out.data()), nullptr, nullptr, TLX_CS_RGB32,
                1, 0};
    ASSERT_EQ(convBgraToBgra(&s, &d), 0);
    // The ratio is 2, so index x becomes trunc(2x + 0.5) = 2x, and the half that is added does not
    // move the choice to the odd pixels.
    EXPECT_EQ(out, (std::vector<uint32_t>{source[0], source[2], source[4], source[6]}));
}

// Equal sizes copy each line's pixels and nothing else, whichever way the
// lines run: the bytes between lines may be pixels outside a cropped frame
// or the other field's line.
TEST(RgbToRgb, EqualSizesCopyEachLinesPixelsOnly) {
    struct Case {
        int32_t colourSpace, bytesPerPixel, pitch;
        ConverterFn converter;
    } cases[] = {{TLX_CS_RGB32, 4, 4 * 5 + 4, &convBgraToBgra},
                 {TLX_CS_RGB32, 4, -(4 * 5 + 8), &convBgraToBgra},
                 {TLX_CS_RGB24, 3, 3 * 5 + 5, &convBgr24ToBgr24},
                 {TLX_CS_RGB24, 3, -(3 * 5 + 5), &convBgr24ToBgr24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "colour space " << c.colourSpace << ", pitch " << c.pitch);
        // For the first case a row is 20 bytes of a 24-byte stride, which leaves 4 bytes between
        // lines that must not be written.
        const int32_t stride = std::abs(c.pitch), rowBytes = 5 * c.bytesPerPixel;
        std::vector<uint8_t> source(size_t(stride) * 3), out(source.size(), 0xEE);
        // The largest buffer is 3 x 28 = 84 bytes, so the values stay below 0xEE and do not wrap.
        for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i + 1);
        // With a negative pitch plane0 has to point at the last line in memory, two strides in, so
        // that stepping by the pitch ends at the start of the buffer.
        const ptrdiff_t top = c.pitch < 0 ? 2 * stride : 0;
        FrameDesc s{5, 3, c.pitch, source.data() + top, nullptr, nullptr, c.colourSpace, 1, 0};
        FrameDesc d{5, 3, c.pitch, out.data() + top, nullptr, nullptr, c.colourSpace, 1, 0};
        ASSERT_EQ(c.converter(&s, &d), 0);
        for (int32_t y = 0; y < 3; ++y) {
            // Counts lines in memory order. Source and destination run in the same direction, so
            // line y of one buffer matches line y of the other for either sign of the pitch.
            const size_t line = size_t(y) * stride;
            EXPECT_EQ(std::memcmp(&out[line], &source[line], size_t(rowBytes)), 0) << "line " << y;
            for (int32_t x = rowBytes; x < stride; ++x)
                EXPECT_EQ(out[line + x], 0xEE) << "line " << y << " byte " << x;
        }
    }
}

}  // namespace
}  // namespace tlx::test
