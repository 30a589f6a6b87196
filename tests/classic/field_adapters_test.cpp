// Field adapters, end to end through TlxConvert: which source line lands on
// which destination line, and the descriptors each per-field call receives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

#include "classic/converter_table.h"
#include "classic/field_adapters.h"
#include "frame/frame.h"
#include "interface/test_memory.h"
#include "support/converter_cell.h"
#include "support/frame_desc.h"

namespace tlx {
namespace {

using testing::CellOverride;

// ---------------------------------------------------------------------------
// Formats of the byte-level tests, 8 pixels wide. Each plane: bytes per line
// (width x num / den), its pitch (the frame pitch / pitchDen) and its lines
// (the frame height / rowsDen).
struct PlaneShape {
    int32_t num, den, pitchDen, rowsDen;
};

struct Format {
    const char* name;
    int32_t colourSpace, layout, pitch;
    int32_t planeCount;
    PlaneShape planes[3];
};

constexpr int32_t kWidth = 8;
constexpr int32_t kHeight = 8;

constexpr Format kPlanar420{
    "planar 4:2:0", 5, 3, 24, 3, {{1, 1, 1, 1}, {1, 2, 2, 2}, {1, 2, 2, 2}}};
constexpr Format kPlanar422{
    "planar 4:2:2", 7, 3, 24, 3, {{1, 1, 1, 1}, {1, 2, 2, 1}, {1, 2, 2, 1}}};
constexpr Format kYuv420Layout1{
    "4:2:0 layout 1", 5, 1, 24, 3, {{1, 1, 1, 1}, {1, 2, 2, 2}, {1, 2, 2, 2}}};
constexpr Format kYuy2{"Yuy2", 7, 1, 40, 1, {{2, 1, 1, 1}}};
constexpr Format kUyvy{"Uyvy", 7, -1, 40, 1, {{2, 1, 1, 1}}};
constexpr Format kUyvyAlpha{"UyvyAlpha", 7, -2, 40, 2, {{2, 1, 1, 1}, {1, 1, 2, 1}}};
constexpr Format kBlock422Packed{"Block422 layout 1", 15, 1, 24, 2, {{1, 1, 1, 1}, {1, 1, 1, 1}}};
constexpr Format kBlock422Planar{"Block422 layout 3", 15, 3, 24, 2, {{1, 1, 1, 1}, {1, 1, 1, 1}}};

const Format* const kFormats[] = {&kPlanar420, &kPlanar422, &kYuv420Layout1,  &kYuy2,
                                  &kUyvy,      &kUyvyAlpha, &kBlock422Packed, &kBlock422Planar};

const Format& formatOf(const FrameDesc& f) {
    for (const Format* format : kFormats)
        if (format->colourSpace == f.colourSpace && format->layout == f.layout) return *format;
    ADD_FAILURE() << "no test format for colour space " << f.colourSpace << " layout " << f.layout;
    return kYuy2;
}

bool isSeparateOrder(int32_t fieldOrder) { return fieldOrder >= 4 && fieldOrder <= 6; }

// A source byte names its plane and its line of the whole frame.
uint8_t tagOf(int plane, int32_t line) { return uint8_t(plane * 64 + line + 1); }

// A frame in an arena of untouched bytes, each plane (or a separately stored
// frame as a whole) framed by guard bytes. Line L of a plane is the frame's
// line L; separately stored, it is line L / 2 of field L % 2, each field
// holding its luma lines and then its other planes, Cb before Cr.
class TestFrame {
public:
    TestFrame(const Format& format, int32_t fieldOrder, bool bottomUp, bool nameExtraPlane = false)
        : format_(format), separate_(isSeparateOrder(fieldOrder)) {
        const int32_t pitch = bottomUp ? -format.pitch : format.pitch;
        desc = testing::makeFrameDesc(format.colourSpace, format.layout, kWidth, kHeight, pitch,
                                      nullptr, fieldOrder);
        const bool extraPlane =
            format.layout < 1 || (format.colourSpace == 15 && format.layout == 1);
        for (int i = 0; i < format.planeCount; ++i) {
            Plane& p = planes_[i];
            p.pitch = pitch / format.planes[i].pitchDen;
            p.rows = kHeight / format.planes[i].rowsDen;
            p.bytes = kWidth * format.planes[i].num / format.planes[i].den;
            p.block = separate_ && !(i > 0 && extraPlane && nameExtraPlane) ? 0 : i;
        }
        // A Block422 frame names a third plane that nothing may write.
        const bool poison = !separate_ && format.colourSpace == 15;
        std::vector<Extent> extents(size_t(format.planeCount) + 1);
        for (int i = 0; i < format.planeCount; ++i)
            for (int32_t line = 0; line < planes_[i].rows; ++line) {
                const int64_t at = offsetOf(i, line);
                Extent& e = extents[size_t(planes_[i].block)];
                e.low = std::min(e.low, at);
                e.high = std::max(e.high, at + planes_[i].bytes);
            }
        if (poison) extents[size_t(format.planeCount)] = {0, int64_t(kHeight) * format.pitch};
        size_t size = 0;
        for (Extent& e : extents) {
            if (e.high < e.low) continue;
            e.start = size + kGuard;
            size = e.start + size_t(e.high - e.low) + kGuard;
        }
        arena.assign(size, testing::kUntouched);
        auto originOf = [&](size_t block) {
            return arena.data() + extents[block].start - extents[block].low;
        };
        for (int i = 0; i < format.planeCount; ++i)
            planes_[i].origin = originOf(size_t(planes_[i].block));
        desc.plane0 = planes_[0].origin;
        if (!separate_) {
            if (format.planeCount > 1) desc.plane1 = planes_[1].origin;
            if (format.planeCount > 2) desc.plane2 = planes_[2].origin;
            if (poison) desc.plane2 = originOf(size_t(format.planeCount));
        } else if (format.planeCount > 1 && planes_[1].block != 0) {
            desc.plane1 = planes_[1].origin;
        }
    }

