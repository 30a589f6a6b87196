// Colour matrices: a 4x4 matrix over the components (Cb or B, Y or G, Cr or
// R, A) and two offset rows, applied as
//   out[r] = sum over c of m[r][c] x (in[c] + off[0][c]) + off[1][r].
// Entry [r][c] weighs input component c in output component r. Row 3 is
// always (0, 0, 0, 1), so alpha only picks up its offsets.
//
// The builder works in fixed arrays on the caller's and its own stack: it
// never allocates and never throws, so any thread may call it at any time.
#pragma once

#include <cstdint>

#include "engine/engine_format.h"

namespace tlx {

using ColourMatrix = double[4][4];
using ColourOffsets = double[2][4];

// One component's value range in 8-bit levels; its span is high - low.
struct ColourRange {
    int32_t low;
    int32_t high;
};
using RangeList = ColourRange[3];

// The value ranges the engine knows, per component in matrix order.
class ColourRanges {
public:
    // roundingMode 1 leaves the half step out of the post-offsets; bits sets
    // its size (0.5 / 2^bits). The library always uses (256, 0, 8).
    ColourRanges(int32_t levels, int32_t roundingMode, int32_t bits);

    void setRounding(int32_t roundingMode, int32_t bits);

    // Fills m and off for the kind with offsets as fractions of a 256-level
    // scale. A value that is not a kind gives the identity, zero offsets and
    // 1; a kind gives 0. The offsets belong to the kind, whatever the ranges.
    int32_t composeMatrix(int32_t kind, const RangeList& in, const RangeList& out, ColourMatrix& m,
                          ColourOffsets& off, int32_t roundingMode, int32_t bits) const;
    int32_t composeMatrix(int32_t kind, const RangeList& in, const RangeList& out, ColourMatrix& m,
                          ColourOffsets& off) const;

    // composeMatrix with the kind's own ranges; 1 and nothing written for a
    // value that is not a kind.
    int32_t matrixForKind(int32_t kind, ColourMatrix& m, ColourOffsets& off, int32_t roundingMode,
                          int32_t bits) const;
    int32_t matrixForKind(int32_t kind, ColourMatrix& m, ColourOffsets& off) const;

    int32_t levels;  // stored, never consulted
    int32_t roundingMode;
    int32_t bits;
    RangeList yuvRanges;        // Cb {16, 240}, Y {16, 235}, Cr {16, 240}
    RangeList studioRgbRanges;  // {16, 235} each
    RangeList fullRgbRanges;    // {0, 255} each
};

// The kind's standard matrix before range scaling; the identity for 0, 9, 10
// and for a value that is not a kind.
void normalisedMatrix(int32_t kind, ColourMatrix& m);

// a x b into b (intoSecond) or into a. Each entry is summed from 0.0 over four
// terms in column order, so results are the same on every build.
void multiplyMatrices(ColourMatrix& a, ColourMatrix& b, bool intoSecond);

// The kind's matrix with offsets in 8-bit sample units: pre-offsets 0, -16 or
// -128, post-offsets 0.5, 16.5 or 128.5 (the half step makes a truncating
// consumer round). Unless noQuantise, every entry is rounded half away from
// zero to a multiple of 1/4096. A value that is not a kind leaves m as it was
// (rounded) and off as it was, times 256. `reserved` is not read.
void buildMatrixForKind(ColourMatrix& m, ColourOffsets& off, int32_t kind, bool noQuantise,
                        int32_t reserved);

// The kind that the pair of EngineFormat codes converts with; kMatrixIdentity
// for every pair without one (equal codes, 0>5, codes of 40 and above).
int32_t matrixKindForFormats(int32_t srcFormat, int32_t dstFormat);

// buildMatrixForKind of the pair's kind, quantised.
void buildMatrixForFormats(ColourMatrix& m, ColourOffsets& off, int32_t srcFormat,
                           int32_t dstFormat);

// The same, delivered row by row: 16 matrix entries, then offsets row 0 and
// row 1 (the layout of the engine context and of the kernels' doubles).
void buildFlatMatrixForFormats(double m[16], double off[8], int32_t srcFormat, int32_t dstFormat);

}  // namespace tlx
