#include "engine/colour_matrix.h"

#include "platform/numeric.h"

namespace tlx {
namespace {

using Core = double[3][3];

// RGB to YCbCr over (B, G, R): Cb = (0.5, -Kg/(2(1-Kb)), -Kr/(2(1-Kb))),
// Y = (Kb, Kg, Kr), Cr = (-Kb/(2(1-Kr)), -Kg/(2(1-Kr)), 0.5). The Y weights are
// the standards' decimals themselves, not 1 - Kr - Kb.
constexpr Core kRgbToYcc601 = {
    {0.5, -0.3312641083521445, -0.16873589164785552},
    {0.114, 0.587, 0.299},
    {-0.08131241084165478, -0.4186875891583452, 0.5},
};
constexpr Core kRgbToYcc709 = {
    {0.5, -0.3854278939426601, -0.11457210605733995},
    {0.0722, 0.7152, 0.2126},
    {-0.04584709169418339, -0.4541529083058166, 0.5},
};
// YCbCr to RGB over (Cb, Y, Cr), the weights as the engine has always stored
// them: the BT.601 G row's Cb weight reads 0.34411... where the quotient is
// 0.34413..., and the BT.709 G row keeps ten decimals. Rounded to 1/4096,
// every kind gives the same entries as with the exact quotients.
constexpr Core kYccToRgb601 = {
    {1.772, 1.0, 0.0},
    {-0.3441136286201022, 1.0, -0.71413628620102},
    {0.0, 1.0, 1.402},
};
constexpr Core kYccToRgb709 = {
    {1.8556, 1.0, 0.0},
    {-0.1873242729, 1.0, -0.4681242729},
    {0.0, 1.0, 1.5748},
};
constexpr Core kYcc601To709 = {
    {1.01864, 0.0, 0.114618},
    {-0.11555, 1.0, -0.207938},
    {0.075049, 0.0, 1.025327},
};
constexpr Core kYcc709To601 = {
    {0.989854, 0.0, -0.110653},
    {0.099312, 1.0, 0.1917},
    {-0.072453, 0.0, 0.983398},
};

enum RangeClass { kRangeYcc, kRangeStudio, kRangeFull };

struct KindRanges {
    const Core* core;  // null: identity
    RangeClass in;
    RangeClass out;
};

constexpr KindRanges kKinds[] = {
    {nullptr, kRangeFull, kRangeFull},         // 0
    {&kYccToRgb601, kRangeYcc, kRangeStudio},  // 1
    {&kRgbToYcc601, kRangeStudio, kRangeYcc},  // 2
    {&kRgbToYcc601, kRangeFull, kRangeYcc},    // 3
    {&kYccToRgb601, kRangeYcc, kRangeFull},    // 4
    {&kYccToRgb709, kRangeYcc, kRangeStudio},  // 5
    {&kRgbToYcc709, kRangeStudio, kRangeYcc},  // 6
    {&kRgbToYcc709, kRangeFull, kRangeYcc},    // 7
    {&kYccToRgb709, kRangeYcc, kRangeFull},    // 8
    {nullptr, kRangeStudio, kRangeFull},       // 9
    {nullptr, kRangeFull, kRangeStudio},       // 10
    {&kYcc601To709, kRangeYcc, kRangeYcc},     // 11
    {&kYcc709To601, kRangeYcc, kRangeYcc},     // 12
};
static_assert(sizeof(kKinds) / sizeof(kKinds[0]) == kMatrixYcbcr709To601 + 1);

// Offsets as fractions of 256 levels: inputs are moved to their black level
// (and chroma to zero) before the product, outputs from there afterwards.
constexpr double kPreOffsets[3][4] = {
    {-0.5, -0.0625, -0.5, 0.0},        // YCbCr
    {-0.0625, -0.0625, -0.0625, 0.0},  // studio RGB
    {0.0, 0.0, 0.0, 0.0},              // full RGB
};
constexpr double kPostOffsets[3][4] = {
    {0.5, 0.0625, 0.5, 0.0},
    {0.0625, 0.0625, 0.0625, 0.0},
    {0.0, 0.0, 0.0, 0.0},
};

void setIdentity(ColourMatrix& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0 : 0.0;
}

double span(const ColourRange& r) { return static_cast<double>(r.high - r.low); }

// Rounded half away from zero to a multiple of 1/4096.
double quantise4096(double e) {
    const double t = e >= 0.0 ? e * 4096.0 + 0.5 : e * 4096.0 - 0.5;
    return platform::truncToInt32(t) * 0.000244140625;
}

// The pairs whose default matrix is not the identity, by kind.
struct PairKind {
    int8_t src;
    int8_t dst;
    int8_t kind;
};

constexpr PairKind kPairKinds[] = {
    {1, 4, 1},   {1, 5, 1},   {2, 4, 1},   {2, 5, 1},   {6, 5, 1},   {8, 5, 1},  {9, 5, 1},
    {11, 5, 1},  {12, 5, 1},  {16, 5, 1},  {17, 5, 1},

    {4, 1, 2},   {5, 1, 2},   {5, 2, 2},   {5, 9, 2},   {5, 11, 2},  {5, 12, 2}, {5, 16, 2},
    {5, 17, 2},

    {0, 1, 3},   {0, 2, 3},   {0, 6, 3},   {0, 7, 3},   {0, 8, 3},   {0, 9, 3},  {0, 11, 3},
    {0, 12, 3},  {0, 16, 3},  {0, 17, 3},  {3, 1, 3},   {10, 2, 3},  {10, 6, 3}, {10, 7, 3},
    {10, 11, 3}, {14, 2, 3},  {14, 16, 3}, {14, 17, 3},

    {1, 0, 4},   {1, 3, 4},   {2, 0, 4},   {2, 10, 4},  {2, 14, 4},  {6, 0, 4},  {8, 0, 4},
    {9, 0, 4},   {11, 0, 4},  {11, 10, 4}, {16, 0, 4},  {16, 14, 4}, {17, 0, 4}, {17, 10, 4},
    {17, 14, 4},

    {26, 5, 5},  {27, 5, 5},  {28, 5, 5},  {31, 5, 5},

    {5, 26, 6},  {5, 27, 6},  {5, 28, 6},  {5, 29, 6},  {5, 30, 6},  {5, 31, 6}, {5, 32, 6},

    {0, 26, 7},  {0, 27, 7},  {0, 28, 7},  {0, 29, 7},  {0, 30, 7},  {0, 31, 7}, {0, 32, 7},
    {10, 26, 7}, {14, 26, 7}, {14, 27, 7},

    {26, 0, 8},  {26, 10, 8}, {26, 14, 8}, {27, 0, 8},  {27, 10, 8}, {28, 0, 8}, {29, 0, 8},
    {30, 0, 8},  {31, 0, 8},

    {2, 26, 11}, {26, 2, 12},
};

}  // namespace

ColourRanges::ColourRanges(int32_t levels_, int32_t roundingMode_, int32_t bits_)
    : levels(levels_),
      roundingMode(roundingMode_),
      bits(bits_),
      yuvRanges{{16, 240}, {16, 235}, {16, 240}},
      studioRgbRanges{{16, 235}, {16, 235}, {16, 235}},
      fullRgbRanges{{0, 255}, {0, 255}, {0, 255}} {}

void ColourRanges::setRounding(int32_t roundingMode_, int32_t bits_) {
    roundingMode = roundingMode_;
    bits = bits_;
}

int32_t ColourRanges::composeMatrix(int32_t kind, const RangeList& in, const RangeList& out,
                                    ColourMatrix& m, ColourOffsets& off, int32_t rounding,
                                    int32_t bitCount) const {
    if (!isMatrixKind(kind)) {
        setIdentity(m);
        for (auto& row : off)
            for (double& v : row) v = 0.0;
        return 1;
    }
    const KindRanges& ranges = kKinds[kind];
    normalisedMatrix(kind, m);

    ColourMatrix s = {};
    for (int i = 0; i < 3; ++i) s[i][i] = span(out[i]) / span(in[i]);
    s[3][3] = 1.0;
    if (ranges.in == kRangeYcc)
        multiplyMatrices(m, s, false);  // scale the inputs: N x S
    else
        multiplyMatrices(s, m, true);  // scale the results: S x N

    for (int c = 0; c < 4; ++c) {
        off[0][c] = kPreOffsets[ranges.in][c];
        off[1][c] = kPostOffsets[ranges.out][c];
    }
    if (rounding != 1) {
        // Shift counts outside 0..31 are not meaningful; keep the shift defined.
        const double half = 0.5 / static_cast<double>(uint32_t{1} << (uint32_t(bitCount) & 31u));
        for (double& v : off[1]) v += half;
    }
    return 0;
}

int32_t ColourRanges::composeMatrix(int32_t kind, const RangeList& in, const RangeList& out,
                                    ColourMatrix& m, ColourOffsets& off) const {
    return composeMatrix(kind, in, out, m, off, roundingMode, bits);
}

int32_t ColourRanges::matrixForKind(int32_t kind, ColourMatrix& m, ColourOffsets& off,
                                    int32_t rounding, int32_t bitCount) const {
    if (!isMatrixKind(kind)) return 1;
    const auto list = [this](RangeClass c) -> const RangeList& {
        return c == kRangeYcc ? yuvRanges : c == kRangeStudio ? studioRgbRanges : fullRgbRanges;
    };
    const KindRanges& ranges = kKinds[kind];
    return composeMatrix(kind, list(ranges.in), list(ranges.out), m, off, rounding, bitCount);
}

int32_t ColourRanges::matrixForKind(int32_t kind, ColourMatrix& m, ColourOffsets& off) const {
    return matrixForKind(kind, m, off, roundingMode, bits);
}

void normalisedMatrix(int32_t kind, ColourMatrix& m) {
    setIdentity(m);
    if (!isMatrixKind(kind) || kKinds[kind].core == nullptr) return;
    const Core& core = *kKinds[kind].core;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r][c] = core[r][c];
}

