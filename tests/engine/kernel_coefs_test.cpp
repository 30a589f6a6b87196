/*
 * Checks how a colour matrix and two rows of offsets become the block of 16-bit words that the
 * kernels read. Matrix entries are scaled by 8192 and rounded, offsets are scaled by factors that
 * depend on the format pair and truncated, and six pairs hold their coefficients transposed. Most
 * tests fill a Fields, pass its arrays to buildKernelCoefs, then look at both the block and the
 * arrays, because parts the caller did not supply are overwritten there with the pair's defaults.
 * Range checking comes before any write, so a declined transform must leave both sides as they
 * were.
 */
#include "engine/kernel_coefs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace tlx {
namespace {

using Words4 = int16_t[4][4];
using Row4 = int16_t[4];

// Labels a failure with its format codes, so source 6 into destination 0 reads "6>0".
std::string pairName(int32_t s, int32_t d) { return std::to_string(s) + ">" + std::to_string(d); }

// The context fields the block is built from, as a fresh context holds them.
struct Fields {
    // Identity and zero offsets fit the words of every pair, so a test can change one entry and
    // know that this entry alone decides the outcome.
    ColourMatrix matrix = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    ColourOffsets offsets = {};
};

// Taking the arrays by reference keeps their 4x4 extent in the type, so an array of another shape
// does not compile.
void expectWords(const Words4& got, const Words4& want, const std::string& what) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(got[r][c], want[r][c]) << what << " [" << r << "][" << c << "]";
}

void expectRow(const Row4& got, const Row4& want, const std::string& what) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(got[c], want[c]) << what << " [" << c << "]";
}

// The paired rows repeat the plain ones.
void expectPaired(const KernelCoefs& k, const std::string& what) {
    // Each paired row is the four-word row twice over: columns 4 to 7 must equal columns 0 to 3,
    // hence the index modulo 4.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c) EXPECT_EQ(k.coefPaired[r][c], k.coef[r][c % 4]) << what;
    for (int c = 0; c < 8; ++c) {
        // Row 0 of the paired offsets belongs to the pre offsets and row 1 to the post offsets.
        EXPECT_EQ(k.offsetPaired[0][c], k.preOffset[c % 4]) << what;
        EXPECT_EQ(k.offsetPaired[1][c], k.postOffset[c % 4]) << what;
    }
}

// Builds with both caller flags false, so the pair's defaults land in the block and also in f,
// which callers may inspect afterwards.
KernelCoefs buildDefault(int32_t s, int32_t d, Fields& f) {
    KernelCoefs k;
    // The block starts out as a non-zero pattern, so a word the builder forgets to write shows up
    // as garbage instead of passing as a zero.
    std::memset(&k, 0xA5, sizeof k);
    EXPECT_TRUE(buildKernelCoefs(s, d, false, f.matrix, false, f.offsets, k)) << pairName(s, d);
    return k;
}

// ---- worked examples --------------------------------------------------------------

