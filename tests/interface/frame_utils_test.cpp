#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "interface/frame.h"
#include "interface/frame_utils.h"
#include "test_memory.h"

namespace tlx {
namespace {

using testing::kFakeBase;
using testing::bytesBetween;

FrameDesc planar420(int32_t w, int32_t h, uint8_t* base) {
    FrameDesc f{};
    f.width = w;
    f.height = h;
    f.pitch = w;
    f.plane0 = base;
    f.colourSpace = 5;
    f.layout = 3;
    completePlanes(&f);
    return f;
}

TEST(FlipFrameDesc, TurnsAPlanarFrameUpsideDownAndBack) {
    const FrameDesc original = planar420(720, 576, kFakeBase);
    FrameDesc f = original;
    EXPECT_EQ(flipFrameDesc(&f), 0);
    EXPECT_EQ(bytesBetween(original.plane0, f.plane0), 414000);
    EXPECT_EQ(bytesBetween(original.plane1, f.plane1), 103320);
    EXPECT_EQ(bytesBetween(original.plane2, f.plane2), 103320);
    EXPECT_EQ(f.pitch, -720);
    EXPECT_EQ(flipFrameDesc(&f), 0);
    EXPECT_EQ(f.plane0, original.plane0);
    EXPECT_EQ(f.plane1, original.plane1);
    EXPECT_EQ(f.plane2, original.plane2);
    EXPECT_EQ(f.pitch, 720);
}

TEST(FlipFrameDesc, PackedFrameKeepsItsOtherPlanes) {
    FrameDesc f{};
    f.width = 8;
    f.height = 4;
    f.pitch = 16;
    f.plane0 = kFakeBase;
    f.plane1 = kFakeBase + 3;
    f.colourSpace = 7;
    f.layout = 1;
    EXPECT_EQ(flipFrameDesc(&f), 0);
    EXPECT_EQ(bytesBetween(kFakeBase, f.plane0), 48);
    EXPECT_EQ(f.plane1, kFakeBase + 3);
    EXPECT_EQ(f.plane2, nullptr);
    EXPECT_EQ(f.pitch, -16);
}

TEST(PlanesAreContiguous, RecognisesBackToBackPlanes) {
    FrameDesc f = planar420(720, 576, kFakeBase);
    EXPECT_TRUE(planesAreContiguous(&f));
    FrameDesc gap = f;
    gap.plane2 += 1;
    EXPECT_FALSE(planesAreContiguous(&gap));
    FrameDesc padded = f;  // a line's worth of padding after plane 0
    padded.plane1 += 720;
    padded.plane2 += 720;
    EXPECT_TRUE(planesAreContiguous(&padded));
    FrameDesc apart = f;
    apart.plane1 += 100;
    EXPECT_FALSE(planesAreContiguous(&apart));
}

TEST(CompareFrames, NeedsEqualDescriptorsOfAComparableFormat) {
    std::vector<uint8_t> a(8 * 4 * 3 / 2, 1), b = a;
    FrameDesc fa = planar420(8, 4, a.data()), fb = planar420(8, 4, b.data());
    EXPECT_EQ(compareFrames(&fa, &fb), 0);
    FrameDesc interlaced = fb;
    interlaced.fieldOrder = 2;
    EXPECT_EQ(compareFrames(&fa, &interlaced), E_FAIL);

    std::vector<uint8_t> rgb(4 * 3 * 2, 0);
    FrameDesc bgr{};
    bgr.width = 2;
    bgr.height = 2;
    bgr.pitch = 8;
    bgr.plane0 = rgb.data();
    bgr.colourSpace = 8;
    bgr.layout = 1;
    EXPECT_EQ(compareFrames(&bgr, &bgr), E_FAIL);
    EXPECT_EQ(compareFrames(nullptr, &bgr), E_POINTER);
}

TEST(CountFrameDifferences, PerPlaneAndPerChannel) {
    std::vector<uint8_t> a(8 * 4 * 3 / 2, 1), b = a;
    b[3] = 9;             // Y
    b[32 + 2] = 9;        // Cb
    b[32 + 8 + 1] = 9;    // Cr
    b[32 + 8 + 2] = 9;
    const FrameDifferences d = countFrameDifferences(planar420(8, 4, a.data()), planar420(8, 4, b.data()));
    EXPECT_EQ(d.counts[0], 1u);
    EXPECT_EQ(d.counts[1], 1u);
    EXPECT_EQ(d.counts[2], 2u);

    std::vector<uint8_t> ra(2 * 2 * 4, 0), rb = ra;
    rb[2] = rb[6] = rb[7] = 1;  // R of pixels 0 and 1, A of pixel 1
    FrameDesc fa{}, fb{};
    fa.width = fb.width = 2;
    fa.height = fb.height = 2;
    fa.pitch = fb.pitch = 8;
    fa.colourSpace = fb.colourSpace = 11;
    fa.layout = fb.layout = 1;
    fa.plane0 = ra.data();
    fb.plane0 = rb.data();
    const FrameDifferences c = countFrameDifferences(fa, fb);
    EXPECT_EQ(c.counts[0], 0u);
    EXPECT_EQ(c.counts[2], 2u);
    EXPECT_EQ(c.counts[3], 1u);
    EXPECT_EQ(compareFrames(&fa, &fb), 0);
}

}  // namespace
}  // namespace tlx