    int planeCount() const { return format_.planeCount; }
    int32_t rows(int plane) const { return planes_[plane].rows; }
    int32_t bytes(int plane) const { return planes_[plane].bytes; }
    uint8_t* line(int plane, int32_t line) { return planes_[plane].origin + offsetOf(plane, line); }

    void fillWithTags() {
        for (int i = 0; i < planeCount(); ++i)
            for (int32_t y = 0; y < rows(i); ++y)
                std::memset(line(i, y), tagOf(i, y), size_t(bytes(i)));
    }

    FrameDesc desc;
    std::vector<uint8_t> arena;

private:
    static constexpr size_t kGuard = 48;
    struct Plane {
        uint8_t* origin = nullptr;
        int64_t pitch = 0;
        int32_t rows = 0, bytes = 0, block = 0;
    };
    struct Extent {
        int64_t low = INT64_MAX, high = INT64_MIN;
        size_t start = 0;
    };

    int64_t offsetOf(int plane, int32_t line) const {
        const Plane& p = planes_[plane];
        if (!separate_ || (plane > 0 && p.block != 0)) {
            // A named plane of a separately stored frame: the second field's
            // lines after the first's.
            if (separate_) return (int64_t(line % 2) * (p.rows / 2) + line / 2) * p.pitch;
            return int64_t(line) * p.pitch;
        }
        // Each field in a block of kHeight lines, the second block after the
        // first in memory; the field's other planes where the derivation puts
        // them for a frame of kHeight / 2 lines.
        const int64_t pitch = desc.pitch, field = line % 2, k = line / 2;
        const int64_t stride = pitch < 0 ? -pitch : pitch;
        const int64_t fieldStart = field * kHeight * stride;
        if (plane == 0) return fieldStart + k * pitch;
        const int64_t rows = p.rows / 2, chromaStride = p.pitch < 0 ? -p.pitch : p.pitch;
        const int64_t cbTop = pitch >= 0 ? fieldStart + kHeight / 2 * pitch
                                         : fieldStart + stride + (rows - 1) * chromaStride;
        const int64_t cbLines = plane == 2 ? rows : 0;
        return cbTop + cbLines * chromaStride + k * p.pitch;
    }