TEST(KernelCoefs, WorkedExamples) {
    // Offsets show the scale at work: the default 128.5 becomes 128 with a post scale of 1 (0 into
    // 2) but 2056 with a post scale of 16 (0 into 1). An empty coef means that the row checks
    // offsets alone.
    const struct {
        int32_t src, dst;
        Words4 coef;
        Row4 pre, post;
    } cases[] = {
        {0,
         2,
         {{3598, -2384, -1214, 0}, {802, 4130, 2104, 0}, {-586, -3012, 3598, 0}, {0, 0, 0, 8192}},
         {0, 0, 0, 0},
         {128, 16, 128, 0}},
        {0,
         1,
         {{3598, -2384, -1214, 0}, {802, 4130, 2104, 0}, {-586, -3012, 3598, 0}, {0, 0, 0, 8192}},
         {0, 0, 0, 0},
         {2056, 264, 2056, 8}},
        {2,
         0,
         {{16526, 9538, 0, 0}, {-3210, 9538, -6660, 0}, {0, 9538, 13074, 0}, {0, 0, 0, 8192}},
         {-16384, -2048, -16384, 0},
         {8, 8, 8, 8}},
        {6,
         0,
         {{16526, -3210, 0, 0}, {9538, 9538, 9538, 0}, {0, -6660, 13074, 0}, {0, 0, 0, 8192}},
         {-2048, -256, -2048, 0},
         {8, 8, 8, 8}},
        // The generic 32-bit pairs into 709 carry the same offset words as into 601.
        {0, 31, {}, {0, 0, 0, 0}, {2056, 264, 2056, 8}},
        {5, 31, {}, {-2048, -2048, -2048, 0}, {2056, 264, 2056, 8}},
        {5, 1, {}, {-2048, -2048, -2048, 0}, {2056, 264, 2056, 8}},
    };
    for (const auto& c : cases) {
        Fields f;
        const KernelCoefs k = buildDefault(c.src, c.dst, f);
        const std::string what = pairName(c.src, c.dst);
        // Every matrix spelled out in the table has 8192 in its last corner, so a zero there marks
        // a row without expected coefficients.
        if (c.coef[3][3] != 0) expectWords(k.coef, c.coef, what + " coef");
        expectRow(k.preOffset, c.pre, what + " preOffset");
        expectRow(k.postOffset, c.post, what + " postOffset");
        expectPaired(k, what);
    }
    // Pair 6 into 0 is transposed in the words: coef[1][0] is 9538, twice the 4769 found at
    // matrix[0][1], while matrix[0][2] is 0 like coef[2][0].
    Fields f;
    const KernelCoefs k = buildDefault(6, 0, f);
    EXPECT_EQ(k.matrix[0][0] * 4096, 8263.0);  // the doubles stay untransposed
    EXPECT_EQ(k.matrix[0][1] * 4096, 4769.0);
    EXPECT_EQ(k.matrix[0][2], 0.0);
}

// ---- every pair with defaults ------------------------------------------------------

TEST(KernelCoefs, DefaultsOfEveryPair) {
    // Default matrices are multiples of 1/4096, so every word is exactly twice
    // a numerator; the six planar pairs into RGB32 hold the transpose; the
    // defaults go back into the context untransposed, as the doubles are.
    std::vector<int32_t> codes;
    for (int32_t c = 0; c <= 32; ++c) codes.push_back(c);
    for (int32_t c : {40, 41, 42, 100}) codes.push_back(c);
    for (int32_t s : codes)
        for (int32_t d : codes) {
            if (s == d) continue;
            const std::string what = pairName(s, d);
            // The flat form is the reference: dm is row-major, dof holds the four pre offsets
            // first and the four post offsets after them.
            double dm[16], dof[8];
            buildFlatMatrixForFormats(dm, dof, s, d);
            Fields f;
            const KernelCoefs k = buildDefault(s, d, f);
            // Three sources times two destinations give the six transposed pairs; the list is
            // written out here so that isTransposedCoefPair is tested against something
            // independent.
            const bool t = (s == 6 || s == 8 || s == 9) && (d == 0 || d == 5);
            ASSERT_EQ(isTransposedCoefPair(s, d), t) << what;
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) {
                    const double e = dm[r * 4 + c];
                    ASSERT_EQ(f.matrix[r][c], e) << what;
                    ASSERT_EQ(k.matrix[r][c], e) << what;
                    // Comparing doubles exactly is sound because scaling by a power of two loses
                    // nothing and these products are whole numbers.
                    ASSERT_EQ(double(t ? k.coef[c][r] : k.coef[r][c]), 8192.0 * e) << what;
                }
            const KernelScaleWords sw = kernelScaleWords(s, d);
            for (int c = 0; c < 4; ++c) {
                ASSERT_EQ(f.offsets[0][c], dof[c]) << what;
                ASSERT_EQ(f.offsets[1][c], dof[4 + c]) << what;
                ASSERT_EQ(k.offsets[0][c], dof[c]) << what;
                ASSERT_EQ(k.offsets[1][c], dof[4 + c]) << what;
                // Offsets drop their fraction toward zero after scaling, unlike matrix entries,
                // which are rounded.
                ASSERT_EQ(k.preOffset[c], int16_t(std::trunc(dof[c] * sw.pre))) << what;
                ASSERT_EQ(k.postOffset[c], int16_t(std::trunc(dof[4 + c] * sw.post))) << what;
            }
            expectPaired(k, what);
            // Stored defaults must themselves pass the range check, or handing them back as a
            // caller's transform would be declined.
            ASSERT_TRUE(callerTransformFits(s, d, &f.matrix, &f.offsets)) << what;
        }
}

