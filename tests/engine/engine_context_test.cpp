// EngineContext::convert: what it gathers from the views into the context,
// the views it refuses, and the road each path value takes.
#include "engine/engine_context.h"

#include <gtest/gtest.h>

#include "engine/engine_format.h"
#include "engine/roads.h"
#include "picture/picture.h"
#include "support/fake_kernels.h"
#include "support/guarded_frame.h"

namespace tlx {
namespace {

using test::FakeSimdKernels;

PictureFormat formatOf(int32_t w, int32_t h, int32_t model, int32_t sampling, int32_t order,
                       int32_t planar, int32_t premultiplied = 0) {
    return PictureFormat(w, h, model, sampling, order, planar, 0, 0, 0, 1.0f, premultiplied);
}

class EngineConvert : public ::testing::Test {
protected:
    void SetUp() override { setCpuClassCapForTests(kCpuMmx); }

    FakeSimdKernels fakes;
    PictureFormat rgbFormat = formatOf(16, 8, kColourRgb, kSampling4444, kOrderNone, 0);
    PictureFormat uyvyFormat = formatOf(12, 6, kColourYuv, kSampling422, kOrderChromaFirst, 0);
    Picture rgb{&rgbFormat, 16, 16};
    Picture uyvy{&uyvyFormat, 16, 16};
    EngineContext c;
};

TEST(EngineContext, Defaults) {
    EngineContext c;
    EXPECT_EQ(c.alphaFill, 255);
    double m[4][4], o[2][4];
    c.getMatrix(m);
    c.getOffsets(o);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(m[r][k], r == k ? 1.0 : 0.0);
    for (auto& row : o)
        for (double v : row) EXPECT_EQ(v, 0.0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c.srcPlanes[i], nullptr);
        EXPECT_EQ(c.dstPlanes[i], nullptr);
        EXPECT_EQ(c.srcPitches[i], 0);
        EXPECT_EQ(c.dstPitches[i], 0);
    }
    EXPECT_EQ(c.srcPremultiplied, 0);
    EXPECT_EQ(c.dstPremultiplied, 0);
    EXPECT_EQ(c.hasUserMatrix | c.hasUserOffsets | c.disableMmxExt | c.singleBuffer, 0);
}

TEST_F(EngineConvert, GathersBothViews) {
    const PictureView src(&rgb), dst(&uyvy);
    ASSERT_EQ(c.convert(&src, &dst, kPathSimd, nullptr, nullptr), kEngineDone);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(c.srcPlanes[i], src.planeOrigin(i));
        EXPECT_EQ(c.srcPitches[i], src.planePitch(i));
    }
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(c.dstPlanes[i], dst.planeOrigin(i));
        EXPECT_EQ(c.dstPitches[i], dst.planePitch(i));
    }
    EXPECT_EQ(c.dstPlanes[3], nullptr);  // UYVY has three planes; slot 3 stays clear
    EXPECT_EQ(c.width, 12);
    EXPECT_EQ(c.lines, 6);
    EXPECT_EQ(c.srcFormat, kFmtRgb32);
    EXPECT_EQ(c.dstFormat, kFmtUyvy);
    EXPECT_EQ(c.path, kPathSimd);
    EXPECT_EQ(fakes.names(), std::vector<std::string>{"kernRgb32ToUyvyMmx"});
    EXPECT_EQ(fakes.calls()[0].words[2], 12);
    EXPECT_EQ(fakes.calls()[0].words[3], 6);
}

// A view without a pixel in its lines hands the road no lines to walk: a
// picture of width 0 and 2^29 lines took seconds of empty lines.
TEST_F(EngineConvert, ViewsWithoutPixelsWalkNoLines) {
    uint8_t block[16] = {};
    PictureFormat empty = formatOf(0, 1 << 20, kColourRgb, kSampling4444, kOrderNone, 0);
    Picture none(block, 4, &empty, 1, 1);
    ASSERT_NE(none.format, nullptr);
    const PictureView src(&rgb), dst(&none);
    EXPECT_EQ(c.convert(&src, &dst, kPathSimd, nullptr, nullptr), kEngineDone);
    EXPECT_EQ(c.width, 0);
    EXPECT_EQ(c.lines, 0);
    for (const auto& call : fakes.calls()) EXPECT_EQ(call.words[3], 0);
}

