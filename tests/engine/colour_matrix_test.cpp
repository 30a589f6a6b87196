/*
 * Checks the matrices and offsets that convert between colour contents, from the stored decimals
 * up to the choice made for a pair of format codes. A kind number selects a normalised matrix,
 * which is scaled by the ratio of the output and input spans and, unless asked otherwise, rounded
 * to 1/4096; the offsets are built beside it. For format pairs, the kind is looked up first and
 * then built the same way. The expected results come from tables written out here, mainly
 * kKindRanges and listedPairs, so a new kind or pair has to be entered in them too. The tests
 * share constant tables and no changing state.
 */
#include "engine/colour_matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace tlx {
namespace {

// ---- helpers ---------------------------------------------------------------

// Numerators over 4096 of rows 0..2, columns 0..2 (exact for a quantised matrix).
using Core3 = int32_t[3][3];

// Comparing doubles for equality is sound here: a multiple of 1/4096 is held exactly in binary,
// and multiplying by 4096 changes just the exponent.
void expectNumerators(const ColourMatrix& m, const Core3& want, const char* what) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(m[r][c] * 4096.0, double(want[r][c]))
                << what << " [" << r << "][" << c << "]";
}

// Row 3 and column 3 must be those of the identity, so alpha neither takes anything from the
// colour channels nor adds to them.
void expectAlphaPassThrough(const ColourMatrix& m, const char* what) {
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(m[3][c], c == 3 ? 1.0 : 0.0) << what << " row 3, column " << c;
        if (c < 3) {
            EXPECT_EQ(m[c][3], 0.0) << what << " column 3, row " << c;
        }
    }
}

// A truncating consumer: out[r] = sum m[r][c] (in[c] + pre[c]) + post[r],
// clamped to 0..255 and truncated.
struct Px {
    int c0, c1, c2, a;
};
// The conversion to int drops the fraction, so rounding to nearest comes from the half in the post
// offset. Kind 10 on 128 gives 128 x 3518 / 4096 = 109.94, plus 16.5 is 126.44, which becomes 126.
// With a post offset of 16 it would be 125.
Px apply(const ColourMatrix& m, const ColourOffsets& off, Px in) {
    const double v[4] = {in.c0 + off[0][0], in.c1 + off[0][1], in.c2 + off[0][2], in.a + off[0][3]};
    int out[4];
    for (int r = 0; r < 4; ++r) {
        double s = off[1][r];
        for (int c = 0; c < 4; ++c) s += m[r][c] * v[c];
        out[r] = int(std::min(255.0, std::max(0.0, s)));
    }
    return {out[0], out[1], out[2], out[3]};
}

// The values index the rows of kSpans and, in the offsets test, byClass, so all three must keep
// one order. Columns are Cb, Y, Cr or B, G, R. In 8-bit YCbCr, luma runs from 16 to 235, a span of
// 219, and chroma from 16 to 240, a span of 224.
enum Cls { kYcc, kStudio, kFull };
constexpr double kSpans[3][3] = {{224, 219, 224}, {219, 219, 219}, {255, 255, 255}};

// Each kind's ranges, as the kind table gives them.
struct KindRanges {
    Cls in, out;
};
// Indexed by kind. Kinds 5 to 8 have the same ranges as 1 to 4 and differ from them in the
// standard. Kinds 11 and 12 have YCbCr on both sides, so their span ratio is 1 and the matrix
// stays unscaled.
constexpr KindRanges kKindRanges[13] = {
    {kFull, kFull},   {kYcc, kStudio}, {kStudio, kYcc}, {kFull, kYcc}, {kYcc, kFull},
    {kYcc, kStudio},  {kStudio, kYcc}, {kFull, kYcc},   {kYcc, kFull}, {kStudio, kFull},
    {kFull, kStudio}, {kYcc, kYcc},    {kYcc, kYcc},
};

// Negative values need their own branch: for -2.5, floor(t + 0.5) would give -2, while ceil(t -
// 0.5) gives -3, which mirrors 2.5 going to 3.
double roundHalfAway4096(double e) {
    const double t = e * 4096.0;
    return (t >= 0 ? std::floor(t + 0.5) : std::ceil(t - 0.5)) / 4096.0;
}

// ---- normalised matrices -----------------------------------------------------

