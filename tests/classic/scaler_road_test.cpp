// The scratch chroma planes of the image scaler's road, and what the
// converters on it do when the scaler refuses a plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "classic/converters.h"
#include "classic/scaler_chroma.h"
#include "morfa/vltrMorfa.h"
#include "scaler_on_offer.h"

namespace tlx::test {
namespace {

constexpr uint8_t kUntouched = 0xEE;

// A frame taller than twice the most lines the companion library takes, so
// every chroma plane of it is refused; both frames in plain memory.
struct TallPair {
    int32_t source, destination;  // colour spaces, layout 3 for planar ones
    int32_t width;
    ConverterFn converter;
};

int32_t layoutOf(int32_t colourSpace) {
    return colourSpace == TLX_CS_YUV420 ? TLX_LAYOUT_PLANAR3 : TLX_LAYOUT_PACKED;
}

int32_t bytesPerPixel(int32_t colourSpace) { return colourSpace == TLX_CS_YUV420 ? 1 : 4; }

size_t frameBytes(int32_t colourSpace, int32_t width, int32_t height) {
    const size_t luma = size_t(bytesPerPixel(colourSpace)) * width * height;
    return colourSpace == TLX_CS_YUV420 ? luma + 2 * size_t(width / 2) * (height / 2) : luma;
}

// The scaler's refusal comes back as it is, not as the bridge's E_FAIL and
// not as a fall-back conversion; the chroma the scaler would have written
// stays as it was (the planar 4:2:0 destination's luma is written before).
TEST(ScalerRoad, RefusalsOfTheScalerAreReturned) {
    ScalerOnOffer scaler(Scaler::kCompanion);
    ASSERT_TRUE(scaler.ready());
    const int32_t height = 2 * (MORFA_MAX_DIMENSION + 1);
    for (const TallPair& p : {TallPair{TLX_CS_YUV420, TLX_CS_YUVA444, 2, convPlanar420ToYuvaHq},
                              TallPair{TLX_CS_YUV420, TLX_CS_RGB32, 2, convPlanar420ToBgraHq},
                              TallPair{TLX_CS_YUVA444, TLX_CS_YUV420, 8, convYuv444ToPlanar420}}) {
        SCOPED_TRACE(::testing::Message() << p.source << " to " << p.destination);
        std::vector<uint8_t> in(frameBytes(p.source, p.width, height), 100);
        const size_t lumaBytes = size_t(bytesPerPixel(p.destination)) * p.width * height;
        for (const bool direct : {true, false}) {
            std::vector<uint8_t> out(frameBytes(p.destination, p.width, height), kUntouched);
            FrameDesc s{p.width,
                        height,
                        bytesPerPixel(p.source) * p.width,
                        in.data(),
                        nullptr,
                        nullptr,
                        p.source,
                        layoutOf(p.source),
                        TLX_FIELDS_PROGRESSIVE};
            FrameDesc d{p.width,
                        height,
                        bytesPerPixel(p.destination) * p.width,
                        out.data(),
                        nullptr,
                        nullptr,
                        p.destination,
                        layoutOf(p.destination),
                        TLX_FIELDS_PROGRESSIVE};
            EXPECT_EQ(direct ? p.converter(&s, &d) : TlxConvert(&s, &d, 10000), MORFA_E_INVALIDARG);
            const auto chroma =
                out.begin() + (p.destination == TLX_CS_YUV420 ? ptrdiff_t(lumaBytes) : 0);
            EXPECT_TRUE(std::all_of(chroma, out.end(), [](uint8_t b) { return b == kUntouched; }));
        }
    }
}

// Two planes of |pitch| / 2 x lines in the halves of |pitch x lines| bytes,
// bottom-up ones from their last lines; no scratch is asked for where the
// planes' lines could not hold the samples or the size would not fit 32 bits.
TEST(ScalerRoad, ScratchChromaPlanesKeepToTheirHalves) {
    ScalerOnOffer scaler(Scaler::kCompanion);
    ASSERT_TRUE(scaler.ready());
    for (const int32_t pitch : {33, -33}) {
        SCOPED_TRACE(pitch);
        ScratchChroma planes;
        ASSERT_TRUE(takeScratchChroma(pitch, 7, 16, &planes));
        uint8_t* const start = getScalerScratchBuffer(0);  // the same block, which only grows
        EXPECT_EQ(planes.pitch, pitch / 2);
        const ptrdiff_t half = 33 * 7 / 2, top = pitch < 0 ? half - 16 : 0;
        EXPECT_EQ(planes.cb, start + top);
        EXPECT_EQ(planes.cr, start + half + top);
        EXPECT_EQ(getScalerThreadState(false)->scratchSize, 33u * 7u);
    }
    ScratchChroma untouched;
    const uint32_t before = getScalerThreadState(false)->scratchSize;
    EXPECT_FALSE(takeScratchChroma(33, 7, 17, &untouched));  // 17 samples on 16-byte lines
    EXPECT_FALSE(takeScratchChroma(1 << 20, 1 << 12, 8, &untouched));  // 2^32 bytes
    EXPECT_FALSE(takeScratchChroma(-(1 << 20), -(1 << 13), 8, &untouched));
    EXPECT_EQ(untouched.cb, nullptr);
    EXPECT_EQ(getScalerThreadState(false)->scratchSize, before);

    // A frame that size is refused before anything is read or written.
    uint8_t pixel[4] = {1, 2, 3, 4};
    FrameDesc s{8, 1 << 12, 1 << 22, pixel, nullptr, nullptr, TLX_CS_YUVA444, TLX_LAYOUT_PACKED, 0};
    FrameDesc d{8, 1 << 12, 1 << 20, pixel, pixel, pixel, TLX_CS_YUV420, TLX_LAYOUT_PLANAR3, 0};
    EXPECT_EQ(convYuv444ToPlanar420(&s, &d), E_FAIL);
    EXPECT_EQ(pixel[0] + pixel[1] + pixel[2] + pixel[3], 10);
}

}  // namespace
}  // namespace tlx::test
