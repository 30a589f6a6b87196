/*
 * Drives TlxFillFrame, and the lower-level fillPlaneWords and fillDwords, over memory prefilled
 * with kUntouched and compares the result byte by byte. Most tests size a GuardedBuffer to exactly
 * the frame, describe it through frameOn, fill it, then hand each plane to expectPlane. That
 * helper checks the written values and the padding behind them, while guardsIntact catches writes
 * beyond either end. Separately stored fields use a GuardedFrame instead, which compares against a
 * snapshot. The remaining tests pin down the result codes and that nothing is written when there
 * is nothing to fill.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "frame/fill.h"
#include "support/frame_desc.h"
#include "support/guarded_frame.h"
#include "test_memory.h"
#include "tlxconv.h"

namespace tlx {
namespace {

using testing::GuardedBuffer;
using testing::kUntouched;

// The descriptor only points into `buffer`, so the buffer must outlive it. A pitch of 0 leaves the
// pitch for TlxFillFrame to complete.
FrameDesc frameOn(GuardedBuffer& buffer, int32_t cs, int32_t layout, int32_t w, int32_t h,
                  int32_t pitch) {
    return testing::makeFrameDesc(cs, layout, w, h, pitch, buffer.data());
}

// Each of `lines` lines at `pitch` holds `pattern` repeated `count` times and
// is untouched from there to the next line.
void expectPlane(const uint8_t* start, int32_t count, int32_t lines, int32_t pitch,
                 const std::vector<uint8_t>& pattern, const char* what) {
    const size_t n = pattern.size();
    for (int32_t y = 0; y < lines; ++y) {
        // The product is formed in ptrdiff_t, so a negative pitch steps back through memory from
        // `start`.
        const uint8_t* line = start + static_cast<ptrdiff_t>(y) * pitch;
        for (int32_t x = 0; x < count; ++x)
            for (size_t k = 0; k < n; ++k)
                ASSERT_EQ(line[x * n + k], pattern[k])
                    << what << " line " << y << " value " << x << " byte " << k;
        // Padding runs from the last whole value to the pitch's magnitude. For Yuy2 at width 5,
        // two pairs take 8 bytes, so bytes 8 to 15 must still be kUntouched, including those of
        // the odd fifth pixel.
        for (int32_t b = static_cast<int32_t>(count * n); b < (pitch < 0 ? -pitch : pitch); ++b)
            ASSERT_EQ(line[b], kUntouched) << what << " line " << y << " byte " << b;
    }
}

TEST(FillFrame, PackedFormatsRepeatTheirPixel) {
    struct Case {
        const char* name;
        int32_t cs, layout, width, pitch;  // values per line = width, or width/2 pixel pairs
        // For RGB formats these are R, G, B; for YUV formats they are Cr, Y, Cb. So 240, 81, 90
        // becomes the Yuy2 bytes Y 81, Cb 90, Y 81, Cr 240.
        int32_t c1, c2, c3;
        // Bytes in memory order, 16-bit pixels low byte first. Rgb565 parts 1, 2, 3 pack as 1 <<
        // 11 | 2 << 5 | 3 = 0x0843, stored 0x43, 0x08; Rgb555 shifts the first by 10 instead,
        // giving 0x0443. Bits too high for a channel are dropped: 0x101 fills a Bgr24 byte with 1.
        std::vector<uint8_t> pattern;
        int32_t count;
    } cases[] = {
        {"Bgra32", 11, 1, 7, 32, 255, 128, 0, {0, 128, 255, 255}, 7},
        {"Yuy2", 7, 1, 5, 16, 240, 81, 90, {81, 90, 81, 240}, 2},
        {"Uyvy", 7, -1, 6, 16, 240, 81, 90, {90, 81, 240, 81}, 3},
        {"Bgr24", 8, 1, 5, 16, 1, 2, 3, {3, 2, 1}, 5},
        {"Bgr24 wide", 8, 1, 9, 28, 0x101, 0x202, 0x303, {3, 2, 1}, 9},
        {"Yuva", 17, 1, 3, 12, 240, 81, 90, {81, 90, 240, 255}, 3},
        {"Rgb565 max", 10, 1, 3, 8, 31, 63, 31, {0xFF, 0xFF}, 3},
        {"Rgb565 low bits", 10, 1, 3, 8, 255, 255, 255, {0xFF, 0xFF}, 3},
        {"Rgb565 parts", 10, 1, 3, 8, 1, 2, 3, {0x43, 0x08}, 3},
        {"Rgb555", 9, 1, 5, 12, 255, 255, 255, {0xFF, 0x7F}, 5},
        {"Rgb555 parts", 9, 1, 2, 4, 1, 2, 3, {0x43, 0x04}, 2},
    };
    for (const auto& c : cases) {
        const int32_t lines = 3;
        // No slack after the last line, so a fill that runs one line too far lands in the guard
        // bytes.
        GuardedBuffer buffer(size_t(c.pitch) * lines);
        FrameDesc f = frameOn(buffer, c.cs, c.layout, c.width, lines, c.pitch);
        ASSERT_EQ(TlxFillFrame(&f, c.c1, c.c2, c.c3), 0) << c.name;
        expectPlane(buffer.data(), c.count, lines, c.pitch, c.pattern, c.name);
        EXPECT_TRUE(buffer.guardsIntact()) << c.name;
    }
}

TEST(FillFrame, Bgra32FullFrameWithDefaultPitch) {
    GuardedBuffer buffer(720 * 576 * 4);
    FrameDesc f = frameOn(buffer, 11, 1, 720, 576, 0);
    ASSERT_EQ(TlxFillFrame(&f, 255, 128, 0), 0);
    // The pitch passed as 0 is written back to the caller's descriptor as 720 * 4 = 2880.
    EXPECT_EQ(f.pitch, 2880);
    expectPlane(buffer.data(), 720, 576, 2880, {0, 128, 255, 255}, "Bgra32");
    EXPECT_TRUE(buffer.guardsIntact());
}

TEST(FillFrame, PlanarFormatsFillEachPlane) {
    struct Case {
        int32_t cs, width, height, pitch;
        // Colour space 5 halves width, height and pitch, 6 quarters width and pitch but keeps the
        // lines, and 7 halves width and pitch only. For the 7x5 frame at pitch 8 that gives 3
        // values on 2 lines at pitch 4.
        int32_t chromaCount, chromaLines, chromaPitch;
    } cases[] = {
        {5, 720, 576, 720, 360, 288, 360},
        {5, 7, 5, 8, 3, 2, 4},  // odd sizes: halves truncate
        {6, 16, 3, 16, 4, 3, 4},
        {7, 10, 3, 12, 5, 3, 6},
    };
    for (const auto& c : cases) {
        const size_t lumaBytes = size_t(c.pitch) * c.height;
        const size_t chromaBytes = size_t(c.chromaPitch) * c.chromaLines;
        // Room for the three planes back to back: the 7x5 case needs 8 * 5 + 2 * (4 * 2) = 56
        // bytes.
        GuardedBuffer buffer(lumaBytes + 2 * chromaBytes);
        FrameDesc f = frameOn(buffer, c.cs, 3, c.width, c.height, c.pitch);
        ASSERT_EQ(TlxFillFrame(&f, 240, 81, 90), 0) << c.cs;
        // The derived addresses are asserted before expectPlane reads through them, so a wrong
        // plane pointer stops the test instead of being dereferenced.
        ASSERT_EQ(f.plane1, buffer.data() + lumaBytes);
        ASSERT_EQ(f.plane2, f.plane1 + chromaBytes);
        expectPlane(f.plane0, c.width, c.height, c.pitch, {81}, "Y");
        expectPlane(f.plane1, c.chromaCount, c.chromaLines, c.chromaPitch, {90}, "Cb");
        expectPlane(f.plane2, c.chromaCount, c.chromaLines, c.chromaPitch, {240}, "Cr");
        EXPECT_TRUE(buffer.guardsIntact());
    }
}

TEST(FillFrame, BottomUpFrameFillsEveryLine) {
    const int32_t pitch = 16, lines = 4;
    GuardedBuffer buffer(size_t(pitch) * lines);
    FrameDesc f = frameOn(buffer, 11, 1, 3, lines, -pitch);
    f.plane0 = buffer.data() + (lines - 1) * pitch;  // the top line is the last in memory
    ASSERT_EQ(TlxFillFrame(&f, 3, 2, 1), 0);
    // Every line holds the same pixels, so the check can walk upwards from the lowest address with
    // a positive pitch.
    expectPlane(buffer.data(), 3, lines, pitch, {1, 2, 3, 255}, "bottom-up");
    EXPECT_TRUE(buffer.guardsIntact());
}

// Separately stored fields are filled field by field, each in its own
// block: every pixel of both fields and nothing else (the planes derived for
// the whole frame ran past the first field's block, and its second field was
// never filled).
TEST(FillFrame, SeparatelyStoredFieldsFillEachField) {
    const FrameDesc shapes[] = {
        testing::frameShape(TLX_CS_YUV422, TLX_LAYOUT_PLANAR3, 2, 3, 4, 4),
        testing::frameShape(TLX_CS_RGB32, TLX_LAYOUT_PACKED, 1, 2, 4, 4),
        testing::frameShape(TLX_CS_YUV420, TLX_LAYOUT_PLANAR3, 16, 8, 17, 5),
        testing::frameShape(TLX_CS_YUV420, TLX_LAYOUT_PLANAR, 6, 6, -8, 6),
        testing::frameShape(TLX_CS_YUV422, TLX_LAYOUT_PACKED, 16, 7, -32, 6),
    };
    for (const FrameDesc& shape : shapes) {
        testing::GuardedFrame frame(shape, testing::PlaneStorage::kOneBlock, 1);
        SCOPED_TRACE(frame.describe());
        frame.fillPixels(0);
        // Taken after the pixels are prepared and before the fill, so that only the fill counts as
        // a change.
        frame.snapshot();
        // A copy, because TlxFillFrame may complete fields of the descriptor it is given.
        FrameDesc f = frame.desc();
        ASSERT_EQ(TlxFillFrame(&f, 7, 8, 9), 0);
        // This rejects stray writes but would also pass if nothing were written; the loop below
        // supplies the other half by requiring a change in each pixel byte.
        EXPECT_TRUE(frame.onlyPixelsChanged());
        for (const testing::FramePlane& plane : frame.planes())
            for (int64_t y = 0; y < plane.rows; ++y)
                for (int64_t x = 0; x < plane.rowBytes; ++x)
                    ASSERT_TRUE(frame.changed(plane.line(y) + x)) << "line " << y << " byte " << x;
    }
}

TEST(FillFrame, FramesWithoutLinesOrValuesGetNothing) {
    for (int32_t h : {0, -4}) {
        GuardedBuffer buffer(64);
        FrameDesc f = frameOn(buffer, 11, 1, 4, h, 16);
        // Having nothing to fill is a success, not an error.
        EXPECT_EQ(TlxFillFrame(&f, 1, 2, 3), 0);
        // writtenBytes counts bytes that differ from 0xA5, so the fill values must differ from it
        // for a write to show; 1, 2 and 3 do.
        EXPECT_EQ(buffer.writtenBytes(), 0u) << h;
    }
    GuardedBuffer buffer(64);
    FrameDesc f = frameOn(buffer, 7, 1, 1, 4, 16);  // one pixel: no whole pair
    EXPECT_EQ(TlxFillFrame(&f, 1, 2, 3), 0);
    EXPECT_EQ(buffer.writtenBytes(), 0u);
}

TEST(FillFrame, FormatsWithoutAFillAreNotImplemented) {
    struct Case {
        // Pairs that have no fill, among them layouts 0, 4 and -2 and packed forms of otherwise
        // planar colour spaces.
        int32_t cs, layout;
    } cases[] = {{5, 1}, {6, 1}, {15, 1}, {7, 4}, {7, -2}, {12, 3}, {11, 0}};
    for (const auto& c : cases) {
        GuardedBuffer buffer(4096);
        FrameDesc f = frameOn(buffer, c.cs, c.layout, 8, 4, 0);
        EXPECT_EQ(TlxFillFrame(&f, 1, 2, 3), E_NOTIMPL) << c.cs << "/" << c.layout;
        EXPECT_EQ(buffer.writtenBytes(), 0u);
        EXPECT_NE(f.pitch, 0);  // the descriptor is still completed
    }
}

TEST(FillFrame, NullPointersAreRefused) {
    EXPECT_EQ(TlxFillFrame(nullptr, 1, 2, 3), E_POINTER);
    FrameDesc f = testing::makeFrameDesc(5, 3, 8, 8);
    EXPECT_EQ(TlxFillFrame(&f, 1, 2, 3), E_POINTER);  // planes derived from a null plane 0
    f.colourSpace = 12;
    // Plane 0 is still null, yet the answer changes to E_NOTIMPL: the format is judged before the
    // planes are.
    EXPECT_EQ(TlxFillFrame(&f, 1, 2, 3), E_NOTIMPL);
}

TEST(FillPlane, WritesCountValuesPerLine) {
    GuardedBuffer buffer(40);
    // Three 16-bit values on 4 lines at pitch 10: each line gets 6 bytes and keeps 4 bytes of
    // padding.
    const PlaneSpan plane{3, 4, 10, buffer.data()};
    fillPlaneWords(0x1234, plane);
    expectPlane(buffer.data(), 3, 4, 10, {0x34, 0x12}, "words");
    GuardedBuffer dwords(16);
    fillDwords(dwords.data(), 3, 0x01020304);
    // The dword is stored low byte first, so byte 0 is 4 and byte 11, the last of the third dword,
    // is 1. Byte 12 would belong to a fourth.
    EXPECT_EQ(dwords.data()[0], 4);
    EXPECT_EQ(dwords.data()[11], 1);
    EXPECT_EQ(dwords.data()[12], kUntouched);
    EXPECT_TRUE(buffer.guardsIntact());
    EXPECT_TRUE(dwords.guardsIntact());
}

}  // namespace
}  // namespace tlx
