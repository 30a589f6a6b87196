/*
 * Checks how a view selects part of a picture. The rectangle is clipped to the picture, and
 * together with the field selector it decides the line count and the start and pitch of a plane.
 * The tests build formats with makeTemplate, wrap them in pictures and compare tables of inputs
 * with worked results. Intersection comes first, since the clipping rows reuse its numbers. The
 * last test covers the free functions that turn the first and second field of a picture into even
 * and odd lines, and back.
 */
#include <gtest/gtest.h>

#include <climits>

#include "picture/picture.h"
#include "tests/picture/allocator_recorder.h"

namespace {

// The result works out as the larger left and top edges and the smaller right and bottom ones,
// with a negative extent raised to 0. For {700, 570, 100, 100} the right edge is min(720, 800) and
// the bottom min(576, 670), which leaves 20 by 6. Each axis is cut by itself: at x 800 the width
// is 0 while the height stays 10.
TEST(ViewRect, Intersect) {
    struct Case {
        ViewRect a, b, want;
    } cases[] = {
        {{0, 0, 720, 576}, {3, 10, 100, 50}, {3, 10, 100, 50}},
        {{0, 0, 720, 576}, {-10, -10, 50, 50}, {0, 0, 40, 40}},
        {{0, 0, 720, 576}, {800, 0, 10, 10}, {800, 0, 0, 10}},
        {{0, 0, 720, 576}, {700, 570, 100, 100}, {700, 570, 20, 6}},
        {{0, 0, 720, 576}, {10, 10, -5, 20}, {10, 10, 0, 20}},
        // Edges past 32 bits do not wrap.
        {{0, 0, INT32_MAX, INT32_MAX},
         {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
         {INT32_MAX, INT32_MAX, 0, 0}},
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {-5, -5, 10, 10}, {-5, -5, 4, 4}},
    };
    // In the row that starts at INT32_MIN the right edge is INT32_MIN + INT32_MAX = -1, so from x
    // -5 the width is -1 + 5 = 4. The row before it has edges at 2^32 - 2, which need more than a
    // signed 32-bit value.
    for (const Case& c : cases) {
        ViewRect out(1, 2, 3, 4);
        EXPECT_EQ(c.a.intersect(&out, c.b), &out);
        EXPECT_EQ(out.x, c.want.x);
        EXPECT_EQ(out.y, c.want.y);
        EXPECT_EQ(out.width, c.want.width);
        EXPECT_EQ(out.height, c.want.height);
    }
    ViewRect self(0, 0, 10, 10);
    self.intersect(&self, ViewRect(5, 5, 10, 10));  // out may be the rectangle itself
    EXPECT_EQ(self.x, 5);
    // Width 5 is min(10, 15) - 5. Were x overwritten before the right edge was taken, that edge
    // would read 5 + 10 = 15 and the width would come out as 10.
    EXPECT_EQ(self.width, 5);
}

TEST(PictureView, SetRectClipsToThePicture) {
    // The two packed formats share chroma between neighbouring pixels, so a view on them cannot
    // start at an odd x. The planar format takes x as given.
    PictureFormat packed = makeTemplate(720, 576, kColourYuv, kSampling422, kOrderChromaFirst, 0);
    PictureFormat packedExtra =
        makeTemplate(720, 576, kColourYuv, kSampling422Extra, kOrderChromaFirst, 0);
    PictureFormat planar = makeTemplate(720, 576, kColourYuv, kSampling420, kOrderPlanarYuv, 1);
    Picture pPacked(&packed, 1, 1), pExtra(&packedExtra, 1, 1), pPlanar(&planar, 1, 1);
    struct Case {
        Picture* picture;
        ViewRect rect;
        ViewRect want;
    } cases[] = {
        {&pPacked, {3, 10, 100, 50}, {2, 10, 100, 50}},  // x down to a pixel pair, width kept
        {&pExtra, {5, 0, 10, 10}, {4, 0, 10, 10}},
        {&pPlanar, {3, 10, 100, 50}, {3, 10, 100, 50}},
        {&pPlanar, {-10, -10, 50, 50}, {0, 0, 40, 40}},
        {&pPlanar, {800, 0, 10, 10}, {800, 0, 0, 10}},
        {&pPlanar, {700, 570, 100, 100}, {700, 570, 20, 6}},
    };
    for (const Case& c : cases) {
        PictureView view(c.picture, c.rect, kViewOddLines);
        EXPECT_EQ(view.getPicture(), c.picture);
        EXPECT_EQ(view.getField(), kViewOddLines);
        ViewRect got = view.getRect();
        EXPECT_EQ(got.x, c.want.x);
        EXPECT_EQ(got.y, c.want.y);
        EXPECT_EQ(got.width, c.want.width);
        EXPECT_EQ(got.height, c.want.height);
        EXPECT_EQ(view.width(), c.want.width);
    }

    // With no picture there is nothing to clip against, so the getters answer with zeros and a
    // null origin. The even-lines selector is set first so that a setRect call that stored its own
    // selector would be noticed.
    PictureView view;
    view.setField(kViewEvenLines);
    view.setRect(ViewRect(1, 1, 5, 5), kViewOddLines);  // no picture: zero rectangle, field kept
    EXPECT_EQ(view.getRect().width, 0);
    EXPECT_EQ(view.getField(), kViewEvenLines);
    EXPECT_EQ(view.width(), 0);
    EXPECT_EQ(view.lineCount(), 0);
    EXPECT_EQ(view.planePitch(0), 0);
    EXPECT_EQ(view.planeOrigin(0), nullptr);

    // The 10 by 10 rectangle and the first-field selector differ from what setPicture must leave
    // behind, so the checks below prove that it resets both.
    view.set(&pPlanar, ViewRect(0, 0, 10, 10), kViewFirstField);
    EXPECT_EQ(view.getRect().width, 10);
    EXPECT_EQ(view.getField(), kViewFirstField);
    view.setPicture(&pPacked);  // the whole picture, field 0
    EXPECT_EQ(view.getRect().width, 720);
    EXPECT_EQ(view.getRect().height, 576);
    EXPECT_EQ(view.getField(), kViewWholeFrame);
    view.setPicture(nullptr);
    EXPECT_EQ(view.getRect().height, 0);
    Picture empty;
    PictureView ofEmpty(&empty);
    EXPECT_EQ(ofEmpty.getRect().width, 0);
    EXPECT_EQ(ofEmpty.planeOrigin(0), nullptr);
}

// Parity goes by the line number in the picture, not by the distance from the top of the
// rectangle. For y 3 and height 13 the lines are 3 to 15, and the even ones are 4, 6, 8, 10, 12
// and 14, which makes 6.
TEST(PictureView, LineCount) {
    PictureFormat firstEven = makeTemplate(16, 16, kColourYuv, kSampling420, kOrderPlanarYuv, 1,
                                           kSample8, kFieldsFirstEven);
    PictureFormat progressive = makeTemplate(16, 16, kColourYuv, kSampling420, kOrderPlanarYuv, 1);
    Picture pEven(&firstEven, 1, 1), pProgressive(&progressive, 1, 1);
    struct Case {
        Picture* picture;
        int32_t y, height, field, lines;
    } cases[] = {
        {&pEven, 1, 4, kViewEvenLines, 2},  // lines 2 and 4
        {&pEven, 1, 4, kViewOddLines, 2},   // lines 1 and 3
        {&pEven, 1, 1, kViewEvenLines, 0},
        {&pEven, 1, 1, kViewOddLines, 1},
        {&pEven, 0, 5, kViewEvenLines, 3},
        {&pEven, 0, 5, kViewOddLines, 2},
        {&pEven, 0, 5, kViewWholeFrame, 5},
        {&pEven, 0, 0, kViewEvenLines, 0},
        {&pEven, 0, 5, kViewFirstField, 3},  // first field on the even lines
        {&pEven, 0, 5, kViewSecondField, 2},
        {&pProgressive, 0, 5, kViewFirstField, 2},  // any other order: first field odd
        {&pProgressive, 0, 5, kViewSecondField, 3},
        {&pEven, 0, 16, kViewOddLines, 8},
        {&pEven, 3, 13, kViewEvenLines, 6},
    };
    for (const Case& c : cases) {
        PictureView view(c.picture, ViewRect(0, c.y, 16, c.height), c.field);
        EXPECT_EQ(view.lineCount(), c.lines) << c.y << "+" << c.height << " field " << c.field;
    }
}

// Origins and pitches of every plane for every field selector, top-down and
// bottom-up; offsets are from the plane's first sample.
TEST(PictureView, PlaneOriginsAndPitches) {
    // For 720 by 576 luma samples, 4:2:0 chroma has 360 samples a row and 288 rows. The bottom-up
    // format keeps its top line last in memory, so its origins count back from row 575 or 287 and
    // its pitches are negative.
    PictureFormat topDown = makeTemplate(720, 576, kColourYuv, kSampling420, kOrderPlanarYuv, 1,
                                         kSample8, kFieldsFirstEven);
    PictureFormat bottomUp = makeTemplate(720, 576, kColourYuv, kSampling420, kOrderPlanarYuv, 1,
                                          kSample8, kFieldsFirstEven, 1);
    PictureFormat progressive =
        makeTemplate(720, 576, kColourYuv, kSampling420, kOrderPlanarYuv, 1);
    PictureFormat uyvy = makeTemplate(720, 576, kColourYuv, kSampling422, kOrderChromaFirst, 0);
    PictureFormat uyvyAlpha =
        makeTemplate(720, 576, kColourYuv, kSampling422Extra, kOrderChromaFirst, 0);
    PictureFormat uyvy10 =
        makeTemplate(720, 576, kColourYuv, kSampling422, kOrderChromaFirst, 0, kSample10);
    PictureFormat block = makeTemplate(720, 576, kColourYuv, kSampling422, kOrderPlanarBlock, 1);
    PictureFormat planar411 = makeTemplate(720, 576, kColourYuv, kSampling411, kOrderPlanarYuv, 1);
    PictureFormat rgba =
        makeTemplate(720, 576, kColourRgb, kSampling4444, kOrderNone, 0, kSample8, 0, 1);
    Picture pTop(&topDown, 1, 1), pBottom(&bottomUp, 1, 1), pProgressive(&progressive, 1, 1),
        pUyvy(&uyvy, 1, 1), pUyvyAlpha(&uyvyAlpha, 1, 1), pUyvy10(&uyvy10, 1, 1),
        pBlock(&block, 1, 1), p411(&planar411, 1, 1), pRgba(&rgba, 1, 1);
    // A field selector doubles the pitch and moves the start to the first line of its parity at or
    // after the top of the rectangle: even lines from 11 start at 12. Chroma halves y before
    // matching the parity, so odd lines from 10 start at chroma row 5, while the second field from
    // 4 moves from chroma row 2 to 3.
    struct Case {
        const char* name;
        Picture* picture;
        uint32_t plane;
        ViewRect rect;
        int32_t field;
        int32_t pitch;
        ptrdiff_t offset;
    } cases[] = {
        {"luma, whole frame", &pTop, 0, {0, 0, 720, 576}, kViewWholeFrame, 720, 0},
        {"luma at (16, 10)", &pTop, 0, {16, 10, 64, 64}, kViewWholeFrame, 720, 10 * 720 + 16},
        {"chroma at (16, 10)", &pTop, 1, {16, 10, 64, 64}, kViewWholeFrame, 360, 5 * 360 + 8},
        {"even lines from 11", &pTop, 0, {16, 11, 64, 64}, kViewEvenLines, 1440, 12 * 720 + 16},
        {"odd lines from 11", &pTop, 0, {0, 11, 64, 64}, kViewOddLines, 1440, 11 * 720},
        {"first field is even", &pTop, 0, {0, 11, 64, 64}, kViewFirstField, 1440, 12 * 720},
        {"second field is odd", &pTop, 0, {0, 10, 64, 64}, kViewSecondField, 1440, 11 * 720},
        {"chroma odd lines from 10", &pTop, 2, {0, 10, 64, 64}, kViewOddLines, 720, 5 * 360},
        {"progressive first field is odd",
         &pProgressive,
         0,
         {0, 0, 64, 64},
         kViewFirstField,
         1440,
         720},
        {"selector 7: no line offset", &pTop, 0, {4, 5, 64, 64}, 7, 1440, 4},
        {"bottom-up luma", &pBottom, 0, {0, 0, 720, 576}, kViewWholeFrame, -720, 575 * 720},
        {"bottom-up chroma starts at row 287",
         &pBottom,
         1,
         {0, 0, 720, 576},
         kViewWholeFrame,
         -360,
         287 * 360},
        {"bottom-up luma at (8, 2)",
         &pBottom,
         0,
         {8, 2, 64, 64},
         kViewWholeFrame,
         -720,
         575 * 720 - 2 * 720 + 8},
        {"bottom-up even lines", &pBottom, 0, {0, 0, 64, 64}, kViewEvenLines, -1440, 575 * 720},
        {"bottom-up odd lines", &pBottom, 0, {0, 0, 64, 64}, kViewOddLines, -1440, 575 * 720 - 720},
        {"bottom-up chroma, second field",
         &pBottom,
         2,
         {0, 4, 64, 64},
         kViewSecondField,
         -720,
         287 * 360 - 3 * 360},
        {"packed 4:2:2 at (3, 1)", &pUyvy, 1, {3, 1, 64, 64}, kViewWholeFrame, 1440, 1440 + 2 * 2},
        {"packed 10-bit 4:2:2 at x 6", &pUyvy10, 0, {6, 0, 64, 64}, kViewWholeFrame, 1800, 15},
        {"packed 4:2:2 plus alpha, colour",
         &pUyvyAlpha,
         0,
         {4, 2, 64, 64},
         kViewWholeFrame,
         1440,
         2 * 1440 + 8},
        {"packed 4:2:2 plus alpha, alpha",
         &pUyvyAlpha,
         3,
         {4, 2, 64, 64},
         kViewWholeFrame,
         720,
         2 * 720 + 4},
        {"bottom-up RGBA", &pRgba, 3, {5, 1, 64, 64}, kViewOddLines, -5760, 575 * 2880 - 2880 + 20},
        {"block chroma takes x as it is",
         &pBlock,
         1,
         {16, 1, 64, 64},
         kViewWholeFrame,
         720,
         720 + 16},
        {"4:1:1 chroma column x / 4", &p411, 2, {6, 1, 64, 64}, kViewWholeFrame, 180, 180 + 1},
    };
    // Packed 4:2:2 takes 2 bytes a pixel at 8 bits; at 10 bits, 6 pixels take 6 * 2 * 10 / 8 = 15
    // bytes and a row of 720 takes 1800. An x of 3 is first lowered to 2, which gives 4 bytes.
    // With separate alpha, x 4 is 8 bytes into the colour but 4 into the alpha.
    for (const Case& c : cases) {
        PictureView view(c.picture, c.rect, c.field);
        EXPECT_EQ(view.planePitch(c.plane), c.pitch) << c.name;
        uint8_t* origin = view.planeOrigin(c.plane);
        // A null origin has to end the test here, because the pointer subtraction below would be
        // undefined.
        ASSERT_NE(origin, nullptr) << c.name;
        EXPECT_EQ(origin - c.picture->planeData(c.plane), c.offset) << c.name;
    }
    // A 4:2:0 picture without alpha has planes 0 to 2, so index 3 must yield a null origin and
    // pitch 0.
    PictureView view(&pTop);
    EXPECT_EQ(view.planeOrigin(3), nullptr);
    EXPECT_EQ(view.planePitch(3), 0);
}

// Turning a field into a parity needs the picture's field order: the first field is even lines in
// one picture and odd lines in the other. Parities pass through fieldToParity unchanged, as does
// the unknown value 9. The whole frame becomes even lines or the first field, and so does any
// selector tried here with a null picture.
TEST(PictureView, FieldAndParitySelectors) {
    PictureFormat firstEven = makeTemplate(16, 16, kColourYuv, kSampling420, kOrderPlanarYuv, 1,
                                           kSample8, kFieldsFirstEven);
    PictureFormat firstOdd = makeTemplate(16, 16, kColourYuv, kSampling420, kOrderPlanarYuv, 1,
                                          kSample8, kFieldsFirstOdd);
    Picture even(&firstEven, 1, 1), odd(&firstOdd, 1, 1);
    struct Case {
        const Picture* picture;
        int32_t in, parity, field;
    } cases[] = {
        {&even, kViewFirstField, kViewEvenLines, kViewFirstField},
        {&even, kViewSecondField, kViewOddLines, kViewSecondField},
        {&odd, kViewFirstField, kViewOddLines, kViewFirstField},
        {&odd, kViewSecondField, kViewEvenLines, kViewSecondField},
        {&even, kViewWholeFrame, kViewEvenLines, kViewFirstField},
        {&even, kViewEvenLines, kViewEvenLines, kViewFirstField},
        {&odd, kViewEvenLines, kViewEvenLines, kViewSecondField},
        {&odd, kViewOddLines, kViewOddLines, kViewFirstField},
        {&even, 9, 9, 9},
        {nullptr, kViewOddLines, kViewEvenLines, kViewFirstField},
        {nullptr, kViewSecondField, kViewEvenLines, kViewFirstField},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tlx::fieldToParity(c.picture, c.in), c.parity) << c.in;
        // When this condition is false, the row's field column is not compared, so the value
        // written there proves nothing.
        if (c.in >= kViewEvenLines || c.in == kViewWholeFrame || c.picture == nullptr) {
            EXPECT_EQ(tlx::parityToField(c.picture, c.in), c.field) << c.in;
        }
    }
    EXPECT_EQ(tlx::oppositeParity(kViewEvenLines), kViewOddLines);
    EXPECT_EQ(tlx::oppositeParity(kViewOddLines), kViewEvenLines);
    // A 0 is not passed through: it becomes even lines here and the first field in oppositeField.
    EXPECT_EQ(tlx::oppositeParity(0), kViewEvenLines);
    EXPECT_EQ(tlx::oppositeField(kViewFirstField), kViewSecondField);
    EXPECT_EQ(tlx::oppositeField(kViewSecondField), kViewFirstField);
    EXPECT_EQ(tlx::oppositeField(0), kViewFirstField);
}

}  // namespace