    const Format& format_;
    bool separate_;
    Plane planes_[3];
};

// The fake converter: copies plane i of the source into plane i of the
// destination line by line, spreading the source's lines over the
// destination's and repeating a shorter source line along a longer one.
int32_t copyLines(FrameDesc* s, FrameDesc* d) {
    completePlanes(s);
    completePlanes(d);
    const Format& sf = formatOf(*s);
    const Format& df = formatOf(*d);
    uint8_t* const sp[3] = {s->plane0, s->plane1, s->plane2};
    uint8_t* const dp[3] = {d->plane0, d->plane1, d->plane2};
    for (int i = 0; i < std::min(sf.planeCount, df.planeCount); ++i) {
        const PlaneShape& a = sf.planes[i];
        const PlaneShape& b = df.planes[i];
        const int32_t sRows = s->height / a.rowsDen, dRows = d->height / b.rowsDen;
        const int32_t sBytes = s->width * a.num / a.den, dBytes = d->width * b.num / b.den;
        for (int32_t r = 0; r < dRows && sRows > 0; ++r) {
            const uint8_t* from = sp[i] + ptrdiff_t(r * sRows / dRows) * (s->pitch / a.pitchDen);
            uint8_t* to = dp[i] + ptrdiff_t(r) * (d->pitch / b.pitchDen);
            for (int32_t x = 0; x < dBytes; ++x) to[x] = from[x % sBytes];
        }
    }
    return 0;
}

// The one-line strip of a 4:2:0 frame is converted as 4:2:2.
FrameDesc stripFormOf(FrameDesc f) {
    if (f.colourSpace == 5) {
        f.colourSpace = 7;
        if (f.layout == 1) f.layout = 3;
    }
    return f;
}

// Source frame line for each destination line of the 8-line frames.
using Lines = std::vector<int32_t>;
const Lines kSame8{0, 1, 2, 3, 4, 5, 6, 7};
const Lines kSame4{0, 1, 2, 3};
const Lines kLater8{1, 2, 3, 4, 5, 6, 7, 6};    // shift +1: line j from j + 1, the last from j - 1
const Lines kEarlier8{1, 0, 1, 2, 3, 4, 5, 6};  // shift -1: line j from j - 1, line 0 from line 1
const Lines kEarlier420{0, 0, 1, 2, 3, 4, 7, 6};  // shift -1, 4:2:0 form, interleaved destination
const Lines kEarlier420Sep{1, 0, 1, 2, 3, 4, 7, 6};  // shift -1, 4:2:0 form, separate destination
const Lines kSwapped4{1, 0, 3, 2};                   // interlaced 4:2:0 chroma with either shift
const Lines k420To422Later{1, 0, 1, 0, 3, 2, 3, 2};
const Lines k420To422Earlier{0, 0, 1, 0, 1, 2, 3, 2};
const Lines k420To422EarlierSep{1, 0, 1, 0, 1, 2, 3, 2};
const Lines k422To420Later{1, 2, 5, 6};
const Lines k422To420Earlier{1, 0, 7, 4};

struct LineCase {
    const char* name;
    const Format& source;
    const Format& destination;
    int32_t sourceOrder,
        destinationOrder;  // 2, 3 interleaved top / bottom first; 5, 6 separate; 1, 4 no order
    Lines luma, second;    // `second`: plane 1 and plane 2, where the destination has them
    bool bottomUp = false;
    bool nameExtraPlane = false;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class FieldLinesTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(FieldLinesTest, SourceLinesLandOnTheirDestinationLines) {
    const LineCase& c = GetParam();
    TestFrame source(c.source, c.sourceOrder, c.bottomUp, c.nameExtraPlane);
    TestFrame destination(c.destination, c.destinationOrder, c.bottomUp, c.nameExtraPlane);
    source.fillWithTags();
    const std::vector<uint8_t> sourceBefore = source.arena;
    std::vector<uint8_t> expected = destination.arena;
    for (int i = 0; i < destination.planeCount(); ++i) {
        const Lines& lines = i == 0 ? c.luma : c.second;
        ASSERT_EQ(lines.size(), size_t(destination.rows(i))) << "plane " << i;
        for (int32_t y = 0; y < destination.rows(i); ++y) {
            uint8_t* at = destination.line(i, y);
            std::memset(expected.data() + (at - destination.arena.data()),
                        tagOf(i, lines[size_t(y)]), size_t(destination.bytes(i)));
        }
    }

    // The strip goes through the highest quality class, the fields through
    // the caller's.
    FrameDesc stripSource = stripFormOf(source.desc),
              stripDestination = stripFormOf(destination.desc);
    CellOverride fields(0, formatIndexOf(source.desc), formatIndexOf(destination.desc), copyLines);
    CellOverride strip(2, formatIndexOf(stripSource), formatIndexOf(stripDestination), copyLines);
    ASSERT_EQ(TlxConvert(&source.desc, &destination.desc, 0), 0);

    for (int i = 0; i < destination.planeCount(); ++i)
        for (int32_t y = 0; y < destination.rows(i); ++y) {
            const uint8_t* at = destination.line(i, y);
            const uint8_t* want = expected.data() + (at - destination.arena.data());
            EXPECT_EQ(0, std::memcmp(at, want, size_t(destination.bytes(i))))
                << "plane " << i << " line " << y << ": first byte " << int(at[0]) << ", expected "
                << int(want[0]);
        }
    EXPECT_TRUE(destination.arena == expected)
        << "bytes outside the destination's lines were written";
    EXPECT_TRUE(source.arena == sourceBefore) << "the source was written";
}

const LineCase kLineCases[] = {
    // Neither frame 4:2:0: chroma and extra planes follow their luma lines.
    {"Planar422InterleavedLater", kPlanar422, kPlanar422, 2, 3, kLater8, kLater8},
    {"Planar422InterleavedEarlier", kPlanar422, kPlanar422, 3, 2, kEarlier8, kEarlier8},
    {"Planar422InterleavedNoShift", kPlanar422, kPlanar422, 1, 2, kSame8, kSame8},
    {"Planar422SeparateLater", kPlanar422, kPlanar422, 5, 6, kLater8, kLater8},
    {"Planar422SeparateEarlier", kPlanar422, kPlanar422, 6, 5, kEarlier8, kEarlier8},
    {"Planar422SeparateNoShift", kPlanar422, kPlanar422, 4, 4, kSame8, kSame8},
    {"Planar422InterleavedIntoSeparate", kPlanar422, kPlanar422, 2, 6, kLater8, kLater8},
    {"Planar422SeparateIntoInterleaved", kPlanar422, kPlanar422, 6, 2, kEarlier8, kEarlier8},
    {"Planar422BottomUpInterleaved", kPlanar422, kPlanar422, 2, 3, kLater8, kLater8, true},
    {"Planar422BottomUpSeparate", kPlanar422, kPlanar422, 6, 5, kEarlier8, kEarlier8, true},
    {"Yuy2IntoUyvyLater", kYuy2, kUyvy, 2, 3, kLater8, {}},
    {"Yuy2IntoUyvySeparateEarlier", kYuy2, kUyvy, 6, 5, kEarlier8, {}},
    {"UyvyAlphaLater", kUyvyAlpha, kUyvyAlpha, 2, 3, kLater8, kLater8},
    {"UyvyAlphaEarlier", kUyvyAlpha, kUyvyAlpha, 3, 2, kEarlier8, kEarlier8},
    {"UyvyAlphaNoShift", kUyvyAlpha, kUyvyAlpha, 1, 2, kSame8, kSame8},
    {"UyvyAlphaSeparate", kUyvyAlpha, kUyvyAlpha, 5, 6, kLater8, kLater8},
    {"UyvyAlphaSeparateNamedAlpha", kUyvyAlpha, kUyvyAlpha, 6, 5, kEarlier8, kEarlier8, false,
     true},
    {"UyvyAlphaSeparateNamedAlphaNoShift", kUyvyAlpha, kUyvyAlpha, 4, 4, kSame8, kSame8, false,
     true},
    {"Block422PackedLater", kBlock422Packed, kBlock422Packed, 2, 3, kLater8, kLater8},
    {"Block422PackedSeparateEarlier", kBlock422Packed, kBlock422Packed, 6, 5, kEarlier8, kEarlier8},
    {"Block422PlanarLater", kBlock422Planar, kBlock422Planar, 2, 3, kLater8, kLater8},
    {"Block422PlanarNoShift", kBlock422Planar, kBlock422Planar, 1, 2, kSame8, kSame8},
    {"Block422PlanarSeparateEarlier", kBlock422Planar, kBlock422Planar, 6, 5, kEarlier8, kEarlier8},
    // Either frame 4:2:0: with a shift the strip is one line earlier and the
    // line after it is repaired.
    {"Planar420Later", kPlanar420, kPlanar420, 2, 3, kLater8, kSwapped4},
    {"Planar420Earlier", kPlanar420, kPlanar420, 3, 2, kEarlier420, kSwapped4},
    {"Planar420NoShift", kPlanar420, kPlanar420, 2, 2, kSame8, kSame4},
    {"Planar420SeparateLater", kPlanar420, kPlanar420, 5, 6, kLater8, kSwapped4},
    {"Planar420SeparateEarlier", kPlanar420, kPlanar420, 6, 5, kEarlier420Sep, kSwapped4},
    {"Planar420SeparateNoShift", kPlanar420, kPlanar420, 5, 5, kSame8, kSame4},
    {"Planar420InterleavedIntoSeparate", kPlanar420, kPlanar420, 3, 5, kEarlier420Sep, kSwapped4},
    {"Planar420SeparateIntoInterleaved", kPlanar420, kPlanar420, 6, 2, kEarlier420, kSwapped4},
    {"Planar420BottomUpLater", kPlanar420, kPlanar420, 2, 3, kLater8, kSwapped4, true},
    {"Planar420BottomUpSeparateLater", kPlanar420, kPlanar420, 5, 6, kLater8, kSwapped4, true},
    {"Planar420IntoPlanar422Later", kPlanar420, kPlanar422, 2, 3, kLater8, k420To422Later},
    {"Planar420IntoPlanar422Earlier", kPlanar420, kPlanar422, 3, 2, kEarlier420, k420To422Earlier},
    {"Planar420IntoPlanar422SeparateLater", kPlanar420, kPlanar422, 5, 6, kLater8, k420To422Later},
    {"Planar420IntoPlanar422SeparateEarlier", kPlanar420, kPlanar422, 6, 5, kEarlier420Sep,
     k420To422EarlierSep},
    {"Planar420IntoPlanar422BottomUpEarlier", kPlanar420, kPlanar422, 3, 2, kEarlier420,
     k420To422Earlier, true},
    {"Planar422IntoPlanar420Later", kPlanar422, kPlanar420, 2, 3, kLater8, k422To420Later},
    {"Planar422IntoPlanar420Earlier", kPlanar422, kPlanar420, 3, 2, kEarlier420, k422To420Earlier},
    {"Planar422IntoPlanar420SeparateLater", kPlanar422, kPlanar420, 5, 6, kLater8, k422To420Later},
    {"Planar422IntoPlanar420SeparateEarlier", kPlanar422, kPlanar420, 6, 5, kEarlier420Sep,
     k422To420Earlier},
    {"Planar420IntoUyvyLater", kPlanar420, kUyvy, 2, 3, kLater8, {}},
    {"Planar420IntoUyvySeparateEarlier", kPlanar420, kUyvy, 6, 5, kEarlier420Sep, {}},
    {"Planar420IntoBlock422Later", kPlanar420, kBlock422Planar, 2, 3, kLater8, k420To422Later},
    {"Planar420IntoBlock422Earlier", kPlanar420, kBlock422Planar, 3, 2, kEarlier420,
     k420To422Earlier},
    {"Planar420IntoBlock422PackedLater", kPlanar420, kBlock422Packed, 2, 3, kLater8,
     k420To422Later},
    {"Planar420IntoBlock422PackedSeparateEarlier", kPlanar420, kBlock422Packed, 6, 5,
     kEarlier420Sep, k420To422EarlierSep},
    {"Yuv420Layout1IntoPlanar422Later", kYuv420Layout1, kPlanar422, 2, 3, kLater8, k420To422Later},
    {"Yuv420Layout1IntoPlanar422NoShift",
     kYuv420Layout1,
     kPlanar422,
     2,
     2,
     kSame8,
     {0, 1, 0, 1, 2, 3, 2, 3}},
};

INSTANTIATE_TEST_SUITE_P(FieldAdapters, FieldLinesTest, ::testing::ValuesIn(kLineCases),
                         [](const ::testing::TestParamInfo<LineCase>& info) {
                             return info.param.name;
                         });

// ---------------------------------------------------------------------------
// Descriptors each call receives, recorded without pixel memory.
using testing::bytesBetween;
using testing::kFakeBase;

struct Call {
    int32_t cls;
    FrameDesc source, destination;
};
std::vector<Call> g_calls;
int32_t g_result = 0;

template <int32_t Class>
int32_t record(FrameDesc* s, FrameDesc* d) {
    g_calls.push_back({Class, *s, *d});
    return g_result;
}

class FieldCallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        g_result = 0;
    }
    // Records the calls of the converter for (source, destination) in class 0
    // and of the strip's pair in class 2.
    int32_t convert(FrameDesc& s, FrameDesc& d) {
        const FrameDesc ss = stripFormOf(s), sd = stripFormOf(d);
        CellOverride fields(0, formatIndexOf(s), formatIndexOf(d), record<0>);
        CellOverride strip(2, formatIndexOf(ss), formatIndexOf(sd), record<2>);
        return TlxConvert(&s, &d, 0);
    }
};

FrameDesc frame(int32_t cs, int32_t layout, int32_t w, int32_t h, int32_t pitch, int32_t fieldOrder,
                uint8_t* base = kFakeBase) {
    return testing::makeFrameDesc(cs, layout, w, h, pitch, base, fieldOrder);
}

// Distance of a recorded pointer from a reference, for readable failures.
int64_t at(const uint8_t* p, const uint8_t* from) { return bytesBetween(from, p); }

TEST_F(FieldCallsTest, ShiftedInterleavedFramesCallPerFieldThenTheStripAtTheHighestClass) {
    // 720 x 576 planar 4:2:2 top-first into Yuy2 bottom-first.
    FrameDesc s = frame(7, 3, 720, 576, 720, 2),
              d = frame(7, 1, 720, 576, 1440, 3, kFakeBase + 0x1000000);
    ASSERT_EQ(convert(s, d), 0);
    ASSERT_EQ(g_calls.size(), 3u);
    uint8_t* const cb = kFakeBase + 576 * 720;
    uint8_t* const cr = cb + 576 * 360;
    struct Expect {
        int32_t cls;
        int64_t source, cb, cr;
        int32_t sourceLines, sourcePitch;
        int64_t destination;
        int32_t destinationLines, destinationPitch;
    } const expect[] = {
        {0, 2 * 720, 2 * 360, 2 * 360, 287, 1440, 1440, 287,
         2880},                                       // source F1 from its line 1 -> F2
        {0, 720, 360, 360, 288, 1440, 0, 288, 2880},  // source F2 -> F1
        {2, 574 * 720, 574 * 360, 574 * 360, 1, 720, 575 * 1440, 1, 1440},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Call& c = g_calls[i];
        EXPECT_EQ(c.cls, expect[i].cls);
        EXPECT_EQ(at(c.source.plane0, kFakeBase), expect[i].source);
        EXPECT_EQ(at(c.source.plane1, cb), expect[i].cb);
        EXPECT_EQ(at(c.source.plane2, cr), expect[i].cr);
        EXPECT_EQ(c.source.height, expect[i].sourceLines);
        EXPECT_EQ(c.source.pitch, expect[i].sourcePitch);
        EXPECT_EQ(at(c.destination.plane0, d.plane0), expect[i].destination);
        EXPECT_EQ(c.destination.height, expect[i].destinationLines);
        EXPECT_EQ(c.destination.pitch, expect[i].destinationPitch);
        EXPECT_EQ(c.source.fieldOrder, 0);
        EXPECT_EQ(c.destination.fieldOrder, 0);
    }
}

TEST_F(FieldCallsTest, ShiftedFrames420CoverTwoLinesLessAndStripAsFourTwoTwo) {
    FrameDesc s = frame(5, 3, 720, 576, 720, 2),
              d = frame(5, 3, 720, 576, 720, 3, kFakeBase + 0x1000000);
    std::vector<uint8_t> memory;  // the repair copies a line: give the destination real lines
    memory.assign(size_t(720) * 576 * 3 / 2, 0);
    d.plane0 = memory.data();
    ASSERT_EQ(convert(s, d), 0);
    ASSERT_EQ(g_calls.size(), 3u);
    EXPECT_EQ(g_calls[0].source.height, 286);
    EXPECT_EQ(g_calls[0].destination.height, 286);
    EXPECT_EQ(at(g_calls[0].source.plane1, s.plane1), 0);  // a 4:2:0 source keeps chroma line 0
    EXPECT_EQ(at(g_calls[1].source.plane1, s.plane1), 360);
    const Call& strip = g_calls[2];
    EXPECT_EQ(strip.cls, 2);
    EXPECT_EQ(strip.source.colourSpace, 7);
    EXPECT_EQ(strip.destination.colourSpace, 7);
    EXPECT_EQ(at(strip.source.plane0, s.plane0), 574 * 720);
    EXPECT_EQ(at(strip.source.plane1, s.plane1), 286 * 360);
    EXPECT_EQ(at(strip.destination.plane0, d.plane0), 573 * 720);
    EXPECT_EQ(at(strip.destination.plane1, d.plane1), 287 * 360);
}

TEST_F(FieldCallsTest, SeparateFieldsLieOneAfterTheOther) {
    FrameDesc s = frame(7, 1, 720, 576, 1440, 4),
              d = frame(7, 1, 720, 576, 1440, 4, kFakeBase + 0x2000000);
    ASSERT_EQ(convert(s, d), 0);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(at(g_calls[0].source.plane0, s.plane0), 0);
    EXPECT_EQ(at(g_calls[1].source.plane0, s.plane0), 576 * 1440);
    for (const Call& c : g_calls) {
        EXPECT_EQ(c.source.height, 288);
        EXPECT_EQ(c.source.pitch, 1440);
    }
}

TEST_F(FieldCallsTest, TheStripOfASeparateFieldStaysInsideItsLumaLines) {
    // Nine lines: four per field, so the first field's last line is its line 3,
    // not the line where the field's chroma begins.
    std::vector<uint8_t> memory(size_t(2) * 9 * 16 + 64, 0);
    for (int32_t shift : {1, -1}) {
        SCOPED_TRACE(shift);
        g_calls.clear();
        FrameDesc s = frame(5, 3, 16, 9, 16, shift > 0 ? 5 : 6);
        FrameDesc d = frame(5, 3, 16, 9, 16, shift > 0 ? 6 : 5, memory.data());
        ASSERT_EQ(convert(s, d), 0);
        ASSERT_EQ(g_calls.size(), 3u);
        const Call& strip = g_calls[2];
        if (shift > 0) {
            EXPECT_EQ(at(strip.source.plane0, s.plane0), 3 * 16);
        } else {
            EXPECT_EQ(at(strip.destination.plane0, d.plane0), 3 * 16);
        }
    }
}

// The planes beyond plane 0 that follow each field.
TEST_F(FieldCallsTest, EveryPlaneOfTheSecondFieldIsItsOwn) {
    struct Case {
        const char* name;
        FrameDesc frame;
        int64_t plane1, plane2;  // of the second field's piece, from the first field's
        uint8_t* namedPlane1;
    } cases[] = {
        {"UyvyAlpha interleaved: alpha one alpha line on", frame(7, -2, 16, 8, 64, 1), 32, 0,
         nullptr},
        {"Block422 layout 1 interleaved: chroma one line on", frame(15, 1, 16, 8, 32, 1), 32, 0,
         nullptr},
        {"Block422 layout 3 interleaved: chroma one line on", frame(15, 3, 16, 8, 32, 1), 32, 32,
         nullptr},
        {"planar 4:2:2 separate", frame(7, 3, 16, 8, 32, 4), 8 * 32, 8 * 32, nullptr},
        {"planar 4:2:0 separate", frame(5, 3, 16, 8, 32, 4), 8 * 32, 8 * 32, nullptr},
        {"UyvyAlpha separate, alpha named: the second field's after the first's",
         frame(7, -2, 16, 8, 64, 4), 4 * 32, 0, kFakeBase + 0x100000},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_calls.clear();
        c.frame.plane1 = c.namedPlane1;
        FrameDesc d = c.frame;
        d.plane0 += 0x1000000;
        d.fieldOrder = 2;
        ASSERT_EQ(convert(c.frame, d), 0);
        ASSERT_EQ(g_calls.size(), 2u);
        const FrameDesc& f1 = g_calls[0].source;
        const FrameDesc& f2 = g_calls[1].source;
        EXPECT_EQ(at(f2.plane1, f1.plane1), c.plane1);
        EXPECT_EQ(at(f2.plane2, f1.plane2), c.plane2);
    }
    // Separately stored three-plane fields: Cr follows Cb (a field's chroma
    // plane size on), except that Block422 has one chroma plane.
    const struct {
        FrameDesc frame;
        int64_t cr;
    } separate[] = {
        {frame(7, 3, 16, 8, 32, 4), 4 * 16},
        {frame(5, 3, 16, 8, 32, 4), 2 * 16},
        {frame(6, 3, 16, 8, 32, 4), 4 * 8},
        {frame(15, 3, 16, 8, 32, 4), 0},
    };
    for (const auto& c : separate) {
        SCOPED_TRACE(c.frame.colourSpace);
        g_calls.clear();
        FrameDesc s = c.frame, d = c.frame;
        d.plane0 += 0x1000000;
        ASSERT_EQ(convert(s, d), 0);
        ASSERT_EQ(g_calls.size(), 2u);
        for (const Call& call : g_calls) {
            EXPECT_EQ(at(call.source.plane1, call.source.plane0),
                      4 * 32);  // after the field's 4 luma lines
            EXPECT_EQ(at(call.source.plane2, call.source.plane1), c.cr);
        }
    }
}

TEST_F(FieldCallsTest, FramesTooShortToSplitAreRefusedBeforeAnyCall) {
    std::vector<uint8_t> pixels(4096, testing::kUntouched);
    struct Case {
        const char* name;
        FrameDesc s, d;
    } cases[] = {
        {"one line, no shift", frame(7, 1, 8, 1, 16, 1), frame(11, 1, 8, 1, 32, 2)},
        {"three lines, shift", frame(7, 1, 8, 3, 16, 2), frame(11, 1, 8, 4, 32, 3)},
        {"destination of three lines, shift", frame(7, 1, 8, 4, 16, 3), frame(11, 1, 8, 3, 32, 2)},
        {"4:2:0 of five lines, shift", frame(5, 3, 8, 5, 8, 2), frame(7, 1, 8, 8, 16, 3)},
        {"negative height", frame(7, 1, 8, -8, 16, 2), frame(11, 1, 8, -8, 32, 3)},
        {"separate, one line", frame(7, 1, 8, 1, 16, 4), frame(11, 1, 8, 1, 32, 4)},
        {"separate into progressive, one line", frame(7, 1, 8, 1, 16, 5),
         frame(11, 1, 8, 2, 32, 0)},
        {"into progressive, one line", frame(7, 1, 8, 1, 16, 2), frame(11, 1, 8, 4, 32, 0)},
        {"a doubled pitch beyond 32 bits", frame(7, 1, 8, 8, 0x40000000, 1),
         frame(11, 1, 8, 8, 32, 2)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_calls.clear();
        c.d.plane0 = pixels.data();
        EXPECT_EQ(convert(c.s, c.d), E_NOTIMPL);
        EXPECT_TRUE(g_calls.empty());
    }
    for (uint8_t b : pixels) ASSERT_EQ(b, testing::kUntouched);
}

TEST_F(FieldCallsTest, TheFirstFailureStopsTheWork) {
    g_result = E_FAIL;
    FrameDesc s = frame(7, 3, 16, 8, 16, 2), d = frame(7, 1, 16, 8, 32, 3);
    EXPECT_EQ(convert(s, d), E_FAIL);
    EXPECT_EQ(g_calls.size(), 1u);
    g_calls.clear();
    // A positive result of the first pair does not stop it; with no shift the
    // second pair's result is the answer.
    g_result = 1;
    FrameDesc s0 = frame(7, 3, 16, 8, 16, 1), d0 = frame(7, 1, 16, 8, 32, 2);
    EXPECT_EQ(convert(s0, d0), 1);
    EXPECT_EQ(g_calls.size(), 2u);
}

TEST_F(FieldCallsTest, WholeFramesAndSingleFields) {
    // Bgra32 into 4:2:0 goes whole, although the field orders ask for a shift.
    FrameDesc bgra = frame(11, 1, 16, 8, 64, 2), planar = frame(5, 3, 16, 8, 16, 3);
    ASSERT_EQ(convert(bgra, planar), 0);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].source.height, 8);
    EXPECT_EQ(g_calls[0].destination.height, 8);
    EXPECT_EQ(g_calls[0].destination.fieldOrder, 3);

