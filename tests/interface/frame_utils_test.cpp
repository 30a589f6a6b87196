/*
 * Checks the descriptor helpers that flip a frame, test whether its planes adjoin and compare two
 * frames. The flip and contiguity tests only do pointer arithmetic, so they use kFakeBase with no
 * memory behind it. The comparison tests read pixels and therefore put their frames over real
 * vectors, mostly through planar420.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frame/frame.h"
#include "frame/frame_utils.h"
#include "support/frame_desc.h"
#include "test_memory.h"

namespace tlx {
namespace {

using testing::bytesBetween;
using testing::kFakeBase;

// The pitch equals the width, so the planes are packed tightly and take w * h * 3 / 2 bytes. An
// 8x4 frame has Y at 0, Cb at 32 and Cr at 40.
FrameDesc planar420(int32_t w, int32_t h, uint8_t* base) {
    FrameDesc f = testing::makeFrameDesc(5, 3, w, h, w, base);
    completePlanes(&f);
    return f;
}

TEST(FlipFrameDesc, TurnsAPlanarFrameUpsideDownAndBack) {
    const FrameDesc original = planar420(720, 576, kFakeBase);
    FrameDesc f = original;
    EXPECT_EQ(flipFrameDesc(&f), 0);
    // Plane 0 moves to its last line, 575 * 720 = 414000 bytes on; each chroma plane moves 287 *
    // 360 = 103320.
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
    FrameDesc f = testing::makeFrameDesc(7, 1, 8, 4, 16, kFakeBase);
    // An arbitrary address that flipping must leave alone, since a packed frame has its pixels in
    // plane 0 only.
    f.plane1 = kFakeBase + 3;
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
    // Neither adjoining nor a whole line away, unlike the 720 bytes accepted above.
    apart.plane1 += 100;
    EXPECT_FALSE(planesAreContiguous(&apart));
}

TEST(CompareFrames, NeedsEqualDescriptorsOfAComparableFormat) {
    std::vector<uint8_t> a(8 * 4 * 3 / 2, 1), b = a;
    FrameDesc fa = planar420(8, 4, a.data()), fb = planar420(8, 4, b.data());
    EXPECT_EQ(compareFrames(&fa, &fb), 0);
    FrameDesc interlaced = fb;
    // The pixels are still equal; the differing field order alone makes the comparison fail.
    interlaced.fieldOrder = 2;
    EXPECT_EQ(compareFrames(&fa, &interlaced), E_FAIL);

    std::vector<uint8_t> rgb(4 * 3 * 2, 0);
    FrameDesc bgr = testing::makeFrameDesc(8, 1, 2, 2, 8, rgb.data());
    // Even a frame compared with itself fails when its format is not comparable.
    EXPECT_EQ(compareFrames(&bgr, &bgr), E_FAIL);
    // The null check comes before the format check, which would have given E_FAIL.
    EXPECT_EQ(compareFrames(nullptr, &bgr), E_POINTER);
}

TEST(CountFrameDifferences, PerPlaneAndPerChannel) {
    std::vector<uint8_t> a(8 * 4 * 3 / 2, 1), b = a;
    b[3] = 9;           // Y
    // Cb starts after 8 * 4 = 32 luma bytes, and Cr another 4 * 2 = 8 bytes later.
    b[32 + 2] = 9;      // Cb
    b[32 + 8 + 1] = 9;  // Cr
    b[32 + 8 + 2] = 9;
    const FrameDifferences d =
        countFrameDifferences(planar420(8, 4, a.data()), planar420(8, 4, b.data()));
    EXPECT_EQ(d.counts[0], 1u);
    EXPECT_EQ(d.counts[1], 1u);
    EXPECT_EQ(d.counts[2], 2u);

    std::vector<uint8_t> ra(2 * 2 * 4, 0), rb = ra;
    rb[2] = rb[6] = rb[7] = 1;  // R of pixels 0 and 1, A of pixel 1
    FrameDesc fa = testing::makeFrameDesc(11, 1, 2, 2, 8, ra.data());
    FrameDesc fb = testing::makeFrameDesc(11, 1, 2, 2, 8, rb.data());
    const FrameDifferences c = countFrameDifferences(fa, fb);
    // For packed pixels the counts follow byte order within the pixel: B, G, R, A.
    EXPECT_EQ(c.counts[0], 0u);
    EXPECT_EQ(c.counts[2], 2u);
    EXPECT_EQ(c.counts[3], 1u);
    // The frames differ in three bytes and the result is still 0, so 0 means that they could be
    // compared, not that they are equal.
    EXPECT_EQ(compareFrames(&fa, &fb), 0);
}

}  // namespace
}  // namespace tlx
