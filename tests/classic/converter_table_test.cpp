/*
 * Pins down the contents of the converter table, a grid of functions indexed by quality class,
 * source format and destination format. Class 0 is compared with a written-out map of its filled
 * cells, and selected cells with the exact function they must hold. Class 1 is then checked
 * against class 0, and class 2 against class 1 plus a list of replacements, so a change in class 0
 * carries through to the others. The last tests cover the mapping from quality to class and the
 * helpers that fill, copy and clear a plane.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>

#include "classic/converter_table.h"
#include "classic/engine_bridge.h"

namespace tlx {
namespace {

// An empty cell holds notImplementedConverter, not null. A null cell would count as filled here,
// which is why a separate test rules null out.
bool filled(int32_t cls, int32_t s, int32_t d) {
    return converterFor(cls, s, d) != &notImplementedConverter;
}

TEST(ConverterTable, EveryCellHoldsAConverter) {
    for (int32_t cls = 0; cls < kQualityClassCount; ++cls)
        for (int32_t s = 0; s < kFormatIndexCount; ++s)
            for (int32_t d = 0; d < kFormatIndexCount; ++d)
                ASSERT_NE(converterFor(cls, s, d), nullptr);
}

// Checks both directions: a converter missing from a listed cell fails, and so does one present in
// an unlisted cell.
TEST(ConverterTable, Class0HasItsCellsWhereTheFormatsHaveConverters) {
    // The destinations of every source row that has converters.
    const std::set<int32_t> rows[kFormatIndexCount] = {
        /* 0 */ {0, 2, 3, 6, 7, 8, 9, 11, 12, 13, 15},
        /* 1 */ {2, 3, 6, 7, 8, 9, 11, 12, 13, 15},
        /* 2 */ {0, 3, 6, 7, 8, 9, 11, 12, 13, 15},
        /* 3 */ {0, 2, 3, 6, 7, 8, 9, 12, 13, 14, 15},
        /* 4 */ {7},
        /* 5 */ {},
        /* 6 */ {0, 3, 6, 7, 8, 9, 15},
        /* 7 */ {0, 1, 2, 3, 6, 7, 8, 9, 12, 13, 14},
        /* 8 */ {0, 3, 6, 7, 8, 9, 14, 15},
        /* 9 */ {0, 1, 2, 6, 7, 8, 9, 13, 14},
        /* 10, 11, 12 */ {},
        {},
        {},
        /* 13 */ {3, 7, 8, 14},
        /* 14 */ {3, 7, 8, 9, 13},
        /* 15 */ {0, 3, 6, 8},
        /* 16..19 */ {},
        {},
        {},
        {},
    };
    int total = 0, outsideRow1 = 0;
    for (int32_t s = 0; s < kFormatIndexCount; ++s)
        for (int32_t d = 0; d < kFormatIndexCount; ++d) {
            EXPECT_EQ(filled(0, s, d), rows[s].count(d) == 1) << "[" << s << "][" << d << "]";
            total += filled(0, s, d);
            outsideRow1 += s != 1 && filled(0, s, d);
        }
    // The row sizes add up to 11 + 10 + 10 + 11 + 1 + 7 + 11 + 8 + 9 + 4 + 5 + 4 = 91, and without
    // the 10 of row 1 to 81. Adding or removing a converter means changing its row and these
    // totals together.
    EXPECT_EQ(total, 91);
    EXPECT_EQ(outsideRow1, 81);
}

// Several cells share a function, so the format indices alone do not tell which one to expect:
// [0][7] and [4][7] hold the same converter while [1][7] has its own, yet [1][8] uses the one
// without Twin in its name.
TEST(ConverterTable, CellsNameTheirConverters) {
    struct Case {
        int32_t s, d;
        ConverterFn fn;
    } cases[] = {
        {0, 0, copyPlanar420},
        {0, 7, convPlanar420ToBgra},
        {4, 7, convPlanar420ToBgra},
        {1, 6, convPlanar420TwinToYuy2},
        {1, 7, convPlanar420TwinToBgra},
        {1, 9, convPlanar420TwinToBgr24},
        {1, 8, convPlanar420ToUyvy},
        {0, 13, convToPlanar422Alpha},
        {9, 13, convToPlanar422Alpha},
        {3, 14, convToUyvyAlpha},
        {8, 14, convToUyvyAlpha},
        {9, 14, convToUyvyAlpha},
        {6, 0, convPackedToPlanarViaEngine},
        {8, 8, convPackedToPlanarViaEngine},
        {6, 7, yuvToRgbViaEngine},
        {8, 9, yuvToRgbViaEngine},
        {7, 8, rgbToYuvViaEngine},
        {7, 12, rgbToYuvViaEngine},
        {9, 6, rgbToYuvViaEngine},
        {7, 1, convBgraToPlanar420},
        {9, 1, convBgr24ToPlanar420},
        {6, 8, swapYuy2Uyvy},
        {8, 6, swapYuy2Uyvy},
        {14, 9, dropAlphaPlane},
        {14, 13, convUyvyAlphaToPlanar422Alpha},
        {15, 8, convYuv444ToUyvy},
        {2, 6, convPlanar411ToYuy2},
        {13, 14, convPlanar422AlphaToUyvyAlpha},
    };
    // Class 1 is looked up as well, since it must hold the same functions as class 0.
    for (const Case& c : cases)
        for (int32_t cls : {0, 1})
            EXPECT_EQ(converterFor(cls, c.s, c.d), c.fn) << "[" << c.s << "][" << c.d << "]";
}

