// The floating-point road (path 3): its checks in order, the transform in use
// (the caller's matrix and offsets each where given, else the pair's
// defaults), and the processor class it needs.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cpu/cpu_info.h"
#include "engine/colour_matrix.h"
#include "engine/engine_context.h"
#include "engine/engine_format.h"
#include "engine/roads.h"
#include "kernels/simd/rgb32_yuva32_sse.h"
#include "support/kernel_harness.h"

namespace tlx {
namespace {

using Bytes = std::vector<uint8_t>;

// Fixture that runs the road through roadForPath and compares its bytes with a direct call of the
// kernel on the same random source. Contexts hold raw pointers into src and the test's own
// buffers, so those must outlive the call.
class SseFloatRoad : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip leaves SetUp before src is sized, and gtest then passes over the test body, so
        // no SSE code runs.
        if (!CpuInfo().hasSse()) GTEST_SKIP() << "no SSE on this processor";
        test::Rng rng = test::Rng::forTest();
        src.resize(size_t(kPitch) * kLines);
        rng.fill(src.data(), src.size());
    }
    // The tests lower the processor cap, which outlives the fixture object; without this reset a
    // later test would inherit it.
    void TearDown() override { setCpuClassCapForTests(kCpuSse2); }

    // A line uses 13 * 4 = 52 of its 64 bytes, leaving 12 bytes of padding, and a buffer is 192
    // bytes.
    static constexpr int32_t kWidth = 13, kLines = 3, kPitch = 4 * 16;

    EngineContext context(uint8_t* dst) {
        EngineContext c;
        c.srcPlanes[0] = src.data();
        c.dstPlanes[0] = dst;
        c.srcPitches[0] = c.dstPitches[0] = kPitch;
        c.width = kWidth;
        c.lines = kLines;
        c.srcFormat = kFmtRgb32;
        c.dstFormat = kFmtYuva32;
        return c;
    }
    // The kernel called directly with the given transform.
    Bytes direct(const double m[4][4], const double o[2][4]) {
        // The fill must match the one in the tests' destinations, because whole buffers are
        // compared, padding included.
        Bytes out(src.size(), 0xEE);
        kernRgb32ToYuva32Sse(src.data(), out.data(), kWidth, kLines, kPitch, kPitch, m, o);
        return out;
    }

    Bytes src;
};

TEST_F(SseFloatRoad, OrderOfTheAnswers) {
    Bytes dst(src.size(), 0xEE);
    struct Case {
        const char* what;
        bool noDestination;
        int32_t srcPitch, dstPitch, width, srcFormat, dstFormat, cap;
        int32_t result;
    };
    // The first row is wrong in every respect, and later rows put right what was already checked,
    // so the result shows which check comes first. For example, "negative width" also has formats
    // 5, 5 and a low cap, yet must answer kEngineNegativeWidth.
    const Case cases[] = {
        {"missing plane first", true, 6, kPitch, -1, 5, 5, kCpuMmx, kEngineMissingPlane},
        {"source pitch 6", false, 6, kPitch, -1, 5, 5, kCpuMmx, kEngineBadPitch},
        {"destination pitch 2", false, kPitch, 2, 13, 0, 1, kCpuSse2, kEngineBadPitch},
        {"pitch 4k + 1", false, kPitch + 1, kPitch, 13, 0, 1, kCpuSse2, kEngineBadPitch},
        {"negative width", false, kPitch, kPitch, -1, 5, 5, kCpuMmx, kEngineNegativeWidth},
        {"BT.709 packed YUVA", false, kPitch, kPitch, 13, kFmtRgb32, kFmtYuva32_709, kCpuMmx,
         kEngineUnsupportedPair},
        {"the other way round", false, kPitch, kPitch, 13, kFmtYuva32, kFmtRgb32, kCpuSse2,
         kEngineUnsupportedPair},
        {"integer SSE only", false, kPitch, kPitch, 13, kFmtRgb32, kFmtYuva32, kCpuMmxExt,
         kEngineBadSetting},
    };
    for (const Case& k : cases) {
        EngineContext c = context(dst.data());
        if (k.noDestination) c.dstPlanes[0] = nullptr;
        c.srcPitches[0] = k.srcPitch;
        c.dstPitches[0] = k.dstPitch;
        c.width = k.width;
        c.srcFormat = k.srcFormat;
        c.dstFormat = k.dstFormat;
        setCpuClassCapForTests(k.cap);
        EXPECT_EQ(roadForPath(kPathSseFloat)(c), k.result) << k.what;
    }
    // All the cases share dst, so this one comparison shows that no refused call wrote a byte.
    EXPECT_EQ(dst, Bytes(src.size(), 0xEE));
}

