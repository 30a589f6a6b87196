// Planar 4:2:0 to RGB32 through the colour matrix in 16-bit fixed point (the
// block's words transposed: row 0 Cb, row 1 Y, row 2 Cr, each over the
// outputs B, G, R, A). 16 pixels of two lines per step; each product is
// rounded down to 1/16, the post-offset words added, the sum shifted by 4
// and saturated to 0..255. The last line of an odd count is converted alone,
// by the same steps.
//
// Two versions, each with an integer-SSE loop copy (pshufw broadcasts,
// non-temporal stores, ended by a store fence) and a plain-MMX one, all four
// bit-identical in their steps:
// - the first prefetches its source rows and finishes each line with its own
//   per-pixel tail in double precision;
// - the second (Alt) prefetches nothing and finishes each line as the scalar
//   twin converts it.
#pragma once

#include "kernels/kernel_coefs.h"
#include "kernels/kernel_signatures.h"

namespace tlx {

KernFromPlanarCoefsFlagFn kernPlanar420ToRgb32Mmx;
// The single-buffer source: Cb width x lines bytes after the origin, Cr a
// quarter of that further, both chroma pitches half the given pitch.
KernPackedCoefsFlagFn kernPlanar420ToRgb32FlatMmx;
KernFromPlanarCoefsFlagFn kernPlanar420ToRgb32AltMmx;
KernPackedCoefsFlagFn kernPlanar420ToRgb32AltFlatMmx;

}  // namespace tlx