// Sweeps all 43 x 43 pairs, equal codes included, so a pair wrongly moved into or out of a family
// is caught as well as a wrong factor.
TEST(KernelCoefs, ScaleWordsPerKernelFamily) {
    const std::vector<std::pair<int32_t, int32_t>> by16 = {{6, 0}, {6, 5}, {8, 0},
                                                           {8, 5}, {9, 0}, {9, 5}};
    // These pairs keep the pre scale of 128 but take their post offsets unscaled; a pair in
    // neither list gets 128 and 16.
    const std::vector<std::pair<int32_t, int32_t>> by128And1 = {
        {0, 2},   {0, 7},  {0, 11},  {0, 12},  {0, 16},  {0, 17},  {0, 26},
        {0, 27},  {0, 28}, {2, 26},  {5, 2},   {5, 11},  {5, 12},  {5, 16},
        {5, 17},  {5, 26}, {5, 27},  {5, 28},  {10, 2},  {10, 7},  {10, 11},
        {10, 26}, {14, 2}, {14, 16}, {14, 17}, {14, 26}, {14, 27}, {26, 2},
    };
    auto in = [](const std::vector<std::pair<int32_t, int32_t>>& l, int32_t s, int32_t d) {
        for (const auto& p : l)
            if (p.first == s && p.second == d) return true;
        return false;
    };
    for (int32_t s = 0; s <= 42; ++s)
        for (int32_t d = 0; d <= 42; ++d) {
            const KernelScaleWords w = kernelScaleWords(s, d);
            // The first list decides both factors; the second affects the post factor alone.
            const uint32_t pre = in(by16, s, d) ? 16 : 128;
            const uint32_t post = in(by16, s, d) ? 16 : in(by128And1, s, d) ? 1 : 16;
            ASSERT_EQ(w.pre, pre) << pairName(s, d);
            ASSERT_EQ(w.post, post) << pairName(s, d);
        }
}

// ---- caller transforms -------------------------------------------------------------

TEST(KernelCoefs, CallerMatrixOnly) {
    Fields f;
    // Entries are chosen around the rounding rule: 0.5 / 8192 scales to exactly 0.5, and 1.25 and
    // -3.5 scale to the whole numbers 10240 and -28672.
    ColourMatrix user = {
        {0.5 / 8192, 1.25, 0, 0}, {-0.5 / 8192, 1, 0, 0}, {0, 0, -3.5, 0}, {0, 0, 0, 1}};
    std::memcpy(f.matrix, user, sizeof user);
    KernelCoefs k;
    ASSERT_TRUE(buildKernelCoefs(0, 2, true, f.matrix, false, f.offsets, k));
    EXPECT_EQ(k.coef[0][0], 1);  // t = 0.5 rounds away from zero
    EXPECT_EQ(k.coef[1][0], -1);
    EXPECT_EQ(k.coef[0][1], 10240);
    EXPECT_EQ(k.coef[2][2], -28672);
    EXPECT_EQ(std::memcmp(f.matrix, user, sizeof user), 0);  // the caller's matrix stays
    EXPECT_EQ(std::memcmp(k.matrix, user, sizeof user), 0);
    EXPECT_EQ(f.offsets[1][0], 128.5);  // default offsets stored back
    EXPECT_EQ(k.offsets[1][1], 16.5);
    // The post scale is 1 for this pair, so the defaults 128.5, 16.5 and 0.5 lose their halves.
    const Row4 post = {128, 16, 128, 0};
    expectRow(k.postOffset, post, "post");
    expectPaired(k, "caller matrix");
}

TEST(KernelCoefs, CallerOffsetsOnly) {
    Fields f;
    // Fractions close to one tell truncation from rounding and from flooring: -128.9 * 128 is
    // -16499.2 and gives -16499, and -0.99 gives 0 where flooring would give -1.
    const ColourOffsets user = {{-128.9, 0, 0, 0}, {16.99, -0.99, 0, 0}};
    std::memcpy(f.offsets, user, sizeof user);
    KernelCoefs k;
    ASSERT_TRUE(buildKernelCoefs(0, 2, false, f.matrix, true, f.offsets, k));  // scale (128, 1)
    EXPECT_EQ(k.preOffset[0], -16499);  // truncated, no rounding term
    EXPECT_EQ(k.postOffset[0], 16);
    EXPECT_EQ(k.postOffset[1], 0);
    EXPECT_EQ(std::memcmp(f.offsets, user, sizeof user), 0);
    EXPECT_EQ(std::memcmp(k.offsets, user, sizeof user), 0);
    EXPECT_EQ(k.coef[0][0], 3598);  // default matrix, stored back
    EXPECT_EQ(f.matrix[0][0] * 4096, 1799.0);
}

