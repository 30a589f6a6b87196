// Conversions of frames handed over as a hostile host hands them: every
// block exactly as large as the descriptor says (TlxFrameSize, or rows x
// pitch for planes the caller names), ending at a guard page, the source
// read-only. Each table holds the reproducers of one rule.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "classic/converter_table.h"
#include "classic/converters.h"
#include "frame/frame.h"
#include "support/guarded_frame.h"
#include "tlxconv.h"

namespace tlx {
namespace {

using testing::convertGuarded;
using testing::frameShape;
using testing::GuardedFrame;
using testing::GuardEnd;
using testing::PlaneStorage;
using testing::samePixels;

constexpr int32_t kYuv420 = TLX_CS_YUV420, kYuv411 = TLX_CS_YUV411, kYuv422 = TLX_CS_YUV422;
constexpr int32_t kRgb32 = TLX_CS_RGB32, kRgb24 = TLX_CS_RGB24, kRgb565 = TLX_CS_RGB565;
constexpr int32_t kPacked = TLX_LAYOUT_PACKED, kPlanar = TLX_LAYOUT_PLANAR3;
constexpr int32_t kAlpha = TLX_LAYOUT_PLANAR_ALPHA;

struct Reproducer {
    const char* name;
    FrameDesc source;
    FrameDesc destination;
    int32_t result;
    PlaneStorage storage = PlaneStorage::kOneBlock;
    bool opaqueAlpha = false;  // the destination's alpha plane comes out all 255
};

// The case converted in guarded memory; the frames are left for further
// checks.
struct Converted {
    GuardedFrame source;
    GuardedFrame destination;
    int32_t result;