TEST(NormalisedMatrix, StandardsAndTheirInverses) {
    // RGB to YCbCr and YCbCr to RGB of one standard undo each other (BT.601
    // to the 2.3e-5 of its G row's stored Cb weight); the two cross-standard
    // matrices undo each other to their six decimals.
    const struct {
        int32_t forward, inverse;
        double tolerance;
    } pairs[] = {{3, 4, 2e-5}, {2, 1, 2e-5}, {7, 8, 1e-9}, {6, 5, 1e-9}, {11, 12, 2e-6}};
    for (const auto& p : pairs) {
        ColourMatrix f, i;
        normalisedMatrix(p.forward, f);
        normalisedMatrix(p.inverse, i);
        // Vectors are columns, as in apply, so the right-hand factor acts first: the product
        // converts forward and then back. It should be the identity over all 16 entries, alpha
        // included.
        multiplyMatrices(i, f, true);  // f := i x f
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(f[r][c], r == c ? 1.0 : 0.0, p.tolerance)
                    << "kinds " << p.forward << "/" << p.inverse << " [" << r << "][" << c << "]";
    }
}

// Exact comparison pins the stored literals, since recomputing an entry could change its last
// digits and with it the unquantised output. Columns run B, G, R for kind 3 and Cb, Y, Cr for kind
// 8. For example, the kind 8 entry -0.1873242729 is -0.0722 x 1.8556 / 0.7152 cut to ten decimals.
TEST(NormalisedMatrix, StoredDecimals) {
    ColourMatrix m;
    normalisedMatrix(3, m);
    EXPECT_EQ(m[1][0], 0.114);  // the standard's weights, not 1 - 0.299 - 0.114
    EXPECT_EQ(m[1][1], 0.587);
    EXPECT_EQ(m[1][2], 0.299);
    EXPECT_EQ(m[0][1], -0.3312641083521445);
    normalisedMatrix(8, m);
    EXPECT_EQ(m[1][0], -0.1873242729);  // ten decimals, not the full quotient
    EXPECT_EQ(m[1][2], -0.4681242729);
    EXPECT_EQ(m[2][2], 1.5748);
    normalisedMatrix(12, m);
    EXPECT_EQ(m[1][2], 0.1917);
    EXPECT_EQ(m[2][0], -0.072453);
}

TEST(NormalisedMatrix, SharedAndIdentityKinds) {
    // Each pair has the same standard and direction and differs in whether its RGB side is studio
    // or full range. That difference belongs to the scaling step, so the normalised matrices must
    // match bit for bit.
    const int32_t same[][2] = {{2, 3}, {1, 4}, {6, 7}, {5, 8}};
    for (const auto& s : same) {
        ColourMatrix a, b;
        normalisedMatrix(s[0], a);
        normalisedMatrix(s[1], b);
        EXPECT_EQ(std::memcmp(a, b, sizeof a), 0) << s[0] << " and " << s[1];
    }
    for (int32_t kind : {0, 9, 10, 13, -1, 1000}) {
        ColourMatrix m;
        // Filling the matrix with junk first makes an entry that the call leaves unwritten fail
        // the check. This matters for the numbers that are not kinds, which must still get a
        // complete identity.
        std::memset(m, 0x7f, sizeof m);
        normalisedMatrix(kind, m);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_EQ(m[r][c], r == c ? 1.0 : 0.0) << "kind " << kind;
    }
}

