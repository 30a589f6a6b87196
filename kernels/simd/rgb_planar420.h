// RGB32 and RGB24 to planar 4:2:0 through the colour matrix in 16-bit fixed
// point: 16 pixels of two lines per step, one luma sample per pixel and one
// Cb and one Cr per 2x2 block, the matrix applied once to the block's sum.
// Luma comes out 16..254, chroma 1..254. What the steps leave of a line pair,
// and the last line of an odd line count, are converted exactly as the
// scalar twin converts them, with KernelCoefs' matrix and offsets.
//
// Both loop copies give the same bytes; useMmxExt (any non-zero value) picks
// the integer-SSE one. Neither prefetches or stores non-temporally.
#pragma once

#include "kernels/kernel_coefs.h"
#include "kernels/kernel_signatures.h"

namespace tlx {

// Rgb32 (0) to Planar420 (6), three planes (slots 0 to 2).
KernToPlanarCoefsFlagFn kernRgb32ToPlanar420Mmx;
// The same into one buffer: Cb width x lines bytes after the origin, Cr a
// quarter of that further, both chroma pitches half the given pitch.
KernPackedCoefsFlagFn kernRgb32ToPlanar420FlatMmx;
// Rgb24 (10) to Planar420 (6); a pixel's fourth lane is 0.
KernToPlanarCoefsFlagFn kernRgb24ToPlanar420Mmx;

// Rgb32 (0) to Planar420Interlaced (8): each field converted on its own as
// above, lines 4k + f and 4k + 2 + f into chroma line 2k + f, the field of
// even lines first. Only whole groups of four lines take the steps; the
// lines after the last whole group are converted exactly as the scalar twin
// converts them.
KernToPlanarCoefsFlagFn kernRgb32ToPlanar420InterlacedMmx;
// The same into one buffer, laid out as for kernRgb32ToPlanar420FlatMmx.
KernPackedCoefsFlagFn kernRgb32ToPlanar420InterlacedFlatMmx;

}  // namespace tlx