void multiplyMatrices(ColourMatrix& a, ColourMatrix& b, bool intoSecond) {
    ColourMatrix t;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += b[k][j] * a[i][k];
            t[i][j] = sum;
        }
    ColourMatrix& into = intoSecond ? b : a;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) into[i][j] = t[i][j];
}

void buildMatrixForKind(ColourMatrix& m, ColourOffsets& off, int32_t kind, bool noQuantise,
                        int32_t /*reserved*/) {
    const ColourRanges ranges(256, 0, 8);
    // A value that is not a kind writes nothing here; what the arrays held is
    // still scaled and rounded below.
    ranges.matrixForKind(kind, m, off, 0, 8);
    for (auto& row : off)
        for (double& v : row) v *= 256.0;
    if (noQuantise) return;
    for (auto& row : m)
        for (double& e : row) e = quantise4096(e);
}

int32_t matrixKindForFormats(int32_t srcFormat, int32_t dstFormat) {
    for (const PairKind& p : kPairKinds)
        if (p.src == srcFormat && p.dst == dstFormat) return p.kind;
    return kMatrixIdentity;
}

void buildMatrixForFormats(ColourMatrix& m, ColourOffsets& off, int32_t srcFormat,
                           int32_t dstFormat) {
    buildMatrixForKind(m, off, matrixKindForFormats(srcFormat, dstFormat), false, 12);
}

void buildFlatMatrixForFormats(double m[16], double off[8], int32_t srcFormat, int32_t dstFormat) {
    ColourMatrix tm = {};
    ColourOffsets to = {};
    buildMatrixForFormats(tm, to, srcFormat, dstFormat);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r * 4 + c] = tm[r][c];
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) off[r * 4 + c] = to[r][c];
}

}  // namespace tlx
