// Planar and packed 4:2:x re-layout converters, the planar-to-Yuy2
// resampler and the UyvyAlpha converters around the engine.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "classic/alpha_steps.h"
#include "classic/converter_table.h"
#include "classic/converters.h"
#include "classic/planar_to_packed.h"
#include "classic_frame.h"
#include "cpu/cpu_info.h"
#include "engine_switch.h"
#include "yuv_oracles.h"

namespace tlx::test {
namespace {

// Swaps a copy of the source and takes over just the bytes of whole pairs. Width 5 has two pairs,
// so bytes 0..7 of each line are expected to change.
Oracle swapOracle() {
    return [](const Planes& in, Planes& out, const RunInfo& run) {
        Image swapped = in[0];
        swapPairs(swapped, run.width / 2);
        // Bytes past the last whole pair stay as the destination held them.
        for (int32_t y = 0; y < run.height; ++y)
            for (int32_t b = 0; b < 4 * (run.width / 2); ++b) out[0].at(b, y) = swapped.at(b, y);
        return 0;
    };
}

Oracle repack420Oracle(Order order) {
    return [order](const Planes& in, Planes& out, const RunInfo& run) {
        for (int32_t k = 0; k < run.height / 2; ++k)
            for (int32_t line = 2 * k; line <= 2 * k + 1; ++line)
                for (int32_t j = 0; j < 4 * (run.width / 8); ++j)
                    putPair(out[0], j, line, order, in[0].at(2 * j, line), in[1].at(j, k),
                            in[0].at(2 * j + 1, line), in[2].at(j, k));
        return 0;
    };
}

// The reference produces Yuy2 order, and Uyvy is derived from it by swapping. The mode must match
// the chroma layout of the source: the tests below pass 3 for 4:2:0, 2 for 4:1:1 and 1 for 4:2:2.
Oracle resampleOracle(int mode, Order order) {
    return [mode, order](const Planes& in, Planes& out, const RunInfo& run) {
        const int32_t r = planarToYuy2Reference(in, out[0], run.sourceWidth, run.sourceHeight,
                                                run.width, run.height, mode);
        // When the reference reports a failure there is no new picture to reorder, and a swap
        // would alter bytes that are expected to stay as they were.
        if (r == 0 && order == Order::kUyvy) {
            Image swapped = out[0];
            swapPairs(swapped, run.width / 2);
            out[0] = swapped;
        }
        return r;
    };
}

// The same function converts in both directions because exchanging the two bytes of each 16-bit
// word undoes itself: Y0 Cb Y1 Cr becomes Cb Y0 Cr Y1 and back. One oracle therefore serves both
// rows.
TEST(RelayoutConverters, CopiesAndSwapsOfEqualSizes) {
    Rng rng = Rng::forTest();
    const auto cases = frameCases(rng, defaultWidths());
    checkConversionCases({kPlanar420, kPlanar420, copyPlanar420, kAllClasses}, cases, rng, copyAll);
    checkConversionCases({kYuy2, kYuy2, convYuy2ToYuy2, kAllClasses}, cases, rng, copyAll);
    checkConversionCases({kYuy2, kUyvy, swapYuy2Uyvy, kAllClasses}, cases, rng, swapOracle());
    checkConversionCases({kUyvy, kYuy2, swapYuy2Uyvy, kAllClasses}, cases, rng, swapOracle());
}

// Interlaced 4:2:0 into progressive 4:2:0 of the same size arrives here field
// by field; a copy over the destination's size would read past the source.
TEST(RelayoutConverters, CopiesRefuseFramesOfOtherSizes) {
    Rng rng = Rng::forTest();
    FrameCase fc;
    // One size below keeps the width of 16 and doubles the height, the other keeps the height of 4
    // and widens the line, so each dimension has to be compared on its own.
    fc.width = 16;
    fc.height = 4;
    checkEachConversion({{kPlanar420, kPlanar420, copyPlanar420, kAllClasses},
                         {kYuy2, kYuy2, convYuy2ToYuy2, kAllClasses},
                         {kYuy2, kUyvy, swapYuy2Uyvy, kAllClasses},
                         {kUyvy, kYuy2, swapYuy2Uyvy, kAllClasses}},
                        fc, rng, notImplemented, {{16, 8}, {24, 4}});
}

TEST(RelayoutConverters, Interlaced420IntoProgressive420IsRefused) {
    // The field road hands the converter the first source field (half the
    // height) and the whole destination.
    Rng rng = Rng::forTest();
    FrameCase fc;
    fc.width = 16;
    fc.height = 8;
    ClassicFrame src("source", kPlanar420, 16, 8, fc, rng);
    ClassicFrame dst("destination", kPlanar420, 16, 8, fc, rng);
    src.randomize(rng);
    dst.randomize(rng);
    // Taken after the random fill, so the comparison at the end shows that the refused call left
    // the picture bytes unchanged.
    const Planes before = dst.images();
    FrameDesc s = src.desc();
    // Marks the source as interlaced. Both frames are 16 x 8, so without this the sizes would
    // simply match and the refusal would not be reached.
    s.fieldOrder = TLX_FIELDS_TOP_FIRST;
    FrameDesc d = dst.desc();
    // Goes through TlxConvert and not straight to copyPlanar420, because the splitting into fields
    // happens on the way to the converter.
    EXPECT_EQ(TlxConvert(&s, &d, 0), E_NOTIMPL);
    EXPECT_TRUE(dst.matches(before));
    EXPECT_TRUE(src.intact());
    EXPECT_TRUE(dst.intact());
}

// Runs the in-place swap twice over one buffer. The check between the two calls is needed, since a
// function that did nothing would also restore the frame.
TEST(RelayoutConverters, SwapTwiceInPlaceRestoresTheFrame) {
    // Three lines of 48 bytes, while 12 pixels at two bytes fill just 24. The closing comparison
    // covers the spare half of each line as well.
    std::vector<uint8_t> bytes(4 * 12 * 3);
    // Steps of 7 make neighbouring bytes differ, so an exchange of two bytes is visible.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7);
    const std::vector<uint8_t> original = bytes;
    FrameDesc f{12, 3, 48, bytes.data(), nullptr, nullptr, TLX_CS_YUV422, TLX_LAYOUT_PACKED, 0};
    EXPECT_EQ(swapYuy2UyvyInPlace(&f), 0);
    EXPECT_EQ(bytes[0], original[1]);
    EXPECT_EQ(bytes[1], original[0]);
    EXPECT_EQ(swapYuy2UyvyInPlace(&f), 0);
    EXPECT_EQ(bytes, original);
}

// Both orders share one oracle, which differs between them only in where putPair places the four
// bytes of a pair.
TEST(RelayoutConverters, Planar420ToPackedOfEqualSize) {
    Rng rng = Rng::forTest();
    const auto cases = frameCases(rng, defaultWidths());
    checkConversionCases({kPlanar420, kYuy2, convPlanar420ToYuy2, kAllClasses}, cases, rng,
                         repack420Oracle(Order::kYuy2));
    checkConversionCases({kPlanar420, kUyvy, convPlanar420ToUyvy, kAllClasses}, cases, rng,
                         repack420Oracle(Order::kUyvy));
}

TEST(RelayoutConverters, Planar420ToPackedKnownBytes) {
    // Y 0..15 on line 0 and 16..31 on line 1; Cb 100.., Cr 200...
    uint8_t frame[16 * 2 + 2 * 8] = {};
    for (int i = 0; i < 32; ++i) frame[i] = uint8_t(i);
    // Cb fills bytes 32..39 and Cr bytes 40..47, directly behind the 32 luma bytes. The source
    // descriptor passes null chroma pointers, so the converter has to find both planes by that
    // layout.
    for (int i = 0; i < 8; ++i) frame[32 + i] = uint8_t(100 + i), frame[40 + i] = uint8_t(200 + i);
    uint8_t out[2 * 32];
    FrameDesc s{16, 2, 16, frame, nullptr, nullptr, TLX_CS_YUV420, TLX_LAYOUT_PLANAR3, 0};
    FrameDesc d{16, 2, 32, out, nullptr, nullptr, TLX_CS_YUV422, TLX_LAYOUT_PACKED, 0};
    ASSERT_EQ(convPlanar420ToYuy2(&s, &d), 0);
    // Pixels 0 and 1 share Cb 100 and Cr 200, and pixels 2 and 3 share 101 and 201. Distinct
    // ranges for Y, Cb and Cr make a byte taken from the wrong plane easy to recognise in a
    // failure.
    const uint8_t line0[8] = {0, 100, 1, 200, 2, 101, 3, 201};
    const uint8_t line1[8] = {16, 100, 17, 200, 18, 101, 19, 201};
    EXPECT_EQ(std::memcmp(out, line0, 8), 0);
    EXPECT_EQ(std::memcmp(out + 32, line1, 8), 0);  // line 1 repeats line 0's chroma
}

// Exact ratios of 1, 2 and 4 decimate; every other pair scales, enlargements
// and ratios of 1 and 2 included.
const std::vector<SizePair> kResampleSizes = {
    {32, 8, 16, 4}, {64, 8, 16, 2}, {32, 16, 16, 4}, {64, 4, 32, 2}, {16, 8, 16, 4}, {16, 4, 32, 8},
    {10, 3, 30, 9}, {13, 5, 7, 3},  {48, 6, 10, 5},  {40, 4, 18, 6}, {24, 2, 48, 3}, {8, 2, 46, 5},
    {64, 6, 14, 2}, {6, 2, 6, 1},   {2, 1, 3, 2},    {17, 6, 16, 6}, {16, 6, 0, 4},  {16, 6, 8, 0},
    {0, 0, 8, 2},   {1, 1, 8, 2},   {3, 1, 9, 4},
};

// Runs every layout over the same list of sizes, so the results for 4:2:0, 4:1:1 and 4:2:2 can be
// compared pair by pair.
void checkResampling(const Conversion& c, Rng& rng, const Oracle& oracle) {
    checkResizes(c, kResampleSizes, rng, oracle, true);
}

// planarToYuy2 takes the chroma mode as a third argument, while a table converter takes two
// descriptors. This wrapper fixes the mode so the resampler can be checked like the others.
int32_t planarToYuy2Mode422(FrameDesc* s, FrameDesc* d) {
    return planarToYuy2(s, d, kChromaMode422);
}

// The number given to resampleOracle has to agree with the source format of the same call: the
// reference reads the chroma planes by it, and a mismatch would compare against the wrong samples.
TEST(PlanarToYuy2, DecimatesExactRatiosAndScalesTheRest) {
    Rng rng = Rng::forTest();
    checkResampling({kPlanar420, kYuy2, convPlanar420ToYuy2, kAllClasses}, rng,
                    resampleOracle(3, Order::kYuy2));
    checkResampling({kPlanar420, kUyvy, convPlanar420ToUyvy, kAllClasses}, rng,
                    resampleOracle(3, Order::kUyvy));
    checkResampling({kPlanar411, kYuy2, convPlanar411ToYuy2, kAllClasses}, rng,
                    resampleOracle(2, Order::kYuy2));
    checkResampling({kPlanar411, kUyvy, convPlanar411ToUyvy, kAllClasses}, rng,
                    resampleOracle(2, Order::kUyvy));
    checkResampling({kPlanar422, kYuy2, planarToYuy2Mode422, {}}, rng,
                    resampleOracle(1, Order::kYuy2));
}

TEST(PlanarToYuy2, LumaFloorOnlyWhenDecimating) {
    // Luma 5 everywhere: the decimator raises it to 16, the scaler keeps it.
    std::vector<uint8_t> source(16 * 4 + 2 * 8 * 4, 5);
    // Sized for the four lines of the second conversion. The first one fills two lines of 16
    // bytes.
    std::vector<uint8_t> out(2 * 8 * 4, 0);
    FrameDesc s{16, 4, 16, source.data(), nullptr, nullptr, TLX_CS_YUV422, TLX_LAYOUT_PLANAR3, 0};
    FrameDesc d{8, 2, 16, out.data(), nullptr, nullptr, TLX_CS_YUV422, TLX_LAYOUT_PACKED, 0};
    ASSERT_EQ(planarToYuy2(&s, &d, kChromaMode422), 0);  // ratios 2 and 2
    EXPECT_EQ(out[0], 16);
    // The same buffers with one vertical ratio changed, 4 / 4 = 1 in place of 4 / 2 = 2. That
    // alone moves the call from the decimator to the scaler, and the luma of 5 comes through.
    d.height = 4;  // ratios 2 and 1: scaled
    ASSERT_EQ(planarToYuy2(&s, &d, kChromaMode422), 0);
    EXPECT_EQ(out[0], 5);
    // Called directly, the decimator accepts ratios 2 and 1. Sending that pair to the scaler is
    // thus a choice made in planarToYuy2 and not a limit of the decimator.
    EXPECT_EQ(planarToYuy2Decimate(&s, &d, kChromaMode422), 0);
    // 4 lines into 3 is no whole ratio, so the decimator has to report failure.
    d.height = 3;
    EXPECT_EQ(planarToYuy2Decimate(&s, &d, kChromaMode422), E_FAIL);
}

TEST(EngineRelayout, FailWithoutTheEngine) {
    // No road of their own: without the general engine these pairs answer its
    // failure and write nothing.
    const WithoutEngine noEngine;
    Rng rng = Rng::forTest();
    // Even in both dimensions, so the failure cannot be the one that a 4:2:0 frame of odd height
    // gives.
    FrameCase fc;
    fc.width = 16;
    fc.height = 4;
    checkEachConversion({{kYuy2, kPlanar420, convPackedToPlanarViaEngine, kAllClasses},
                         {kYuy2, kPlanar422, convPackedToPlanarViaEngine, kAllClasses},
                         {kUyvy, kPlanar420, convPackedToPlanarViaEngine, kAllClasses},
                         {kUyvy, kPlanar422, convPackedToPlanarViaEngine, kAllClasses},
                         {kUyvy, kUyvy, convPackedToPlanarViaEngine, kAllClasses},
                         {kUyvyAlpha, kPlanar422, dropAlphaPlane, kAllClasses},
                         {kUyvyAlpha, kUyvy, dropAlphaPlane, kAllClasses},
                         {kUyvyAlpha, kBgr24, dropAlphaPlane, kAllClasses},
                         {kUyvyAlpha, kBgra, convUyvyAlphaToBgra, kAllClasses},
                         {kUyvyAlpha, kPlanar422Alpha, convUyvyAlphaToPlanar422Alpha, kAllClasses}},
                        fc, rng, failure);
}

// Yuy2 and Uyvy into planar 4:2:0 and 4:2:2 take the engine's repacking
// kernels on every processor class: luma copied, chroma copied or averaged
// over each line pair (truncating), whole pairs only. A 4:2:0 frame of odd
// height is one the bridge declines.
Oracle packedToPlanarOracle(Order order, bool to420) {
    return [order, to420](const Planes& in, Planes& out, const RunInfo& run) -> int32_t {
        const int32_t w = run.width, h = run.height;
        // Returns before anything is written, so the destination is expected unchanged. It also
        // guarantees that every even line below has a successor.
        if (to420 && h % 2) return E_FAIL;
        // Yuy2 stores Y0 Cb Y1 Cr, with luma at bytes 0 and 2. Uyvy stores Cb Y0 Cr Y1, with luma
        // at 1 and 3. Cr lies two bytes after Cb in both orders.
        const int32_t lumaByte[2] = {order == Order::kYuy2 ? 0 : 1, order == Order::kYuy2 ? 2 : 3};
        const int32_t cbByte = order == Order::kYuy2 ? 1 : 0, crByte = cbByte + 2;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t k = 0; 2 * k + 2 <= w; ++k) {
                const uint8_t* pair = bytesAt(in[0], 4 * k, y);
                out[0].at(2 * k, y) = pair[lumaByte[0]];
                out[0].at(2 * k + 1, y) = pair[lumaByte[1]];
                // An odd line gives 4:2:0 its luma only, as its chroma was already averaged in
                // with the even line above. The test must stay below the two luma writes, or odd
                // lines would lose their luma.
                if (to420 && y % 2) continue;
                // For 4:2:2 the pair is averaged with itself, which returns the same value, (90 +
                // 90) / 2 = 90, so one formula covers both layouts. For 4:2:0, Cb 90 above 93
                // gives 91.
                const uint8_t* next = to420 ? bytesAt(in[0], 4 * k, y + 1) : pair;
                out[1].at(k, to420 ? y / 2 : y) = uint8_t((pair[cbByte] + next[cbByte]) / 2);
                out[2].at(k, to420 ? y / 2 : y) = uint8_t((pair[crByte] + next[crByte]) / 2);
            }
        return 0;
    };
}

TEST(EngineRelayout, PackedToPlanarThroughTheEngine) {
    Rng rng = Rng::forTest();
    // Even widths on both sides of the multiples of 16: 18, 34, 70 and 100 leave pixels over after
    // the last full 16, while 2 is narrower than one such step.
    const auto cases = frameCases(rng, {2, 16, 18, 34, 64, 70, 96, 100});
    for (int32_t cpuClass = kCpuMmx; cpuClass <= kCpuSse2; ++cpuClass) {
        setCpuClassCapForTests(cpuClass);
        // The cap can lower the reported class but not raise it above what the processor has. A
        // class that does not come back as asked for is skipped, as it would repeat the run of
        // another class.
        if (engineCpuInfo().getCpuClass() != cpuClass) continue;
        SCOPED_TRACE("class " + std::to_string(cpuClass));
        checkConversionCases({kYuy2, kPlanar420, convPackedToPlanarViaEngine, kAllClasses}, cases,
                             rng, packedToPlanarOracle(Order::kYuy2, true));
        checkConversionCases({kYuy2, kPlanar422, convPackedToPlanarViaEngine, kAllClasses}, cases,
                             rng, packedToPlanarOracle(Order::kYuy2, false));
        checkConversionCases({kUyvy, kPlanar420, convPackedToPlanarViaEngine, kAllClasses}, cases,
                             rng, packedToPlanarOracle(Order::kUyvy, true));
        checkConversionCases({kUyvy, kPlanar422, convPackedToPlanarViaEngine, kAllClasses}, cases,
                             rng, packedToPlanarOracle(Order::kUyvy, false));
        // Leaves the loop and not the test, so the cap is still put back below.
        if (::testing::Test::HasFailure()) break;
    }
    // Puts the cap back to the highest class of the loop, so tests that run later are not held to
    // a lower one.
    setCpuClassCapForTests(kCpuSse2);
}

// UyvyAlpha into BGRA: the colour from the engine's UYVY kernel (SSE2 on
// class 4, MMX below), then each pixel's alpha from the alpha plane. With the
// thread's words (luma 9535; Cb 16523 into blue, -3211 into green; Cr -6660
// into green, 13074 into red) and the pair's offsets (-128, -16, -128 before,
// a half after) white Y 235 gives 255, black Y 16 gives 0, and (Y 100, Cb 90,
// Cr 200) gives B 21, G 54, R 213, in the steps and at a line's end alike:
// B = floor(2.017 x -38 + 1.164 x 84 + 0.5) = floor(21.6).
TEST(EngineRelayout, UyvyAlphaToBgraThroughTheEngine) {
    // Twenty pixels are no multiple of 8 or 16, so each line ends in pixels that are left over
    // after the full steps.
    const int32_t width = 20, height = 2, pitch = 2 * width;
    // Bytes in the order Cb, Y0, Cr, Y1. Both pixels of a pair have equal luma, so both must come
    // out in the same colour.
    const uint8_t pairs[3][4] = {{128, 235, 128, 235}, {128, 16, 128, 16}, {90, 100, 200, 100}};
    const uint8_t bgr[3][3] = {{255, 255, 255}, {0, 0, 0}, {21, 54, 213}};
    // The packed lines take 80 bytes and the alpha plane follows with one byte per pixel, 40 in
    // all. The descriptor has a null second plane, so the converter must find the alpha there.
    std::vector<uint8_t> source(size_t(pitch) * height + size_t(width) * height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t k = 0; k < width / 2; ++k)
            std::memcpy(&source[y * pitch + 4 * k], pairs[k % 3], 4);
        // The largest value is 7 x 19 + 1 = 134, which fits a byte, so the check further down can
        // compare with the plain formula. The step of 7 tells neighbouring pixels apart, and y
        // tells the lines apart.
        for (int32_t x = 0; x < width; ++x)
            source[pitch * height + y * width + x] = uint8_t(7 * x + y);
    }
    for (int32_t cpuClass = kCpuMmx; cpuClass <= kCpuSse2; ++cpuClass) {
        setCpuClassCapForTests(cpuClass);
        if (engineCpuInfo().getCpuClass() != cpuClass) continue;
        SCOPED_TRACE("class " + std::to_string(cpuClass));
        // 0xEE is neither an expected colour byte nor one of the alpha values, so a byte that was
        // not written fails the comparison.
        std::vector<uint8_t> out(size_t(4) * width * height, 0xEE);
        FrameDesc s{width,   height,  pitch,         source.data(),
                    nullptr, nullptr, TLX_CS_YUV422, TLX_LAYOUT_UYVY_ALPHA,
                    0};
        FrameDesc d{width,   height,       4 * width,         out.data(), nullptr,
                    nullptr, TLX_CS_RGB32, TLX_LAYOUT_PACKED, 0};
        ASSERT_EQ(TlxConvert(&s, &d, 0), 0);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const uint8_t* p = &out[4 * (y * width + x)];
                // x / 2 gives the pair and the remainder by 3 its colour, the same rule by which
                // the source was filled.
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(p[c], bgr[(x / 2) % 3][c]) << x << "," << y << " byte " << c;
                ASSERT_EQ(p[3], 7 * x + y) << x << "," << y;
            }
    }
    setCpuClassCapForTests(kCpuSse2);
}

