// Rgb32 with a clip range to Yuva32 under the first four alpha modes: the
// colour bytes limited to 16..235 before the matrix, the matrix in 16-bit
// fixed point on samples scaled by 128, rounded only through the post
// words ((S >> 16) + post) >> 4, saturated to 0..255, never limited to
// 1..254; alpha through its two offset words alone ((128 A + pre) >> 3 +
// post) >> 4. useMmxExt picks 8 pixels per step (prefetches, non-temporal
// stores, then a fence) or 2 pixels per step, with the same bytes. The pixels
// after the steps go one by one through the double-precision row tail, which
// clips as the steps do. Source and destination may be the same plane with
// the same pitch; lines lie exactly one pitch apart.
#pragma once

#include "kernels/kernel_coefs.h"
#include "kernels/kernel_signatures.h"

namespace tlx {

// Alpha as it comes out.
KernPackedCoefsFlagFn kernRgb32ToYuva32KeepAlphaMmx;
// Alpha becomes 255 - alpha; in the tail 255 - A enters before the result
// offset.
KernPackedCoefsFlagFn kernRgb32ToYuva32InvertAlphaMmx;
// Cb, Y and Cr (about 0, not about their bases) times alpha / 255: in the
// steps the finished bytes rounded to nearest, in the tail the unlimited
// results times (alpha result) x (1/255), so the two can differ by one.
KernPackedCoefsFlagFn kernRgb32ToYuva32PremulMmx;
// Alpha inverted first, then the colour scaled by the inverted alpha.
KernPackedCoefsFlagFn kernRgb32ToYuva32InvertPremulMmx;

}  // namespace tlx
