/*
 * Checks how a crop rectangle is aligned to the pixel format, clamped to the frame and turned into
 * a smaller descriptor over the same memory. Tables of cases go through expectCrops, which
 * compares the size, pitch and plane pointers before and after TlxCropFrame. Further tests fill
 * through a cropped descriptor and look at every pixel byte, to show that the pointers and size
 * describe exactly the rectangle. The last test calls clampCropRect directly.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "frame/frame.h"
#include "interface/crop.h"
#include "support/frame_desc.h"
#include "support/guarded_frame.h"
#include "test_memory.h"
#include "tlxconv.h"

namespace tlx {
namespace {

using testing::bytesBetween;
using testing::GuardedBuffer;
using testing::kFakeBase;
using testing::kUntouched;

// Every table frame starts at the same base address, as only pointer differences matter. In the
// cases below field order 2 marks interlaced frames and 4 to 6 separately stored fields.
FrameDesc desc(int32_t cs, int32_t layout, int32_t w, int32_t h, int32_t pitch,
               int32_t fieldOrder = 0) {
    return testing::makeFrameDesc(cs, layout, w, h, pitch, kFakeBase, fieldOrder);
}

// Pointer moves are signed byte counts, negative for bottom-up frames. One chroma figure serves
// both plane1 and plane2, and is 0 for packed formats.
struct CropCase {
    const char* name;
    FrameDesc frame;
    int32_t x, y, w, h;
    int32_t result;
    int32_t width, height;   // after the crop
    int64_t plane0, chroma;  // pointer moves
};

void expectCrops(const CropCase* cases, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const CropCase& c = cases[i];
        FrameDesc f = c.frame;
        // The crop completes missing plane pointers itself. Doing it before the snapshot keeps a
        // pointer that was merely filled in from counting as a move.
        completePlanes(&f);
        const FrameDesc before = f;
        EXPECT_EQ(TlxCropFrame(&f, c.x, c.y, c.w, c.h), c.result) << c.name;
        EXPECT_EQ(f.width, c.width) << c.name;
        EXPECT_EQ(f.height, c.height) << c.name;
        // A crop keeps the pitch, since the lines of the rectangle still lie a full frame line
        // apart.
        EXPECT_EQ(f.pitch, before.pitch) << c.name;
        EXPECT_EQ(bytesBetween(before.plane0, f.plane0), c.plane0) << c.name;
        EXPECT_EQ(bytesBetween(before.plane1, f.plane1), c.chroma) << c.name;
        EXPECT_EQ(bytesBetween(before.plane2, f.plane2), c.chroma) << c.name;
    }
}

TEST(CropFrame, AlignsTheRectangleToTheFormat) {
    // The start is rounded down and the end up. For 4:2:0, x 101..301 becomes 100..302, so the
    // width is 202; y 51..151 becomes 50..152. Interlaced 4:2:0 needs lines in fours, giving
    // 48..152. Chroma moves 25 lines of 360 bytes plus 50. A negative origin is cut off instead of
    // shifted: -10..10 leaves 0..10.
    const CropCase cases[] = {
        {"4:2:0", desc(5, 3, 720, 576, 720), 101, 51, 200, 100, 0, 202, 102, 50 * 720 + 100,
         720 * 25 / 2 + 50},
        {"4:2:0 interlaced", desc(5, 3, 720, 576, 720, 2), 101, 51, 200, 100, 0, 202, 104,
         48 * 720 + 100, 720 * 24 / 2 + 50},
        {"4:1:1", desc(6, 3, 720, 576, 720), 5, 3, 10, 10, 0, 12, 10, 3 * 720 + 4, 720 * 3 / 4 + 1},
        {"4:2:2", desc(7, 3, 720, 576, 720), 3, 3, 10, 10, 0, 12, 10, 3 * 720 + 2, 720 * 3 / 2 + 1},
        {"4:2:2 interlaced", desc(7, 3, 720, 576, 720, 2), 2, 3, 10, 10, 0, 10, 12, 2 * 720 + 2,
         720 * 2 / 2 + 1},
        {"Bgr24", desc(8, 1, 720, 576, 2160), 5, 0, 10, 10, 0, 12, 10, 4 * 3, 0},
        {"Yuy2", desc(7, 1, 720, 576, 1440), 3, 1, 4, 4, 0, 6, 4, 1440 + 2 * 2, 0},
        {"Uyvy", desc(7, -1, 720, 576, 1440), 3, 1, 4, 4, 0, 6, 4, 1440 + 2 * 2, 0},
        {"Rgb565", desc(10, 1, 720, 576, 1440), 1, 1, 2, 2, 0, 4, 2, 1440, 0},
        {"Bgra32", desc(11, 1, 720, 576, 2880), 3, 7, 5, 5, 0, 5, 5, 7 * 2880 + 12, 0},
        {"Yuva", desc(17, 1, 720, 576, 2880), 3, 7, 5, 5, 0, 5, 5, 7 * 2880 + 12, 0},
        {"bottom-up Bgra32", desc(11, 1, 720, 576, -2880), 0, 10, 5, 5, 0, 5, 5, -10 * 2880, 0},
        {"bottom-up 4:2:0", desc(5, 3, 720, 576, -720), 0, 10, 4, 4, 0, 4, 4, -10 * 720,
         -720 * 5 / 2},
        {"negative origin", desc(11, 1, 720, 576, 2880), -10, -10, 20, 20, 0, 10, 10, 0, 0},
    };
    expectCrops(cases, sizeof cases / sizeof cases[0]);
}

TEST(CropFrame, WholeFrameEmptyAndUncroppable) {
    // An empty result sets the size to 0 by 0 but leaves the pointers. Formats that cannot be
    // cropped get the same answer even for a rectangle inside the frame. The last three cases show
    // the order of decisions: whole and empty rectangles are settled before a crop routine is
    // needed, and E_NOTIMPL leaves the descriptor's size alone.
    const CropCase cases[] = {
        {"whole", desc(5, 3, 720, 576, 720), 0, 0, 720, 576, 0, 720, 576, 0, 0},
        {"aligns to whole", desc(5, 3, 720, 576, 720), 1, 1, 718, 574, 0, 720, 576, 0, 0},
        {"larger than the frame", desc(11, 1, 720, 576, 2880), -5, -5, 800, 800, 0, 720, 576, 0, 0},
        {"right of the frame", desc(5, 3, 720, 576, 720), 800, 0, 10, 10, S_CROP_EMPTY, 0, 0, 0, 0},
        {"below the frame", desc(5, 3, 720, 576, 720), 0, 576, 10, 10, S_CROP_EMPTY, 0, 0, 0, 0},
        {"left of the frame", desc(11, 1, 720, 576, 2880), -20, 0, 20, 10, S_CROP_EMPTY, 0, 0, 0,
         0},
        {"Block422", desc(15, 1, 720, 576, 720), 0, 0, 16, 16, S_CROP_EMPTY, 0, 0, 0, 0},
        {"Planar422Alpha", desc(7, 4, 720, 576, 720), 0, 0, 16, 16, S_CROP_EMPTY, 0, 0, 0, 0},
        {"UyvyAlpha", desc(7, -2, 720, 576, 1440), 0, 0, 16, 16, S_CROP_EMPTY, 0, 0, 0, 0},
        {"4:1:1 layout 1", desc(6, 1, 720, 576, 720), 0, 0, 16, 16, S_CROP_EMPTY, 0, 0, 0, 0},
        {"unsupported", desc(12, 3, 720, 576, 720), 0, 0, 16, 16, S_CROP_EMPTY, 0, 0, 0, 0},
        // No descriptor names part of separately stored fields: the second
        // field's place follows from the height.
        {"separate fields", desc(11, 1, 2, 4, 8, 4), 0, 2, 2, 2, S_CROP_EMPTY, 0, 0, 0, 0},
        {"separate fields, 4:2:2", desc(7, 3, 16, 8, 17, 5), 2, 0, 8, 8, S_CROP_EMPTY, 0, 0, 0, 0},
        {"separate fields whole", desc(11, 1, 2, 4, 8, 6), 0, 0, 2, 4, 0, 2, 4, 0, 0},
        // 4:2:0 with layout 1 is clamped but has no crop routine.
        {"4:2:0 layout 1", desc(5, 1, 720, 576, 720), 2, 2, 16, 16, E_NOTIMPL, 720, 576, 0, 0},
        {"4:2:0 layout 1 whole", desc(5, 1, 720, 576, 720), 0, 0, 720, 576, 0, 720, 576, 0, 0},
        {"4:2:0 layout 1 empty", desc(5, 1, 720, 576, 720), 720, 0, 16, 16, S_CROP_EMPTY, 0, 0, 0,
         0},
    };
    expectCrops(cases, sizeof cases / sizeof cases[0]);
}

// An edge rounded up past an unaligned frame edge stops at the frame; sums
// that overflow 32 bits are clamped, not wrapped; a rectangle that covers no
// pixel is empty; chroma moves by whole chroma lines, also with pitches that
// are odd (off the grid of 4 for 4:1:1).
TEST(CropFrame, NeverReachesPastTheFrame) {
    // In the last column of 4:1:1, 721..722 would round to 720..724 but ends at 722, so the width
    // is 2. With a pitch of 17 a 4:2:2 chroma line is 8 bytes, so six lines move 48 bytes, where
    // halving 6 * 17 would give 51. The width overflow case ends at 720 and leaves 620 columns.
    const CropCase cases[] = {
        {"4:1:1 full width", desc(6, 3, 722, 20, 724), 0, 0, 722, 10, 0, 722, 10, 0, 0},
        {"4:1:1 last column", desc(6, 3, 722, 20, 724), 721, 0, 1, 10, 0, 2, 10, 720, 180},
        {"4:2:0 last line", desc(5, 3, 16, 15, 16), 0, 13, 4, 2, 0, 4, 3, 12 * 16, 16 * 6 / 2},
        {"interlaced bottom", desc(11, 1, 16, 15, 64, 2), 0, 13, 4, 2, 0, 4, 3, 12 * 64, 0},
        {"width overflow", desc(11, 1, 720, 576, 2880), 100, 0, INT32_MAX, 10, 0, 620, 10, 400, 0},
        {"height overflow", desc(11, 1, 720, 576, 2880), 0, 100, 10, INT32_MAX, 0, 10, 476,
         100 * 2880, 0},
        {"negative overflow", desc(11, 1, 720, 576, 2880), INT32_MIN, 0, INT32_MIN, 10,
         S_CROP_EMPTY, 0, 0, 0, 0},
        {"4:2:2 odd pitch", desc(7, 3, 16, 8, 17), 0, 6, 16, 2, 0, 16, 2, 6 * 17, 6 * 8},
        {"4:2:2 odd pitch bottom-up", desc(7, 3, 16, 8, -17), 0, 6, 16, 2, 0, 16, 2, -6 * 17,
         -6 * 8},
        {"4:2:0 odd pitch", desc(5, 3, 16, 8, 17), 0, 6, 16, 2, 0, 16, 2, 6 * 17, 3 * 8},
        {"4:1:1 pitch off the grid of 4", desc(6, 3, 16, 8, 18), 4, 2, 8, 2, 0, 8, 2, 2 * 18 + 4,
         2 * 4 + 1},
        {"zero width", desc(11, 1, 720, 576, 2880), 5, 5, 0, 10, S_CROP_EMPTY, 0, 0, 0, 0},
        {"negative width", desc(11, 1, 720, 576, 2880), 5, 5, -3, 10, S_CROP_EMPTY, 0, 0, 0, 0},
    };
    expectCrops(cases, sizeof cases / sizeof cases[0]);
}

TEST(CropFrame, CompletesTheDescriptorFirst) {
    // Pitch 0 asks for the tight one, here 720. The crop starts at the origin, so the pointers
    // show where the planes begin: 720 * 576 = 414720, then a quarter of that for the first chroma
    // plane.
    FrameDesc f = desc(5, 3, 720, 576, 0);
    EXPECT_EQ(TlxCropFrame(&f, 0, 0, 16, 16), 0);
    EXPECT_EQ(f.pitch, 720);
    EXPECT_EQ(bytesBetween(kFakeBase, f.plane1), 414720);
    EXPECT_EQ(bytesBetween(kFakeBase, f.plane2), 414720 + 103680);
    EXPECT_EQ(TlxCropFrame(nullptr, 0, 0, 1, 1), E_POINTER);
}

// A cropped descriptor addresses exactly its rectangle: a fill through it
// touches nothing else, also in planes the caller placed at odd pitches.
TEST(CropFrame, FillThroughACropWritesOnlyTheRectangle) {
    struct Case {
        FrameDesc shape;
        int32_t x, y, w, h;                  // aligned already
        // Used as divisors for planes 1 and 2 below. The rectangles are already aligned to them,
        // so the divisions leave no remainder.
        int32_t chromaColumns, chromaLines;  // luma pixels per chroma sample
    } cases[] = {
        {testing::frameShape(TLX_CS_YUV422, TLX_LAYOUT_PLANAR3, 16, 8, 17), 0, 6, 16, 2, 2, 1},
        {testing::frameShape(TLX_CS_YUV422, TLX_LAYOUT_PLANAR3, 16, 8, -17), 2, 4, 8, 3, 2, 1},
        {testing::frameShape(TLX_CS_YUV420, TLX_LAYOUT_PLANAR3, 16, 8, 17), 0, 6, 16, 2, 2, 2},
        {testing::frameShape(TLX_CS_YUV411, TLX_LAYOUT_PLANAR3, 16, 8, 18), 4, 2, 8, 2, 4, 1},
    };
    for (const Case& c : cases) {
        testing::GuardedFrame frame(c.shape, testing::PlaneStorage::kOwnBlocks, 1);
        SCOPED_TRACE(frame.describe());
        frame.fillPixels(0);  // no pixel holds a value of the fill before it
        frame.snapshot();
        // Only this copy is cropped; the guarded frame keeps its full geometry for the walk over
        // its planes.
        FrameDesc f = frame.desc();
        ASSERT_EQ(TlxCropFrame(&f, c.x, c.y, c.w, c.h), 0);
        ASSERT_EQ(TlxFillFrame(&f, 7, 8, 9), 0);
        EXPECT_TRUE(frame.onlyPixelsChanged());
        for (size_t i = 0; i < frame.planes().size(); ++i) {
            const testing::FramePlane& plane = frame.planes()[i];
            const int32_t dx = i == 0 ? 1 : c.chromaColumns, dy = i == 0 ? 1 : c.chromaLines;
            for (int64_t y = 0; y < plane.rows; ++y)
                for (int64_t x = 0; x < plane.rowBytes; ++x) {
                    const bool inside = x >= c.x / dx && x < (c.x + c.w) / dx && y >= c.y / dy &&
                                        y < (c.y + c.h) / dy;
                    // Compared both ways, so a byte missed inside the rectangle fails just like
                    // one written outside it.
                    EXPECT_EQ(frame.changed(plane.line(y) + x), inside)
                        << "plane " << i << " line " << y << " byte " << x;
                }
        }
    }

    const int32_t w = 12, h = 6;
    // One block holds all three planes without padding: 72 bytes of luma, then 18 for each chroma
    // plane. A wrong chroma move would therefore land in a neighbouring plane or a guard.
    GuardedBuffer buffer(size_t(w) * h * 3 / 2);
    FrameDesc f = testing::makeFrameDesc(5, 3, w, h, 0, buffer.data());
    ASSERT_EQ(TlxCropFrame(&f, 3, 1, 5, 3), 0);  // aligned to (2, 0, 6, 4)
    ASSERT_EQ(TlxFillFrame(&f, 7, 8, 9), 0);
    EXPECT_TRUE(buffer.guardsIntact());
    const uint8_t* y = buffer.data();
    const uint8_t* cb = y + w * h;
    const uint8_t* cr = cb + w * h / 4;
    for (int32_t row = 0; row < h; ++row)
        for (int32_t col = 0; col < w; ++col) {
            // Rows 0..3 and columns 2..7, as the aligned rectangle has it. Luma takes the second
            // fill value, 8.
            const bool inside = row < 4 && col >= 2 && col < 8;
            EXPECT_EQ(y[row * w + col], inside ? 8 : kUntouched) << row << "," << col;
        }
    for (int32_t row = 0; row < h / 2; ++row)
        for (int32_t col = 0; col < w / 2; ++col) {
            // The same rectangle halved both ways: rows 0 and 1, columns 1 to 3. The plane right
            // after luma takes the third fill value, 9, and the last plane the first, 7.
            const bool inside = row < 2 && col >= 1 && col < 4;
            EXPECT_EQ(cb[row * w / 2 + col], inside ? 9 : kUntouched) << row << "," << col;
            EXPECT_EQ(cr[row * w / 2 + col], inside ? 7 : kUntouched) << row << "," << col;
        }
}

TEST(ClampCropRect, WritesBackTheAlignedRectangle) {
    const FrameDesc f = desc(11, 1, 100, 50, 400);
    int32_t xy[2] = {13, 7}, wh[2] = {10, 10};
    // Both arrays are input and output. With a grid of 4 columns by 2 lines, x 13..23 widens to
    // 12..24 and y 7..17 to 6..18, so both sizes become 12.
    EXPECT_EQ(clampCropRect(&f, xy, wh, 4, 2), 0);
    EXPECT_EQ(xy[0], 12);
    EXPECT_EQ(xy[1], 6);
    EXPECT_EQ(wh[0], 12);
    EXPECT_EQ(wh[1], 12);
    int32_t all[2] = {0, 0}, size[2] = {100, 50};
    // A whole-frame rectangle has its own result here, whereas TlxCropFrame reports 0 for it.
    EXPECT_EQ(clampCropRect(&f, all, size, 1, 1), S_CROP_WHOLE_FRAME);
}

}  // namespace
}  // namespace tlx