TEST(KernelCoefs, CallerMatrixAndOffsetsLeaveTheContextAlone) {
    Fields f;
    // The single off-diagonal entry makes the matrix asymmetric, so its place in the words reveals
    // whether the transpose happened.
    const ColourMatrix um = {{2, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0.25, 0, 0, 1}};
    const ColourOffsets uo = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    std::memcpy(f.matrix, um, sizeof um);
    std::memcpy(f.offsets, uo, sizeof uo);
    KernelCoefs k;
    ASSERT_TRUE(
        buildKernelCoefs(6, 5, true, f.matrix, true, f.offsets, k));  // transposed, (16, 16)
    EXPECT_EQ(std::memcmp(f.matrix, um, sizeof um), 0);
    EXPECT_EQ(std::memcmp(f.offsets, uo, sizeof uo), 0);
    EXPECT_EQ(k.coef[0][0], 16384);
    EXPECT_EQ(k.coef[0][3], 2048);  // entry [3][0], transposed
    EXPECT_EQ(k.coef[3][0], 0);
    // Both scales are 16 here, so offsets 1 to 8 become 16 to 128 in steps of 16.
    const Row4 pre = {16, 32, 48, 64}, post = {80, 96, 112, 128};
    expectRow(k.preOffset, pre, "pre");
    expectRow(k.postOffset, post, "post");
    EXPECT_EQ(std::memcmp(k.matrix, um, sizeof um), 0);
    EXPECT_EQ(std::memcmp(k.offsets, uo, sizeof uo), 0);
}