// Packed 4:2:2 into BGRA and BGR24 through the engine's kernels of each
// class, with the pairs and bytes of the test above: the steps and the line
// ends give the same colours; a frame without an alpha word gets alpha 0.
TEST(EngineRelayout, PackedToRgbThroughTheEngine) {
    struct Case {
        Format source, destination;
    } cases[] = {{kYuy2, kBgra}, {kYuy2, kBgr24}, {kUyvy, kBgr24}, {kUyvyAlpha, kBgr24}};
    const int32_t width = 20, height = 2, pitch = 2 * width;
    const uint8_t pairs[3][4] = {{128, 235, 128, 235}, {128, 16, 128, 16}, {90, 100, 200, 100}};
    const uint8_t bgr[3][3] = {{255, 255, 255}, {0, 0, 0}, {21, 54, 213}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source.name) + " to " + c.destination.name);
        // Of the four sources only Yuy2 has the packed layout. Uyvy and UyvyAlpha have layouts of
        // their own and take the pairs as they are written above.
        const bool yuy2 = c.source.layout == TLX_LAYOUT_PACKED;
        // Twice the 80 bytes of the packed lines, which leaves room for the 40 bytes of alpha
        // plane a UyvyAlpha source is expected to have. The part after the packed lines stays
        // zero.
        std::vector<uint8_t> source(size_t(pitch) * height * 2);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t k = 0; k < width / 2; ++k) {
                const uint8_t* p = pairs[k % 3];
                uint8_t* q = &source[y * pitch + 4 * k];
                const uint8_t word[4] = {p[1], p[0], p[3], p[2]};  // Y0 Cb Y1 Cr
                std::memcpy(q, yuy2 ? word : p, 4);
            }
        // Also sets the destination pitch below: 60 bytes a line for 24-bit pixels and 80 for
        // 32-bit ones, with no padding in between.
        const int32_t bytes = c.destination.colourSpace == TLX_CS_RGB24 ? 3 : 4;
        for (int32_t cpuClass = kCpuMmx; cpuClass <= kCpuSse2; ++cpuClass) {
            setCpuClassCapForTests(cpuClass);
            if (engineCpuInfo().getCpuClass() != cpuClass) continue;
            SCOPED_TRACE("class " + std::to_string(cpuClass));
            std::vector<uint8_t> out(size_t(bytes) * width * height, 0xEE);
            FrameDesc s{width,
                        height,
                        pitch,
                        source.data(),
                        nullptr,
                        nullptr,
                        c.source.colourSpace,
                        c.source.layout,
                        0};
            FrameDesc d{width,
                        height,
                        bytes * width,
                        out.data(),
                        nullptr,
                        nullptr,
                        c.destination.colourSpace,
                        c.destination.layout,
                        0};
            ASSERT_EQ(TlxConvert(&s, &d, 0), 0);
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x) {
                    const uint8_t* p = &out[bytes * (y * width + x)];
                    for (int i = 0; i < 3; ++i)
                        ASSERT_EQ(p[i], bgr[(x / 2) % 3][i]) << x << "," << y << " byte " << i;
                    // A 24-bit pixel has no fourth byte; p[3] would be the blue of the next pixel,
                    // or lie past the buffer at the last one.
                    if (bytes == 4) {
                        ASSERT_EQ(p[3], 0) << x << "," << y;
                    }
                }
        }
    }
    setCpuClassCapForTests(kCpuSse2);
}

