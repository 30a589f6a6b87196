#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "frame/frame.h"
#include "support/frame_desc.h"
#include "test_memory.h"

namespace tlx {
namespace {

using testing::bytesBetween;
using testing::kFakeBase;

FrameDesc desc(int32_t cs, int32_t layout, int32_t w, int32_t h, int32_t pitch = 0) {
    return testing::makeFrameDesc(cs, layout, w, h, pitch);
}

// A frame at the fake base with the planes completePlanes derives for it.
FrameDesc completed(int32_t cs, int32_t layout, int32_t w, int32_t h, int32_t pitch) {
    FrameDesc f = testing::makeFrameDesc(cs, layout, w, h, pitch, kFakeBase);
    completePlanes(&f);
    return f;
}

TEST(FormatIndex, MapsEveryPairOfTheTable) {
    struct Case {
        int32_t cs, layout, index;
    } cases[] = {
        {5, 2, 0},
        {5, 3, 0},
        {6, 2, 2},
        {6, 3, 2},
        {7, 2, 3},
        {7, 3, 3},
        {5, 1, 4},
        {6, 1, 5},
        {7, 1, 6},
        {11, 1, 7},
        {7, -1, 8},
        {8, 1, 9},
        {9, 1, 10},
        {10, 1, 11},
        {15, 1, 12},
        {15, 2, 12},
        {15, 3, 12},
        {7, 4, 13},
        {8, 4, 13},
        {99, 4, 13},
        {7, -2, 14},
        {17, 1, 15},
        // Unsupported: other colour spaces per layout, layout 0 and layouts outside -2..4.
        {5, -2, 19},
        {11, -1, 19},
        {12, 1, 19},
        {12, 3, 19},
        {13, 1, 19},
        {13, 2, 19},
        {8, 2, 19},
        {17, 3, 19},
        {18, 1, 19},
        {7, 0, 19},
        {7, 5, 19},
        {7, -3, 19},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatIndexOf(c.cs, c.layout), c.index) << c.cs << "/" << c.layout;
}

TEST(DefaultPitch, RoundsRowBytesUpToFour) {
    struct Case {
        int32_t cs, layout, width;
        int64_t pitch;
    } cases[] = {
        {8, 1, 1, 4},
        {8, 1, 5, 16},
        {7, 1, 7, 16},
        {7, -2, 7, 16},
        {7, -1, 7, 16},
        {7, 2, 7, 16},
        {7, 3, 7, 8},
        {7, 0, 7, 8},
        {7, 4, 7, 8},
        {9, 1, 3, 8},
        {10, 3, 3, 8},
        {11, 1, 3, 12},
        {17, 1, 1, 4},
        {12, 1, 5, 16},
        {12, 3, 5, 8},
        {5, 3, 720, 720},
        {5, 3, 721, 724},
        {99, 1, 1, 4},
        {11, 1, 0, 0},
        // Truncation toward zero: a negative width rounds toward zero.
        {11, 1, -1, 0},
        {11, 1, -5, -16},
        {5, 3, -5, 0},
        {5, 3, -8, -4},
        // Exact past 32 bits.
        {11, 1, 1 << 30, int64_t{1} << 32},
        {8, 1, 1431655766, int64_t{4294967300}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(defaultPitch(c.cs, c.layout, c.width), c.pitch)
            << c.cs << "/" << c.layout << " w" << c.width;
}

constexpr uint32_t kUnwritten = 0xDEADBEEF;

struct SizeCase {
    int32_t cs, layout, width, height, pitch;
    int32_t pitchAfter;
    uint32_t size;
};

void expectSizes(const SizeCase* cases, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const SizeCase& c = cases[i];
        FrameDesc f = desc(c.cs, c.layout, c.width, c.height, c.pitch);
        uint32_t size = kUnwritten;
        EXPECT_EQ(TlxFrameSize(&f, &size), 0);
        EXPECT_EQ(f.pitch, c.pitchAfter) << "case " << i;
        EXPECT_EQ(size, c.size) << "case " << i << ": cs " << c.cs << " layout " << c.layout;
    }
}

TEST(FrameSize, CommonFormatsKeepTheirSizes) {
    const SizeCase cases[] = {
        {5, 3, 720, 576, 0, 720, 622080},
        {5, 2, 720, 576, 720, 720, 622080},
        {6, 3, 720, 576, 720, 720, 622080},
        {6, -1, 10, 10, 10, 10, 150},  // 4:2:0 and 4:1:1: 3/2 base whatever the layout
        {7, 1, 7, 5, 0, 16, 80},       // packed 4:2:2 of width 7
        {7, -1, 8, 4, 0, 16, 64},
        {7, -2, 8, 4, 0, 16, 96},
        {7, 3, 8, 4, 0, 8, 64},
        {7, 4, 8, 4, 0, 8, 96},
        {8, 1, 5, 3, 0, 16, 48},
        {9, 1, 4, 2, 0, 8, 16},
        {11, 1, 720, 576, 0, 2880, 1658880},
        {15, 2, 16, 2, 16, 16, 64},
        {15, 3, 16, 2, 16, 16, 96},
        {12, 3, 4, 4, 4, 4, 48},
        {17, 1, 2, 2, 0, 8, 16},
        {11, 0, 4, 4, 0, 16, 0},              // layout 0: no planes, size 0
        {5, 3, 720, -576, 720, 720, 622080},  // the magnitudes of height and pitch
        {5, 3, 720, 576, -720, -720, 622080},
        {11, 1, 3, -3, -12, -12, 36},
    };
    expectSizes(cases, sizeof cases / sizeof cases[0]);
}

// Where the layout's own arithmetic under-reports, the size covers every
// byte the library's planes reach.
TEST(FrameSize, CoversEveryPlaneTheLibraryDerives) {
    const SizeCase cases[] = {
        {15, 1, 16, 4, 16, 16, 128},  // Block422 layout 1: luma plus a chroma plane of its size
        {7, 2, 8, 4, 0, 16, 128},     // 4:2:2 layout 2: the derived planes end at twice the base
        {5, 4, 8, 4, 8, 8, 96},       // layout 4: the alpha plane starts at 2 x base
        {6, 4, 8, 4, 8, 8, 96},
        {11, 4, 8, 4, 8, 8, 128},     // already beyond 3 x base: unchanged
        {11, -1, 8, 4, 32, 32, 128},  // negative layouts: never a negative product
        {8, -2, 8, 4, 24, 24, 144},
        {11, -3, 8, 4, 32, 32, 128},
    };
    expectSizes(cases, sizeof cases / sizeof cases[0]);
}

TEST(FrameSize, ComputesInSixtyFourBits) {
    const SizeCase cases[] = {
        {5, 3, 40000, 40000, 40000, 40000,
         2400000000u},  // 3 x base overflows 32 bits before the halving
        {11, 1, 16384, 65536, 0, 65536, UINT32_MAX},  // 4 GiB cannot be reported: never less
        {11, 1, 1, INT32_MIN, INT32_MIN, INT32_MIN, UINT32_MAX},
    };
    expectSizes(cases, sizeof cases / sizeof cases[0]);
}

// Separately stored fields: the second field's block starts height x pitch
// after the first, and the size reaches to the end of what that field spans
// in it (layout 4: the alpha lines of both fields after both blocks).
TEST(FrameSize, SeparateFieldsAreTwoBlocks) {
    struct Case {
        int32_t cs, layout, width, height, pitch, fieldOrder;
        uint32_t size;
    } cases[] = {
        {7, 1, 16, 8, 32, 4, 256 + 128},         // Yuy2: a block, then the field's 4 lines
        {7, 1, 16, 8, -32, 6, 256 + 128},        // bottom-up alike
        {7, 1, 16, 8, 32, 2, 256},               // interleaved: the frame's own size
        {7, 3, 16, 8, 16, 5, 128 + 128},         // planar 4:2:2: luma and chroma of the field
        {5, 3, 16, 12, -16, 5, 192 + 96 + 48},   // planar 4:2:0
        {7, 4, 16, 8, 16, 5, 2 * 128 + 2 * 64},  // layout 4: colour blocks, then alpha
        {7, -2, 16, 7, 32, 4, 224 + 96 + 48},    // an odd height: fields of 3 lines
        {15, 1, 16, 8, 16, 6, 128 + 128},        // Block422
    };
    for (const Case& c : cases) {
        FrameDesc f = testing::makeFrameDesc(c.cs, c.layout, c.width, c.height, c.pitch, nullptr,
                                             c.fieldOrder);
        uint32_t size = kUnwritten;
        EXPECT_EQ(TlxFrameSize(&f, &size), 0);
        EXPECT_EQ(size, c.size) << c.cs << "/" << c.layout << " fo " << c.fieldOrder;
    }
}

// A default pitch is worked out in 64 bits; one that does not fit the pitch
// field is refused by every export that would complete it, the pitch left 0
// and nothing written or read, instead of wrapping to a short pitch (0 for a
// Bgra32 width of 2^30).
TEST(FrameSize, DefaultPitchesThatDoNotFitAreRefused) {
    struct Case {
        int32_t cs, width;
    } cases[] = {{11, 1 << 30}, {11, (1 << 30) + 1}, {8, 1431655766}, {7, INT32_MAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "cs " << c.cs << " width " << c.width);
        EXPECT_GT(defaultPitch(c.cs, 1, c.width), INT32_MAX);
        FrameDesc f = testing::makeFrameDesc(c.cs, 1, c.width, 4, 0, kFakeBase);
        uint32_t size = kUnwritten;
        EXPECT_EQ(TlxFrameSize(&f, &size), E_NOTIMPL);
        EXPECT_EQ(size, kUnwritten);
        EXPECT_EQ(TlxFillFrame(&f, 1, 2, 3), E_NOTIMPL);
        EXPECT_EQ(TlxCropFrame(&f, 0, 0, 4, 4), E_NOTIMPL);
        FrameDesc other = testing::makeFrameDesc(c.cs, 1, 4, 4, 0, kFakeBase);
        EXPECT_EQ(TlxConvert(&f, &other, 0), E_NOTIMPL);
        EXPECT_EQ(TlxConvert(&other, &f, 0), E_NOTIMPL);
        EXPECT_EQ(f.pitch, 0);
    }
    // The widest Bgra32 line that fits.
    FrameDesc widest = testing::makeFrameDesc(11, 1, INT32_MAX / 4, 1, 0);
    uint32_t size = 0;
    EXPECT_EQ(TlxFrameSize(&widest, &size), 0);
    EXPECT_EQ(widest.pitch, INT32_MAX / 4 * 4);
    EXPECT_EQ(size, uint32_t(INT32_MAX / 4 * 4));
}

TEST(FrameSize, CompletesThePitchWithoutASize) {
    FrameDesc f = desc(7, 0, 7, 4);
    uint32_t size = kUnwritten;
    EXPECT_EQ(TlxFrameSize(&f, &size), 0);
    EXPECT_EQ(f.pitch, 8);
    EXPECT_EQ(size, kUnwritten);  // 4:2:2 with layout 0 has no size

    FrameDesc g = desc(8, 1, 5, 4);
    EXPECT_EQ(TlxFrameSize(&g, nullptr), 0);
    EXPECT_EQ(g.pitch, 16);

    FrameDesc given = desc(8, 1, 5, 4, 100);
    EXPECT_EQ(TlxFrameSize(&given, &size), 0);
    EXPECT_EQ(given.pitch, 100);
    EXPECT_EQ(size, 400u);
}

TEST(FrameSize, NullFrameIsAPointerError) {
    uint32_t size = kUnwritten;
    EXPECT_EQ(TlxFrameSize(nullptr, &size), E_POINTER);
    EXPECT_EQ(size, kUnwritten);
}

TEST(CompletePlanes, PlanarFrameTopDown) {
    const FrameDesc f = completed(5, 3, 720, 576, 720);
    EXPECT_EQ(bytesBetween(kFakeBase, f.plane1), 414720);
    EXPECT_EQ(bytesBetween(f.plane1, f.plane2), 103680);
}

TEST(CompletePlanes, PlanarFrameBottomUpAddressesEachPlanesTopLine) {
    const FrameDesc f = completed(5, 3, 720, 576, -720);
    EXPECT_EQ(bytesBetween(kFakeBase, f.plane1), 720 + 103680 - 360);
    EXPECT_EQ(bytesBetween(f.plane1, f.plane2), 103680);
}

TEST(CompletePlanes, NegativeHeightDerivesAsItsMagnitude) {
    const FrameDesc up = completed(7, 3, 16, 8, 16);
    const FrameDesc neg = completed(7, 3, 16, -8, 16);
    EXPECT_EQ(neg.plane1, up.plane1);
    EXPECT_EQ(neg.plane2, up.plane2);
    EXPECT_EQ(bytesBetween(kFakeBase, neg.plane1), 128);

    const FrameDesc negUp = completed(5, 3, 16, -8, -16);
    EXPECT_EQ(bytesBetween(kFakeBase, negUp.plane1), 16 + 32 - 8);
}

TEST(CompletePlanes, KeepsWhatTheCallerSet) {
    uint8_t* callerCb = kFakeBase + 1000000;
    FrameDesc f = desc(5, 3, 720, 576, 720);
    f.plane0 = kFakeBase;
    f.plane1 = callerCb;
    completePlanes(&f);
    EXPECT_EQ(f.plane1, callerCb);
    EXPECT_EQ(bytesBetween(callerCb, f.plane2), 103680);

    FrameDesc both = f;
    both.plane2 = kFakeBase + 7;
    completePlanes(&both);
    EXPECT_EQ(both.plane2, kFakeBase + 7);

    const FrameDesc none = completed(5, 0, 720, 576, 720);
    EXPECT_EQ(none.plane1, nullptr);
    EXPECT_EQ(none.plane2, nullptr);
}

TEST(CompletePlanes, PackedLayoutsGetOnlyTheSecondPlane) {
    const FrameDesc block = completed(15, 1, 16, 4, 32);
    EXPECT_EQ(bytesBetween(kFakeBase, block.plane1), 128);
    EXPECT_EQ(block.plane2, nullptr);

    const FrameDesc blockUp = completed(15, 1, 16, 4, -32);
    EXPECT_EQ(bytesBetween(kFakeBase, blockUp.plane1), 32 + 128 - 32);

    // The alpha value of a packed Y, Cb, Cr, A destination stays.
    FrameDesc yuva = desc(17, 1, 4, 4, 16);
    yuva.plane0 = kFakeBase;
    yuva.plane2 = reinterpret_cast<uint8_t*>(uintptr_t{0x80});
    completePlanes(&yuva);
    EXPECT_EQ(bytesBetween(kFakeBase, yuva.plane1), 64);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(yuva.plane2), 0x80u);

    const FrameDesc uyvyAlpha = completed(7, -2, 8, 4, 16);
    EXPECT_EQ(bytesBetween(kFakeBase, uyvyAlpha.plane1), 64);
    EXPECT_EQ(uyvyAlpha.plane2, nullptr);
}

// Its converter reads Cb and Cr through planes 1 and 2 at half the pitch.
TEST(CompletePlanes, Yuv420Layout1GetsAllThreePlanes) {
    const FrameDesc f = completed(5, 1, 720, 576, 720);
    EXPECT_EQ(bytesBetween(kFakeBase, f.plane1), 414720);
    EXPECT_EQ(bytesBetween(f.plane1, f.plane2), 103680);

    const FrameDesc up = completed(5, 1, 720, 576, -720);
    EXPECT_EQ(bytesBetween(kFakeBase, up.plane1), 720 + 103680 - 360);
    EXPECT_EQ(bytesBetween(up.plane1, up.plane2), 103680);
}

TEST(ChromaGeometry, ByColourSpaceAndLayout) {
    struct Case {
        int32_t cs, layout;
        int32_t pitch, rows, luma, chroma;  // for pitch 720 (or -720), height 576, width 720
    } cases[] = {
        {5, 3, 360, 288, 720, 360},  {6, 3, 180, 576, 720, 180},  {7, 3, 360, 576, 720, 360},
        {15, 3, 720, 576, 720, 720}, {15, 1, 720, 576, 720, 720}, {7, 1, 0, 0, 1440, 0},
        {5, 1, 0, 0, 720, 0},        {8, 1, 0, 0, 2160, 0},       {12, 1, 0, 0, 2160, 0},
        {9, 1, 0, 0, 1440, 0},       {11, 1, 0, 0, 2880, 0},      {17, 1, 0, 0, 2880, 0},
        {18, 1, 0, 0, 720, 0},       {11, 3, 0, 0, 720, 720},     {7, -1, 360, 576, 720, 360},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chromaPitch(c.cs, c.layout, 720), c.pitch) << c.cs << "/" << c.layout;
        EXPECT_EQ(chromaPitch(c.cs, c.layout, -720), -c.pitch) << c.cs << "/" << c.layout;
        EXPECT_EQ(chromaRows(c.cs, c.layout, 576), c.rows) << c.cs << "/" << c.layout;
        EXPECT_EQ(lumaLineBytes(c.cs, c.layout, 720), c.luma) << c.cs << "/" << c.layout;
        EXPECT_EQ(chromaLineBytes(c.cs, c.layout, 720), c.chroma) << c.cs << "/" << c.layout;
    }
    EXPECT_EQ(chromaPitch(6, 3, -722), -180);  // truncation toward zero keeps the sign
    EXPECT_EQ(chromaRows(5, 3, 7), 3);
    EXPECT_EQ(chromaLineBytes(6, 3, 7), 1);
}

TEST(PlanarGeometry, FieldChromaPitch) {
    struct Case {
        int32_t cs, bits, divisor, vertical, pitch720;
    } cases[] = {{5, 12, 4, 2, 360}, {6, 12, 4, 1, 180}, {7, 16, 2, 1, 360}, {11, 12, 4, 1, 180}};
    for (const Case& c : cases) {
        FrameDesc f = desc(c.cs, 3, 720, 576, 720);
        const PlanarGeometry g(f);
        EXPECT_EQ(g.bitsPerPixel, c.bits);
        EXPECT_EQ(g.chromaDivisor, c.divisor);
        EXPECT_EQ(g.verticalFactor, c.vertical);
        EXPECT_EQ(g.chromaPitchFor(720), c.pitch720);
        EXPECT_EQ(g.chromaPitchFor(-720), -c.pitch720);
    }
    EXPECT_EQ(PlanarGeometry(desc(5, 3, 1, 1)).chromaPitchFor(INT32_MAX), INT32_MAX / 2);
}

TEST(FrameHelpers, SameSizeAndArithmetic) {
    FrameDesc a = desc(5, 3, 720, 576), b = desc(11, 1, 720, 576), c = desc(5, 3, 720, -576);
    EXPECT_TRUE(sameSize(&a, &b));
    EXPECT_FALSE(sameSize(&a, &c));
    EXPECT_EQ(roundUpToMultiple(301, 2), 302);
    EXPECT_EQ(roundUpToMultiple(300, 4), 300);
    EXPECT_EQ(roundUpToMultiple(17, 0), 17);
    EXPECT_EQ(roundUpToMultiple(int64_t{INT32_MAX}, 4), int64_t{INT32_MAX} + 1);
    EXPECT_EQ(absInt32(-5), 5u);
    EXPECT_EQ(absInt32(INT32_MIN), 0x80000000u);
}

}  // namespace
}  // namespace tlx
