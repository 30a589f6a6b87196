// How the engine builds the coefficient block (kernels/kernel_coefs.h) that
// the SIMD road makes once per conversion (for a pair of different
// EngineFormat codes) and hands by value to every SIMD matrix kernel.
#pragma once

#include <cstdint>

#include "engine/colour_matrix.h"
#include "kernels/kernel_coefs.h"

namespace tlx {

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