TEST(KernelCoefs, TransposedPairStoresTheDefaultRowByRow) {
    Fields f;
    const KernelCoefs k = buildDefault(6, 5, f);
    EXPECT_EQ(std::memcmp(f.matrix, k.matrix, sizeof f.matrix), 0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(double(k.coef[c][r]), 8192 * f.matrix[r][c]);
    // Guards the loop above: were the default symmetric, a missing transpose would go unnoticed.
    EXPECT_NE(k.coef[0][1], k.coef[1][0]);
}

// Calls fillKernelCoefs directly, which has no range check, so 4.0 * 8192 = 32768 wraps to -32768
// while -4.0 reaches the same word without wrapping.
TEST(KernelCoefs, FillKeepsTheLowWordOfValuesOutOfRange) {
    // The block itself holds what the words are; declining happens before.
    ColourMatrix m = {{4.0, -4.0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    ColourOffsets o = {{300, 0, 0, 0}, {0, 0, 0, 0}};
    KernelCoefs k;
    fillKernelCoefs(k, 2, 0, m, o);   // scale (128, 16)
    EXPECT_EQ(k.coef[0][0], -32768);  // 32768 wrapped
    EXPECT_EQ(k.coef[0][1], -32768);
    // 300 * 128 is 38400, which as a 16-bit word is -27136.
    EXPECT_EQ(k.preOffset[0], int16_t(38400 - 65536));
    EXPECT_EQ(coefWord32(std::nan("")), INT32_MIN);
}

// ---- declining caller transforms the words cannot hold -------------------------

TEST(KernelCoefs, DeclinesCallerValuesThatDoNotFit) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Values sit on both sides of the int16_t limits, judged after scaling and after rounding or
    // truncating. So 32767.9 with scale 1 fits as 32767, while a matrix entry of 32767.5 / 8192
    // rounds up to 32768 and is declined.
    const struct {
        int32_t src, dst;
        bool isMatrix;  // else an offset
        int row, col;
        double value;
        bool fits;
    } cases[] = {
        {0, 2, true, 0, 0, 32767.0 / 8192, true},
        {0, 2, true, 0, 0, 32767.5 / 8192, false},  // rounds to 32768
        {0, 2, true, 1, 2, -4.0, true},             // -32768
        {0, 2, true, 1, 2, -32768.5 / 8192, false},
        {0, 2, true, 3, 3, 4.0, false},  // every entry has a word
        {0, 2, true, 2, 1, nan, false},
        {0, 2, true, 2, 1, inf, false},
        {0, 2, true, 2, 1, -1e300, false},
        {0, 2, false, 0, 0, 255.99, true},  // pre scale 128: 32766
        {0, 2, false, 0, 0, 256.0, false},  // 32768
        {0, 2, false, 0, 1, -256.0, true},  // -32768
        {0, 2, false, 0, 1, -256.01, false},
        {0, 2, false, 1, 0, 32767.9, true},  // post scale 1
        {0, 2, false, 1, 0, 32768.0, false},
        {0, 1, false, 1, 0, 2047.99, true},  // post scale 16
        {0, 1, false, 1, 0, 2048.0, false},
        {6, 0, false, 0, 3, 2047.5, true},  // pre scale 16
        {6, 0, false, 0, 3, -2048.1, false},
        {0, 2, false, 1, 3, nan, false},
        {0, 2, false, 0, 2, -inf, false},
    };
    for (const auto& c : cases) {
        const std::string what = pairName(c.src, c.dst) + (c.isMatrix ? " matrix " : " offsets ") +
                                 std::to_string(c.row) + "," + std::to_string(c.col) + " = " +
                                 std::to_string(c.value);
        Fields f;
        (c.isMatrix ? f.matrix[c.row][c.col] : f.offsets[c.row][c.col]) = c.value;
        // A null pointer stands for a part the caller did not give, so the check judges just the
        // part under test.
        EXPECT_EQ(callerTransformFits(c.src, c.dst, c.isMatrix ? &f.matrix : nullptr,
                                      c.isMatrix ? nullptr : &f.offsets),
                  c.fits)
            << what;

        // The road's call: a declined transform writes neither block nor context.
        const Fields before = f;
        // The known byte pattern makes any partial write by a declined build visible in the
        // comparison below.
        KernelCoefs k;
        std::memset(&k, 0x5A, sizeof k);
        const KernelCoefs kBefore = k;
        // Both parts are flagged as the caller's here; the untouched one still holds identity or
        // zeros, which fit, so the verdict must match the one above.
        const bool built = buildKernelCoefs(c.src, c.dst, true, f.matrix, true, f.offsets, k);
        EXPECT_EQ(built, c.fits) << what;
        if (!built) {
            EXPECT_EQ(std::memcmp(&k, &kBefore, sizeof k), 0) << what;
            EXPECT_EQ(std::memcmp(&f, &before, sizeof f), 0) << what;
        }
    }
}

TEST(KernelCoefs, OnlyTheCallersPartsAreChecked) {
    // Values the caller did not give are replaced by the defaults, not judged.
    Fields f;
    // NaN and 1e9 would each be declined if flagged as the caller's; with both flags false the
    // build must succeed and overwrite them.
    f.matrix[0][0] = std::nan("");
    f.offsets[0][0] = 1e9;
    KernelCoefs k;
    ASSERT_TRUE(buildKernelCoefs(2, 0, false, f.matrix, false, f.offsets, k));
    EXPECT_EQ(k.coef[0][0], 16526);
    EXPECT_EQ(f.offsets[0][0], -128.0);
    // With neither part given there is nothing to judge, so the answer is true.
    EXPECT_TRUE(callerTransformFits(2, 0, nullptr, nullptr));
}

// The block travels by value; a copy holds the same words.
__attribute__((noinline)) int16_t wordThroughValue(KernelCoefs k, int r, int c) {
    // Reads the paired copy of the coefficients, whose columns run from 0 to 7. Keeping the
    // function out of line makes the block really pass as an argument.
    return k.coefPaired[r][c];
}

TEST(KernelCoefs, PassesByValue) {
    Fields f;
    const KernelCoefs k = buildDefault(2, 0, f);
    // Column 6 is the second copy of column 2, so the value is coef[2][2] of pair 2 into 0.
    EXPECT_EQ(wordThroughValue(k, 2, 6), 13074);
}

}  // namespace
}  // namespace tlx