    // Interleaved into a progressive frame of half the height: the first
    // source field fills it.
    g_calls.clear();
    FrameDesc yuy2 = frame(7, 1, 720, 576, 1440, 2),
              half = frame(11, 1, 360, 288, 1440, 0, kFakeBase + 0x1000000);
    ASSERT_EQ(convert(yuy2, half), 0);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].source.plane0, yuy2.plane0);
    EXPECT_EQ(g_calls[0].source.height, 288);
    EXPECT_EQ(g_calls[0].source.pitch, 2880);
    EXPECT_EQ(g_calls[0].destination.height, 288);

    // Separate into progressive: the first field at the frame's pitch, its
    // chroma after its luma lines as in every other piece of the frame,
    // whatever chroma pointers the caller wrote.
    g_calls.clear();
    FrameDesc sep = frame(7, 3, 16, 8, 16, 5),
              whole = frame(7, 3, 16, 4, 16, 0, kFakeBase + 0x1000000);
    sep.plane1 = kFakeBase + 0x200000;
    ASSERT_EQ(convert(sep, whole), 0);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].source.height, 4);
    EXPECT_EQ(g_calls[0].source.pitch, 16);
    EXPECT_EQ(g_calls[0].source.plane1, sep.plane0 + 4 * 16);
    EXPECT_EQ(g_calls[0].source.plane2, sep.plane0 + 4 * 16 + 4 * 8);

    // Progressive into separate: its even lines fill the first field, its
    // odd lines the second.
    g_calls.clear();
    FrameDesc prog = frame(7, 3, 16, 8, 16, 0),
              into = frame(7, 3, 16, 8, 16, 6, kFakeBase + 0x1000000);
    ASSERT_EQ(convert(prog, into), 0);
    ASSERT_EQ(g_calls.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(g_calls[i].source.plane0, prog.plane0 + 16 * i);
        EXPECT_EQ(g_calls[i].source.pitch, 32);
        EXPECT_EQ(g_calls[i].destination.plane0, into.plane0 + 8 * 16 * i);
        EXPECT_EQ(g_calls[i].destination.height, 4);
        EXPECT_EQ(g_calls[i].destination.fieldOrder, 0);
    }
    EXPECT_EQ(into.fieldOrder, 6);
}

}  // namespace
}  // namespace tlx