// Where recordForwarded leaves the descriptor it was called with, for the test below to read after
// TlxConvert has returned.
FrameDesc g_forwarded;
// Keeps a copy and not the pointer, since the descriptor may be a local of the caller that is gone
// by the time of the checks. The result 7 is easy to tell from 0 and from the failure codes.
int32_t recordForwarded(FrameDesc* s, FrameDesc*) {
    g_forwarded = *s;
    return 7;
}

// Puts the recorder into the table under quality 2 and then converts with 0 as the last argument.
// The recorder being reached shows that the forwarding picks quality 2 by itself and hands the
// result back.
TEST(DropAlphaPlane, ForwardsTheColourAsUyvyAtTheHighestQuality) {
    const ConverterFn old =
        replaceConverterForTests(2, kIndexUyvy, kIndexPlanar422, recordForwarded);
    // One array holds both frames: 16 bytes of packed lines, the alpha plane from byte 16, and the
    // planar destination from byte 32.
    uint8_t pixels[64] = {};
    FrameDesc s{4, 2, 8, pixels, pixels + 16, nullptr, TLX_CS_YUV422, TLX_LAYOUT_UYVY_ALPHA, 0};
    FrameDesc d{4, 2, 4, pixels + 32, nullptr, nullptr, TLX_CS_YUV422, TLX_LAYOUT_PLANAR3, 0};
    const int32_t r = TlxConvert(&s, &d, 0);
    // Done before the checks, so the table has its own converter back whatever they find.
    replaceConverterForTests(2, kIndexUyvy, kIndexPlanar422, old);
    EXPECT_EQ(r, 7);
    EXPECT_EQ(g_forwarded.layout, TLX_LAYOUT_UYVY);
    EXPECT_EQ(g_forwarded.plane0, pixels);
    EXPECT_EQ(s.layout, TLX_LAYOUT_UYVY_ALPHA);  // the caller's descriptor keeps its layout
}

