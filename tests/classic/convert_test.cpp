/*
 * Checks which road a pair of frames takes and what the public conversion call does with it. The
 * first test hands descriptor pairs to routeConversion and compares the road and the shift. The
 * later ones put small recording or throwing functions into cells of the converter table, call
 * TlxConvert, and look at its result and at the call record, descriptors or pixels left behind.
 * The record is shared by the tests, so the fixture clears it before a test starts, and an
 * override has to be in place before the call that should reach it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "classic/convert.h"
#include "classic/converter_table.h"
#include "frame/frame.h"
#include "interface/test_memory.h"
#include "support/converter_cell.h"
#include "support/frame_desc.h"

namespace tlx {
namespace {

// The stand-in converters touch no pixel: the planes need no memory.
FrameDesc desc(int32_t cs, int32_t layout, int32_t w, int32_t h, int32_t fieldOrder,
               int32_t pitch = 64) {
    // The default pitch of 64 has nothing to do with the width: a Bgra32 line of 720 pixels would
    // need 2880 bytes. This does no harm while nothing is accessed through the fake base, but a
    // test whose converter writes must first point plane0 at real memory.
    return testing::makeFrameDesc(cs, layout, w, h, pitch, testing::kFakeBase, fieldOrder);
}
FrameDesc bgra(int32_t w, int32_t h, int32_t fo, int32_t pitch = 64) {
    return desc(11, 1, w, h, fo, pitch);
}
// Colour space 7 serves both 4:2:2 forms here: layout 1 makes it packed YUY2, layout 3 planar, so
// a format is named by both numbers together.
FrameDesc yuy2(int32_t w, int32_t h, int32_t fo, int32_t pitch = 64) {
    return desc(7, 1, w, h, fo, pitch);
}
FrameDesc planar422(int32_t w, int32_t h, int32_t fo) { return desc(7, 3, w, h, fo); }
FrameDesc planar420(int32_t w, int32_t h, int32_t fo) { return desc(5, 3, w, h, fo); }

constexpr ConversionRoad kDirect = ConversionRoad::kDirect;
constexpr ConversionRoad kInterleaved = ConversionRoad::kInterleavedFields;
constexpr ConversionRoad kSeparate = ConversionRoad::kSeparateFields;

// Similar cases show what tips the choice. YUY2 of order 2 into progressive Bgra32 goes direct at
// equal sizes but by fields into 360x288, and width 1 sends interleaved fields down the direct
// road but not separate ones.
TEST(RouteConversion, ByFieldOrderColourSpaceAndSize) {
    // The expected shift is the destination's field parity minus the source's, counting orders 2
    // and 5 as 0 and orders 3 and 6 as 1: 2 into 3 gives 1, and 6 into 5 gives 0 - 1 = -1. It is 0
    // on the direct road and where one side has order 0 or 1.
    struct Case {
        const char* name;
        FrameDesc s, d;
        ConversionRoad road;
        int32_t shift;
    } cases[] = {
        {"equal orders, equal sizes", bgra(720, 576, 2), planar422(720, 576, 2), kDirect, 0},
        {"top into bottom", bgra(720, 576, 2), planar422(720, 576, 3), kInterleaved, 1},
        {"bottom into top", planar422(720, 576, 3), yuy2(720, 576, 2), kInterleaved, -1},
        {"width 1", bgra(1, 576, 2), planar422(1, 576, 3), kDirect, 0},
        {"progressive source", bgra(720, 576, 0), planar422(360, 288, 3), kDirect, 0},
        {"into progressive", yuy2(720, 576, 2), bgra(720, 576, 0), kDirect, 0},
        {"into progressive, other size", yuy2(720, 576, 2), bgra(360, 288, 0), kInterleaved, 0},
        {"into order 1, equal sizes", yuy2(720, 576, 2), bgra(720, 576, 1), kDirect, 0},
        {"into order 1, other size", yuy2(720, 576, 2), bgra(720, 288, 1), kInterleaved, 0},
        {"equal orders, other size", yuy2(720, 576, 3), bgra(720, 288, 3), kInterleaved, 0},
        {"order 1 into bottom", yuy2(720, 576, 1), bgra(720, 576, 3), kInterleaved, 0},
        // 4:2:0: a non-zero field order of a 4:2:0 frame always goes field by field.
        {"4:2:0 equal orders", planar420(720, 576, 2), yuy2(720, 576, 2), kInterleaved, 0},
        {"4:2:0 into 4:2:0", planar420(720, 576, 2), planar420(720, 576, 3), kInterleaved, 1},
        {"4:2:0 source interlaced", planar420(720, 576, 3), bgra(720, 576, 0), kInterleaved, 0},
        {"4:2:0 destination interlaced", yuy2(720, 576, 0), planar420(720, 576, 2), kInterleaved,
         0},
        {"4:2:0 progressive, other interlaced", planar420(720, 576, 0), yuy2(720, 576, 2), kDirect,
         0},
        {"into 4:2:0 progressive", yuy2(720, 576, 3), planar420(720, 576, 0), kDirect, 0},
        {"4:2:0 both progressive", planar420(720, 576, 0), planar420(360, 288, 0), kDirect, 0},
        {"Bgra into 4:2:0 with a shift", bgra(720, 576, 2), planar420(720, 576, 3), kInterleaved,
         1},
        // Separately stored fields always go field by field.
        {"separate, equal", yuy2(720, 576, 4), yuy2(720, 576, 4), kSeparate, 0},
        {"separate source", yuy2(720, 576, 5), bgra(720, 576, 3), kSeparate, 1},
        {"separate destination", yuy2(720, 576, 3), bgra(720, 576, 5), kSeparate, -1},
        {"separate both", yuy2(720, 576, 6), bgra(720, 576, 5), kSeparate, -1},
        {"separate 4:2:0", planar420(720, 576, 5), planar420(720, 576, 6), kSeparate, 1},
        {"separate width 1", bgra(1, 576, 4), planar422(1, 576, 4), kSeparate, 0},
        {"separate into progressive", yuy2(720, 576, 2), bgra(720, 576, 0), kDirect, 0},
        {"progressive into separate", bgra(720, 576, 0), yuy2(720, 576, 6), kSeparate, 0},
    };
    for (const auto& c : cases) {
        const ConversionRoute r = routeConversion(c.s, c.d);
        EXPECT_EQ(r.road, c.road) << c.name;
        EXPECT_EQ(r.shift, c.shift) << c.name;
    }
}

using testing::CellOverride;

// The pitches are copied while the converter runs, so they show what it was given even if the
// descriptors change later; the two pointers serve to check identity.
struct Call {
    int calls = 0;
    int32_t sourcePitch = 0, destinationPitch = 0;
    FrameDesc* source = nullptr;
    FrameDesc* destination = nullptr;
};
// A converter receives nothing but two descriptors, so the recorder has to leave its findings in a
// global.
Call g_call;

int32_t recorder(FrameDesc* s, FrameDesc* d) {
    ++g_call.calls;
    g_call.source = s;
    g_call.destination = d;
    g_call.sourcePitch = s->pitch;
    g_call.destinationPitch = d->pitch;
    return 0x1234;
}
// Leaves g_call alone, so the call count covers the recorder only; the different return value
// tells which of the two ran.
int32_t otherRecorder(FrameDesc*, FrameDesc*) { return 0x5678; }
int32_t thrower(FrameDesc*, FrameDesc* d) {
    d->plane0[0] = 1;  // written before the failure, and kept
    throw std::runtime_error("converter failure");
}
// Running out of memory is tried separately because it must end in the same E_FAIL as other
// exceptions, not in a code of its own.
int32_t badAllocThrower(FrameDesc*, FrameDesc*) { throw std::bad_alloc(); }

class ConvertTest : public ::testing::Test {
protected:
    void SetUp() override { g_call = Call{}; }
};

// Both sides of the upper boundary are tried: 7500 still reaches class 1, 7501 already class 2.
TEST_F(ConvertTest, QualityPicksTheClass) {
    CellOverride c1(1, kIndexPlanar420, kIndexBgra32, recorder);
    CellOverride c2(2, kIndexPlanar420, kIndexBgra32, otherRecorder);
    FrameDesc s = planar420(16, 16, 0), d = bgra(16, 16, 0);
    EXPECT_EQ(TlxConvert(&s, &d, 7500), 0x1234);
    EXPECT_EQ(g_call.source, &s);
    EXPECT_EQ(g_call.destination, &d);
    EXPECT_EQ(TlxConvert(&s, &d, 7501), 0x5678);
    EXPECT_EQ(TlxConvert(&s, &d, 10000), 0x5678);
    EXPECT_EQ(TlxConvert(&s, &d, 5000), 0x1234);
    // Two, not four: the calls with 7501 and 10000 went to otherRecorder, which does not count.
    EXPECT_EQ(g_call.calls, 2);
}

TEST_F(ConvertTest, CompletesZeroPitchesBeforeConverting) {
    CellOverride c(0, kIndexYuy2, kIndexBgra32, recorder);
    FrameDesc s = yuy2(7, 4, 0, 0), d = bgra(7, 4, 0, 0);
    EXPECT_EQ(TlxConvert(&s, &d, 0), 0x1234);
    // Seven YUY2 pixels take four groups of two pixels at 4 bytes, hence 16 rather than 7 * 2 =
    // 14; Bgra32 needs exactly 7 * 4 = 28.
    EXPECT_EQ(g_call.sourcePitch, 16);
    EXPECT_EQ(g_call.destinationPitch, 28);
    EXPECT_EQ(s.pitch, 16);  // written back into the caller's descriptors
    EXPECT_EQ(d.pitch, 28);
    // Only a zero pitch is filled in; a negative one, as bottom-up pictures have, must reach the
    // converter with its sign.
    FrameDesc given = yuy2(7, 4, 0, -64);
    EXPECT_EQ(TlxConvert(&given, &d, 0), 0x1234);
    EXPECT_EQ(g_call.sourcePitch, -64);
}

TEST_F(ConvertTest, AConverterThatThrowsIsAFailure) {
    std::vector<uint8_t> pixels(64, 0);
    CellOverride c(0, kIndexBgra32, kIndexBgra32, thrower);
    FrameDesc s = bgra(4, 4, 0), d = bgra(4, 4, 0);
    // The thrower stores a byte before it fails, so this destination needs real memory.
    d.plane0 = pixels.data();
    EXPECT_EQ(TlxConvert(&s, &d, 0), E_FAIL);
    EXPECT_EQ(pixels[0], 1);
    CellOverride alloc(0, kIndexBgra32, kIndexBgr24, badAllocThrower);
    FrameDesc rgb = desc(8, 1, 4, 4, 0);
    EXPECT_EQ(TlxConvert(&s, &rgb, 0), E_FAIL);
}

TEST_F(ConvertTest, PairsWithoutConverterWriteNothing) {
    std::vector<uint8_t> pixels(4096, 0xA5);
    struct Case {
        FrameDesc s, d;
    } cases[] = {
        {bgra(8, 8, 0), desc(9, 1, 8, 8, 0)},        // Bgra32 to Rgb555
        {desc(12, 3, 8, 8, 0), bgra(8, 8, 0)},       // 4:4:4 planar
        {planar422(8, 8, 0), desc(10, 1, 8, 8, 0)},  // planar 4:2:2 to Rgb565
        {bgra(8, 8, 2), desc(9, 1, 8, 8, 3)},        // on the field road as well
        {bgra(8, 8, 4), desc(9, 1, 8, 8, 4)},
    };
    for (auto& c : cases) {
        c.d.plane0 = pixels.data();
        // One quality for each class: 0, 6000 and 10000 select classes 0, 1 and 2, so a converter
        // present in just one of them would show.
        for (int32_t quality : {0, 6000, 10000})
            EXPECT_EQ(TlxConvert(&c.s, &c.d, quality), E_NOTIMPL);
    }
    // ASSERT stops at the first changed byte instead of reporting up to 4096 of them.
    for (uint8_t b : pixels) ASSERT_EQ(b, 0xA5);
}

// The recorder sits in the very cell these formats select, so a count of 0 proves that the refusal
// comes before any converter runs.
TEST_F(ConvertTest, NullDescriptorsAndFirstPlanesAreRefused) {
    CellOverride c(0, kIndexBgra32, kIndexBgra32, recorder);
    FrameDesc f = bgra(4, 4, 0);
    EXPECT_EQ(TlxConvert(nullptr, &f, 0), E_POINTER);
    EXPECT_EQ(TlxConvert(&f, nullptr, 0), E_POINTER);
    FrameDesc none = bgra(4, 4, 0);
    none.plane0 = nullptr;
    EXPECT_EQ(TlxConvert(&none, &f, 0), E_POINTER);
    EXPECT_EQ(TlxConvert(&f, &none, 0), E_POINTER);
    EXPECT_EQ(g_call.calls, 0);
}

// Equal orders and sizes take the direct road, so there is one call for the whole frame, and its
// unusual result must come back as it is.
TEST_F(ConvertTest, DirectRoadPassesTheResultOnUnchanged) {
    CellOverride c(0, kIndexBgra32, kIndexPlanar422, recorder);
    FrameDesc s = bgra(720, 576, 2), d = planar422(720, 576, 2);
    EXPECT_EQ(TlxConvert(&s, &d, 0), 0x1234);
    EXPECT_EQ(g_call.calls, 1);
}

}  // namespace
}  // namespace tlx