TEST(ConverterTable, Class1CopiesClass0AndClass2ReplacesTheHqCells) {
    struct Case {
        int32_t s, d;
        ConverterFn fn;
    } replaced[] = {
        {0, 15, convPlanar420ToYuvaHq}, {1, 15, convPlanar420ToYuvaHq},
        {0, 7, convPlanar420ToBgraHq},  {1, 7, convPlanar420ToBgraHq},
        {2, 6, convPlanar411ToYuy2Hq},  {2, 8, convPlanar411ToUyvyHq},
        {0, 6, convPlanar420ToYuy2Hq},  {1, 6, convPlanar420ToYuy2Hq},
        {0, 8, convPlanar420ToUyvyHq},  {1, 8, convPlanar420ToUyvyHq},
        {2, 15, convPlanar411ToYuva},
    };
    // Null can mean "not replaced" because no cell of the table may be null.
    auto replacement = [&](int32_t s, int32_t d) -> ConverterFn {
        for (const Case& c : replaced)
            if (c.s == s && c.d == d) return c.fn;
        return nullptr;
    };
    for (int32_t s = 0; s < kFormatIndexCount; ++s)
        for (int32_t d = 0; d < kFormatIndexCount; ++d) {
            EXPECT_EQ(converterFor(1, s, d), converterFor(0, s, d)) << "[" << s << "][" << d << "]";
            const ConverterFn hq = replacement(s, d);
            // For example, [0][7] must hold convPlanar420ToBgraHq, while [0][9] is not in the list
            // and must equal its class 1 cell.
            EXPECT_EQ(converterFor(2, s, d), hq ? hq : converterFor(1, s, d))
                << "[" << s << "][" << d << "]";
        }
    // 4:2:0 layout 1 keeps its class-0 converter in class 2.
    EXPECT_EQ(converterFor(2, 4, 7), convPlanar420ToBgra);
}

// Mixes wholly empty source rows, such as 5 and 12, with gaps in rows that are otherwise well
// filled, such as [0][1] and [3][11]. The class 2 replacements must not fill any of these either.
TEST(ConverterTable, PairsWithoutConverterInAnyClass) {
    struct Case {
        int32_t s, d;
    } cases[] = {{3, 11}, {7, 10}, {12, 7}, {19, 0}, {0, 19}, {5, 7}, {0, 4}, {0, 1}, {6, 1}};
    for (const Case& c : cases)
        for (int32_t cls = 0; cls < kQualityClassCount; ++cls)
            EXPECT_FALSE(filled(cls, c.s, c.d)) << cls << " [" << c.s << "][" << c.d << "]";
    // Column 11 does have converters for other sources, so the gap at [3][11] belongs to that pair
    // and not to the destination.
    EXPECT_TRUE(filled(0, 0, 11));
    EXPECT_TRUE(filled(2, 2, 11));
}

// Class 1 covers 5000 to 7500 with both ends included. Values outside 0 to 10000 are not refused:
// they fall into class 0 or class 2, down to INT32_MIN and up to INT32_MAX.
TEST(QualityClass, Boundaries) {
    struct Case {
        int32_t quality, cls;
    } cases[] = {{7500, 1}, {7501, 2},  {5000, 1},      {4999, 0},     {-1, 0},
                 {0, 0},    {10000, 2}, {INT32_MIN, 0}, {INT32_MAX, 2}};
    for (const Case& c : cases) EXPECT_EQ(qualityClass(c.quality), c.cls) << c.quality;
}

TEST(ConverterPlanes, ClearAndCopy) {
    // Static storage starts zeroed and keeps the two planes off the stack.
    static ConverterPlane a, b;
    fillQuality0Table(a);
    copyConverterPlane(b, a);
    for (int32_t s = 0; s < kFormatIndexCount; ++s)
        for (int32_t d = 0; d < kFormatIndexCount; ++d) ASSERT_EQ(b[s][d], a[s][d]);
    // Clearing b after the copy means that real converters have to be overwritten, and with
    // notImplementedConverter rather than null.
    clearConverterPlane(b);
    for (int32_t s = 0; s < kFormatIndexCount; ++s)
        for (int32_t d = 0; d < kFormatIndexCount; ++d)
            ASSERT_EQ(b[s][d], &notImplementedConverter);
    FrameDesc f{};
    EXPECT_EQ(notImplementedConverter(&f, &f), E_NOTIMPL);
    // Null descriptors give the same result, so this converter must not look into its arguments.
    EXPECT_EQ(notImplementedConverter(nullptr, nullptr), E_NOTIMPL);
}

}  // namespace
}  // namespace tlx