// The alpha halves of the UyvyAlpha converters, run once the engine has
// converted the colour; each stays inside the area both frames have.
TEST(UyvyAlphaSteps, AlphaPlaneCopiedAndMerged) {
    Rng rng = Rng::forTest();
    for (const FrameCase& fc : frameCases(rng, {0, 1, 3, 4, 7, 16, 33})) {
        SCOPED_TRACE(fc.describe());
        // Equal, wider and narrower destinations. Source width 7 gives 7, 9 and 3, where 7, 7 and
        // 3 columns are expected to receive alpha.
        for (int32_t dw : {fc.width, fc.width + 2, fc.width / 2}) {
            ClassicFrame src("source", kUyvyAlpha, fc.width, fc.height, fc, rng);
            ClassicFrame planar("planar destination", kPlanar422Alpha, dw, fc.height, fc, rng);
            ClassicFrame bgra("Bgra destination", kBgra, dw, fc.height, fc, rng);
            src.randomize(rng);
            planar.randomize(rng);
            bgra.randomize(rng);
            const Planes in = src.images();
            // Starts from the random contents of the destination, so every byte the loop below
            // does not set is expected to survive, the colour included.
            Planes planarExpected = planar.images();
            Planes bgraExpected = bgra.images();
            for (int32_t y = 0; y < fc.height; ++y) {
                for (int32_t x = 0; x < std::min(fc.width, dw); ++x) {
                    // The alpha plane is plane 1 of a UyvyAlpha frame and plane 3 of the planar
                    // destination. In Bgra it becomes the fourth byte of each pixel.
                    planarExpected[3].at(x, y) = in[1].at(x, y);
                    bgraExpected[0].at(4 * x + 3, y) = in[1].at(x, y);
                }
            }
            FrameDesc s = src.desc();
            FrameDesc pd = planar.desc();
            // The step is called directly here, so the plane pointers of the planar descriptor are
            // completed by hand first. Bgra has a single plane and needs no such call.
            completePlanes(&pd);
            copyUyvyAlphaToPlanarAlpha(&s, &pd);
            // Takes a fresh descriptor, so nothing the first step may have changed in it reaches
            // the second.
            s = src.desc();
            FrameDesc bd = bgra.desc();
            mergeUyvyAlphaIntoBgra(&s, &bd);
            EXPECT_TRUE(src.intact());
            EXPECT_TRUE(planar.intact());
            EXPECT_TRUE(bgra.intact());
            EXPECT_TRUE(planar.matches(planarExpected));
            EXPECT_TRUE(bgra.matches(bgraExpected));
        }
        // Stops after the first frame case that fails, so its trace is not buried under those of
        // later cases.
        if (::testing::Test::HasFailure()) return;
    }
}

