// UYVY to RGB32 through the colour matrix in 16-bit fixed point; both pixels
// of a pair take the pair's chroma, byte 3 of every pixel is alphaFill, and
// the pixels after the last whole step of each line go through the
// double-precision tail with KernelCoefs' matrix and offsets.
#pragma once

#include "kernels/kernel_coefs.h"
#include "kernels/kernel_signatures.h"

namespace tlx {

// Every lane of every coef row and all offset words: 4 pixels per step in the
// plain copy, 8 with non-temporal stores in the integer-SSE copy. No rounding
// term of its own: the rounding half, where wanted, comes with postOffset.
KernPackedCoefsFillFlagFn kernUyvyToRgb32Mmx;

// 16 pixels per step with five coefficients (the luma weight coef[0][1] for
// all rows, coef[0][0], coef[1][0], coef[1][2], coef[2][2]) and whole-sample
// pre-offsets (preOffset >> 7). With the first post word above 8 (studio
// destinations) the post words are added as in the MMX kernel, which it then
// matches exactly; otherwise it adds a rounding half in their place, so full
// range white stays 255. Aligned 16-byte loads only where it has tested both
// planes and both pitches; stores streamed where the call streams, then a
// fence.
KernPackedCoefsFillFn kernUyvyToRgb32Sse2;

}  // namespace tlx