TEST_F(EngineConvert, BottomUpPicturesAndFields) {
    rgb.setBottomUp(1);
    // On a progressive picture the second field is the even lines.
    const PictureView src(&rgb, ViewRect(0, 0, 16, 8), kViewSecondField), dst(&uyvy);
    ASSERT_EQ(c.convert(&src, &dst, kPathSimd, nullptr, nullptr), kEngineDone);
    const int32_t pitch = rgb.planePitch(0);
    EXPECT_EQ(c.srcPitches[0], -2 * pitch);
    EXPECT_EQ(c.srcPlanes[0], rgb.planeData(0) + 7 * pitch);
    EXPECT_EQ(c.lines, 4);  // the field's lines are fewer than the destination's 6
}

TEST_F(EngineConvert, CallerMatrixAndOffsets) {
    const PictureView src(&rgb), dst(&uyvy);
    const double m[4][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}};
    const double o[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    // The scalar road keeps what the caller gave and stores the pair's default for the rest.
    EXPECT_EQ(c.convert(&src, &dst, kPathScalar, m, nullptr), kEngineDone);
    EXPECT_EQ(c.hasUserMatrix, 1);
    EXPECT_EQ(c.hasUserOffsets, 0);
    EXPECT_EQ(c.matrix[1][1], 2.0);
    EXPECT_EQ(c.offsets[1][3], 0.5);
    // A pair the road declines: the entry has taken the offsets, the matrix is
    // kept from the call before.
    PictureFormat p422 = formatOf(12, 6, kColourYuv, kSampling422, kOrderPlanarYuv, 1);
    Picture planar(&p422, 16, 16);
    const PictureView planarView(&planar);
    EXPECT_EQ(c.convert(&planarView, &dst, kPathScalar, nullptr, o), kEngineUnsupportedPair);
    EXPECT_EQ(c.hasUserMatrix, 0);
    EXPECT_EQ(c.hasUserOffsets, 1);
    EXPECT_EQ(c.matrix[1][1], 2.0);
    EXPECT_EQ(c.offsets[1][3], 8.0);
}

TEST_F(EngineConvert, PremultipliedCopies) {
    PictureFormat f = formatOf(12, 6, kColourYuv, kSampling422Extra, kOrderChromaFirst, 0, 1);
    Picture alpha(&f, 16, 16);
    const PictureView src(&rgb), dst(&alpha);
    ASSERT_EQ(c.convert(&src, &dst, kPathSimd, nullptr, nullptr), kEngineDone);
    EXPECT_EQ(c.srcPremultiplied, 0);
    EXPECT_EQ(c.dstPremultiplied, 1);
    EXPECT_EQ(c.dstFormat, kFmtUyvyAlphaPremul);
    EXPECT_NE(c.dstPlanes[3], nullptr);
}

