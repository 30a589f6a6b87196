// Rgb32 (B, G, R, A) to packed YUVA (Cb, Y, Cr, A) in single-precision
// floating point on SSE: the engine's floating-point road.
#pragma once

#include "kernels/kernel_signatures.h"

namespace tlx {

// Per pixel, with the matrix and offsets converted to floats once per call:
// s = bytes + offsets row 0; out_r = ((m[r][0] sB + m[r][1] sG) + m[r][2] sR)
// + offsets[1][r] for r = 0..2; alpha = (A + offsets[0][3]) + offsets[1][3];
// each limited to 0..255 and truncated. Row 3 and column 3 of the matrix
// are not read. Steps of 8 pixels with non-temporal stores (then a store
// fence); the rest of each line one pixel at a time by the same sums in
// double precision, limited and truncated alike, so a step and the line's
// end differ only where single precision lands on the other side of an
// integer. A NaN result gives 0.
KernPackedMatrixFn kernRgb32ToYuva32Sse;

}  // namespace tlx
