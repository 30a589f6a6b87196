/*
 * Checks the questions a Picture answers about its format and planes, together with the small
 * setters that change those answers. A test fills a PictureFormat template, gives it to a Picture
 * that lays out planes from it, and compares each query with a value worked out by hand. Several
 * tests then edit the same picture, so later expectations rest on the edits above them and the
 * statements cannot be reordered freely. Default-constructed pictures, which hold no format, pin
 * the fallback answers and the status codes for a missing plane.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "picture/picture.h"
#include "tests/picture/allocator_recorder.h"

namespace {

// Each plane adds its bits divided by 8, times the share of pixels it stores. Planar 4:2:0 gives 1
// + 0.25 + 0.25 = 1.5, 4:2:2 gives 1 + 0.5 + 0.5 = 2.0, and ten-bit samples scale the latter to
// 2.0 * 10 / 8 = 2.5. An extra plane counts at full resolution, hence 3.0 for 4:2:2 with one.
// These sums are exact in binary, so comparing doubles for equality works.
TEST(PictureQuery, BytesPerPixel) {
    struct Case {
        const char* name;
        PictureFormat tmpl;
        double bytes;
    } cases[] = {
        {"planar 4:2:0", makeTemplate(16, 2, kColourYuv, kSampling420, kOrderPlanarYuv, 1), 1.5},
        {"planar 4:1:1", makeTemplate(16, 2, kColourYuv, kSampling411, kOrderPlanarYuv, 1), 1.5},
        {"planar 4:2:2", makeTemplate(16, 2, kColourYuv, kSampling422, kOrderPlanarYuv, 1), 2.0},
        {"block 4:2:2", makeTemplate(16, 2, kColourYuv, kSampling422, kOrderPlanarBlock, 1), 2.0},
        {"packed 4:2:2", makeTemplate(16, 2, kColourYuv, kSampling422, kOrderChromaFirst, 0), 2.0},
        {"packed 10-bit 4:2:2",
         makeTemplate(16, 2, kColourYuv, kSampling422, kOrderChromaFirst, 0, kSample10), 2.5},
        {"packed 4:2:2 plus extra",
         makeTemplate(16, 2, kColourYuv, kSampling422Extra, kOrderChromaFirst, 0), 3.0},
        {"packed 4:4:4:4", makeTemplate(16, 2, kColourYuv, kSampling4444, kOrderChromaFirst, 0),
         4.0},
        {"RGB 24", makeTemplate(16, 2, kColourRgb, kSampling444, kOrderNone, 0), 3.0},
        {"RGB 16-bit samples with alpha",
         makeTemplate(16, 2, kColourRgb, kSampling4444, kOrderNone, 0, kSample16), 8.0},
        {"no planes", makeTemplate(16, 2, kColourRgb, kSampling444, kOrderNone, 1), 0.0},
    };
    for (const Case& c : cases) {
        Picture picture(&c.tmpl, 1, 1);
        EXPECT_EQ(picture.bytesPerPixel(), c.bytes) << c.name;
    }
    EXPECT_EQ(Picture().bytesPerPixel(), 0.0);

    // An unknown subsampling code takes the factor of the plane before it.
    PictureFormat planar = makeTemplate(16, 2, kColourYuv, kSampling420, kOrderPlanarYuv, 1);
    Picture picture(&planar, 1, 1);
    // getFormat() hands out the picture's own format, so the edit reaches the next query. Plane 2
    // now borrows plane 1's 0.25, which equals its former factor, and the total stays 1.5.
    picture.getFormat()->planes.first[2].subsampling = 7;
    EXPECT_EQ(picture.bytesPerPixel(), 1.5);
    // Plane 0 has nothing before it to borrow from and drops out, leaving 0.25 + 0.25 = 0.5. Plane
    // 2 still borrows from plane 1, whose code is known.
    picture.getFormat()->planes.first[0].subsampling = 7;  // the first plane: factor 0
    EXPECT_EQ(picture.bytesPerPixel(), 0.5);
    // The size of one sample does not depend on subsampling: plane 0 keeps 1.0 although its share
    // in bytesPerPixel() has become 0.
    EXPECT_EQ(picture.bytesPerSample(0), 1.0);
    EXPECT_EQ(picture.bytesPerSample(3), 0.0);
}

// Studio levels mean 16 to 235 for luma and 16 to 240 for chroma, as fractions of 255. The planes'
// positions depend on the component order, so the check must find luma first instead of assuming
// plane 0.
TEST(PictureQuery, StudioLevels) {
    PictureFormat planar = makeTemplate(16, 2, kColourYuv, kSampling420, kOrderPlanarYuv, 1);
    PictureFormat uyvy = makeTemplate(16, 2, kColourYuv, kSampling422, kOrderChromaFirst, 0);
    PictureFormat rgb = makeTemplate(16, 2, kColourRgb, kSampling444, kOrderNone, 0);
    PictureFormat alphaOnly = makeTemplate(16, 2, kColourExtraOnly, 0, 0, 0);
    Picture p420(&planar, 1, 1), pUyvy(&uyvy, 1, 1), pRgb(&rgb, 1, 1), pAlpha(&alphaOnly, 1, 1);
    EXPECT_TRUE(p420.hasStudioLevels());
    EXPECT_TRUE(pUyvy.hasStudioLevels());  // luma is plane 1 there
    EXPECT_FALSE(pRgb.hasStudioLevels());
    EXPECT_FALSE(pAlpha.hasStudioLevels());
    EXPECT_FALSE(Picture().hasStudioLevels());

    // Plane 0 is chroma in this order, so 240 is its right upper level and only the low level of
    // 17 makes the answer false.
    EXPECT_EQ(pUyvy.setPlaneLevels(17.0f / 255.0f, 240.0f / 255.0f, 0), 0u);
    EXPECT_FALSE(pUyvy.hasStudioLevels());
    // The comparison allows for small deviations: 16.4 and 239.6 still count as 16 and 240, while
    // a full step to 17 above did not.
    EXPECT_EQ(pUyvy.setPlaneLevels(16.4f / 255.0f, 239.6f / 255.0f, 0), 0u);
    EXPECT_TRUE(pUyvy.hasStudioLevels());
    EXPECT_EQ(p420.setPlaneLevels(16.0f / 255.0f, 240.0f / 255.0f, 0), 0u);  // luma wants 235
    EXPECT_FALSE(p420.hasStudioLevels());
    // Luma is put right again first, so that the NaN in plane 2 is the only thing left that can
    // make the last check fail. The setter takes NaN and returns 0; the level check is where it
    // counts as a mismatch.
    EXPECT_EQ(p420.setPlaneLevels(16.0f / 255.0f, 235.0f / 255.0f, 0), 0u);
    EXPECT_EQ(p420.setPlaneLevels(std::numeric_limits<float>::quiet_NaN(), 240.0f / 255.0f, 2), 0u);
    EXPECT_FALSE(p420.hasStudioLevels());
}

// Both setters share their status codes: 0 for stored, 1 for a value outside 0 to 1, and 2 for a
// plane that does not exist.
TEST(PictureQuery, LevelAndClipSetters) {
    PictureFormat planar = makeTemplate(16, 2, kColourYuv, kSampling420, kOrderPlanarYuv, 1);
    Picture picture(&planar, 1, 1);
    EXPECT_EQ(picture.setPlaneLevels(0.0f, 1.0f, 5), 2u);
    EXPECT_EQ(picture.setPlaneLevels(0.0f, 1.0f, 3), 2u);
    // One bad value is enough to refuse the pair. Here the high level of 1.0 is fine, yet neither
    // call may leave a half-written plane behind.
    EXPECT_EQ(picture.setPlaneLevels(-0.1f, 1.0f, 0), 1u);
    EXPECT_EQ(picture.setPlaneLevels(0.0f, 1.5f, 0), 1u);
    EXPECT_EQ(picture.plane(0)->levelLow, 16.0f / 255.0f);   // unchanged
    EXPECT_EQ(picture.setPlaneLevels(0.75f, 0.25f, 1), 0u);  // low need not be below high
    EXPECT_EQ(picture.plane(1)->levelLow, 0.75f);
    EXPECT_EQ(picture.plane(1)->levelHigh, 0.25f);
    EXPECT_EQ(picture.setPlaneClip(0.1f, 0.9f, 2), 0u);
    EXPECT_EQ(picture.plane(2)->clipLow, 0.1f);
    EXPECT_EQ(picture.plane(2)->clipHigh, 0.9f);
    EXPECT_EQ(picture.setPlaneClip(0.0f, 1.01f, 2), 1u);
    EXPECT_EQ(picture.setPlaneClip(0.0f, 1.0f, 3), 2u);
    // Without a format even index 0 names no plane, so the code is 2 although the values are in
    // range.
    Picture empty;
    EXPECT_EQ(empty.setPlaneLevels(0.0f, 1.0f, 0), 2u);
    EXPECT_EQ(empty.setPlaneClip(0.0f, 1.0f, 0), 2u);
}

// The second argument is an exclusive end, so (0, 3) covers planes 0, 1 and 2. The first plane is
// tested before the end is looked at, which makes (0, 0) and (0, 1) ask the same thing.
TEST(PictureQuery, RangeTests) {
    PictureFormat rgb = makeTemplate(16, 2, kColourRgb, kSampling444, kOrderNone, 0);
    Picture picture(&rgb, 1, 1);
    EXPECT_TRUE(picture.levelLowsAreZero(0, 2));
    EXPECT_TRUE(picture.levelHighsAreOne(0, 2));
    EXPECT_TRUE(picture.clipLowsAreZero(0, 3));
    EXPECT_TRUE(picture.clipHighsAreOne(0, 3));
    // Plane 1 now fails both level tests, and the calls below show which ranges reach it: (0, 1)
    // stops short of it, (0, 2) includes it.
    picture.setPlaneLevels(0.5f, 0.5f, 1);
    EXPECT_TRUE(picture.levelLowsAreZero(0, 0));  // plane 0 alone
    EXPECT_TRUE(picture.levelLowsAreZero(0, 1));
    EXPECT_FALSE(picture.levelLowsAreZero(0, 2));
    EXPECT_FALSE(picture.levelHighsAreOne(1, 0));  // plane first is tested even so
    EXPECT_TRUE(picture.levelHighsAreOne(2, 99));  // only the planes that exist
    EXPECT_FALSE(picture.levelLowsAreZero(3, 4));  // no plane 3: no plane to pass
    // Only the upper clip of plane 2 changes, so the highs fail over (0, 3) while the lows over
    // the same range still pass.
    picture.setPlaneClip(0.0f, 0.5f, 2);
    EXPECT_FALSE(picture.clipHighsAreOne(0, 3));
    EXPECT_TRUE(picture.clipLowsAreZero(0, 3));

    PictureFormat planar = makeTemplate(16, 2, kColourYuv, kSampling420, kOrderPlanarYuv, 1);
    Picture yuv(&planar, 1, 1);
    // YUV planes start with a low level of 16 / 255, not 0, but their clip range is still the full
    // 0 to 1.
    EXPECT_FALSE(yuv.levelLowsAreZero(0, 2));
    EXPECT_TRUE(yuv.clipHighsAreOne(0, 2));
    EXPECT_FALSE(Picture().clipHighsAreOne(0, 2));
}

TEST(PictureQuery, ExtraPlaneUsage) {
    PictureFormat rgb = makeTemplate(16, 2, kColourRgb, kSampling444, kOrderNone, 0);
    PictureFormat rgba = makeTemplate(16, 2, kColourRgb, kSampling4444, kOrderNone, 0);
    Picture pRgb(&rgb, 1, 1), pRgba(&rgba, 1, 1), empty;
    // The answer 1 means there is no extra plane, and it is also what a picture without a format
    // gives. A freshly built RGBA picture answers 0.
    EXPECT_EQ(pRgb.extraPlaneUsage(), 1);
    EXPECT_EQ(pRgba.extraPlaneUsage(), 0);
    EXPECT_EQ(pRgba.setExtraPlaneUsage(kUsageExtraVariant2), 0);
    EXPECT_EQ(pRgba.extraPlaneUsage(), kUsageExtraVariant2);
    // Failure is -1 here, unlike the positive codes of the level and clip setters, and the setter
    // does not create the plane it lacks.
    EXPECT_EQ(pRgb.setExtraPlaneUsage(2), -1);
    EXPECT_EQ(empty.setExtraPlaneUsage(2), -1);
    EXPECT_EQ(empty.extraPlaneUsage(), 1);
}

// Queries never read past the plane list, and a null handle answers as a
// default format with no planes.
TEST(PictureQuery, MissingPlanesAndMissingFormat) {
    PictureFormat planar = makeTemplate(16, 4, kColourYuv, kSampling420, kOrderPlanarYuv, 1);
    Picture picture(&planar, 16, 16);
    // 4:2:0 halves both directions, so the chroma planes of a 16 x 4 picture are 8 x 2. Plane 0
    // needs 16 * 4 = 64 bytes at 8 bits.
    EXPECT_EQ(picture.planeWidth(1), 8);
    EXPECT_EQ(picture.planeHeight(1), 2);
    EXPECT_EQ(picture.planeImageSize(0), 64u);
    // The remainder is tested, not the value, because an alignment larger than the 16 asked for
    // would also satisfy the request.
    EXPECT_EQ(picture.planeAddressAlignment(0) % 16, 0u);
    EXPECT_EQ(picture.planePitchAlignment(0) % 16, 0u);
    // Index 3 is the first one past the three planes. 0xFFFFFFFF guards against a bounds check
    // that adds 1 to the index, since the sum would wrap to 0 and pass.
    for (uint32_t index : {3u, 4u, 0xFFFFFFFFu}) {
        EXPECT_EQ(picture.plane(index), nullptr);
        EXPECT_EQ(picture.planeData(index), nullptr);
        EXPECT_EQ(picture.planePitch(index), 0);
        EXPECT_EQ(picture.planeImageSize(index), 0u);
        EXPECT_EQ(picture.planeAddressAlignment(index), 0u);
        EXPECT_EQ(picture.planePitchAlignment(index), 0u);
        EXPECT_EQ(picture.planeWidth(index), 0);
        EXPECT_EQ(picture.planeHeight(index), 0);
        EXPECT_EQ(picture.bytesPerSample(index), 0.0);
    }

    Picture empty;
    EXPECT_EQ(empty.planeCount(), 0u);
    EXPECT_EQ(empty.planeData(0), nullptr);
    EXPECT_EQ(empty.width(), 0);
    EXPECT_EQ(empty.height(), 0);
    EXPECT_EQ(empty.aspectRatio(), 1.0f);
    EXPECT_EQ(empty.layoutVariant(), 2);
    EXPECT_EQ(empty.reservedFloat(), 0.0f);
    EXPECT_EQ(empty.colourModel(), 0);
    EXPECT_EQ(empty.sampling(), 0);
    EXPECT_EQ(empty.planar(), 0);
    EXPECT_EQ(empty.fieldOrder(), 0);
    EXPECT_EQ(empty.bottomUp(), 0);
    EXPECT_EQ(empty.chromaMode(), 0);
    EXPECT_EQ(empty.reservedWord(), 0);
    // Setters on a picture without a format do nothing; in particular they must not create one,
    // which the null getFormat() at the end confirms.
    empty.setBottomUp(1);
    empty.setAlphaPremultiplied(1);
    empty.setChromaMode(3);
    empty.setReservedWord(5);
    EXPECT_EQ(empty.getFormat(), nullptr);
}

TEST(PictureQuery, HeaderAccessors) {
    PictureFormat tmpl(32, 8, kColourYuv, kSampling422, kOrderLumaFirst422, 0, kFieldsFirstOdd, 1,
                       1, kSample10, 1.25f, 1);
    // The constructor takes no argument for these four fields, so they are assigned afterwards.
    // Building the picture carries over three of them but not reservedFloat.
    tmpl.matrixStandard = kMatrixBt709;
    tmpl.chromaMode = kChromaLumaOnly;
    tmpl.reservedWord = 9;
    tmpl.reservedFloat = 3.0f;
    Picture picture(&tmpl, 1, 1);
    EXPECT_EQ(picture.reservedFloat(), 0.0f);  // the builder clears it
    EXPECT_EQ(picture.aspectRatio(), 1.25f);
    EXPECT_EQ(picture.colourModel(), kColourYuv);
    EXPECT_EQ(picture.matrixStandard(), kMatrixBt709);
    EXPECT_EQ(picture.sampling(), kSampling422);
    EXPECT_EQ(picture.sampleSize(), kSample10);
    EXPECT_EQ(picture.componentOrder(), kOrderLumaFirst422);
    EXPECT_EQ(picture.planar(), 0);
    EXPECT_EQ(picture.alphaPremultiplied(), 1);
    EXPECT_EQ(picture.fieldOrder(), kFieldsFirstOdd);
    EXPECT_EQ(picture.chromaMode(), kChromaLumaOnly);
    EXPECT_EQ(picture.bottomUp(), 1);
    EXPECT_EQ(picture.layoutVariant(), 1);
    EXPECT_EQ(picture.reservedWord(), 9);
    // These setters write to the picture's own format, so each getter must report the new value
    // straight away, for example reservedWord going from 9 to 4.
    picture.setBottomUp(0);
    picture.setAlphaPremultiplied(0);
    picture.setChromaMode(1);
    picture.setReservedWord(4);
    EXPECT_EQ(picture.bottomUp(), 0);
    EXPECT_EQ(picture.alphaPremultiplied(), 0);
    EXPECT_EQ(picture.chromaMode(), 1);
    EXPECT_EQ(picture.reservedWord(), 4);
}

}  // namespace