    Converted(const Reproducer& c, GuardEnd end)
        : source(c.source, c.storage, 1, end), destination(c.destination, c.storage, 2, end) {
        result = convertGuarded(source, destination, 10000);
    }
};

// With the blocks against either guard page (a read past either end of a
// block faults): the expected result, and nothing written outside the
// destination's pixels; a failure writes nothing at all.
void expectSound(const Reproducer& c) {
    for (const GuardEnd end : {GuardEnd::kAfter, GuardEnd::kBefore}) {
        SCOPED_TRACE(::testing::Message()
                     << c.name
                     << (end == GuardEnd::kAfter ? ", blocks end at" : ", blocks start at")
                     << " a guard page");
        Converted run(c, end);
        EXPECT_EQ(run.result, c.result);
        EXPECT_TRUE(run.destination.onlyPixelsChanged());
        if (c.result >= 0) {
            EXPECT_GT(run.destination.changedPixelBytes(), 0u);
        } else {
            EXPECT_TRUE(run.destination.unchanged());
        }
        if (c.opaqueAlpha) {
            const testing::FramePlane& alpha = run.destination.planes().back();
            for (int64_t y = 0; y < alpha.rows; ++y)
                for (int64_t x = 0; x < alpha.rowBytes; ++x)
                    ASSERT_EQ(alpha.line(y)[x], 255) << "alpha line " << y << " byte " << x;
        }
    }
}

// Separately stored fields, bottom-up frames and the alpha plane of layout 4
// have one layout, which TlxFrameSize reports and every conversion keeps to.
TEST(FrameReach, FieldStorageAndAlphaPlanesStayInsideTheReportedSize) {
    const Reproducer cases[] = {
        {"Yuy2, separate fields", frameShape(kYuv422, kPacked, 16, 8, 32, 4),
         frameShape(kYuv422, kPacked, 16, 8, 32, 4), 0},
        {"Yuy2, separate fields into interleaved", frameShape(kYuv422, kPacked, 16, 8, 32, 5),
         frameShape(kYuv422, TLX_LAYOUT_UYVY, 16, 8, 32, 3), 0},
        {"planar 4:2:0 bottom-up, separate, shifted", frameShape(kYuv420, kPlanar, 16, 12, -16, 5),
         frameShape(kYuv420, kPlanar, 16, 12, -16, 6), 0},
        {"planar 4:2:2 bottom-up, separate fields", frameShape(kYuv422, kPlanar, 16, 8, -16, 4),
         frameShape(kYuv422, kPlanar, 16, 8, -16, 4), 0},
        {"planar 4:2:2 bottom-up, separate into Yuy2", frameShape(kYuv422, kPlanar, 16, 8, -16, 4),
         frameShape(kYuv422, kPacked, 16, 4, 32, 0), 0},
        {"layout 4 bottom-up into Bgra", frameShape(kYuv422, kAlpha, 16, 4, -16),
         frameShape(kRgb32, kPacked, 16, 4, 64), 0},
        {"Bgra into layout 4 bottom-up", frameShape(kRgb32, kPacked, 16, 4, 64),
         frameShape(kYuv422, kAlpha, 16, 4, -16), 0},
        {"planar 4:2:2 field by field into layout 4", frameShape(kYuv422, kPlanar, 26, 4, 28, 2),
         frameShape(kYuv422, kAlpha, 26, 4, 28, 3), 0, PlaneStorage::kOneBlock, true},
        {"layout 4, separate fields", frameShape(kYuv422, kAlpha, 16, 8, 16, 5),
         frameShape(kYuv422, kPlanar, 16, 8, 16, 6), 0},
    };
    for (const Reproducer& c : cases) expectSound(c);
}

// A frame at an awkward pitch (odd, not a multiple of 4, negative) converts
// to the same pixels as the same frame at a plain pitch: every chroma line,
// whole frame or field, lies where the frame's own pitch puts it, and the
// last chroma column of an odd width is the last one a line holds.
TEST(FrameReach, ChromaLinesLieWhereTheFramePitchPutsThem) {
    struct Case {
        const char* name;
        FrameDesc source, plainSource, destination, plainDestination;
        PlaneStorage storage;
    } cases[] = {
        {"4:2:0, odd pitch, field by field", frameShape(kYuv420, kPlanar, 35, 16, 37, 2),
         frameShape(kYuv420, kPlanar, 35, 16, 40, 2), frameShape(kYuv420, kPlanar, 35, 16, 37, 2),
         frameShape(kYuv420, kPlanar, 35, 16, 40, 2), PlaneStorage::kOwnBlocks},
        {"4:2:2, odd pitch, shifted fields", frameShape(kYuv422, kPlanar, 20, 8, 41, 2),
         frameShape(kYuv422, kPlanar, 20, 8, 40, 2), frameShape(kYuv422, kPacked, 20, 8, 80, 3),
         frameShape(kYuv422, kPacked, 20, 8, 80, 3), PlaneStorage::kOwnBlocks},
        {"4:1:1, pitch off the grid of 4, shifted fields",
         frameShape(kYuv411, kPlanar, 16, 8, 18, 2), frameShape(kYuv411, kPlanar, 16, 8, 16, 2),
         frameShape(kYuv422, kPacked, 16, 8, 64, 3), frameShape(kYuv422, kPacked, 16, 8, 64, 3),
         PlaneStorage::kOwnBlocks},
        {"into UyvyAlpha of odd pitch, shifted fields", frameShape(kYuv422, kPlanar, 16, 8, 16, 2),
         frameShape(kYuv422, kPlanar, 16, 8, 16, 2),
         frameShape(kYuv422, TLX_LAYOUT_UYVY_ALPHA, 16, 8, 33, 3),
         frameShape(kYuv422, TLX_LAYOUT_UYVY_ALPHA, 16, 8, 32, 3), PlaneStorage::kOwnBlocks},
        {"4:2:2 of odd width, chroma planes of width / 2", frameShape(kYuv422, kPlanar, 61, 8, 61),
         frameShape(kYuv422, kPlanar, 61, 8, 64), frameShape(kRgb32, kPacked, 61, 8, 244),
         frameShape(kRgb32, kPacked, 61, 8, 244), PlaneStorage::kOwnBlocks},
        {"4:2:2 bottom-up of odd pitch, resampled", frameShape(kYuv422, kPlanar, 10, 5, -17),
         frameShape(kYuv422, kPlanar, 10, 5, 16), frameShape(kRgb32, kPacked, 20, 10, 80),
         frameShape(kRgb32, kPacked, 20, 10, 80), PlaneStorage::kOwnBlocks},
        {"4:2:0 of pitch 2 mod 4, resampled", frameShape(kYuv420, kPlanar, 10, 6, 14),
         frameShape(kYuv420, kPlanar, 10, 6, 16), frameShape(kRgb32, kPacked, 20, 12, 80),
         frameShape(kRgb32, kPacked, 20, 12, 80), PlaneStorage::kOwnBlocks},
    };
    for (const Case& c : cases) {
        for (const GuardEnd end : {GuardEnd::kAfter, GuardEnd::kBefore}) {
            SCOPED_TRACE(c.name);
            GuardedFrame plainSource(c.plainSource, c.storage, 1);
            GuardedFrame plainDestination(c.plainDestination, c.storage, 2);
            GuardedFrame source(c.source, c.storage, 3, end);
            GuardedFrame destination(c.destination, c.storage, 4, end);
            source.loadPixelsFrom(plainSource);
            destination.loadPixelsFrom(plainDestination);
            ASSERT_EQ(convertGuarded(plainSource, plainDestination, 10000), 0);
            ASSERT_EQ(convertGuarded(source, destination, 10000), 0);
            EXPECT_TRUE(destination.onlyPixelsChanged());
            EXPECT_TRUE(samePixels(destination, plainDestination));
        }
    }
}

// A field piece, and a cropped frame, own only their lines' pixels: a copy
// writes no byte between them or past the last line, and a conversion into
// RGB of a width it rounds up takes the pixels the frame's lines hold, not
// those of the piece's doubled pitch.
TEST(FrameReach, PiecesAndCropsWriteOnlyTheirLinesPixels) {
    struct Case {
        const char* name;
        FrameDesc source, destination, roomyDestination;
    } cases[] = {
        {"Bgra copy, field by field", frameShape(kRgb32, kPacked, 40, 14, 160, 1),
         frameShape(kRgb32, kPacked, 40, 14, 160, 2), frameShape(kRgb32, kPacked, 40, 14, 160, 2)},
        {"4:1:1 into Rgb565 field by field", frameShape(kYuv411, kPlanar, 8, 6, 8, 1),
         frameShape(kRgb565, kPacked, 20, 6, 40, 2), frameShape(kRgb565, kPacked, 20, 6, 48, 2)},
        {"4:2:0 into Bgr24 field by field", frameShape(kYuv420, kPlanar, 21, 38, 24, 1),
         frameShape(kRgb24, kPacked, 21, 38, 64, 2), frameShape(kRgb24, kPacked, 21, 38, 72, 2)},
        // The frame's lines hold the rounded-up width, but the piece's width
        // would not go back to the caller.
        {"4:2:0 into roomy Bgr24 field by field", frameShape(kYuv420, kPlanar, 8, 4, 8, 2),
         frameShape(kRgb24, kPacked, 5, 4, 64, 2), frameShape(kRgb24, kPacked, 5, 4, 72, 2)},
    };
    for (const Case& c : cases) {
        for (const GuardEnd end : {GuardEnd::kAfter, GuardEnd::kBefore}) {
            SCOPED_TRACE(c.name);
            GuardedFrame source(c.source, PlaneStorage::kOneBlock, 1, end);
            GuardedFrame destination(c.destination, PlaneStorage::kOneBlock, 2, end);
            GuardedFrame roomy(c.roomyDestination, PlaneStorage::kOneBlock, 3, end);
            roomy.loadPixelsFrom(destination);
            ASSERT_EQ(convertGuarded(source, destination, 10000), 0);
            EXPECT_TRUE(destination.onlyPixelsChanged());
            // With room for the rounded-up width, the frame's own pixels are
            // the same.
            ASSERT_EQ(convertGuarded(source, roomy, 10000), 0);
            EXPECT_TRUE(samePixels(destination, roomy));
        }
    }

    // A copy into a cropped frame changes the crop's pixels only.
    GuardedFrame source(frameShape(kRgb32, kPacked, 8, 2, 64), PlaneStorage::kOneBlock, 1);
    GuardedFrame whole(frameShape(kRgb32, kPacked, 16, 4, 64), PlaneStorage::kOneBlock, 2);
    FrameDesc crop = whole.desc();
    ASSERT_EQ(TlxCropFrame(&crop, 4, 2, 8, 2), 0);
    ASSERT_EQ(convertGuarded(source, source.desc(), whole, crop, 10000), 0);
    const testing::FramePlane& lines = whole.planes()[0];
    for (int64_t y = 0; y < lines.rows; ++y)
        for (int64_t x = 0; x < lines.rowBytes; ++x) {
            const bool inCrop = y >= 2 && y < 4 && x >= 16 && x < 48;
            EXPECT_EQ(whole.changed(lines.line(y) + x), inCrop) << "line " << y << " byte " << x;
        }
    EXPECT_TRUE(whole.onlyPixelsChanged());
}

// Separately stored 4:2:0 fields of odd length, taken field by field with a
// dominance shift: a field of n lines holds n / 2 chroma lines, so the strip
// made for its last line has no chroma line of its own to write (or read).
TEST(FrameReach, OddSeparate420FieldsKeepToTheirChromaLines) {
    for (const int32_t h : {6, 7, 10, 11}) {
        struct Case {
            const char* name;
            FrameDesc source, destination;
        } cases[] = {
            {"Bgra into 4:2:0", frameShape(kRgb32, kPacked, 2, h, 8, 3),
             frameShape(kYuv420, kPlanar, 2, h, 4, 5)},
            {"4:2:2 into 4:2:0", frameShape(kYuv422, kPlanar, 6, h, 6, 3),
             frameShape(kYuv420, kPlanar, 6, h, 8, 5)},
            {"4:2:0 into 4:2:0", frameShape(kYuv420, kPlanar, 2, h, 4, 6),
             frameShape(kYuv420, kPlanar, 2, h, 4, 5)},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << ", " << h << " lines");
            GuardedFrame source(c.source, PlaneStorage::kOneBlock, 1);
            GuardedFrame destination(c.destination, PlaneStorage::kOneBlock, 2);
            ASSERT_EQ(convertGuarded(source, destination, 10000), 0);
            EXPECT_TRUE(destination.onlyPixelsChanged());
        }
    }
}

// One (colour space, layout) of every FormatIndex the converter table is
// indexed by, and one without an index.
const FrameDesc kEveryFormat[] = {
    frameShape(kYuv420, kPlanar, 16, 8, 16),
    frameShape(kYuv411, kPlanar, 16, 8, 16),
    frameShape(kYuv422, kPlanar, 16, 8, 16),
    frameShape(kYuv420, kPacked, 16, 8, 16),
    frameShape(kYuv411, kPacked, 16, 8, 16),
    frameShape(kYuv422, kPacked, 16, 8, 32),
    frameShape(kRgb32, kPacked, 16, 8, 64),
    frameShape(kYuv422, TLX_LAYOUT_UYVY, 16, 8, 32),
    frameShape(kRgb24, kPacked, 16, 8, 48),
    frameShape(TLX_CS_RGB555, kPacked, 16, 8, 32),
    frameShape(kRgb565, kPacked, 16, 8, 32),
    frameShape(TLX_CS_BLOCK422, kPacked, 16, 8, 16),
    frameShape(kYuv422, kAlpha, 16, 8, 16),
    frameShape(kYuv422, TLX_LAYOUT_UYVY_ALPHA, 16, 8, 32),
    frameShape(TLX_CS_YUVA444, kPacked, 16, 8, 64),
    frameShape(TLX_CS_YUV444, kPlanar, 16, 8, 16),
};

// Every pair in every quality class: a null first plane on either side is a
// pointer error, and lines without a pixel (a width of 0 or below) are
// answered at once, whatever the height, with nothing written.
TEST(FrameReach, NullPlanesAndEmptyLinesAreAnsweredAtOnce) {
    for (const FrameDesc& source : kEveryFormat) {
        for (const FrameDesc& destination : kEveryFormat) {
            for (const int32_t quality : {0, 5000, 10000}) {
                SCOPED_TRACE(testing::describeShape(source) + " into " +
                             testing::describeShape(destination) + ", quality " +
                             std::to_string(quality));
                const bool converts =
                    converterFor(qualityClass(quality), formatIndexOf(source),
                                 formatIndexOf(destination)) != &notImplementedConverter;
                GuardedFrame s(source, PlaneStorage::kOneBlock, 1);
                GuardedFrame d(destination, PlaneStorage::kOneBlock, 2);
                for (const bool nullSource : {true, false}) {
                    FrameDesc a = s.desc(), b = d.desc();
                    (nullSource ? a : b).plane0 = nullptr;
                    EXPECT_EQ(TlxConvert(&a, &b, quality), converts ? E_POINTER : E_NOTIMPL);
                }
                for (const int32_t width : {0, -3}) {
                    for (const bool emptySource : {true, false}) {
                        FrameDesc a = s.desc(), b = d.desc();
                        FrameDesc& empty = emptySource ? a : b;
                        empty.width = width;
                        empty.height = INT32_MAX;
                        empty.pitch = 0;
                        EXPECT_EQ(convertGuarded(s, a, d, b, quality), E_NOTIMPL);
                        EXPECT_TRUE(d.unchanged());
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace tlx