TEST_F(EngineConvert, RefusesViewsItCannotRead) {
    const PictureView good(&uyvy);
    PictureView noPicture;
    Picture noFormat;
    PictureView formatless;
    formatless.picture = &noFormat;
    EXPECT_EQ(c.convert(nullptr, &good, kPathSimd, nullptr, nullptr), kEngineMissingPlane);
    EXPECT_EQ(c.convert(&good, nullptr, kPathSimd, nullptr, nullptr), kEngineMissingPlane);
    EXPECT_EQ(c.convert(&noPicture, &good, kPathSimd, nullptr, nullptr), kEngineMissingPlane);
    EXPECT_EQ(c.convert(&good, &formatless, kPathSimd, nullptr, nullptr), kEngineMissingPlane);
    for (int32_t field : {-1, 5, 100}) {
        PictureView bad(&uyvy);
        bad.field = field;
        EXPECT_EQ(c.convert(&bad, &good, kPathSimd, nullptr, nullptr), kEngineMissingPlane)
            << field;
    }
    EXPECT_TRUE(fakes.calls().empty());

    // Planes without memory, and a layout without planes.
    PictureFormat noOrder = formatOf(12, 6, kColourYuv, kSampling422, kOrderNone, 0);
    Picture defaultRecords(&noOrder, 16, 16);
    const PictureView unbacked(&defaultRecords);
    EXPECT_EQ(c.convert(&unbacked, &good, kPathSimd, nullptr, nullptr), kEngineMissingPlane);
    PictureFormat noModel = formatOf(12, 6, 2, kSampling422, kOrderChromaFirst, 0);
    Picture planeless(&noModel, 16, 16);
    ASSERT_EQ(planeless.planeCount(), 0u);
    const PictureView empty(&planeless);
    EXPECT_EQ(c.convert(&empty, &good, kPathSimd, nullptr, nullptr), kEngineMissingPlane);
}

TEST_F(EngineConvert, DeclinesMoreThanFourPlanes) {
    PlaneDesc extra;
    extra.initExtraPlane(0.0f, 16, 8, 0, 0, 8);
    ASSERT_EQ(rgb.addPlane(extra, 16, 16), 4);
    const PictureView src(&rgb), dst(&uyvy);
    EXPECT_EQ(c.convert(&src, &dst, kPathSimd, nullptr, nullptr), kEngineUnsupportedPair);
    EXPECT_EQ(c.convert(&dst, &src, kPathSimd, nullptr, nullptr), kEngineUnsupportedPair);
    EXPECT_TRUE(fakes.calls().empty());
}

TEST_F(EngineConvert, ClipsHostRectangles) {
    PictureView src(&rgb), dst(&uyvy);
    // A host may write the rectangle without setRect.
    src.rect = ViewRect(-8, -2, 100, 100);
    dst.rect = ViewRect(3, 1, 40, 40);
    ASSERT_EQ(c.convert(&src, &dst, kPathSimd, nullptr, nullptr), kEngineDone);
    EXPECT_EQ(c.srcPlanes[0], rgb.planeData(0));
    // UYVY starts on a pixel pair: x 3 becomes 2, two bytes per pixel.
    EXPECT_EQ(c.dstPlanes[0], uyvy.planeData(0) + uyvy.planePitch(0) + 4);
    EXPECT_EQ(c.width, 9);  // the destination's 40 is cut to the 9 columns from x 3
    EXPECT_EQ(c.lines, 5);

    dst.rect = ViewRect(0, 0, 12, -6);
    ASSERT_EQ(c.convert(&src, &dst, kPathSimd, nullptr, nullptr), kEngineDone);
    EXPECT_EQ(c.lines, 0);
}

TEST_F(EngineConvert, RoadOfEachPath) {
    const PictureView src(&rgb), dst(&uyvy);
    for (int32_t path : {2, 4, 7, -1, 5}) {
        fakes.clear();
        EXPECT_EQ(c.convert(&src, &dst, path, nullptr, nullptr), kEngineDone) << path;
        EXPECT_EQ(fakes.names(), std::vector<std::string>{"kernRgb32ToUyvyMmx"}) << path;
    }
    // The scalar road runs its own kernels, never the SIMD road's.
    fakes.clear();
    EXPECT_EQ(c.convert(&src, &dst, kPathScalar, nullptr, nullptr), kEngineDone);
    EXPECT_TRUE(fakes.calls().empty());
    // The plain and the floating-point roads have no row for the pair.
    for (int32_t path : {1, 3}) {
        fakes.clear();
        EXPECT_EQ(c.convert(&src, &dst, path, nullptr, nullptr), kEngineUnsupportedPair) << path;
        EXPECT_TRUE(fakes.calls().empty());
    }
    // The per-pixel converter runs no kernel.
    fakes.clear();
    EXPECT_EQ(c.convert(&src, &dst, kPathPerPixel, nullptr, nullptr), kEngineDone);
    EXPECT_TRUE(fakes.calls().empty());
    // The combined road ends with the per-pixel converter where neither road
    // before it has a row.
    PictureFormat p422 = formatOf(12, 6, kColourYuv, kSampling422, kOrderPlanarYuv, 1);
    PictureFormat p411 = formatOf(12, 6, kColourYuv, kSampling411, kOrderPlanarYuv, 1);
    Picture a(&p422, 16, 16), b(&p411, 16, 16);
    const PictureView va(&a), vb(&b);
    fakes.clear();
    EXPECT_EQ(c.convert(&va, &vb, kPathCombined, nullptr, nullptr), kEngineDone);
    EXPECT_TRUE(fakes.calls().empty());
}