// The flag picks which operand is overwritten, not the order of the product, which is first times
// second in both calls. The entries tell the orders apart: a x b has 1 x 1 + 2 x 3 = 7 at [0][0],
// while b x a has 3 x 2 + 1 x 1 = 7 at [1][1]. Copies are taken because the first call overwrites
// b.
TEST(MultiplyMatrices, OrderAndTarget) {
    ColourMatrix a = {{1, 2, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    ColourMatrix b = {{1, 0, 0, 0}, {3, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    ColourMatrix a2, b2;
    std::memcpy(a2, a, sizeof a);
    std::memcpy(b2, b, sizeof b);
    multiplyMatrices(a, b, true);  // b := a x b
    EXPECT_EQ(b[0][0], 7.0);
    EXPECT_EQ(b[0][1], 2.0);
    EXPECT_EQ(b[1][0], 3.0);
    EXPECT_EQ(a[0][1], 2.0);          // a untouched
    multiplyMatrices(b2, a2, false);  // b2 := b2 x a2
    EXPECT_EQ(b2[1][1], 7.0);
    EXPECT_EQ(b2[1][0], 3.0);
    EXPECT_EQ(b2[0][1], 2.0);
}

// ---- per kind ----------------------------------------------------------------

TEST(MatrixForKind, EveryKindIsItsStandardScaledByItsRanges) {
    // Unquantised entries are N[r][c] times the span ratio of output r (RGB
    // inputs) or of input c (YCbCr inputs), exactly: one non-zero term.
    // Quantised ones are those rounded half away from zero to 1/4096.
    for (int32_t kind = 0; kind <= 12; ++kind) {
        ColourMatrix n, raw = {}, q = {};
        ColourOffsets o = {};
        normalisedMatrix(kind, n);
        buildMatrixForKind(raw, o, kind, true, 12);
        buildMatrixForKind(q, o, kind, false, 12);
        const KindRanges k = kKindRanges[kind];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                // Scaling undoes the input span and applies the output span, and the YCbCr side
                // decides whether it goes by column or by row. Kind 4 at [0][0] is 1.772 x 255 /
                // 224 = 2.01723, or 8262.6 / 4096, which rounds to 8263. Kind 3 at [1][1] is 0.587
                // x 219 / 255, which rounds to 2065. When both sides have the same class, either
                // choice gives 1.
                const double s = k.in == kYcc ? kSpans[k.out][c] / kSpans[k.in][c]
                                              : kSpans[k.out][r] / kSpans[k.in][r];
                // The ratio is computed first and then multiplied in. The check is for exact
                // equality, so another order of operations could fail in the last bit.
                const double want = n[r][c] * s;
                EXPECT_EQ(raw[r][c], want) << "kind " << kind << " [" << r << "][" << c << "]";
                EXPECT_EQ(q[r][c], roundHalfAway4096(want))
                    << "kind " << kind << " [" << r << "][" << c << "]";
                // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign needs a check of its own. A
                // negative zero would also differ under the memcmp comparisons used elsewhere.
                if (want == 0.0) {
                    EXPECT_FALSE(std::signbit(q[r][c])) << "kind " << kind;
                }
            }
        expectAlphaPassThrough(raw, "unquantised");
        expectAlphaPassThrough(q, "quantised");
    }
}

TEST(MatrixForKind, ListedQuantisedEntries) {
    struct Case {
        int32_t kind;
        Core3 numerators;
        double pre[4], post[4];
    };
    // The rounded rows keep grey neutral. In kind 3 the chroma rows sum to zero (1799 - 1192 - 607
    // and -293 - 1506 + 1799), so equal B, G and R give exactly 128.5 before truncation. The luma
    // row sums to 401 + 2065 + 1052 = 3518, the same factor that kind 10 uses for 219 / 255.
    const Case cases[] = {
        {3,
         {{1799, -1192, -607}, {401, 2065, 1052}, {-293, -1506, 1799}},
         {0, 0, 0, 0},
         {128.5, 16.5, 128.5, 0.5}},
        {4,
         {{8263, 4769, 0}, {-1605, 4769, -3330}, {0, 4769, 6537}},
         {-128, -16, -128, 0},
         {0.5, 0.5, 0.5, 0.5}},
        {9, {{4769, 0, 0}, {0, 4769, 0}, {0, 0, 4769}}, {-16, -16, -16, 0}, {0.5, 0.5, 0.5, 0.5}},
        {10, {{3518, 0, 0}, {0, 3518, 0}, {0, 0, 3518}}, {0, 0, 0, 0}, {16.5, 16.5, 16.5, 0.5}},
    };
    for (const Case& c : cases) {
        ColourMatrix m = {};
        ColourOffsets o = {};
        buildMatrixForKind(m, o, c.kind, false, 12);
        const std::string what = "kind " + std::to_string(c.kind);
        expectNumerators(m, c.numerators, what.c_str());
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(o[0][i], c.pre[i]) << what << " pre " << i;
            EXPECT_EQ(o[1][i], c.post[i]) << what << " post " << i;
        }
    }
}

TEST(MatrixForKind, CrossStandardUnquantisedKeepsItsDecimals) {
    ColourMatrix exact = {}, q = {};
    ColourOffsets o = {};
    buildMatrixForKind(exact, o, 11, true, 12);
    EXPECT_EQ(exact[0][0], 1.01864);
    EXPECT_EQ(exact[0][2], 0.114618);
    EXPECT_EQ(exact[1][0], -0.11555);
    EXPECT_EQ(exact[1][2], -0.207938);
    EXPECT_EQ(exact[2][2], 1.025327);
    buildMatrixForKind(q, o, 11, false, 12);
    EXPECT_EQ(q[1][0] * 4096, -473.0);
    EXPECT_EQ(q[1][1] * 4096, 4096.0);
    EXPECT_EQ(q[1][2] * 4096, -852.0);
}

TEST(MatrixForKind, OffsetsInSampleUnits) {
    const double ycc[2][4] = {{-128, -16, -128, 0}, {128.5, 16.5, 128.5, 0.5}};
    const double studio[2][4] = {{-16, -16, -16, 0}, {16.5, 16.5, 16.5, 0.5}};
    const double full[2][4] = {{0, 0, 0, 0}, {0.5, 0.5, 0.5, 0.5}};
    // The pre offset takes the input's zero point away (16 for luma and studio RGB, 128 for
    // chroma), and the post offset adds the output's plus a half. Entries follow the order of Cls.
    // Alpha has no zero point but still gets the half.
    const double(*byClass[3])[4] = {ycc, studio, full};
    for (int32_t kind = 0; kind <= 12; ++kind) {
        ColourMatrix m = {};
        ColourOffsets o = {};
        buildMatrixForKind(m, o, kind, false, 12);
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(o[0][c], byClass[kKindRanges[kind].in][0][c])
                << "kind " << kind << " pre " << c;
            EXPECT_EQ(o[1][c], byClass[kKindRanges[kind].out][1][c])
                << "kind " << kind << " post " << c;
        }
    }
}

// These values show where a missing half or a wrong offset would be visible. Kind 9 takes 235 to
// 219 x 4769 / 4096 = 254.98, which truncates to 255 only because 0.5 is added. Kind 4 takes luma
// 126 to 110 x 4769 / 4096 = 128.07, and with the half that still gives 128.
TEST(MatrixForKind, BlackWhiteAndGreyThroughATruncatingConsumer) {
    // Pixels as (c0, c1, c2, A): (Cb, Y, Cr, A) or (B, G, R, A).
    const struct {
        int32_t kind;
        Px in, out;
    } cases[] = {
        {0, {0, 128, 255, 77}, {0, 128, 255, 77}},
        {1, {128, 235, 128, 255}, {235, 235, 235, 255}},
        {1, {128, 16, 128, 0}, {16, 16, 16, 0}},
        {2, {235, 235, 235, 9}, {128, 235, 128, 9}},
        {2, {16, 16, 16, 9}, {128, 16, 128, 9}},
        {3, {255, 255, 255, 255}, {128, 235, 128, 255}},  // Y 235.516 before truncation
        {3, {0, 0, 0, 0}, {128, 16, 128, 0}},
        {4, {128, 235, 128, 1}, {255, 255, 255, 1}},
        {4, {128, 16, 128, 1}, {0, 0, 0, 1}},
        {4, {128, 126, 128, 1}, {128, 128, 128, 1}},
        {5, {128, 235, 128, 255}, {235, 235, 235, 255}},
        {6, {235, 235, 235, 9}, {128, 235, 128, 9}},
        {7, {255, 255, 255, 255}, {128, 235, 128, 255}},
        {7, {0, 0, 0, 0}, {128, 16, 128, 0}},
        {8, {128, 235, 128, 1}, {255, 255, 255, 1}},
        {8, {128, 16, 128, 1}, {0, 0, 0, 1}},
        {9, {16, 235, 126, 3}, {0, 255, 128, 3}},
        {10, {0, 255, 128, 3}, {16, 235, 126, 3}},
        {11, {128, 200, 128, 50}, {128, 200, 128, 50}},
        {12, {128, 17, 128, 50}, {128, 17, 128, 50}},
    };
    for (const auto& c : cases) {
        ColourMatrix m = {};
        ColourOffsets o = {};
        buildMatrixForKind(m, o, c.kind, false, 12);
        const Px got = apply(m, o, c.in);
        EXPECT_EQ(got.c0, c.out.c0) << "kind " << c.kind;
        EXPECT_EQ(got.c1, c.out.c1) << "kind " << c.kind;
        EXPECT_EQ(got.c2, c.out.c2) << "kind " << c.kind;
        EXPECT_EQ(got.a, c.out.a) << "kind " << c.kind;
    }
    // The identity passes every value unchanged.
    ColourMatrix m = {};
    ColourOffsets o = {};
    buildMatrixForKind(m, o, 0, false, 12);
    for (int v = 0; v < 256; ++v) {
        // Each value becomes v + 0.5 and truncates back to v. ASSERT stops at the first bad value
        // instead of reporting up to 256 of them.
        const Px got = apply(m, o, {v, v, v, v});
        ASSERT_TRUE(got.c0 == v && got.c1 == v && got.c2 == v && got.a == v) << v;
    }
    // Kind 3 white before truncation.
    buildMatrixForKind(m, o, 3, false, 12);
    EXPECT_NEAR(255 * (m[1][0] + m[1][1] + m[1][2]) + o[1][1], 235.516, 0.001);
}

// ---- the composition's own switches ---------------------------------------------

TEST(ComposeMatrix, RoundingModeAndBits) {
    // The last two arguments are the rounding mode and the bits, the pair that setRounding changes
    // later. Mode 1 leaves the offsets bare at 128 / 256 and 16 / 256. Mode 0 adds half a step of
    // the given depth: at 4 bits that is half of 1/16, or 1/32.
    ColourRanges ranges(256, 1, 8);
    ColourMatrix m;
    ColourOffsets o;
    ASSERT_EQ(ranges.matrixForKind(3, m, o), 0);
    EXPECT_EQ(o[1][0], 0.5);
    EXPECT_EQ(o[1][1], 0.0625);
    EXPECT_EQ(o[1][3], 0.0);  // no half step, alpha included
    ranges.setRounding(0, 4);
    ASSERT_EQ(ranges.matrixForKind(3, m, o), 0);
    EXPECT_EQ(o[1][1], 0.0625 + 1.0 / 32);
    EXPECT_EQ(o[1][3], 1.0 / 32);
}

TEST(ComposeMatrix, OffsetsBelongToTheKindNotToTheRanges) {
    const ColourRanges ranges(256, 0, 8);
    ColourMatrix m;
    ColourOffsets o;
    // Full-range lists handed to a YCbCr kind: the matrix is unscaled, the
    // offsets are still the kind's.
    ASSERT_EQ(ranges.composeMatrix(4, ranges.fullRgbRanges, ranges.fullRgbRanges, m, o), 0);
    // Equal range lists make the ratio 1, so the stored 1.772 stays as it is. The offsets are
    // still those of YCbCr input, -128 / 256 and -16 / 256, and the post offset is the 8-bit half
    // step of 1/512.
    EXPECT_EQ(m[0][0], 1.772);
    EXPECT_EQ(o[0][0], -0.5);
    EXPECT_EQ(o[0][1], -0.0625);
    EXPECT_EQ(o[1][0], 1.0 / 512);
}

TEST(ComposeMatrix, ValuesThatAreNotKinds) {
    const ColourRanges ranges(256, 0, 8);
    ColourMatrix m;
    ColourOffsets o;
    std::memset(m, 0x55, sizeof m);
    std::memset(o, 0x55, sizeof o);
    // Returns 1 for a number that is not a kind, yet still replaces the junk with an identity and
    // zero offsets, without even the half step. The result alone does not tell a caller of this
    // failure, so the return value has to be checked.
    EXPECT_EQ(ranges.composeMatrix(13, ranges.yuvRanges, ranges.fullRgbRanges, m, o), 1);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(m[r][c], r == c ? 1.0 : 0.0);
    for (auto& row : o)
        for (double v : row) EXPECT_EQ(v, 0.0);

    // matrixForKind writes nothing for them.
    ColourMatrix m2;
    ColourOffsets o2;
    std::memset(m2, 0x55, sizeof m2);
    std::memset(o2, 0x55, sizeof o2);
    // Takes the bytes as they were before the call, since the claim is that the matrix is left
    // alone bit for bit.
    const std::vector<unsigned char> before(reinterpret_cast<unsigned char*>(m2),
                                            reinterpret_cast<unsigned char*>(m2) + sizeof m2);
    EXPECT_EQ(ranges.matrixForKind(-1, m2, o2), 1);
    EXPECT_EQ(std::memcmp(before.data(), m2, sizeof m2), 0);

    // buildMatrixForKind still scales and rounds what the arrays held.
    ColourMatrix m3 = {{0.30003, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    ColourOffsets o3 = {{0.25, 0, 0, 0}, {0, 0, 0, 0.5}};
    // For a number that is not a kind, the arrays are input as well as output, so a caller has to
    // fill them beforehand. The matrix is rounded to 1/4096 and the offsets are multiplied by 256:
    // 0.25 becomes 64 and 0.5 becomes 128.
    buildMatrixForKind(m3, o3, 99, false, 12);
    EXPECT_EQ(m3[0][0] * 4096, 1229.0);  // 1228.92 rounded
    EXPECT_EQ(o3[0][0], 64.0);
    EXPECT_EQ(o3[1][3], 128.0);
}

// ---- per format pair -----------------------------------------------------------

struct PairList {
    int32_t kind;
    std::vector<std::pair<int32_t, int32_t>> pairs;
};

// The full list of pairs that get a matrix; a pair found in no list is expected to get kind 0. The
// lists are not symmetric, so a pair must not be mirrored without checking: 4:2:0 planar to studio
// RGB is listed but its reverse is not, and planar 4:2:2 appears just as a destination. The table
// is built on first use and shared by reference.
const std::vector<PairList>& listedPairs() {
    static const std::vector<PairList> lists = {
        {kMatrixYcbcrToStudioRgb601,
         {{kFmtYuva32, kFmtRgb32StudioClip},
          {kFmtYuva32, kFmtRgb32Studio},
          {kFmtUyvy, kFmtRgb32StudioClip},
          {kFmtUyvy, kFmtRgb32Studio},
          {kFmtPlanar420, kFmtRgb32Studio},
          {kFmtPlanar420Interlaced, kFmtRgb32Studio},
          {kFmtPlanar411, kFmtRgb32Studio},
          {kFmtYuy2, kFmtRgb32Studio},
          {kFmtBlock422, kFmtRgb32Studio},
          {kFmtUyvyAlphaPremul, kFmtRgb32Studio},
          {kFmtUyvyAlpha, kFmtRgb32Studio}}},
        {kMatrixStudioRgbToYcbcr601,
         {{kFmtRgb32StudioClip, kFmtYuva32},
          {kFmtRgb32Studio, kFmtYuva32},
          {kFmtRgb32Studio, kFmtUyvy},
          {kFmtRgb32Studio, kFmtPlanar411},
          {kFmtRgb32Studio, kFmtYuy2},
          {kFmtRgb32Studio, kFmtBlock422},
          {kFmtRgb32Studio, kFmtUyvyAlphaPremul},
          {kFmtRgb32Studio, kFmtUyvyAlpha}}},
        {kMatrixFullRgbToYcbcr601,
         {{kFmtRgb32, kFmtYuva32},
          {kFmtRgb32, kFmtUyvy},
          {kFmtRgb32, kFmtPlanar420},
          {kFmtRgb32, kFmtPlanar422},
          {kFmtRgb32, kFmtPlanar420Interlaced},
          {kFmtRgb32, kFmtPlanar411},
          {kFmtRgb32, kFmtYuy2},
          {kFmtRgb32, kFmtBlock422},
          {kFmtRgb32, kFmtUyvyAlphaPremul},
          {kFmtRgb32, kFmtUyvyAlpha},
          {kFmtRgb32Clip, kFmtYuva32},
          {kFmtRgb24, kFmtUyvy},
          {kFmtRgb24, kFmtPlanar420},
          {kFmtRgb24, kFmtPlanar422},
          {kFmtRgb24, kFmtYuy2},
          {kFmtRgb32Premul, kFmtUyvy},
          {kFmtRgb32Premul, kFmtUyvyAlphaPremul},
          {kFmtRgb32Premul, kFmtUyvyAlpha}}},
        {kMatrixYcbcrToFullRgb601,
         {{kFmtYuva32, kFmtRgb32},
          {kFmtYuva32, kFmtRgb32Clip},
          {kFmtUyvy, kFmtRgb32},
          {kFmtUyvy, kFmtRgb24},
          {kFmtUyvy, kFmtRgb32Premul},
          {kFmtPlanar420, kFmtRgb32},
          {kFmtPlanar420Interlaced, kFmtRgb32},
          {kFmtPlanar411, kFmtRgb32},
          {kFmtYuy2, kFmtRgb32},
          {kFmtYuy2, kFmtRgb24},
          {kFmtUyvyAlphaPremul, kFmtRgb32},
          {kFmtUyvyAlphaPremul, kFmtRgb32Premul},
          {kFmtUyvyAlpha, kFmtRgb32},
          {kFmtUyvyAlpha, kFmtRgb24},
          {kFmtUyvyAlpha, kFmtRgb32Premul}}},
        {kMatrixYcbcrToStudioRgb709,
         {{kFmtUyvy709, kFmtRgb32Studio},
          {kFmtUyvyAlpha709, kFmtRgb32Studio},
          {kFmtUyvyAlphaPremul709, kFmtRgb32Studio},
          {kFmtYuva32_709, kFmtRgb32Studio}}},
        {kMatrixStudioRgbToYcbcr709,
         {{kFmtRgb32Studio, kFmtUyvy709},
          {kFmtRgb32Studio, kFmtUyvyAlpha709},
          {kFmtRgb32Studio, kFmtUyvyAlphaPremul709},
          {kFmtRgb32Studio, kFmtUyvyGrey709},
          {kFmtRgb32Studio, kFmtUyvyAlphaGrey709},
          {kFmtRgb32Studio, kFmtYuva32_709},
          {kFmtRgb32Studio, kFmtUyvyAlphaGreyPremul709}}},
        {kMatrixFullRgbToYcbcr709,
         {{kFmtRgb32, kFmtUyvy709},
          {kFmtRgb32, kFmtUyvyAlpha709},
          {kFmtRgb32, kFmtUyvyAlphaPremul709},
          {kFmtRgb32, kFmtUyvyGrey709},
          {kFmtRgb32, kFmtUyvyAlphaGrey709},
          {kFmtRgb32, kFmtYuva32_709},
          {kFmtRgb32, kFmtUyvyAlphaGreyPremul709},
          {kFmtRgb24, kFmtUyvy709},
          {kFmtRgb32Premul, kFmtUyvy709},
          {kFmtRgb32Premul, kFmtUyvyAlpha709}}},
        {kMatrixYcbcrToFullRgb709,
         {{kFmtUyvy709, kFmtRgb32},
          {kFmtUyvy709, kFmtRgb24},
          {kFmtUyvy709, kFmtRgb32Premul},
          {kFmtUyvyAlpha709, kFmtRgb32},
          {kFmtUyvyAlpha709, kFmtRgb24},
          {kFmtUyvyAlphaPremul709, kFmtRgb32},
          {kFmtUyvyGrey709, kFmtRgb32},
          {kFmtUyvyAlphaGrey709, kFmtRgb32},
          {kFmtYuva32_709, kFmtRgb32}}},
        {kMatrixYcbcr601To709, {{kFmtUyvy, kFmtUyvy709}}},
        {kMatrixYcbcr709To601, {{kFmtUyvy709, kFmtUyvy}}},
    };
    return lists;
}

// Scans the lists in order, so a pair entered twice would take the kind of the first list that has
// it. Falling through gives 0, the identity kind.
int32_t expectedKind(int32_t s, int32_t d) {
    for (const PairList& l : listedPairs())
        for (const auto& p : l.pairs)
            if (p.first == s && p.second == d) return l.kind;
    return 0;
}

// What a code holds as far as a matrix cares: -1 none.
enum Content { kNone = -1, kFullRgb, kStudioRgb, kYcc601, kYcc709 };
// Groups codes by what affects the numbers, so premultiplied, clipped and packed variants fall
// together. Codes that appear in no list, such as the BT.601 grey and 10-bit ones, come out as
// kNone.
Content contentOf(int32_t code) {
    switch (code) {
    case kFmtRgb32:
    case kFmtRgb32Clip:
    case kFmtRgb24:
    case kFmtRgb32Premul: return kFullRgb;
    case kFmtRgb32StudioClip:
    case kFmtRgb32Studio: return kStudioRgb;
    case kFmtYuva32:
    case kFmtUyvy:
    case kFmtPlanar420:
    case kFmtPlanar422:
    case kFmtPlanar420Interlaced:
    case kFmtPlanar411:
    case kFmtYuy2:
    case kFmtBlock422:
    case kFmtUyvyAlphaPremul:
    case kFmtUyvyAlpha: return kYcc601;
    case kFmtUyvy709:
    case kFmtUyvyAlpha709:
    case kFmtUyvyAlphaPremul709:
    case kFmtUyvyGrey709:
    case kFmtUyvyAlphaGrey709:
    case kFmtYuva32_709:
    case kFmtUyvyAlphaGreyPremul709: return kYcc709;
    default: return kNone;
    }
}

TEST(MatrixKindForFormats, EveryPairOfCodes) {
    // The 46 entries give 2116 ordered pairs, so a kind given to an unlisted pair fails as surely
    // as a missing one, and both directions of a pair are tried.
    std::vector<int32_t> codes;
    for (int32_t c = -1; c <= 43; ++c) codes.push_back(c);
    codes.push_back(kFmtUnknown);
    for (int32_t s : codes)
        for (int32_t d : codes)
            EXPECT_EQ(matrixKindForFormats(s, d), expectedKind(s, d)) << s << ">" << d;
    // The range-only kinds come only by kind.
    EXPECT_EQ(matrixKindForFormats(kFmtRgb32, kFmtRgb32Studio), kMatrixIdentity);
    EXPECT_EQ(matrixKindForFormats(kFmtRgb32Studio, kFmtRgb32), kMatrixIdentity);
}

TEST(MatrixKindForFormats, ListedKindsMatchWhatTheCodesHold) {
    // Each kind's (source content, destination content).
    const Content want[13][2] = {
        {kNone, kNone},      {kYcc601, kStudioRgb}, {kStudioRgb, kYcc601}, {kFullRgb, kYcc601},
        {kYcc601, kFullRgb}, {kYcc709, kStudioRgb}, {kStudioRgb, kYcc709}, {kFullRgb, kYcc709},
        {kYcc709, kFullRgb}, {kNone, kNone},        {kNone, kNone},        {kYcc601, kYcc709},
        {kYcc709, kYcc601},
    };
    // Checks the table itself, because the test above can only show that the function agrees with
    // it. A pair put in the wrong list fails here, since its contents would not fit that list's
    // kind. Kinds 0, 9 and 10 have no list, so their rows hold kNone.
    for (const PairList& l : listedPairs())
        for (const auto& p : l.pairs) {
            EXPECT_EQ(contentOf(p.first), want[l.kind][0]) << p.first << ">" << p.second;
            EXPECT_EQ(contentOf(p.second), want[l.kind][1]) << p.first << ">" << p.second;
        }
}

TEST(BuildMatrixForFormats, IsTheQuantisedKindInEitherForm) {
    for (int32_t s :
         {kFmtRgb32, kFmtUyvy, kFmtRgb32Clip, kFmtRgb32StudioClip, kFmtRgb32Studio, kFmtPlanar420,
          kFmtRgb32Premul, kFmtUyvy709, kFmtYuva32_709, kFmtUyvy10, kFmtUnknown})
        for (int32_t d :
             {kFmtRgb32, kFmtYuva32, kFmtUyvy, kFmtRgb32Studio, kFmtRgb24, kFmtUyvyAlphaPremul,
              kFmtUyvy709, kFmtUyvyAlphaGreyPremul709, kFmtUyvy10_601}) {
            ColourMatrix km = {}, pm = {};
            ColourOffsets ko = {}, po = {};
            // The expected side goes through the kind taken from the table, with rounding on.
            // Pairs without a listed kind give 0 here, so unknown and 10-bit codes must produce
            // the same bytes as the identity kind.
            buildMatrixForKind(km, ko, expectedKind(s, d), false, 12);
            buildMatrixForFormats(pm, po, s, d);
            EXPECT_EQ(std::memcmp(km, pm, sizeof km), 0) << s << ">" << d;
            EXPECT_EQ(std::memcmp(ko, po, sizeof ko), 0) << s << ">" << d;
            // The flat form must use the same row-major layout, so fm[6] has to equal pm[1][2].
            // These arrays start uninitialised, so the call must write all 16 and 8 values, for
            // identity pairs as well.
            double fm[16], fo[8];
            buildFlatMatrixForFormats(fm, fo, s, d);
            EXPECT_EQ(std::memcmp(fm, pm, sizeof fm), 0) << s << ">" << d;
            EXPECT_EQ(std::memcmp(fo, po, sizeof fo), 0) << s << ">" << d;
        }
}

}  // namespace
}  // namespace tlx
