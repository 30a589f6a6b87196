// Premultiplied Rgb32 to straight UyvyAlpha: each pixel un-premultiplied,
// then through the colour matrix; the two pixels of a pair share one Cb and
// one Cr; every source alpha byte goes unchanged to the alpha plane.
#pragma once

#include "kernels/kernel_coefs.h"
#include "kernels/kernel_signatures.h"

namespace tlx {

// 8 pixels per step: c x 255 times the processor's approximate reciprocal of
// A in single precision (alpha 0 gives colour 0), converted in the current
// rounding mode and saturated to bytes; then the luma of each pixel with the
// offset words (truncated from KernelCoefs::offsets) and rounded half up,
// Cb and Cr of each pair from its plain sums with the halving in the shift,
// the post words added, every byte limited to 1..254; prefetches and
// non-temporal stores, then a fence. The rest of a line in double precision:
// c x 255 / A + 0.5, at most 255, truncated, through the matrix in the row
// tail's order; a pair takes the truncated mean of its two pixels' chroma, an
// odd last pixel its own (byte 3 of its word kept). With useSse 0 the scalar
// twin converts the picture line by line.
KernToAlphaPlaneCoefsFlagFn kernRgb32ToUyvyAlphaUnpremulSse;

}  // namespace tlx