// Field views of planar 4:2:0 whose last line has no chroma line in the
// plane (the odd lines of pictures of 4k + 2 lines): on every processor class
// the view converts without reading or writing past the chroma planes, that
// line's chroma read as neutral and never stored.
TEST(EngineFieldViews, Planar420ChromaStaysInsideItsPlanes) {
    using testing::GuardedPicture;
    using testing::pictureFormat;
    for (const int32_t cls : {kCpuMmx, kCpuMmxExt, kCpuSse, kCpuSse2}) {
        SCOPED_TRACE(::testing::Message() << "processor class " << cls);
        setCpuClassCapForTests(cls);
        GuardedPicture planar(pictureFormat(38, 30, kColourYuv, kSampling420, kOrderPlanarYuv, 1));
        GuardedPicture bgra(pictureFormat(10, 3, kColourRgb, kSampling4444, kOrderNone, 0));
        const PictureView oddLines(planar.picture(), ViewRect(28, 25, 10, 5), kViewOddLines);
        const PictureView whole(bgra.picture());
        EngineContext reading;
        EXPECT_EQ(reading.convert(&oddLines, &whole, kPathSimd, nullptr, nullptr), kEngineDone);
        EXPECT_TRUE(bgra.nothingWrittenOutside());

        GuardedPicture rgb(pictureFormat(49, 3, kColourRgb, kSampling4444, kOrderNone, 0));
        GuardedPicture into(pictureFormat(52, 38, kColourYuv, kSampling420, kOrderPlanarYuv, 1));
        const PictureView source(rgb.picture());
        const PictureView target(into.picture(), ViewRect(2, 32, 49, 6), kViewOddLines);
        EngineContext writing;
        EXPECT_EQ(writing.convert(&source, &target, kPathSimd, nullptr, nullptr), kEngineDone);
        EXPECT_TRUE(into.nothingWrittenOutside());
        // The context is left with the views' own planes.
        EXPECT_EQ(writing.dstPlanes[1], target.planeOrigin(1));
        EXPECT_EQ(writing.dstPitches[2], target.planePitch(2));
    }
    setCpuClassCapForTests(kCpuSse2);
}

TEST(EngineRoads, NegativeCountsOnEveryRoad) {
    uint8_t byte = 0;
    for (int32_t path : {0, 1, 2, 3, 5, 6, 7}) {
        EngineContext c;
        c.srcPlanes[0] = c.dstPlanes[0] = &byte;
        c.srcFormat = c.dstFormat = kFmtRgb32;
        c.width = 4;
        c.lines = -1;
        EXPECT_EQ(roadForPath(path)(c), kEngineNegativeWidth) << path;
        c.lines = 1;
        c.width = -4;
        EXPECT_EQ(roadForPath(path)(c), kEngineNegativeWidth) << path;
        c.dstPlanes[0] = nullptr;
        EXPECT_EQ(roadForPath(path)(c), kEngineMissingPlane) << path;
    }
}

}  // namespace
}  // namespace tlx
