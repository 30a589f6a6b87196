// The coefficient block that the SIMD road builds once per conversion (for a
// pair of different EngineFormat codes) and hands BY VALUE to every SIMD
// matrix kernel: the transform as 16-bit fixed-point words for the SIMD
// loops, then as doubles for the kernels' row tails and scalar hand-overs.
// Words and doubles always describe the same transform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/colour_matrix.h"

namespace tlx {

// 16-byte aligned so that the paired rows, at offsets 48 and 112, can be read
// with aligned 128-bit loads from a kernel's own copy.
struct alignas(16) KernelCoefs {
    // Matrix words, 13 fractional bits: [r][c] weighs input c in output r.
    // Transposed for the planar sources into RGB (isTransposedCoefPair).
    int16_t coef[4][4];
    // Offsets row 0 times the pair's pre scale word, truncated.
    int16_t preOffset[4];
    // Offsets row 1 times the pair's post scale word, truncated.
    int16_t postOffset[4];
    // Each row of coef twice, so one 128-bit load covers two pixels.
    int16_t coefPaired[4][8];
    // preOffset twice, then postOffset twice.
    int16_t offsetPaired[2][8];
    // The transform the words were made from, never transposed; offsets in
    // 8-bit sample units (row 0 before the product, row 1 after).
    double matrix[4][4];
    double offsets[2][4];
};

static_assert(offsetof(KernelCoefs, coef) == 0);
static_assert(offsetof(KernelCoefs, preOffset) == 32);
static_assert(offsetof(KernelCoefs, postOffset) == 40);
static_assert(offsetof(KernelCoefs, coefPaired) == 48);
static_assert(offsetof(KernelCoefs, offsetPaired) == 112);
static_assert(offsetof(KernelCoefs, matrix) == 144);
static_assert(offsetof(KernelCoefs, offsets) == 272);
static_assert(sizeof(KernelCoefs) == 336);
static_assert(alignof(KernelCoefs) == 16);
static_assert(std::is_trivially_copyable_v<KernelCoefs>);
static_assert(std::is_standard_layout_v<KernelCoefs>);

// Matrix words carry 13 fractional bits.
inline constexpr double kCoefWordScale = 8192.0;

// The fixed-point units of a pair's offset words, one per offset row: 16 is
// 1/16 sample, 128 is 1/128 sample, 1 whole samples. They follow the kernel
// family that converts the pair.
struct KernelScaleWords {
    uint32_t pre;
    uint32_t post;
};

// (16, 16) for the transposed pairs, (128, 1) for the RGB-to-4:2:2 family
// and the 601/709 UYVY pair, (128, 16) for every other pair.
KernelScaleWords kernelScaleWords(int32_t srcFormat, int32_t dstFormat);

// The planar 4:2:0, interlaced 4:2:0 and 4:1:1 sources into RGB32 (6, 8, 9 to
// 0 and 5), whose kernels read the matrix column by column.
bool isTransposedCoefPair(int32_t srcFormat, int32_t dstFormat);

// 8192 x entry rounded half away from zero, before it is cut to 16 bits;
// INT32_MIN for a value no int32 holds (NaN included).
int32_t coefWord32(double entry);
// scale x offset truncated toward zero, before it is cut to 16 bits;
// INT32_MIN for a value no int32 holds.
int32_t offsetWord32(double offset, uint32_t scale);

// Whether a caller's matrix and offsets (null: not given) can be held by the
// pair's block: every value finite and every word inside -32768..32767. The
// road declines (result 4) what does not fit rather than wrap the words.
bool callerTransformFits(int32_t srcFormat, int32_t dstFormat, const ColourMatrix* matrix,
                         const ColourOffsets* offsets);

// The words and doubles of the pair's block from the transform m, off. Words
// keep their low 16 bits; callers check with callerTransformFits first.
void fillKernelCoefs(KernelCoefs& coefs, int32_t srcFormat, int32_t dstFormat,
                     const ColourMatrix& m, const ColourOffsets& off);

// The SIMD road's one call per conversion with different codes, on the
// context's fields: matrix and offsets hold the caller's values where the
// flags say so. Declines (false, nothing written) a caller transform that
// callerTransformFits rejects. Otherwise stores the pair's default matrix
// (from buildFlatMatrixForFormats) into matrix unless the caller gave one,
// and its default offsets into offsets unless the caller gave them, then
// fills coefs from the transform now in matrix and offsets; true.
bool buildKernelCoefs(int32_t srcFormat, int32_t dstFormat, bool hasUserMatrix,
                      ColourMatrix& matrix, bool hasUserOffsets, ColourOffsets& offsets,
                      KernelCoefs& coefs);

}  // namespace tlx
