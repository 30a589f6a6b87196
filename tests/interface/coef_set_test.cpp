/*
 * Checks the fixed-point words and doubles that buildCoefSet produces for a selector, then the
 * single-colour conversions and matrix read-outs, which work from the selector last stored with
 * TlxSwitchCSCoef. That selector belongs to the calling thread, so a test switches it before
 * converting and the fixture puts it back to 0 afterwards. Doubles are compared for exact
 * equality, and calls that must fail get marked outputs to show that nothing was written.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <thread>

#include "colour/coef_set.h"
#include "platform/library_slots.h"
#include "tlxconv.h"

namespace tlx {
namespace {

// Every test leaves the thread on selector 0.
class CoefTest : public ::testing::Test {
protected:
    // The tests share one thread, so a selector left at 2 would change the bytes the next test
    // expects. The assertion also needs the thread's slot to be in place again.
    void TearDown() override { ASSERT_EQ(TlxSwitchCSCoef(0), 0); }
};

// Lane 0 is the lowest 16 bits, and the cast brings back the sign. The index must stay within 0 to
// 3, since a shift by 64 is undefined.
int16_t lane(uint64_t word, int i) { return static_cast<int16_t>(word >> (16 * i)); }

TEST_F(CoefTest, FixedPointWordsForEverySelector) {
    // One row per selector: six YUV to RGB words, then three RGB to YUV words. The luma factor
    // shows the scaling: 1.164 * 16384 = 19070.98, cut to 19070 = 0x4A7E. Selector 1 divides by
    // 8/7 first and gives 16687 = 0x412F; selector 2 has factor 1.0, hence 0x4000.
    const uint64_t expected[3][9] = {
        {0x4A7E4A7E4A7E4A7E, 0x331240DD331240DD, 0x97EFCF1A97EFCF1B, 0x3312408B3312408B,
         0x97EFCDD297EFCDD3, 0x4A7E4A7E4A7E4A7E, 0x000020E540830C8B, 0xFFFFF687ED611C18,
         0x00001C17E872FB75},
        {0x412F412F412F412F, 0x2CB038CB2CB038CB, 0xA4F1D560A4F1D561, 0x2CB038792CB03879,
         0xA4F1D418A4F1D419, 0x412F412F412F412F, 0x0000259849BA0E56, 0xFFFFF52CEAB8201C,
         0x0000201BE515FACF},
        {0x4000400040004000, 0x32643BB232643BB2, 0xC414E94DC414E94E, 0x32643B6132643B61,
         0xC414E805C414E806, 0x4000400040004000, 0x00001B365B8B093D, 0xFFFFF8AAE7562000,
         0x00001FFFE2EFFD11},
    };
    for (int32_t selector = 0; selector < 3; ++selector) {
        CoefSet set{};
        ASSERT_EQ(buildCoefSet(selector, &set), 0);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(set.yuvToRgbFixed[i], expected[selector][i])
                << "selector " << selector << " word " << i;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(set.rgbToYuvFixed[i], expected[selector][6 + i])
                << "selector " << selector << " row " << i;
    }
}

TEST_F(CoefTest, RgbToYuvRowsReadAsLanesWithTheirBorrows) {
    CoefSet set{};
    buildCoefSet(0, &set);
    // A row is packed as a signed sum, so a negative lane takes one from the lane above it. In the
    // second row -0.148 * 16384 is cut to -2424, but reads as -2425 because the lane below is
    // negative; the empty top lane then reads -1. The luma row is scaled by 32768 instead: 0.257
    // gives 8421.
    const int16_t rows[3][4] = {
        {3211, 16515, 8421, 0}, {7192, -4767, -2425, -1}, {-1163, -6030, 7191, 0}};
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(lane(set.rgbToYuvFixed[r], i), rows[r][i]) << r << "/" << i;
}

TEST_F(CoefTest, DoublesOfTheStudioRangeSets) {
    for (int32_t selector : {0, 1}) {
        // Selector 1 stretches the RGB to YUV factors by 8/7 and shrinks the inverse ones by the
        // same amount.
        const double s = selector == 1 ? 8.0 / 7.0 : 1.0;
        CoefSet set{};
        buildCoefSet(selector, &set);
        EXPECT_EQ(set.chromaScale, s);
        EXPECT_EQ(set.lumaScale, s);
        // Rows are Y, Cr, Cb and columns R, G, B. The matrix read-out further down has another
        // order: Cb, Y, Cr by B, G, R.
        const double rgbToYuv[9] = {0.257 * s,  0.504 * s,  0.098 * s,  0.439 * s, -0.368 * s,
                                    -0.071 * s, -0.148 * s, -0.291 * s, 0.439 * s};
        // Some factors are multiplied by the reciprocal and others divided by s. The two can
        // differ in the last bit, which an exact comparison would notice.
        const double inv = 1.0 / s;
        const double yuvToRgb[9] = {2.017 * inv,  1.164 / s, 0.0,       -0.392 * inv, 1.164 / s,
                                    -0.813 * inv, 0.0,       1.164 / s, 1.596 * inv};
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(set.rgbToYuv[i], rgbToYuv[i]) << selector << "/" << i;
            EXPECT_EQ(set.yuvToRgb[i], yuvToRgb[i]) << selector << "/" << i;
        }
    }
    CoefSet scaled{};
    buildCoefSet(1, &scaled);
    EXPECT_EQ(scaled.chromaScale, 1.1428571428571428);
}

TEST_F(CoefTest, Bt709SetLeavesTheScalesAlone) {
    CoefSet set{};
    // Impossible scales serve as markers: selector 2 writes neither field, so a set reused after
    // selector 1 would still hold 8/7 in both.
    set.chromaScale = -3.0;
    set.lumaScale = -4.0;
    EXPECT_EQ(buildCoefSet(2, &set), 0);
    EXPECT_EQ(set.chromaScale, -3.0);
    EXPECT_EQ(set.lumaScale, -4.0);
    const double rgbToYuv[9] = {0.2126,
                                0.7152,
                                0.0722,
                                0.5,
                                -0.4541529083058166,
                                -0.04584709169418339,
                                -0.11457210605733995,
                                -0.3854278939426601,
                                0.5};
    // The luma factor is 1.0, so nothing stretches 16..235 to the full range. The chroma factors
    // follow from the luma weights: 2 * (1 - 0.0722) = 1.8556 and 2 * (1 - 0.2126) = 1.5748.
    const double yuvToRgb[9] = {1.8556,        1.0, 0.0, -0.1873242729, 1.0,
                                -0.4681242729, 0.0, 1.0, 1.5748};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(set.rgbToYuv[i], rgbToYuv[i]) << i;
        EXPECT_EQ(set.yuvToRgb[i], yuvToRgb[i]) << i;
    }
}

TEST_F(CoefTest, UnknownSelectorsBuildTheDefaultSet) {
    CoefSet zero{}, seven{}, negative{};
    buildCoefSet(0, &zero);
    buildCoefSet(7, &seven);
    buildCoefSet(-1, &negative);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(seven.yuvToRgbFixed[i], zero.yuvToRgbFixed[i]);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(negative.rgbToYuv[i], zero.rgbToYuv[i]);

    // Stored unchanged, read back as the default.
    ASSERT_EQ(TlxSwitchCSCoef(7), 0);
    uint8_t r = 255, g = 255, b = 255;
    ASSERT_EQ(Tlx_RGB_YUV(&r, &g, &b), 0);
    EXPECT_EQ(g, 235);
}

// Bytes in the converter's argument order. Tlx_RGB_YUV takes R, G, B and leaves Cr, Y, Cb, while
// Tlx_YUV_RGB takes Cb, Y, Cr and leaves R, G, B, so feeding one's result straight to the other
// swaps the chroma.
struct Triple {
    uint8_t a, b, c;
};
struct ColourCase {
    int32_t selector;
    Triple in, out;
};

// Each case converted in place under its selector.
template <size_t N>
void expectColours(int32_t (*convert)(uint8_t*, uint8_t*, uint8_t*), const ColourCase (&cases)[N]) {
    for (const ColourCase& c : cases) {
        ASSERT_EQ(TlxSwitchCSCoef(c.selector), 0);
        // Converts a copy, because the call overwrites its three inputs and the failure message
        // still needs them.
        Triple t = c.in;
        ASSERT_EQ(convert(&t.a, &t.b, &t.c), 0);
        EXPECT_EQ(t.a, c.out.a) << "selector " << c.selector << " in " << int(c.in.a) << ","
                                << int(c.in.b) << "," << int(c.in.c);
        EXPECT_EQ(t.b, c.out.b);
        EXPECT_EQ(t.c, c.out.c);
    }
}

TEST_F(CoefTest, RgbToYuvSingleColours) {
    // Red under selector 0 has luma 0.257 * 255 + 16 = 81.5, rounded to 82. Under selector 2 its
    // Cr would be 255.5 and is held at 240, and white's luma of 271 is held at 235.
    const ColourCase cases[] = {
        {0, {255, 255, 255}, {128, 235, 128}}, {0, {0, 0, 0}, {128, 16, 128}},
        {0, {255, 0, 0}, {240, 82, 90}},       {0, {0, 0, 255}, {110, 41, 240}},
        {2, {255, 0, 0}, {240, 70, 99}},       {2, {255, 255, 255}, {128, 235, 128}},
        {1, {0, 0, 0}, {128, 16, 128}},  // the bounds hold whatever the scale
        {1, {255, 255, 255}, {128, 235, 128}},
    };
    expectColours(Tlx_RGB_YUV, cases);
}

TEST_F(CoefTest, YuvToRgbSingleColours) {
    // White shows the luma factor: 235 - 16 = 219 becomes 255 with 1.164, 223 with 1.0185 and
    // stays 219 with 1.0. For all-zero input only green ends above zero: -18.6 + 50.2 + 104.1
    // gives 136.
    const ColourCase cases[] = {
        {0, {128, 235, 128}, {255, 255, 255}}, {0, {128, 16, 128}, {0, 0, 0}},
        {0, {90, 81, 240}, {254, 0, 0}},       {1, {128, 235, 128}, {223, 223, 223}},
        {2, {128, 235, 128}, {219, 219, 219}}, {0, {0, 0, 0}, {0, 136, 0}},
        {0, {255, 255, 255}, {255, 125, 255}},
    };
    expectColours(Tlx_YUV_RGB, cases);
}

TEST_F(CoefTest, NullBytePointersWriteNothing) {
    uint8_t a = 1, c = 3;
    EXPECT_EQ(Tlx_RGB_YUV(&a, nullptr, &c), E_POINTER);
    EXPECT_EQ(Tlx_YUV_RGB(nullptr, &a, &c), E_POINTER);
    EXPECT_EQ(Tlx_YUV_RGB(&a, &c, nullptr), E_POINTER);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(c, 3);
}

TEST_F(CoefTest, ReadOutMatricesFollowTheSelector) {
    // Left uninitialised, so the comparisons rely on the read-out filling all sixteen elements,
    // including the padding row and column.
    double m[16];
    ASSERT_EQ(Tlx_ReadCoef_RGBYUV(m), 0);
    const double cbRow[4] = {0.439, -0.291, -0.148, 0.0};
    const double yRow[4] = {0.098, 0.504, 0.257, 0.0};
    const double crRow[4] = {-0.071, -0.368, 0.439, 0.0};
    const double aRow[4] = {0.0, 0.0, 0.0, 1.0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m[i], cbRow[i]);
        EXPECT_EQ(m[4 + i], yRow[i]);
        EXPECT_EQ(m[8 + i], crRow[i]);
        EXPECT_EQ(m[12 + i], aRow[i]);
    }
    ASSERT_EQ(TlxSwitchCSCoef(2), 0);
    ASSERT_EQ(Tlx_ReadCoef_YUVRGB(m), 0);
    const double expected[16] = {1.8556, 1.0, 0.0,    0.0, -0.1873242729, 1.0, -0.4681242729, 0.0,
                                 0.0,    1.0, 1.5748, 0.0, 0.0,           0.0, 0.0,           1.0};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], expected[i]) << i;
}

TEST_F(CoefTest, NullMatrixIsAPointerError) {
    EXPECT_EQ(Tlx_ReadCoef_RGBYUV(nullptr), E_POINTER);
    EXPECT_EQ(Tlx_ReadCoef_YUVRGB(nullptr), E_POINTER);
}

TEST_F(CoefTest, EachThreadHasItsOwnSelector) {
    ASSERT_EQ(TlxSwitchCSCoef(2), 0);
    Triple other{255, 0, 0};
    int32_t otherResult = -1;
    // Joining within the same statement keeps the captured locals alive and makes the results
    // visible before they are read.
    std::thread([&] { otherResult = Tlx_RGB_YUV(&other.a, &other.b, &other.c); }).join();
    EXPECT_EQ(otherResult, 0);
    EXPECT_EQ(other.b, 82);  // a new thread starts on the studio-range set
    Triple mine{255, 0, 0};
    ASSERT_EQ(Tlx_RGB_YUV(&mine.a, &mine.b, &mine.c), 0);
    EXPECT_EQ(mine.b, 70);
}

// Without the thread's slot nothing can be read or stored, and nothing is
// written.
TEST_F(CoefTest, MissingSlotFailsEveryUser) {
    const platform::SlotIndex saved = platform::coefSelectorSlot;
    platform::coefSelectorSlot = platform::kNoSlot;
    CoefSet set{};
    set.lumaScale = 9.0;
    Triple t{1, 2, 3};
    double m[16] = {5.0};
    // The results are only collected here and checked once the slot is back, so no assertion runs
    // while it is missing. The exported calls and getThreadCoefSet must all fail alike.
    const int32_t results[] = {getThreadCoefSet(&set),        TlxSwitchCSCoef(1),
                               Tlx_RGB_YUV(&t.a, &t.b, &t.c), Tlx_YUV_RGB(&t.a, &t.b, &t.c),
                               Tlx_ReadCoef_RGBYUV(m),        Tlx_ReadCoef_YUVRGB(m)};
    platform::coefSelectorSlot = saved;
    for (int32_t r : results) EXPECT_EQ(r, E_FAIL);
    EXPECT_EQ(set.lumaScale, 9.0);
    EXPECT_EQ(t.a, 1);
    EXPECT_EQ(t.b, 2);
    EXPECT_EQ(t.c, 3);
    EXPECT_EQ(m[0], 5.0);
}

}  // namespace
}  // namespace tlx