TEST_F(SseFloatRoad, ConvertsOnSseWithTheDefaultsOrTheCallersValues) {
    ColourMatrix m = {};
    ColourOffsets o = {};
    buildMatrixForFormats(m, o, kFmtRgb32, kFmtYuva32);
    const Bytes withDefaults = direct(m, o);
    for (const int32_t cap : {kCpuSse, kCpuSse2}) {
        setCpuClassCapForTests(cap);
        Bytes dst(src.size(), 0xEE);
        EngineContext c = context(dst.data());
        ASSERT_EQ(roadForPath(kPathSseFloat)(c), kEngineDone);
        EXPECT_EQ(dst, withDefaults) << cap;
        // The road stores nothing in the context.
        EXPECT_EQ(c.matrix[0][0], 1.0);
        EXPECT_EQ(c.offsets[1][0], 0.0);
    }

    // A caller matrix without offsets: with the pair's offsets. Row 3 and
    // column 3 play no part.
    const double caller[4][4] = {
        {0.5, 0.25, 0, 9}, {0, 1, 0, -4}, {0.125, 0, 0.75, 2}, {7, 7, 7, 7}};
    // The same matrix with the 9, -4, 2 and the row of sevens neutralised; equal output shows that
    // those values had no effect.
    const double tidy[4][4] = {{0.5, 0.25, 0, 0}, {0, 1, 0, 0}, {0.125, 0, 0.75, 0}, {0, 0, 0, 1}};
    Bytes dst(src.size(), 0xEE);
    // The cap is still kCpuSse2 here, from the last pass of the loop.
    EngineContext c = context(dst.data());
    c.hasUserMatrix = 1;
    std::memcpy(c.matrix, caller, sizeof caller);
    ASSERT_EQ(roadForPath(kPathSseFloat)(c), kEngineDone);
    EXPECT_EQ(dst, direct(tidy, o));

    // Caller offsets without a matrix: with the pair's matrix.
    const double offsets[2][4] = {{-16, 0, 3, 1}, {0.5, 2.5, 0, 9}};
    Bytes other(src.size(), 0xEE);
    // A fresh context also clears hasUserMatrix and the caller's matrix, which would otherwise
    // carry over into this case.
    c = context(other.data());
    c.hasUserOffsets = 1;
    std::memcpy(c.offsets, offsets, sizeof offsets);
    ASSERT_EQ(roadForPath(kPathSseFloat)(c), kEngineDone);
    EXPECT_EQ(other, direct(m, offsets));
}

// A bottom-up picture (pitch -4 x width) is accepted, each line at its pitch.
TEST_F(SseFloatRoad, BottomUpPictures) {
    Bytes dst(src.size(), 0xEE), reference(src.size(), 0xEE);
    // The plane pointer names the first line processed, here at byte 2 * 64 = 128; a pitch of -64
    // then leads to 64 and 0.
    EngineContext c = context(dst.data() + (kLines - 1) * kPitch);
    c.srcPlanes[0] = src.data() + (kLines - 1) * kPitch;
    c.srcPitches[0] = c.dstPitches[0] = -kPitch;
    ASSERT_EQ(roadForPath(kPathSseFloat)(c), kEngineDone);
    EngineContext d = context(reference.data());
    ASSERT_EQ(roadForPath(kPathSseFloat)(d), kEngineDone);
    // Source and destination are both walked backwards, so each line lands at the same place in
    // memory as in the top-down run.
    EXPECT_EQ(dst, reference);
}

}  // namespace
}  // namespace tlx