TEST(CopyPlane, OneRunOnlyForContiguousLines) {
    // Width 8 with both pitches 8: one run; a destination pitch of 12 leaves
    // bytes 8..11 of each line alone.
    std::vector<uint8_t> source(8 * 3);
    // Values 1..24 contain neither 0 nor 0xEE, the two fills of the destinations, so a byte that
    // was not copied cannot pass for a copied one.
    for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i + 1);
    std::vector<uint8_t> out(12 * 3, 0xEE);
    FrameDesc s{8, 3, 8, source.data(), nullptr, nullptr, 0, 1, 0};
    FrameDesc d{8, 3, 12, out.data(), nullptr, nullptr, 0, 1, 0};
    EXPECT_EQ(copyPlane(&s, &d), 0);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(std::memcmp(&out[12 * y], &source[8 * y], 8), 0);
        for (int x = 8; x < 12; ++x) EXPECT_EQ(out[12 * y + x], 0xEE);
    }
    std::vector<uint8_t> tight(8 * 3, 0);
    d = FrameDesc{8, 3, 8, tight.data(), nullptr, nullptr, 0, 1, 0};
    EXPECT_EQ(copyPlane(&s, &d), 0);
    EXPECT_EQ(tight, source);
    // An empty plane counts as success and not as a failure.
    d.height = 0;
    EXPECT_EQ(copyPlane(&s, &d), 0);
}

}  // namespace
}  // namespace tlx::test
