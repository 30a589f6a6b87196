// YUV layout converters into packed 4:2:2 and UyvyAlpha.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "classic/converters.h"
#include "classic_frame.h"
#include "engine_switch.h"
#include "scaler_on_offer.h"
#include "yuv_oracles.h"

namespace tlx::test {
namespace {

// Checks the converters that rearrange YUV samples among packed, planar and alpha layouts against
// slow pixel-by-pixel oracles. A test passes a converter, a set of frames and an oracle to the
// check helpers; the oracle gets the input planes, writes the expected samples into `out` and
// returns the expected result code. Oracles write just the samples the converter should write, so
// the width at which their loops stop is part of what is tested. The 4:2:0 tests also need a
// ScalerOnOffer alive around their checks, since its constructor and destructor reset the scaler
// state.
uint8_t roundingAverage(uint8_t a, uint8_t b) { return uint8_t((a + b + 1) / 2); }

// Two 4-byte pixels become one pair: bytes 0 and 4 are the lumas, 1 and 5 average into Cb, 2 and 6
// into Cr, and bytes 3 and 7 are dropped. An odd width leaves its last pixel unwritten: width 5
// gives 2 pairs.
Oracle yuvaToPackedOracle(Order order) {
    return [=](const Planes& in, Planes& out, const RunInfo& run) {
        for (int32_t y = 0; y < run.height; ++y) {
            for (int32_t k = 0; k < run.width / 2; ++k) {
                const uint8_t* p = bytesAt(in[0], 8 * k, y);
                putPair(out[0], k, y, order, p[0], roundingAverage(p[1], p[5]), p[4],
                        roundingAverage(p[2], p[6]));
            }
        }
        return 0;
    };
}

int32_t yuvaToPlanar422(const Planes& in, Planes& out, const RunInfo& run) {
    for (int32_t y = 0; y < run.height; ++y) {
        // Only whole steps of 8 pixels are written, 4 pairs each, unlike the packed oracle, which
        // goes on to width / 2. Width 22 gives 8 pairs, so pixels 16 to 21 stay as they were in
        // all three planes.
        for (int32_t k = 0; k < 4 * (run.width / 8); ++k) {
            const uint8_t* p = bytesAt(in[0], 8 * k, y);
            out[0].at(2 * k, y) = p[0];
            out[0].at(2 * k + 1, y) = p[4];
            out[1].at(k, y) = roundingAverage(p[1], p[5]);
            out[2].at(k, y) = roundingAverage(p[2], p[6]);
        }
    }
    return 0;
}

// Luma as into planar 4:2:2; the 4:2:2 chroma of the whole steps of 8
// pixels halved in height by the companion library into the 4:2:0 planes.
int32_t yuvaToPlanar420ThroughScaler(const Planes& in, Planes& out, const RunInfo& run) {
    // A negative height becomes 0 before it sizes the temporary planes.
    const int32_t samples = 4 * (run.width / 8), lines = std::max(run.height, 0);
    // The luma plane starts from the contents of out[0], so that assigning it back below keeps the
    // bytes past the last step of 8.
    Planes as422{out[0], Image(samples, lines), Image(samples, lines), Image()};
    yuvaToPlanar422(in, as422, run);
    out[0] = as422[0];
    // Luma is already stored here. A width below 8 has no chroma samples and a height of 1 no
    // 4:2:0 chroma line, so the scaler has nothing to do and the conversion still succeeds.
    if (samples == 0 || run.height / 2 < 1) return 0;
    for (int plane = 1; plane <= 2; ++plane) {
        // An odd height gives the scaler all its lines but asks for the rounded-down half: 5 lines
        // become 2. A refusal comes back as an empty image, which fails the line count check and
        // leaves the copy loop without a line to read.
        const Image half = resampledByCompanion(as422[plane], run.height / 2);
        EXPECT_EQ(half.lines, run.height / 2);
        for (int32_t y = 0; y < half.lines; ++y)
            for (int32_t x = 0; x < samples; ++x) out[plane].at(x, y) = half.at(x, y);
    }
    return 0;
}

// Planar 4:2:2 repacked in steps of 8 pixels.
void planar422ToPacked(const Planes& in, Image& out, int32_t width, int32_t height, Order order) {
    // Pair k joins lumas 2k and 2k + 1 with chroma sample k. Width 20 gives 8 pairs, leaving the
    // last 4 pixels unwritten; a size of zero or less writes nothing.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t k = 0; k < 4 * (width / 8); ++k)
            putPair(out, k, y, order, in[0].at(2 * k, y), in[1].at(k, y), in[0].at(2 * k + 1, y),
                    in[2].at(k, y));
}

Oracle planar422ToPackedOracle(Order order) {
    return [=](const Planes& in, Planes& out, const RunInfo& run) {
        planar422ToPacked(in, out[0], run.width, run.height, order);
        return 0;
    };
}

// The Hq 4:1:1 chroma line of 720 pixels: 360 pairs.
std::vector<uint8_t> hqChroma(const Image& c, int32_t line) {
    std::vector<uint8_t> out(360);
    auto s = [&](int32_t k) { return int(c.at(k, line)); };
    // The first two and the last two of the 180 samples are repeated, not interpolated.
    out[0] = out[1] = uint8_t(s(0));
    out[2] = out[3] = uint8_t(s(1));
    // The filter reads from k - 1 to k + 2, so k = 177 is the last position that stays within
    // sample 179.
    for (int32_t k = 2; k <= 177; ++k) {
        const int sum = -s(k - 1) + 9 * s(k) + 9 * s(k + 1) - s(k + 2);
        out[2 * k] = uint8_t(s(k));
        // Both ends need the clamp, because the outer weights are negative: samples 0, 255, 255, 0
        // sum to 4590, and 4590 / 16 = 286 is held at 255.
        out[2 * k + 1] = uint8_t(std::clamp(sum < 0 ? 0 : sum / 16, 0, 255));
    }
    out[356] = out[357] = uint8_t(s(178));
    out[358] = out[359] = uint8_t(s(179));
    return out;
}

Oracle planar411ToPackedOracle(Order order) {
    return [=](const Planes& in, Planes& out, const RunInfo& run) {
        // Interpolation needs both conditions. A caller testing the interpolating converter
        // directly must therefore set the class to 2 itself, or this oracle repeats the chroma.
        const bool hq = run.qualityClass == 2 && run.width == 720;
        for (int32_t y = 0; y < run.height; ++y) {
            if (hq) {
                const std::vector<uint8_t> cb = hqChroma(in[1], y), cr = hqChroma(in[2], y);
                for (int32_t k = 0; k < 360; ++k)
                    putPair(out[0], k, y, order, in[0].at(2 * k, y), cb[k], in[0].at(2 * k + 1, y),
                            cr[k]);
                continue;
            }
            // One chroma sample serves four pixels, hence k / 2 for two neighbouring pairs. Only
            // whole groups of four are written: width 7 gives 2 pairs.
            for (int32_t k = 0; k < 2 * (run.width / 4); ++k)
                putPair(out[0], k, y, order, in[0].at(2 * k, y), in[1].at(k / 2, y),
                        in[0].at(2 * k + 1, y), in[2].at(k / 2, y));
        }
        return 0;
    };
}

void opaque(Image& alpha, int32_t width, int32_t height) {
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) alpha.at(x, y) = 255;
}

TEST(YuvLayoutConverters, FromPackedYuva) {
    Rng rng = Rng::forTest();
    const auto cases = frameCases(rng, defaultWidths());
    checkConversionCases({kYuva, kUyvy, convYuv444ToUyvy, kAllClasses}, cases, rng,
                         yuvaToPackedOracle(Order::kUyvy));
    checkConversionCases({kYuva, kYuy2, convYuv444ToYuy2, kAllClasses}, cases, rng,
                         yuvaToPackedOracle(Order::kYuy2));
    // Unlike the two packed targets above, this one stops at the last whole step of 8 pixels, so
    // it has an oracle of its own.
    checkConversionCases({kYuva, kPlanar422, convYuv444ToPlanar422, kAllClasses}, cases, rng,
                         yuvaToPlanar422);
}

TEST(YuvLayoutConverters, PackedYuvaPairAverageRoundsUp) {
    uint8_t yuva[8] = {50, 10, 20, 0, 60, 11, 22, 0};
    uint8_t out[4] = {};
    FrameDesc s{2, 1, 8, yuva, nullptr, nullptr, TLX_CS_YUVA444, 1, 0};
    FrameDesc d{2, 1, 4, out, nullptr, nullptr, TLX_CS_YUV422, TLX_LAYOUT_UYVY, 0};
    ASSERT_EQ(convYuv444ToUyvy(&s, &d), 0);
    // Cb is (10 + 11 + 1) / 2 = 11, where truncation would give 10; Cr is (20 + 22 + 1) / 2 = 21,
    // the exact average.
    const uint8_t expected[4] = {11, 50, 21, 60};
    EXPECT_TRUE(std::equal(out, out + 4, expected));
}

// The chroma lines are halved by the image scaler in its scratch, in every
// quality class: bottom-up frames, widths past the last step of 8 (whose
// chroma is left as it was, as their luma is) and odd heights.
TEST(YuvLayoutConverters, PackedYuvaToPlanar420HalvesChromaThroughTheScaler) {
    ScalerOnOffer scaler(Scaler::kCompanion);
    ASSERT_TRUE(scaler.ready());
    Rng rng = Rng::forTest();
    checkConversionCases({kYuva, kPlanar420, convYuv444ToPlanar420, kAllClasses},
                         frameCases(rng, defaultWidths()), rng, yuvaToPlanar420ThroughScaler);
    FrameCase fc;
    fc.width = 16;
    fc.height = 4;
    // A destination of 16 x 2 for a source of 16 x 4: differing sizes are turned down even though
    // a scaler is on offer.
    checkConversion({kYuva, kPlanar420, convYuv444ToPlanar420, kAllClasses}, fc, rng,
                    notImplemented, 16, 2);
}

// Without a scaler there is no scratch: the conversion fails with nothing
// written.
TEST(YuvLayoutConverters, PackedYuvaToPlanar420WithoutAScalerFails) {
    ScalerOnOffer noScaler(Scaler::kNone);
    ASSERT_TRUE(noScaler.ready());
    Rng rng = Rng::forTest();
    FrameCase fc;
    fc.width = 16;
    fc.height = 4;
    fc.storage = Storage::kContiguous;
    checkConversion({kYuva, kPlanar420, convYuv444ToPlanar420, kAllClasses}, fc, rng, failure);
    // The size mismatch must still answer as it does with a scaler present, not with the failure
    // expected just above.
    checkConversion({kYuva, kPlanar420, convYuv444ToPlanar420, kAllClasses}, fc, rng,
                    notImplemented, 16, 2);
}

TEST(YuvLayoutConverters, PlanarToPacked) {
    Rng rng = Rng::forTest();
    const auto cases = frameCases(rng, defaultWidths());
    checkConversionCases({kPlanar422, kYuy2, convPlanar422ToYuy2, kAllClasses}, cases, rng,
                         planar422ToPackedOracle(Order::kYuy2));
    checkConversionCases({kPlanar422, kUyvy, convPlanar422ToUyvy, kAllClasses}, cases, rng,
                         planar422ToPackedOracle(Order::kUyvy));
    checkConversionCases({kPlanar422Alpha, kUyvy, convPlanar422AlphaToUyvy, kAllClasses}, cases,
                         rng, planar422ToPackedOracle(Order::kUyvy));
    checkConversionCases({kPlanar411, kYuy2, convPlanar411ToYuy2, kAllClasses}, cases, rng,
                         planar411ToPackedOracle(Order::kYuy2));
    checkConversionCases({kPlanar411, kUyvy, convPlanar411ToUyvy, kAllClasses}, cases, rng,
                         planar411ToPackedOracle(Order::kUyvy));
    // The 16-pixel and 4-pixel forms that the two choose between by width,
    // called directly.
    checkConversionCases({kPlanar411, kYuy2, convPlanar411ToYuy2Mmx, {}}, cases, rng,
                         planar411ToPackedOracle(Order::kYuy2));
    checkConversionCases({kPlanar411, kUyvy, convPlanar411ToUyvyMmx, {}}, cases, rng,
                         planar411ToPackedOracle(Order::kUyvy));
    checkConversionCases({kPlanar411, kYuy2, convPlanar411ToYuy2Scalar, {}}, cases, rng,
                         planar411ToPackedOracle(Order::kYuy2));
    FrameCase fc;
    fc.width = 16;
    fc.height = 2;
    checkConversion({kPlanar422, kYuy2, convPlanar422ToYuy2, kAllClasses}, fc, rng, notImplemented,
                    16, 4);
    checkConversion({kPlanar422, kUyvy, convPlanar422ToUyvy, kAllClasses}, fc, rng, notImplemented,
                    8, 2);
    checkConversion({kPlanar411, kYuy2, convPlanar411ToYuy2Mmx, {}}, fc, rng, notImplemented, 32,
                    2);
}

// Quality class 2 interpolates the chroma of 720-pixel lines; other widths,
// and the other classes, repeat it.
TEST(YuvLayoutConverters, Planar411ToPackedAt720Pixels) {
    Rng rng = Rng::forTest();
    // 704 is the control: with the same converters and classes, its chroma must be repeated.
    for (int32_t width : {720, 704}) {
        for (int32_t height : {1, 3}) {
            FrameCase fc;
            fc.width = width;
            fc.height = height;
            // Line direction varies with the height and storage with the width, so the four frames
            // cover both settings of each.
            fc.bottomUp = height == 3;
            fc.storage = width == 720 ? Storage::kSeparate : Storage::kContiguous;
            SCOPED_TRACE(fc.describe());
            checkConversion({kPlanar411, kYuy2, convPlanar411ToYuy2Hq, kAllClasses}, fc, rng,
                            [](const Planes& in, Planes& out, const RunInfo& run) {
                                RunInfo hq = run;
                                // A negative class is raised to 2 because the converter under test
                                // interpolates 720-pixel lines by itself, while the oracle does so
                                // only for class 2. At 704 pixels the oracle's width test still
                                // chooses repetition.
                                if (run.qualityClass < 0) hq.qualityClass = 2;
                                return planar411ToPackedOracle(Order::kYuy2)(in, out, hq);
                            });
            checkConversion({kPlanar411, kUyvy, convPlanar411ToUyvy, kAllClasses}, fc, rng,
                            planar411ToPackedOracle(Order::kUyvy));
        }
    }
}

TEST(YuvLayoutConverters, Planar411HqTaps) {
    // Samples 0, 16, 16, 0 give 18 between the two 16s; 255, 0, 0, 255 give 0.
    std::vector<uint8_t> frame(720 + 2 * 180, 128);
    // One line of 720 lumas is followed by 180 Cb and 180 Cr samples. The descriptor leaves the
    // chroma pointers null, so the converter has to find these planes from the first one.
    uint8_t* cb = frame.data() + 720;
    // The sum is 9 x 16 + 9 x 16 = 288, and 288 / 16 = 18.
    cb[9] = 0, cb[10] = 16, cb[11] = 16, cb[12] = 0;
    // The sum is -255 - 255 = -510, which must end at 0 and not wrap round to some other byte.
    cb[99] = 255, cb[100] = 0, cb[101] = 0, cb[102] = 255;
    std::vector<uint8_t> out(1440);
    FrameDesc s{720, 1, 720, frame.data(), nullptr, nullptr, TLX_CS_YUV411, TLX_LAYOUT_PLANAR3, 0};
    FrameDesc d{720, 1, 1440, out.data(), nullptr, nullptr, TLX_CS_YUV422, TLX_LAYOUT_PACKED, 0};
    ASSERT_EQ(convPlanar411ToYuy2Hq(&s, &d), 0);
    // In Yuy2 order Cb is the second byte of a 4-byte pair, hence the + 1.
    EXPECT_EQ(out[4 * 21 + 1], 18);  // pair 2 x 10 + 1
    EXPECT_EQ(out[4 * 201 + 1], 0);  // pair 2 x 100 + 1
}

TEST(YuvLayoutConverters, AlphaLayouts) {
    Rng rng = Rng::forTest();
    const auto cases = frameCases(rng, defaultWidths());
    checkConversionCases({kPlanar422Alpha, kUyvyAlpha, convPlanar422AlphaToUyvyAlpha, kAllClasses},
                         cases, rng, [](const Planes& in, Planes& out, const RunInfo& run) {
                             planar422ToPacked(in, out[0], run.width, run.height, Order::kUyvy);
                             // Alpha is taken over as a whole plane, so it also covers the pixels
                             // past the last step of 8, where the colour stops.
                             out[1] = in[3];
                             return 0;
                         });
    // The colour goes through TlxConvert, which answers lines without a pixel
    // at once.
    checkConversionCases({kPlanar422, kUyvyAlpha, convToUyvyAlpha, kAllClasses}, cases, rng,
                         [](const Planes& in, Planes& out, const RunInfo& run) {
                             if (run.width <= 0) return E_NOTIMPL;
                             planar422ToPacked(in, out[0], run.width, run.height, Order::kUyvy);
                             // Alpha is filled over the full width although colour stops at whole
                             // steps of 8: width 12 gets 8 pixels of colour and 12 of alpha.
                             opaque(out[1], run.width, run.height);
                             return 0;
                         });
    checkConversionCases({kYuy2, kUyvyAlpha, convToUyvyAlpha, {}}, cases, rng,
                         [](const Planes& in, Planes& out, const RunInfo& run) {
                             if (run.width <= 0) return E_NOTIMPL;
                             // The swap works in place and the input is const, so it runs on a
                             // local image. Only the bytes of whole pairs are then copied, which
                             // leaves an odd last pixel's colour in `out` alone.
                             Image swapped = in[0];
                             swapPairs(swapped, run.width / 2);
                             for (int32_t y = 0; y < run.height; ++y)
                                 for (int32_t b = 0; b < 4 * (run.width / 2); ++b)
                                     out[0].at(b, y) = swapped.at(b, y);
                             opaque(out[1], run.width, run.height);
                             return 0;
                         });
}

TEST(YuvLayoutConverters, AlphaLayoutsWaitingForTheEngine) {
    // Uyvy to Uyvy goes through the general engine only: without it the
    // converter fails. (With it, below; Bgr24 to Uyvy, which also goes
    // through the engine: RgbToYuvEngineOnly.RgbToUyvyAlphaThroughTheEngine.)
    Rng rng = Rng::forTest();
    FrameCase fc;
    fc.width = 16;
    fc.height = 2;
    {
        // The inner block limits this object's life to the one check that expects failure.
        const WithoutEngine noEngine;
        checkConversion({kUyvy, kUyvyAlpha, convToUyvyAlpha, kAllClasses}, fc, rng, failure);
    }
}

// The engine copies the pairs of each line, then the converter makes every
// alpha byte opaque; the engine declines a frame of odd width.
TEST(YuvLayoutConverters, UyvyIntoUyvyAlphaThroughTheEngine) {
    Rng rng = Rng::forTest();
    // The colour goes through TlxConvert, which answers lines without a pixel
    // at once.
    checkConversionCases({kUyvy, kUyvyAlpha, convToUyvyAlpha, kAllClasses},
                         frameCases(rng, defaultWidths()), rng,
                         [](const Planes& in, Planes& out, const RunInfo& run) {
                             if (run.width <= 0) return E_NOTIMPL;
                             // This must follow the test for an empty line: a width of -3 is odd
                             // too, but is expected to give E_NOTIMPL.
                             if (run.width % 2 != 0) return E_FAIL;
                             for (int32_t y = 0; y < run.height; ++y) {
                                 // Two bytes per pixel over the whole width, with no step of 8:
                                 // width 6 copies 12 bytes.
                                 for (int32_t b = 0; b < 2 * run.width; ++b)
                                     out[0].at(b, y) = in[0].at(b, y);
                                 for (int32_t x = 0; x < run.width; ++x) out[1].at(x, y) = 255;
                             }
                             return 0;
                         });
}

}  // namespace
}  // namespace tlx::test
